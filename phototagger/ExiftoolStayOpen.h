#pragma once
// One picture tool process for a whole tagging run: it reads each picture's arguments from its
// argument file (our pipe), one per line, runs them at "-execute" and answers "{ready}". Starting
// the tool once instead of once per picture is most of a run's time saved.

#include <optional>
#include <string>
#include <vector>

#include "phototagger/StayOpenReplies.h"
#include "platform/Process.h"

class ExiftoolStayOpen {
 public:
  explicit ExiftoolStayOpen(std::string toolPath);
  // Asks the tool to end and waits for it.
  ~ExiftoolStayOpen();
  ExiftoolStayOpen(const ExiftoolStayOpen&) = delete;
  ExiftoolStayOpen& operator=(const ExiftoolStayOpen&) = delete;

  // False when the tool cannot start.
  bool Start();

  using Reply = StayOpenReplies::Reply;
  // One command: the arguments after the tool's path, as a command line of its own would give
  // them; its reply is read whole before this returns. nullopt when the tool has gone.
  std::optional<Reply> Run(const std::vector<std::string>& arguments);

  // An argument the argument file cannot carry (a line break in it).
  static bool Carries(const std::vector<std::string>& arguments);

 private:
  std::string toolPath_;
  platform::Process tool_;
  bool running_ = false;
  StayOpenReplies replies_;
};
