#pragma once
// What one program takes on its command line, checked in main() before any window library
// starts, so that none of it needs a display: "--help" and "-h" print the usage on standard
// output and end the program with 0; an option it does not know, or a number of arguments it
// does not take, is named on standard error above the usage and ends it with 2. A "-" followed
// by a number (a negative latitude) is an argument, not an option; "--" ends the options.

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace platform {

class CommandLineForm {
 public:
  // arguments: the positional arguments' names in their order ("save folder"); counts: how
  // many of them a command line may give ({0, 2, 3, 6}; none given: {0}).
  CommandLineForm(std::string program, std::string usage, std::vector<std::string> arguments,
                  std::vector<std::size_t> counts);
  // A program that takes no arguments: "Usage: <program>", the description, and that it takes
  // none.
  static CommandLineForm WithoutArguments(const std::string& program,
                                          const std::string& description);

  struct Verdict {
    std::optional<int> exitCode;         // set: the program ends with it at once
    std::vector<std::string> arguments;  // the positional arguments, without a "--"
  };

  Verdict Check(int argc, const char* const* argv, std::ostream& out, std::ostream& err) const;
  // The same on the process's standard output and standard error.
  Verdict Check(int argc, const char* const* argv) const;

  // True when path is a regular file this process may read; otherwise says so on err:
  // "<program>: cannot read the <what> <path>: <reason>".
  bool CanRead(const std::string& what, const std::string& path, std::ostream& err) const;

  const std::string& Program() const { return program_; }
  const std::string& Usage() const { return usage_; }

 private:
  Verdict Refuse(const std::string& problem, std::ostream& err) const;
  std::string MissingArguments(std::size_t given) const;

  std::string program_;
  std::string usage_;
  std::vector<std::string> arguments_;
  std::vector<std::size_t> counts_;
};

}  // namespace platform
