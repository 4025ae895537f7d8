/*
 * Runs the built receiver-sim as a child process and judges it from outside, by its output, its
 * serial link and its exit status. SimProcess starts it with its output on a pipe; a test reads
 * the slave path from the first line, talks to that path through PtyClient and then ends the
 * process. A run that is refused prints no path, so an empty first line means that it has ended.
 * Its status is then 1 for a script or folder it cannot use and 2 for an unknown verdict name.
 */
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>

#include "tests/common/TempFolder.h"
#include "tests/tools/PtyClient.h"
#include "tools/simulator/BootLoaderMode.h"

using namespace std::chrono_literals;

extern char** environ;

namespace {

// Starts receiver-sim with its standard output on a pipe.
class SimProcess {
 public:
  // Taken by value, because argv points into these strings and they must live until the spawn is
  // done.
  explicit SimProcess(std::vector<std::string> args) {
    args.insert(args.begin(), std::string(ZELMOR_BIN_DIR) + "/receiver-sim");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    // Without a pipe out_ stays null, and ReadLine returns an empty text.
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // A failed spawn leaves the pid undefined, so it is set back to the value that the destructor
    // tests for.
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // The parent's write end is closed by now, so fgets sees the end of the output when the child
    // exits. With it open, the tests of refused starts would block in ReadLine.
    out_ = ::fdopen(fds[0], "r");
  }
  ~SimProcess() {
    // Ends the child when a failed ASSERT left the test early. After an explicit End() the pid is
    // -1 and nothing is done twice.
    if (pid_ > 0) End();
    if (out_) ::fclose(out_);
  }
  // Blocks until a line or the end of the output comes. A blank line and the end both give an
  // empty text.
  std::string ReadLine() {
    char line[512] = {};
    if (!out_ || !::fgets(line, sizeof line, out_)) return {};
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  // Returns the raw wait status. A child that has already ended keeps its own exit status until it
  // is collected here, so the signal does not change the result of a refused start.
  int End() {
    int status = -1;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
};

}  // namespace

TEST(ReceiverSimProgram, ServesAScriptOnTheSlaveItPrintsAndLinksToIt) {
  const TempFolder folder;
  const std::string script =
      folder.Write("replies.txt", "command log versiona\nline #VERSIONA,COM1;\"M1\"*00000000\n");
  const std::string link = folder / "ttyZELMOR0";

  SimProcess sim({"--script", script, "--link", link, "--baud", "230400"});
  const std::string slave = sim.ReadLine();
  // rfind with position 0 tests whether the text starts with the prefix.
  ASSERT_EQ(slave.rfind("/dev/pts/", 0), 0u) << slave;
  EXPECT_EQ(sim.ReadLine(), link + " -> " + slave);
  EXPECT_EQ(std::filesystem::read_symlink(link), slave);
  {
    PtyClient client(link, 230400);
    client.Write("log versiona\r\n");
    // The echo comes first, then the script's line with CR LF added; the script file itself has
    // plain LF.
    EXPECT_EQ(client.ReadUntil("*00000000\r\n", 3000ms),
              "Input: - log versiona\r\n#VERSIONA,COM1;\"M1\"*00000000\r\n");
  }
  // A normal exit with 0 after SIGTERM shows that the program catches the signal and shuts down
  // itself, which is also when it removes the link.
  const int status = sim.End();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(std::filesystem::is_symlink(link));
}

TEST(ReceiverSimProgram, RefusesABadScriptNamingItsLine) {
  const TempFolder folder;
  const std::string script = folder.Write("replies.txt", "command x\nhex 4\n");
  SimProcess sim({"--script", script});
  EXPECT_EQ(sim.ReadLine(), "");  // no slave path: it ended
  const int status = sim.End();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}

// Every verdict of the boot loader has its name on the command line; another name is refused.
TEST(ReceiverSimProgram, TheBootLoadersVerdictIsChosenByName) {
  using Verdict = simulator::BootLoaderMode::Verdict;
  const std::pair<const char*, Verdict> names[] = {{"success", Verdict::Success},
                                                   {"failed", Verdict::Failed},
                                                   {"version-mismatch", Verdict::VersionMismatch},
                                                   {"previous-failure", Verdict::PreviousFailed},
                                                   {"silent", Verdict::Silent}};
  for (const auto& [name, verdict] : names)
    EXPECT_EQ(simulator::BootLoaderMode::VerdictNamed(name), verdict) << name;
  // The names are matched with their case, so "Failed" is unknown although "failed" is not.
  EXPECT_EQ(simulator::BootLoaderMode::VerdictNamed("Failed"), std::nullopt);
  SimProcess sim({"--verdict", "refused"});
  EXPECT_EQ(sim.ReadLine(), "");
  const int status = sim.End();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
}

TEST(ReceiverSimProgram, ServesAFolderAsTheReceiversLoggedFiles) {
  const TempFolder folder;
  folder.Write("0115log.dat", std::string(1234, 'z'));

  SimProcess sim({"--serve", folder.Path(), "--port-commands", "--no-pacing"});
  const std::string slave = sim.ReadLine();
  ASSERT_EQ(slave.rfind("/dev/pts/", 0), 0u) << slave;
  {
    PtyClient client(slave, 115200);
    client.Write("readfilelist\r\n");
    // Waits for the file size, which ends the entry. The fields between name and size are left
    // unchecked.
    const std::string reply = client.ReadUntil(" 1234\r\n", 3000ms);
    EXPECT_EQ(reply.rfind("Input: - readfilelist\r\n<1 0115log.dat ", 0), 0u) << reply;
  }
  sim.End();
}

TEST(ReceiverSimProgram, RefusesToServeAFolderThatIsNotThere) {
  SimProcess sim({"--serve", "/nonexistent-folder-of-logged-files"});
  EXPECT_EQ(sim.ReadLine(), "");
  const int status = sim.End();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}

TEST(ReceiverSimProgram, ADownloadOffsetThatIsNotANumberStartsAtTheBeginning) {
  const TempFolder folder;
  folder.Write("0115log.dat", std::string(100, 'z'));

  SimProcess sim({"--serve", folder.Path(), "--no-pacing"});
  const std::string slave = sim.ReadLine();
  ASSERT_EQ(slave.rfind("/dev/pts/", 0), 0u) << slave;
  {
    PtyClient client(slave, 115200);
    // "x1" is no number and counts as offset 0, and the -5 behind it is answered with 32768. The
    // whole file is then sent, so the end line reports 100 bytes.
    client.Write("downloadfile 0115log.dat x1 -5\r\n");
    const std::string reply = client.ReadUntil("<ENDTRANSFER 100\r\n", 3000ms);
    EXPECT_NE(reply.find("<BEGINTRANSFER 0115log.dat 0 32768\r\n"), std::string::npos) << reply;
    EXPECT_NE(reply.find("<ENDTRANSFER 100\r\n"), std::string::npos) << reply;
  }
  const int status = sim.End();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
