/*
 * Runs argument lists through a form that knows the accepted argument counts and a name for each
 * position, and checks the exit code, the arguments handed on and the text on both streams. Check
 * puts a program path in front, as main would get it, and gathers everything in an Outcome. The
 * last test covers the separate readability check, whose message gives the system's reason for a
 * file that cannot be opened.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "platform/CommandLineForm.h"
#include "tests/common/TempFolder.h"

namespace {

// Obsmill's form: nothing (the dialog), source and save folder, a receiver log, a position.
const platform::CommandLineForm kForm("obsmill", "Usage: obsmill [<source> <save folder> ...]\n",
                                      {"source", "save folder", "receiver log", "latitude",
                                       "longitude", "height"},
                                      {0, 2, 3, 6});

// An empty exitCode means the program goes on with arguments; a value means it ends with that
// code, 0 after help and 2 after a refusal.
struct Outcome {
  std::optional<int> exitCode;
  std::vector<std::string> arguments;
  std::string out;
  std::string err;
};

// The same path stands first for each form, yet the stationdesk test expects messages starting
// with "stationdesk": the name comes from the form, not from argv[0].
Outcome Check(const platform::CommandLineForm& form, std::vector<const char*> args) {
  args.insert(args.begin(), "/usr/bin/obsmill");
  std::ostringstream out;
  std::ostringstream err;
  const auto verdict = form.Check(static_cast<int>(args.size()), args.data(), out, err);
  return {verdict.exitCode, verdict.arguments, out.str(), err.str()};
}

TEST(CommandLineForm, TakesTheCountsItNamesAndRefusesTheOthersByName) {
  struct Case {
    std::vector<const char*> args;
    std::optional<int> exitCode;
    std::vector<std::string> arguments;
    std::string problem;  // the first line on standard error
  };
  // The form accepts 0, 2, 3 or 6 arguments, and a count in between is measured against the next
  // larger one. One argument lacks the second name, "save folder"; four lack the fifth and sixth,
  // "longitude and height".
  const std::vector<Case> cases = {
      {{}, std::nullopt, {}, ""},
      {{"a.dat", "out"}, std::nullopt, {"a.dat", "out"}, ""},
      {{"a.dat", "out", "rover.dat"}, std::nullopt, {"a.dat", "out", "rover.dat"}, ""},
      // Southern and western positions are numbers, not options.
      {{"a", "o", "r", "-33.78", "-151.1", "-12"},
       std::nullopt,
       {"a", "o", "r", "-33.78", "-151.1", "-12"},
       ""},
      {{"a"}, 2, {}, "obsmill: missing save folder"},
      {{"a", "o", "r", "1"}, 2, {}, "obsmill: missing longitude and height"},
      {{"a", "o", "r", "1", "2", "3", "extra"}, 2, {}, "obsmill: unexpected argument: extra"},
      {{"--bogus"}, 2, {}, "obsmill: unknown option: --bogus"},
      {{"a", "-x", "o"}, 2, {}, "obsmill: unknown option: -x"},
      // "--" ends the options: a file may begin with '-'.
      {{"--", "-a.dat", "--help"}, std::nullopt, {"-a.dat", "--help"}, ""},
      {{"-"}, 2, {}, "obsmill: missing save folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.front());
    const Outcome run = Check(kForm, c.args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(run.out.empty());
    // A refusal is judged by its message followed by the usage; the arguments are compared only
    // when the program may go on.
    if (c.exitCode) {
      EXPECT_EQ(run.err, c.problem + "\n" + kForm.Usage());
    } else {
      EXPECT_EQ(run.arguments, c.arguments);
      EXPECT_TRUE(run.err.empty());
    }
  }
}

TEST(CommandLineForm, HelpAmongTheArgumentsPrintsTheUsageAloneOnStandardOutput) {
  // Help wins over the count: "a.dat" alone would be refused with 2, but with "--help" behind it
  // the result is 0.
  for (const std::vector<const char*>& args :
       {std::vector<const char*>{"--help"}, {"-h"}, {"a.dat", "--help"}, {"a", "b", "c", "-h"}}) {
    SCOPED_TRACE(args.back());
    const Outcome run = Check(kForm, args);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, kForm.Usage());
    EXPECT_TRUE(run.err.empty());
  }
}

TEST(CommandLineForm, AProgramWithoutArgumentsNamesTheFirstOneGiven) {
  // No names and 0 as the only count, so whatever is given is too much. Of the two extras only the
  // first is reported.
  const platform::CommandLineForm form("stationdesk", "Usage: stationdesk\n", {}, {0});
  const Outcome run = Check(form, {"recording.dat", "more"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err, "stationdesk: unexpected argument: recording.dat\nUsage: stationdesk\n");
}

TEST(CommandLineForm, AFileThatCannotBeReadIsSaidWithTheReason) {
  TempFolder folder;
  const std::string readable = folder.Write("list.ini", "\"a.18o\"\n");
  const std::string locked = folder.Write("locked.ini", "x");
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  // Permission bits do not stop root, so the locked file then counts as readable and its expected
  // reason is empty.
  const bool root = ::geteuid() == 0;  // root reads every file
  struct Case {
    std::string path;
    std::string reason;  // empty: readable
  };
  const std::vector<Case> cases = {
      {readable, ""},
      {folder / "missing.ini", "No such file or directory"},
      {folder.Path(), "it is a folder"},
      {locked, root ? "" : "Permission denied"},
      {"", "No such file or directory"},
  };
  const platform::CommandLineForm form("epochfit", "Usage: epochfit [<list file>]\n", {"list file"},
                                       {0, 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::ostringstream err;
    // CanRead must return true exactly when no reason is expected, and must then leave the stream
    // empty.
    EXPECT_EQ(form.CanRead("list file", c.path, err), c.reason.empty());
    EXPECT_EQ(err.str(), c.reason.empty() ? ""
                                          : "epochfit: cannot read the list file " + c.path + ": " +
                                                c.reason + "\n");
  }
}

}  // namespace
