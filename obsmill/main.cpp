// Obsmill: the command line decides the mode before anything else starts. The silent
// conversion is this program alone; the converter dialog is the program beside it, so a
// conversion neither waits for the window toolkit to load nor needs a display.

#include "obsmill/CommandLine.h"
#include "platform/Paths.h"

#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

constexpr const char* kDialogProgram = "obsmill-dialog";

// Replaces this process with the dialog program, with the same arguments; returns only when
// that fails.
int StartConverterDialog(char** argv) {
  const std::string path = platform::JoinPath(platform::ProgramFolder(), kDialogProgram);
  argv[0] = const_cast<char*>(path.c_str());
  execv(path.c_str(), argv);
  std::cerr << "obsmill: cannot start the converter dialog " << path << ": " << std::strerror(errno)
            << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (!IsCommandLineMode(argc)) return StartConverterDialog(argv);
  const std::vector<std::string> args(argv, argv + argc);
  const auto getEnv = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  return RunCommandLine(args, getEnv, std::cerr);
}
