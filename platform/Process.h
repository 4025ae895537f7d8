#pragma once
// Child programs started from an argument vector, never through a shell, so that no path or
// text from the user or a file is ever parsed as a command; with their exit code, their output
// through a pipe or into a file, or detached.

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Environment.h"

namespace platform {

class Process {
 public:
  enum class Output {
    Inherit,         // our own standard output
    Discard,         // /dev/null
    Pipe,            // standard output to ReadOutput
    PipeWithErrors,  // standard output and standard error to ReadOutput
    File,            // standard output written to outputFile (created or truncated)
  };
  struct Request {
    // arguments[0] is the program: a path, or a name looked up in PATH.
    std::vector<std::string> arguments{};
    Environment environment = Environment::Current();
    Output output = Output::Inherit;
    std::string outputFile{};
    // In a session of its own, so that it outlives us and our terminal.
    bool detached = false;
    // In a process group of its own, so that Terminate ends its children too.
    bool ownGroup = false;
    // Standard input from WriteInput (else /dev/null).
    bool inputPipe = false;
  };

  Process() = default;
  // A child that was never waited for is reaped in the background.
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // False when the program could not be started (missing, not executable, ...): Error() says
  // why. Standard input is /dev/null.
  bool Start(const Request& request);

  // Bytes of the child's output (Output::Pipe...): 0 at its end, -1 on failure.
  long ReadOutput(char* buffer, std::size_t size);
  std::string ReadAllOutput();

  // Writes all of text to the child's input (Request::inputPipe); false when the child no
  // longer reads it. Never raises SIGPIPE.
  bool WriteInput(const std::string& text);
  void CloseInput();

  // Waits for the child and gives its exit code; a child ended by a signal gives 128 + signal.
  // -1 when nothing was started.
  int Wait();
  bool EndedBySignal() const { return endedBySignal_; }

  // Kills the child (with its process group when it has one of its own); Wait then reports the
  // signal. Only while the child was not waited for.
  void Terminate();

  pid_t Id() const { return pid_; }
  const std::string& Error() const { return error_; }

 private:
  void CloseOutput();

  pid_t pid_ = -1;
  bool ownGroup_ = false;
  int outputFd_ = -1;
  int inputFd_ = -1;
  // Asked by Terminate on another thread than the one that waits.
  std::atomic<bool> waited_{false};
  bool endedBySignal_ = false;
  int exitCode_ = -1;
  std::string error_;
};

// What a start-and-wait gives: started false (with the reason) is never an exit code of 0.
struct ProcessResult {
  bool started = false;
  int exitCode = -1;
  std::string error;
  std::string output;
};

// Starts the program and waits for it.
ProcessResult RunAndWait(const std::vector<std::string>& arguments,
                         const Environment& environment = Environment::Current());
// The same, collecting its standard output.
ProcessResult RunAndCapture(const std::vector<std::string>& arguments,
                            const Environment& environment = Environment::Current());
// The same, collecting its standard output and standard error together.
ProcessResult RunAndCaptureAll(const std::vector<std::string>& arguments,
                               const Environment& environment = Environment::Current());
// What a child that failed said about it: its first message ("<program>: <reason>", given without
// the prefix), else the last line of its output that holds text; empty when it said nothing.
std::string ChildFailureReason(std::string_view output, std::string_view program);

// Starts the program and does not wait for it.
bool StartDetached(const std::vector<std::string>& arguments, std::string* error = nullptr,
                   const Environment& environment = Environment::Current());
// Opens a document or folder with the desktop's handler (xdg-open) and waits for the handler: it
// says only by its exit code (0) whether it found a program, and may run as long as that does.
ProcessResult OpenWithDesktop(const std::string& path);

}  // namespace platform
