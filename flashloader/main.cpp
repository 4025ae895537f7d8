// Flashloader: flashloader [<port> [<baud>]], as Stationdesk starts it.

#include <string>
#include <vector>

#include "platform/CommandLineForm.h"

// Declared here without a header, so the parameter types must match the definition or the program
// does not link.
int RunFlashloader(const std::vector<std::string>& arguments, char* program);

int main(int argc, char** argv) {
  const platform::CommandLineForm form(
      "flashloader",
      "Usage: flashloader [<port> [<baud rate>]]\n"
      "Opens the firmware update wizard, with the serial port (for example /dev/ttyUSB0) in\n"
      "its port field; a baud rate of 115200, 230400, 460800, 921600 or 38400 is the rate its\n"
      "scan for the receiver tries first. Without a port the wizard lists the ports it finds.\n",
      {"port", "baud rate"}, {0, 1, 2});
  const auto verdict = form.Check(argc, argv);
  // A set exit code means the form has already settled the run, so the wizard is not started.
  if (verdict.exitCode) return *verdict.exitCode;
  return RunFlashloader(verdict.arguments, argv[0]);
}
