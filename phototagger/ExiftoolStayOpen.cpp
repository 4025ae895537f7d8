#include "phototagger/ExiftoolStayOpen.h"

#include <algorithm>

namespace {

constexpr std::string_view kReady = "{ready}\n";

// The reply's end: "{ready}" on a line of its own (a name in an error line may hold the word).
std::size_t ReadyAt(const std::string& output) {
  for (std::size_t at = output.find(kReady); at != std::string::npos;
       at = output.find(kReady, at + 1)) {
    if (at == 0 || output[at - 1] == '\n') return at;
  }
  return std::string::npos;
}

// The tool's summary of a command that failed: an error line, or files it did not update.
bool ReplyFailed(const std::string& output) {
  return output.rfind("Error", 0) == 0 || output.find("\nError") != std::string::npos ||
         output.find("weren't updated") != std::string::npos;
}

}  // namespace

ExiftoolStayOpen::ExiftoolStayOpen(std::string toolPath) : toolPath_(std::move(toolPath)) {}

ExiftoolStayOpen::~ExiftoolStayOpen() {
  if (!running_) return;
  tool_.WriteInput("-stay_open\nFalse\n");
  tool_.Wait();
}

bool ExiftoolStayOpen::Start() {
  platform::Process::Request request;
  request.arguments = {toolPath_, "-stay_open", "True", "-@", "-"};
  request.output = platform::Process::Output::PipeWithErrors;
  request.inputPipe = true;
  running_ = !toolPath_.empty() && tool_.Start(request);
  return running_;
}

bool ExiftoolStayOpen::Carries(const std::vector<std::string>& arguments) {
  return std::none_of(arguments.begin(), arguments.end(), [](const std::string& argument) {
    return argument.find_first_of("\r\n") != std::string::npos;
  });
}

std::optional<ExiftoolStayOpen::Reply> ExiftoolStayOpen::Run(
    const std::vector<std::string>& arguments) {
  if (!running_ || !Carries(arguments)) return std::nullopt;
  std::string command;
  for (const std::string& argument : arguments) command += argument + "\n";
  command += "-execute\n";
  if (!tool_.WriteInput(command)) return std::nullopt;
  char buffer[4096];
  std::size_t ready = std::string::npos;
  while ((ready = ReadyAt(pending_)) == std::string::npos) {
    const long got = tool_.ReadOutput(buffer, sizeof buffer);
    if (got <= 0) {
      running_ = false;
      return std::nullopt;
    }
    pending_.append(buffer, static_cast<std::size_t>(got));
  }
  Reply reply;
  reply.output = pending_.substr(0, ready);
  pending_.erase(0, ready + kReady.size());
  reply.ok = !ReplyFailed(reply.output);
  return reply;
}
