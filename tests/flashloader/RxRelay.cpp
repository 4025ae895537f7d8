#include "RxRelay.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

extern char** environ;

namespace flashloader::testing {

RxRelay::RxRelay() {
  // A write to the pipe of an rx that has just ended must not end the test program.
  ::signal(SIGPIPE, SIG_IGN);
  const int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[128] = {};
  if (fd < 0 || ::grantpt(fd) != 0 || ::unlockpt(fd) != 0 ||
      ::ptsname_r(fd, name, sizeof name) != 0) {
    if (fd >= 0) ::close(fd);
    return;
  }
  // A fresh pseudo-terminal cooks and echoes its input; a serial line does neither.
  const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  int stop[2];
  if (slave < 0 || ::pipe2(stop, O_CLOEXEC) != 0) {
    if (slave >= 0) ::close(slave);
    ::close(fd);
    return;
  }
  termios tio{};
  ::tcgetattr(slave, &tio);
  ::cfmakeraw(&tio);
  ::tcsetattr(slave, TCSANOW, &tio);
  slave_ = slave;
  stopRead_ = stop[0];
  stopWrite_ = stop[1];
  master_ = fd;
  slavePath_ = name;
}

RxRelay::~RxRelay() {
  if (relay_.joinable()) {
    const char stop = 0;
    if (::write(stopWrite_, &stop, 1) == 1) relay_.join();
  }
  if (pid_ > 0 && WaitRx(0) == -1) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  for (int fd : {toRx_, fromRx_, stopRead_, stopWrite_, slave_, master_})
    if (fd >= 0) ::close(fd);
}

bool RxRelay::StartRx(const std::vector<std::string>& options, const std::string& folder,
                      const std::string& fileName) {
  int in[2];
  int out[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return false;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return false;
  }
  std::vector<std::string> arguments = {"rx"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.push_back(fileName);
  std::vector<char*> argv;
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  const int rc = ::posix_spawnp(&pid_, "rx", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  toRx_ = in[1];
  fromRx_ = out[0];
  if (rc != 0) {
    pid_ = -1;
    return false;
  }
  relay_ = std::thread(&RxRelay::Relay, this);
  return true;
}

int RxRelay::WaitRx(int timeoutMs) {
  if (pid_ <= 0) return exitCode_;
  // Readable once rx has ended (the C library's own wrapper has no C linkage in its header here).
  const int exited = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (exited < 0) return -1;
  pollfd fd{exited, POLLIN, 0};
  const int ready = ::poll(&fd, 1, timeoutMs);
  ::close(exited);
  if (ready <= 0) return -1;
  int status = 0;
  if (::waitpid(pid_, &status, 0) != pid_) return exitCode_;
  pid_ = -1;
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return exitCode_;
}

bool RxRelay::Inject(const std::string& bytes) {
  return ::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

void RxRelay::Relay() {
  bool rxOpen = true;
  for (;;) {
    pollfd fds[3] = {{stopRead_, POLLIN, 0}, {master_, POLLIN, 0}, {fromRx_, POLLIN, 0}};
    if (!rxOpen) fds[2].fd = -1;
    if (::poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents) return;
    if (fds[1].revents & POLLIN) {
      char buffer[4096];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n > 0 && rxOpen && ::write(toRx_, buffer, static_cast<size_t>(n)) < 0) rxOpen = false;
    }
    if (fds[2].revents & (POLLIN | POLLHUP)) {
      char buffer[4096];
      const ssize_t n = ::read(fromRx_, buffer, sizeof buffer);
      if (n <= 0 || ::write(master_, buffer, static_cast<size_t>(n)) < 0) rxOpen = false;
    }
  }
}

}  // namespace flashloader::testing
