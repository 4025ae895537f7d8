#include "platform/CommandLineForm.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "platform/ErrorText.h"

namespace platform {

namespace {

constexpr std::string_view kEndOfOptions = "--";

bool IsHelp(std::string_view arg) {
  return arg == "--help" || arg == "-h";
}

// "-33.5" is a southern latitude, never an option.
bool IsNumber(std::string_view arg) {
  const std::string text(arg);
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return end != text.c_str() && *end == '\0';
}

bool IsOption(std::string_view arg) {
  return arg.size() > 1 && arg[0] == '-' && !IsNumber(arg);
}

// "a", "a and b", "a, b and c".
std::string JoinNames(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k > 0) text += k + 1 == names.size() ? " and " : ", ";
    text += names[k];
  }
  return text;
}

}  // namespace

CommandLineForm::CommandLineForm(std::string program, std::string usage,
                                 std::vector<std::string> arguments,
                                 std::vector<std::size_t> counts)
    : program_(std::move(program)),
      usage_(std::move(usage)),
      arguments_(std::move(arguments)),
      counts_(std::move(counts)) {
  if (counts_.empty()) counts_.push_back(0);
  std::sort(counts_.begin(), counts_.end());
}

CommandLineForm CommandLineForm::WithoutArguments(const std::string& program,
                                                  const std::string& description) {
  return CommandLineForm(
      program, "Usage: " + program + "\n" + description + "It takes no arguments.\n", {}, {0});
}

CommandLineForm::Verdict CommandLineForm::Check(int argc, const char* const* argv) const {
  return Check(argc, argv, std::cout, std::cerr);
}

CommandLineForm::Verdict CommandLineForm::Check(int argc, const char* const* argv,
                                                std::ostream& out, std::ostream& err) const {
  Verdict verdict;
  bool optionsEnded = false;
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    if (!optionsEnded && arg == kEndOfOptions) {
      optionsEnded = true;
    } else if (!optionsEnded && IsHelp(arg)) {
      out << usage_ << std::flush;
      verdict.exitCode = 0;
      return verdict;
    } else if (!optionsEnded && IsOption(arg)) {
      return Refuse("unknown option: " + std::string(arg), err);
    } else {
      verdict.arguments.emplace_back(arg);
    }
  }
  const std::size_t given = verdict.arguments.size();
  if (std::find(counts_.begin(), counts_.end(), given) != counts_.end()) return verdict;
  if (given > counts_.back())
    return Refuse("unexpected argument: " + verdict.arguments[counts_.back()], err);
  return Refuse("missing " + MissingArguments(given), err);
}

bool CommandLineForm::CanRead(const std::string& what, const std::string& path,
                              std::ostream& err) const {
  struct stat status {};
  std::string reason;
  if (::stat(path.c_str(), &status) != 0 || ::access(path.c_str(), R_OK) != 0) {
    reason = ErrorText(errno);
  } else if (S_ISDIR(status.st_mode)) {
    reason = "it is a folder";
  } else if (!S_ISREG(status.st_mode)) {
    reason = "it is no regular file";
  } else {
    return true;
  }
  err << program_ << ": cannot read the " << what << " " << path << ": " << reason << "\n";
  return false;
}

CommandLineForm::Verdict CommandLineForm::Refuse(const std::string& problem,
                                                 std::ostream& err) const {
  err << program_ << ": " << problem << "\n" << usage_ << std::flush;
  Verdict verdict;
  verdict.exitCode = 2;
  return verdict;
}

// The arguments from the given count to the next count the program takes.
std::string CommandLineForm::MissingArguments(std::size_t given) const {
  const auto next = std::upper_bound(counts_.begin(), counts_.end(), given);
  const std::size_t upTo = std::min(*next, arguments_.size());
  std::vector<std::string> names;
  for (std::size_t k = given; k < upTo; ++k) names.push_back(arguments_[k]);
  return names.empty() ? "arguments" : JoinNames(names);
}

}  // namespace platform
