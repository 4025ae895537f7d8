/*
 * Keeps one tool process alive and trades commands for replies over its pipes. Start has to
 * succeed before Run gives anything but nullopt, and running_ carries that state to Run and the
 * destructor. Run also refuses arguments that Carries rejects, since a line break would split one
 * argument into two.
 */
#include "phototagger/ExiftoolStayOpen.h"

#include <algorithm>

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
  for (;;) {
    // The parser is asked before the pipe is read, so a reply already complete returns without
    // waiting for output that may not come.
    if (std::optional<Reply> reply = replies_.Next()) return reply;
    const long got = tool_.ReadOutput(buffer, sizeof buffer);
    if (got <= 0) {
      running_ = false;
      return std::nullopt;
    }
    replies_.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
  }
}
