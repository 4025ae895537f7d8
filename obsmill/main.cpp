// Obsmill: the command line decides the mode before anything else starts, so a conversion runs
// on a machine with no display.

#include "obsmill/CConverterDlg.h"
#include "obsmill/CommandLine.h"

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
  if (!IsCommandLineMode(argc)) return RunConverterDialog(argc, argv);
  const std::vector<std::string> args(argv, argv + argc);
  const auto getEnv = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  return RunCommandLine(args, getEnv, std::cerr);
}
