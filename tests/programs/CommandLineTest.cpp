// Every program of build/bin, run as a user runs it from a shell: "--help" and "-h" print its
// usage and end with 0, an argument it does not take ends it with 2, and none of it reaches the
// window library. The runs have no display, so a program that got as far as its toolkit would
// say "no display" (and under a display it would have opened its window).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "platform/Environment.h"
#include "platform/TextFormat.h"
#include "tests/common/TempFolder.h"

namespace {

struct ProgramRun {
  // Stays -1 when the program could not be started or was ended by a signal, so such a run matches
  // none of the expected codes 0, 1 and 2.
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Builds the null-terminated array that posix_spawn expects; two texts give three pointers. The
// pointers lead into the caller's strings, so the vector must outlive them and stay unchanged
// while they are in use.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Starts the program with its output and errors sent to two files in a temporary folder, waits for
// it to end and reads them back. With files the child cannot block on a full pipe while this side
// only waits.
ProgramRun RunWithoutDisplay(const std::string& program, const std::vector<std::string>& args) {
  TempFolder folder;
  const std::string outPath = folder / "out";
  const std::string errPath = folder / "err";
  std::vector<std::string> argv{std::string(ZELMOR_BIN_DIR) + "/" + program};
  argv.insert(argv.end(), args.begin(), args.end());
  platform::Environment environment = platform::Environment::Current();
  environment.Unset("DISPLAY");
  environment.Unset("WAYLAND_DISPLAY");
  // Kept in a named variable because the environment pointers lead into these strings until the
  // program is started.
  std::vector<std::string> entries = environment.Entries();
  std::vector<char*> argvPointers = Pointers(argv);
  std::vector<char*> envPointers = Pointers(entries);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A program that reads standard input meets the end of file at once instead of waiting for the
  // terminal of the test run.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  ProgramRun run;
  pid_t pid = -1;
  // posix_spawn returns 0 on success and does not search PATH, so the first argument has to be the
  // full path built above.
  if (posix_spawn(&pid, argvPointers[0], &actions, nullptr, argvPointers.data(),
                  envPointers.data()) == 0) {
    int status = 0;
    // The exit code is only meaningful after a normal end, which WIFEXITED tells from an end by a
    // signal.
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = folder.Read("out");
  run.err = folder.Read("err");
  return run;
}

const std::vector<std::string> kPrograms = {
    "stationdesk", "obsmill",     "obsmill-dialog", "logfetcher",   "epochfit",
    "phototagger", "flashloader", "rtklib2.4.3",    "receiver-sim",
};

// Relies on the words "no display" in the error output, so it must follow any change to that
// message.
bool ReachedTheToolkit(const ProgramRun& run) {
  return run.err.find("no display") != std::string::npos;
}

TEST(ProgramCommandLine, HelpPrintsTheProgramsOwnUsageAndEndsWithoutAWindow) {
  for (const std::string& program : kPrograms) {
    for (const char* help : {"--help", "-h"}) {
      SCOPED_TRACE(program + " " + help);
      const ProgramRun run = RunWithoutDisplay(program, {help});
      EXPECT_EQ(run.exitCode, 0) << run.err;
      EXPECT_TRUE(platform::StartsWithNoCase(run.out, "usage: " + program)) << run.out;
      // The emptiness check comes first because back() may not be called on an empty string.
      EXPECT_TRUE(!run.out.empty() && run.out.back() == '\n');
      EXPECT_EQ(run.err, "");
    }
  }
}

TEST(ProgramCommandLine, AnUnknownOptionIsNamedWithTheUsageAndEndsWith2) {
  for (const std::string& program : kPrograms) {
    SCOPED_TRACE(program);
    // The usage is taken from the program's own "--help" run, so the test holds no copy of it.
    // Standard error must then be exactly the complaint line followed by that same text.
    const ProgramRun usage = RunWithoutDisplay(program, {"--help"});
    const ProgramRun run = RunWithoutDisplay(program, {"--bogus"});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, program + ": unknown option: --bogus\n" + usage.out);
    EXPECT_FALSE(ReachedTheToolkit(run));
  }
}

TEST(ProgramCommandLine, ArgumentsAProgramDoesNotTakeOrCannotReadAreSaid) {
  struct Case {
    std::string program;
    std::vector<std::string> args;
    int exitCode;
    std::string problem;  // the first line on standard error
  };
  // Code 2 stands for a command line that is wrong in itself, such as a missing or surplus
  // argument. Code 1 stands for one that is accepted but names a file that cannot be read.
  const std::vector<Case> cases = {
      {"stationdesk", {"recording.dat"}, 2, "stationdesk: unexpected argument: recording.dat"},
      {"logfetcher", {"/dev/ttyUSB0"}, 2, "logfetcher: unexpected argument: /dev/ttyUSB0"},
      {"phototagger", {"pictures"}, 2, "phototagger: unexpected argument: pictures"},
      {"obsmill-dialog", {"a.dat"}, 2, "obsmill-dialog: unexpected argument: a.dat"},
      {"obsmill", {"a.dat"}, 2, "obsmill: missing save folder"},
      {"obsmill",
       {"a.dat", "out", "rover.dat", "-33.5"},
       2,
       "obsmill: missing longitude and height"},
      {"obsmill",
       {"/nonexistent/a.dat", "out"},
       1,
       "obsmill: cannot read the source /nonexistent/a.dat: No such file or directory"},
      {"epochfit", {"a.ini", "b.ini"}, 2, "epochfit: unexpected argument: b.ini"},
      {"epochfit",
       {"/nonexistent/config.ini"},
       1,
       "epochfit: cannot read the list file /nonexistent/config.ini: No such file or directory"},
      {"flashloader", {"/dev/ttyUSB0", "115200", "x"}, 2, "flashloader: unexpected argument: x"},
      {"rtklib2.4.3", {}, 2, "rtklib2.4.3: missing list file"},
  };
  for (const Case& c : cases) {
    // The last case has no arguments, and front() may not be called on an empty vector.
    SCOPED_TRACE(c.program + " " + (c.args.empty() ? "" : c.args.front()));
    const ProgramRun run = RunWithoutDisplay(c.program, c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    // Only the text before the first line break is compared; with no line break at all, find gives
    // npos and substr returns the whole text.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.problem) << run.err;
    // The usage is expected only after a wrong command line; for an unreadable file the first line
    // and the exit code are what is checked.
    if (c.exitCode == 2) {
      EXPECT_NE(run.err.find("Usage: " + c.program), std::string::npos);
    }
    EXPECT_FALSE(ReachedTheToolkit(run));
  }
}

// This message is expected on standard output, unlike the complaints above, and the whole output
// is compared, so both line-end characters count.
TEST(ProgramCommandLine, ThePostProcessorEndsItsMessagesWithANewline) {
  const ProgramRun run = RunWithoutDisplay("rtklib2.4.3", {"/nonexistent/config.ini"});
  EXPECT_EQ(run.exitCode, 1);
  // CR ends the line Phototagger shows; LF ends it on a terminal.
  EXPECT_EQ(run.out, "Cannot open the list file /nonexistent/config.ini\r\n");
}

}  // namespace
