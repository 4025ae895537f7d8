#pragma once

#include <atomic>
#include <string>

#include "tools/simulator/CommandHandler.h"

namespace simulator {

// The receiver's serial-port commands: "log versiona" and "log serialconfiga" answered with the
// port they were heard on, "COM <rate>" switching the receiver's rate (unless told to ignore it)
// and "reset" returning to the rate it had when it was made.
class BaudSwitchHandler : public CommandHandler {
 public:
  // port: the receiver port named in the replies ("COM1", or "USB1" for a USB link).
  explicit BaudSwitchHandler(int startBaud, std::string port = "COM1");

  bool OnCommand(const std::string& command, SimulatorLink& link) override;
  void OnOpenerChanged(bool open, SimulatorLink& link) override;

  void SetIgnoreSpeedCommands(bool on) { ignoreSpeedCommands_ = on; }
  int SpeedCommands() const { return speedCommands_; }
  int Resets() const { return resets_; }

 private:
  const int startBaud_;
  const std::string port_;
  bool started_ = false;
  std::atomic<bool> ignoreSpeedCommands_{false};
  std::atomic<int> speedCommands_{0};
  std::atomic<int> resets_{0};
};

}  // namespace simulator
