// Obsmill: the command line decides the mode before anything else starts. The silent
// conversion is this program alone; the converter dialog is the program beside it, so a
// conversion neither waits for the window toolkit to load nor needs a display.

#include "obsmill/CommandLine.h"
#include "platform/CommandLineForm.h"
#include "platform/Paths.h"
#include "platform/RealClock.h"

#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

constexpr const char* kDialogProgram = "obsmill-dialog";

// Replaces this process with the dialog program; returns only when that fails.
int StartConverterDialog() {
  const std::string path = platform::JoinPath(platform::ProgramFolder(), kDialogProgram);
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  execv(path.c_str(), argv);
  std::cerr << "obsmill: cannot start the converter dialog " << path << ": " << std::strerror(errno)
            << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const platform::CommandLineForm form(
      "obsmill", kObsmillUsage,
      {"source", "save folder", "receiver log", "latitude", "longitude", "height"}, {0, 2, 3, 6});
  const auto verdict = form.Check(argc, argv);
  if (verdict.exitCode) return *verdict.exitCode;
  if (verdict.arguments.empty()) return StartConverterDialog();
  std::vector<std::string> args{argv[0]};
  args.insert(args.end(), verdict.arguments.begin(), verdict.arguments.end());
  if (!form.CanRead("source", args[1], std::cerr)) return 1;
  // Read only when the source is no receiver log; said at once, the conversion still runs.
  if (args.size() > 3) form.CanRead("receiver log", args[3], std::cerr);
  const auto getEnv = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  const platform::RealClock clock;
  return RunCommandLine(args, getEnv, std::cerr, clock);
}
