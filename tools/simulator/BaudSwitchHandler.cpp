/*
 * Plays a receiver whose serial rate can be changed by command. Commands are matched in lower
 * case; the two log requests are answered with a line naming port_, while "com" and "reset" only
 * move the link's rate and bump a counter.
 */
#include "tools/simulator/BaudSwitchHandler.h"

#include <cstdlib>

#include "platform/TextFormat.h"
#include "tools/simulator/SimulatorLink.h"

namespace simulator {

BaudSwitchHandler::BaudSwitchHandler(int startBaud, std::string port)
    : startBaud_(startBaud), port_(std::move(port)) {}

void BaudSwitchHandler::OnOpenerChanged(bool, SimulatorLink& link) {
  // Only the first open or close sets the rate, so a program that reopens later finds the rate its
  // last command chose.
  if (started_) return;
  started_ = true;
  link.SetBaud(startBaud_);
}

bool BaudSwitchHandler::OnCommand(const std::string& command, SimulatorLink& link) {
  const std::string lower = platform::ToLower(command);
  if (lower == "log versiona") {
    link.SendLine("#VERSIONA," + port_ +
                  ",0,0.0,0,0,0.000,00000000,0,0;1,ZM100,ZM0000001,11110009,20240105,"
                  "20240105,2.0,Jan 05 2024,10:00:00*00000000");
    return true;
  }
  if (lower == "log serialconfiga") {
    link.SendLine("#SERIALCONFIGA," + port_ + ",0,0.0,0,0,0.000,00000000,0,0;" + port_ + "," +
                  std::to_string(link.Baud()) + ",N,8,1,N,OFF,ON*00000000");
    return true;
  }
  if (lower.rfind("com ", 0) == 0) {
    ++speedCommands_;
    // "com 9600" gives 9600; text that is no number gives 0, which leaves the rate alone though
    // the command is still counted.
    const int baud = std::atoi(lower.c_str() + 4);
    if (!ignoreSpeedCommands_ && baud > 0) link.SetBaud(baud);
    return true;
  }
  if (lower == "reset") {
    ++resets_;
    link.SetBaud(startBaud_);
    return true;
  }
  return false;
}

}  // namespace simulator
