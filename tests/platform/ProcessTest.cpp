/*
 * Starts real child programs, mostly small shell scripts, and checks what they receive, how their
 * output and exit codes come back and what happens when they cannot start. The RunAnd functions do
 * a whole run in one call; a Process is driven step by step with Start, then input and output,
 * then Wait. A run has two separate results: whether the program started, and the code it ended
 * with. The detached and desktop tests leave files in a temporary folder as proof of what ran.
 */
#include "platform/Process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/common/TempFolder.h"
#include "tests/common/WaitUntil.h"

namespace {

using platform::Environment;
using platform::Process;
using namespace std::chrono_literals;

// The child is a shell script only in the sense of a program that prints what it got; the
// arguments themselves never pass through a shell.
std::vector<std::string> ShellPrinting(const std::string& script,
                                       std::vector<std::string> arguments = {}) {
  // The "sh" after the script becomes $0, so the given arguments begin at $1 and "$@" holds
  // exactly those.
  std::vector<std::string> command{"/bin/sh", "-c", script, "sh"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

bool WaitForFile(const std::string& path) {
  return WaitUntil([&] { return std::filesystem::exists(path); });
}

TEST(Process, ArgumentsReachTheChildUnchanged) {
  TempFolder folder;
  // Two of the arguments would create this file if any shell expanded them, so its absence shows
  // that none did.
  const std::string trap = folder.File("shell-ran");
  const std::vector<std::string> arguments{"two words",
                                           "\"quoted\"",
                                           "it's",
                                           "a;b && c",
                                           "$(touch " + trap + ")",
                                           "`touch " + trap + "`",
                                           "-leading",
                                           "--",
                                           "*",
                                           "",
                                           "back\\slash",
                                           "$HOME",
                                           "C:\\ZelmorData\\x y.dat",
                                           "\xc3\xbc",
                                           "|&<>"};
  // The brackets make the borders visible: "two words" must come back as [two words], not
  // [two][words]. The script's printf repeats its format for each argument.
  std::string expected;
  for (const std::string& argument : arguments) expected += "[" + argument + "]";

  const platform::ProcessResult result =
      platform::RunAndCapture(ShellPrinting("printf '[%s]' \"$@\"", arguments));
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, expected);
  EXPECT_FALSE(std::filesystem::exists(trap));
}

TEST(Process, EnvironmentIsTheOneGiven) {
  Environment environment = Environment::Current();
  ASSERT_TRUE(environment.Set("STXID", "ST 01;$(x)"));
  environment.Unset("HOME");
  // Environment entries have the form NAME=value, so a name with '=' in it would be read back as A
  // with the value "B=x".
  EXPECT_FALSE(environment.Set("A=B", "x"));
  EXPECT_EQ(environment.Get("STXID"), "ST 01;$(x)");
  EXPECT_FALSE(environment.Get("HOME"));

  // ${HOME-unset} gives "unset" only if HOME is absent, and ${PATH:+path} gives "path" if PATH has
  // a value, whatever it is on this machine.
  platform::ProcessResult result = platform::RunAndCapture(
      ShellPrinting("printf '%s|%s|%s' \"$STXID\" \"${HOME-unset}\" \"${PATH:+path}\""),
      environment);
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_EQ(result.output, "ST 01;$(x)|unset|path");

  // Set has to replace the value; with two entries for one name it would be open which one the
  // child sees.
  environment.Set("STXID", "second");
  result = platform::RunAndCapture(ShellPrinting("printf '%s' \"$STXID\""), environment);
  EXPECT_EQ(result.output, "second");

  // Set in the test program itself: a default Environment must not pass it on. The shell still
  // starts, being named by its full path.
  setenv("ZELMOR_MARK", "ours", 1);
  result =
      platform::RunAndCapture(ShellPrinting("printf '%s' \"${ZELMOR_MARK-none}\""), Environment());
  EXPECT_EQ(result.output, "none");
}

TEST(Process, ExitCodes) {
  // 0 and 255 are the ends of the range an exit status can hold.
  for (const int code : {0, 1, 3, 255}) {
    const platform::ProcessResult result =
        platform::RunAndWait(ShellPrinting("exit " + std::to_string(code)));
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, code);
  }
  Process killed;
  // $$ is the shell's own process id, so the script kills itself. SIGTERM is 15 on Linux, which
  // makes the code 143; EndedBySignal tells this from a plain "exit 143".
  ASSERT_TRUE(killed.Start({.arguments = ShellPrinting("kill -TERM $$")}));
  EXPECT_EQ(killed.Wait(), 128 + SIGTERM);
  EXPECT_TRUE(killed.EndedBySignal());
  EXPECT_EQ(killed.Wait(), 128 + SIGTERM) << "a second wait gives the same code";
}

// A failed child's reason: its own message wherever it comes, else its last line of text.
TEST(Process, AFailedChildsReasonIsItsOwnMessage) {
  // Two lines carry the "obsmill: " prefix and the first one is the reason, without its prefix.
  // The last line, about skipped frames, must not win.
  const platform::ProcessResult result = platform::RunAndCaptureAll(
      ShellPrinting("echo working; echo 'obsmill: Invalid EPH Save File Path.' >&2; "
                    "echo 'obsmill: 3 frames skipped' >&2; exit 1"));
  ASSERT_TRUE(result.started);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(platform::ChildFailureReason(result.output, "obsmill"), "Invalid EPH Save File Path.");
  struct Case {
    const char* output;
    const char* reason;
  };
  // In the third case the blank lines at the end are passed over and "  two  " is trimmed. A
  // prefix with no text after it is no message, so the line itself is given, and another program's
  // prefix stays in place.
  for (const Case& c : {Case{"", ""}, Case{"\n \r\n", ""}, Case{"one\r\n  two  \r\n\n", "two"},
                        Case{"obsmill: \n", "obsmill:"}, Case{"epochfit: x\n", "epochfit: x"}})
    EXPECT_EQ(platform::ChildFailureReason(c.output, "obsmill"), c.reason) << c.output;
  // The 400 characters after the prefix are cut to 300.
  EXPECT_EQ(platform::ChildFailureReason("obsmill: " + std::string(400, 'r'), "obsmill").size(),
            300u);
}

TEST(Process, AMissingProgramIsAnErrorNotExitZero) {
  TempFolder folder;
  // A valid script, but without permission to execute it.
  folder.Write("not-executable", "#!/bin/sh\nexit 0\n");
  const struct {
    std::vector<std::string> arguments;
    const char* reason;
  } cases[] = {
      {{"/no/such/program", "x"}, "No such file or directory"},
      {{"zelmor-no-such-program-in-path"}, "No such file or directory"},
      {{folder.File("not-executable")}, "Permission denied"},
      {{}, "Invalid argument"},
  };
  for (const auto& c : cases) {
    const platform::ProcessResult result = platform::RunAndWait(c.arguments);
    EXPECT_FALSE(result.started);
    EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
    // A caller who looks only at the exit code must not take a failed start for success.
    EXPECT_NE(result.exitCode, 0);
  }
  std::string error;
  // Nobody waits for a detached child, so a failed start has to be reported here.
  EXPECT_FALSE(platform::StartDetached({"/no/such/program"}, &error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos);
}

TEST(Process, OutputThroughAPipeWithOrWithoutErrors) {
  Process both;
  ASSERT_TRUE(both.Start(
      {.arguments = ShellPrinting("echo out; echo err >&2; printf 'Program finished\\r'"),
       .output = Process::Output::PipeWithErrors}));
  // The output is read to its end before Wait. A child that fills the pipe stops until someone
  // reads, so waiting first could block both sides. The final "\r" arrives unchanged.
  EXPECT_EQ(both.ReadAllOutput(), "out\nerr\nProgram finished\r");
  EXPECT_EQ(both.Wait(), 0);

  Process outOnly;
  ASSERT_TRUE(outOnly.Start({.arguments = ShellPrinting("echo out; echo err >/dev/null 2>&1"),
                             .output = Process::Output::Pipe}));
  char byte = 0;
  std::string read;
  while (outOnly.ReadOutput(&byte, 1) == 1)
    read += byte;  // byte by byte, as a progress reader does
  EXPECT_EQ(read, "out\n");
  EXPECT_EQ(outOnly.Wait(), 0);
}

TEST(Process, OutputIntoAFileAndNoInput) {
  TempFolder folder;
  Process process;
  // No input is asked for, so cat must find its input at an end at once; if it shared a terminal
  // with the test it would wait there.
  ASSERT_TRUE(process.Start({.arguments = ShellPrinting("cat; echo done"),
                             .output = Process::Output::File,
                             .outputFile = folder.File("direxif")}));
  EXPECT_EQ(process.Wait(), 0);
  EXPECT_EQ(folder.Read("direxif"), "done\n");

  Process badFile;
  // The folder "missing" does not exist, so the output file cannot be created and Start itself
  // must fail.
  EXPECT_FALSE(badFile.Start({.arguments = ShellPrinting("echo x"),
                              .output = Process::Output::File,
                              .outputFile = folder.File("missing/out.txt")}));
}

TEST(Process, InputThroughAPipeAndAGoneReaderIsNoSignal) {
  Process cat;
  Process::Request request;
  request.arguments = {"cat"};
  request.output = Process::Output::Pipe;
  request.inputPipe = true;
  ASSERT_TRUE(cat.Start(request));
  ASSERT_TRUE(cat.WriteInput("one\ntwo\n"));
  // cat runs until its input ends. Without this call the read below would wait for an end that
  // never comes.
  cat.CloseInput();
  EXPECT_EQ(cat.ReadAllOutput(), "one\ntwo\n");
  EXPECT_EQ(cat.Wait(), 0);

  Process gone;
  // The rest of the request is kept, so this child too has pipes for input and output, though it
  // reads nothing.
  request.arguments = {"true"};
  ASSERT_TRUE(gone.Start(request));
  gone.ReadAllOutput();  // to its end: the child has gone, its input with it
  // 1 << 20 is 1,048,576 bytes, more than the usual 65,536 of a Linux pipe, so the write cannot
  // succeed by just filling the buffer.
  const std::string big(1 << 20, 'x');
  EXPECT_FALSE(gone.WriteInput(big));  // no SIGPIPE ends the test program
  EXPECT_EQ(gone.Wait(), 0);
}

TEST(Process, DetachedChildRunsOnAndIsReaped) {
  TempFolder folder;
  pid_t pid = -1;
  {
    Process process;
    // The script writes under a temporary name and renames the file when it is done, so once "sid"
    // exists its content is complete. The Process object goes at the end of this block, possibly
    // while the child is still running.
    ASSERT_TRUE(process.Start(
        {.arguments = ShellPrinting("ps -o sid= -p $$ > \"$1.tmp\"; mv \"$1.tmp\" \"$1\"",
                                    {folder.File("sid")}),
         .detached = true}));
    pid = process.Id();
  }
  ASSERT_TRUE(WaitForFile(folder.File("sid")));
  // ps may pad the number with blanks, which stoi skips.
  EXPECT_EQ(std::stoi(folder.Read("sid")), pid) << "the child leads a session of its own";
  // An ended child keeps its /proc entry until its parent has waited for it, so the entry
  // disappears only once the child is reaped.
  const std::string entry = "/proc/" + std::to_string(pid);
  EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(entry); })) << "no zombie is left";
}

TEST(Process, OpenWithDesktopRunsXdgOpenWithThePathAndGivesItsExitCode) {
  TempFolder folder;
  folder.Write("xdg-open",
               "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/opened.tmp\"\n"
               "mv \"$(dirname \"$0\")/opened.tmp\" \"$(dirname \"$0\")/opened\"\n");
  chmod(folder.File("xdg-open").c_str(), 0755);
  setenv("PATH", (folder.Path() + ":/usr/bin:/bin").c_str(), 1);
  const platform::ProcessResult opened =
      platform::OpenWithDesktop("/data/folder with blanks/a;b.html");
  ASSERT_TRUE(opened.started);
  EXPECT_EQ(opened.exitCode, 0);
  EXPECT_EQ(folder.Read("opened"), "/data/folder with blanks/a;b.html");
  // No chmod follows, so the file must keep its execute permission when it is overwritten.
  folder.Write("xdg-open", "#!/bin/sh\nexit 3\n");
  EXPECT_EQ(platform::OpenWithDesktop("a.html").exitCode, 3) << "no program for it";
}

}  // namespace
