/*
 * Starts child programs with posix_spawnp, carries data over pipes to their input and from their
 * output, and collects their exit codes. A Process serves one child: Start sets up signals and
 * descriptors and keeps the parent's pipe ends, ReadOutput and WriteInput use them, and Wait reaps
 * the child and closes both. Piped output has to be read before Wait, which does not drain it. The
 * free functions wrap this order for the common cases, and ChildFailureReason picks a message out
 * of captured text.
 */
#include "platform/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/ErrorText.h"
#include "platform/TextFormat.h"

namespace platform {
namespace {

// The spawn attributes and file actions of one start, released on every path.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

// The pointers borrow the strings' own buffers, so the strings must outlive the list and stay
// unchanged. The closing null is how the spawn call finds the end.
std::vector<char*> PointerList(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// The child starts with default signal handling and nothing blocked, whatever the window
// library did to ours (an ignored SIGPIPE would be inherited otherwise).
void ResetSignals(posix_spawnattr_t& attributes, bool newSession, bool ownGroup) {
  sigset_t none;
  sigemptyset(&none);
  sigset_t all;
  sigfillset(&all);
  // The handling of these two signals cannot be changed, so they are left out of the set to reset.
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (newSession) flags |= POSIX_SPAWN_SETSID;
  // A new session already makes the child leader of its own group, and a session leader may not
  // change its group, so only one of the two flags is set. Group 0 means the child's own pid
  // becomes the group id, which Terminate relies on.
  if (ownGroup && !newSession) {
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  posix_spawnattr_setflags(&attributes, flags);
}

// A child killed by SIGKILL (9) gives 128 + 9 = 137, as shells report it. An ordinary exit with
// 137 gives the same number, so bySignal tells them apart.
int ExitCodeOf(int status, bool& bySignal) {
  bySignal = WIFSIGNALED(status);
  if (bySignal) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

Process::~Process() {
  // The child then sees end of file on a piped input, and its writes to a piped output fail
  // instead of blocking for want of a reader.
  CloseInput();
  CloseOutput();
  if (pid_ > 0 && !waited_) {
    // No zombie is left behind, and we never block here on a child that runs on.
    std::thread([pid = pid_] {
      // The thread works on its own copy of the pid, because the Process is gone while the child
      // may still run.
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  }
}

void Process::CloseOutput() {
  if (outputFd_ >= 0) ::close(outputFd_);
  // Marks the descriptor as closed, so that Wait and then the destructor can both call this
  // without closing a number that has since been reused.
  outputFd_ = -1;
}

bool Process::Start(const Request& request) {
  // Wait leaves pid_ set, so an object whose child has ended cannot be started again either.
  if (pid_ > 0) {
    error_ = "a process was started already";
    return false;
  }
  if (request.arguments.empty() || request.arguments[0].empty()) {
    error_ = ErrorText(EINVAL);
    return false;
  }
  SpawnSetup setup;
  ResetSignals(setup.attributes, request.detached, request.ownGroup);
  int inputFds[2] = {-1, -1};
  if (request.inputPipe) {
    // Close-on-exec keeps both pipe ends out of this child and of others started meanwhile; a
    // stray copy of the write end would hold back end of file. The duplicate made on standard
    // input does not carry the flag and stays open.
    if (::pipe2(inputFds, O_CLOEXEC) != 0) {
      error_ = ErrorText(errno);
      return false;
    }
    posix_spawn_file_actions_adddup2(&setup.actions, inputFds[0], STDIN_FILENO);
  } else {
    // Without a pipe the child reads end of file at once instead of sharing our standard input.
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }

  int pipeFds[2] = {-1, -1};
  switch (request.output) {
    case Output::Inherit:
      break;
    case Output::Discard:
      posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
      break;
    case Output::File:
      posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, request.outputFile.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
      break;
    case Output::Pipe:
    case Output::PipeWithErrors:
      if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error_ = ErrorText(errno);
        if (inputFds[0] >= 0) ::close(inputFds[0]);
        if (inputFds[1] >= 0) ::close(inputFds[1]);
        return false;
      }
      posix_spawn_file_actions_adddup2(&setup.actions, pipeFds[1], STDOUT_FILENO);
      if (request.output == Output::PipeWithErrors) {
        // Both streams share one pipe, so their text arrives in the order written. In the other
        // output modes standard error stays the one inherited from us.
        posix_spawn_file_actions_adddup2(&setup.actions, pipeFds[1], STDERR_FILENO);
      }
      break;
  }

  std::vector<char*> argv = PointerList(request.arguments);
  std::vector<char*> envp = PointerList(request.environment.Entries());
  pid_t pid = -1;
  // The error number is the return value, not errno. A program name without a slash is looked up
  // in PATH.
  const int result =
      ::posix_spawnp(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), envp.data());
  if (pipeFds[1] >= 0) ::close(pipeFds[1]);  // so that reading ends when the child's output does
  // If we kept the child's read end, writing after the child had gone would fill the pipe and
  // block instead of failing.
  if (inputFds[0] >= 0) ::close(inputFds[0]);
  if (result != 0) {
    if (pipeFds[0] >= 0) ::close(pipeFds[0]);
    if (inputFds[1] >= 0) ::close(inputFds[1]);
    error_ = request.arguments[0] + ": " + ErrorText(result);
    return false;
  }
  pid_ = pid;
  // In both cases the child leads a group whose id is its pid, so Terminate can signal the whole
  // group.
  ownGroup_ = request.ownGroup || request.detached;
  // Ends that were not asked for are still -1, which the read, write and close methods take as no
  // pipe.
  outputFd_ = pipeFds[0];
  inputFd_ = inputFds[1];
  waited_ = false;
  error_.clear();
  return true;
}

// Blocks until some output arrives. Gives 0 at the end of output, and -1 on an error or without a
// pipe.
long Process::ReadOutput(char* buffer, std::size_t size) {
  if (outputFd_ < 0) return -1;
  for (;;) {
    const ssize_t got = ::read(outputFd_, buffer, size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) error_ = ErrorText(errno);
    return static_cast<long>(got);
  }
}

bool Process::WriteInput(const std::string& text) {
  if (inputFd_ < 0) return false;
  // A child that has gone would raise SIGPIPE: it is blocked on this thread for the write and
  // a pending one taken away, so the write just fails.
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  std::size_t written = 0;
  bool ok = true;
  while (written < text.size()) {
    const ssize_t done = ::write(inputFd_, text.data() + written, text.size() - written);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      error_ = ErrorText(errno);
      ok = false;
      break;
    }
    // A pipe may take only part of the text, so the next round goes on from there.
    written += static_cast<std::size_t>(done);
  }
  if (!ok) {
    // This must come before the old mask is put back, or the pending signal would be delivered at
    // that moment. The zero time-out only polls, so a failure that raised no signal does not wait
    // here.
    const timespec none{0, 0};
    while (sigtimedwait(&pipeSignal, nullptr, &none) > 0) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return ok;
}

void Process::CloseInput() {
  if (inputFd_ >= 0) ::close(inputFd_);
  inputFd_ = -1;
}

std::string Process::ReadAllOutput() {
  std::string output;
  char buffer[4096];
  long got = 0;
  while ((got = ReadOutput(buffer, sizeof buffer)) > 0)
    output.append(buffer, static_cast<std::size_t>(got));
  return output;
}

int Process::Wait() {
  if (pid_ <= 0) return -1;
  // Once reaped, the pid may belong to another process, so later calls return the kept code and do
  // not wait again.
  if (waited_) return exitCode_;
  CloseInput();  // a child that reads its input to the end can end now
  int status = 0;
  pid_t done = -1;
  while ((done = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  waited_ = true;
  // There was no status to collect, for example because SIGCHLD is ignored in this process and the
  // system reaped the child itself.
  if (done < 0) {
    error_ = ErrorText(errno);
    exitCode_ = -1;
  } else {
    exitCode_ = ExitCodeOf(status, endedBySignal_);
  }
  CloseOutput();
  return exitCode_;
}

void Process::Terminate() {
  // After Wait the pid may have been reused, and the signal could hit a stranger. Terminate does
  // not reap: Wait still gives the exit code.
  if (pid_ <= 0 || waited_) return;
  ::kill(ownGroup_ ? -pid_ : pid_, SIGKILL);
}

namespace {

ProcessResult Run(const std::vector<std::string>& arguments, const Environment& environment,
                  Process::Output output) {
  Process process;
  Process::Request request{arguments, environment, output, {}, false};
  ProcessResult result;
  result.started = process.Start(request);
  if (!result.started) {
    result.error = process.Error();
    return result;
  }
  // Reading to the end comes first: a child blocks once the pipe is full, so waiting before
  // reading could hang both sides.
  if (output == Process::Output::Pipe || output == Process::Output::PipeWithErrors)
    result.output = process.ReadAllOutput();
  result.exitCode = process.Wait();
  return result;
}

}  // namespace

ProcessResult RunAndWait(const std::vector<std::string>& arguments,
                         const Environment& environment) {
  return Run(arguments, environment, Process::Output::Inherit);
}

ProcessResult RunAndCapture(const std::vector<std::string>& arguments,
                            const Environment& environment) {
  return Run(arguments, environment, Process::Output::Pipe);
}

ProcessResult RunAndCaptureAll(const std::vector<std::string>& arguments,
                               const Environment& environment) {
  return Run(arguments, environment, Process::Output::PipeWithErrors);
}

// Takes the first line that starts with the program's name and ": ", without that prefix, else the
// last line that is not blank. For program "tool", the lines "Reading", "tool: no such file" and
// "Done" give "no such file"; without the middle one they give "Done". Output of blanks only gives
// an empty string.
std::string ChildFailureReason(std::string_view output, std::string_view program) {
  constexpr std::string_view kBlanks = " \t\r";
  constexpr size_t kReasonLimit = 300;
  const std::string prefix = std::string(program) + ": ";
  std::string_view last;
  while (!output.empty()) {
    size_t end = output.find('\n');
    std::string_view line = output.substr(0, end);
    output = end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
    size_t first = line.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) continue;
    line = line.substr(first, line.find_last_not_of(kBlanks) - first + 1);
    bool ownMessage = line.size() > prefix.size() && line.substr(0, prefix.size()) == prefix;
    last = ownMessage ? line.substr(prefix.size()) : line;
    if (ownMessage) break;
  }
  return std::string(last.substr(0, Utf8Boundary(last, kReasonLimit)));
}

bool StartDetached(const std::vector<std::string>& arguments, std::string* error,
                   const Environment& environment) {
  Process process;
  Process::Request request{arguments, environment, Process::Output::Inherit, {}, true};
  // The local Process is destroyed on return, and its destructor leaves a thread to reap the
  // child, so the caller neither waits nor gets an exit code.
  if (process.Start(request)) return true;
  if (error) *error = process.Error();
  return false;
}

ProcessResult OpenWithDesktop(const std::string& path) {
  return RunAndWait({"xdg-open", path});
}

}  // namespace platform
