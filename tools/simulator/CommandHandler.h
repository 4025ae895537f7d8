#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace simulator {

class SimulatorLink;

// A piece of receiver behaviour (download protocol, configuration replies, boot loader...),
// registered with ReceiverSimulator::AddHandler. Handlers are asked in the order they were added;
// the reply script is asked last. All callbacks run on the simulator's thread.
class CommandHandler {
 public:
  virtual ~CommandHandler() = default;

  // A received command line without its line end (after the echo, when echo is on).
  // Return true when this handler answered it, so that no later handler and no script rule does.
  virtual bool OnCommand(const std::string& command, SimulatorLink& link) {
    (void)command;
    (void)link;
    return false;
  }

  // A whole binary command frame (sync bytes 0xAA 0x44 0x12 up to and with its CRC).
  virtual bool OnFrame(std::string_view frame, SimulatorLink& link) {
    (void)frame;
    (void)link;
    return false;
  }

  // Received bytes while this handler holds the raw stream (SimulatorLink::TakeRawStream).
  virtual void OnBytes(std::string_view bytes, SimulatorLink& link) {
    (void)bytes;
    (void)link;
  }

  // Called every few milliseconds while the link is not cut, whether or not the port is open,
  // for behaviour driven by time.
  virtual void OnTick(std::chrono::steady_clock::time_point now, SimulatorLink& link) {
    (void)now;
    (void)link;
  }

  // The program under test opened (true) or closed (false) its side of the link.
  virtual void OnOpenerChanged(bool open, SimulatorLink& link) {
    (void)open;
    (void)link;
  }
};

}  // namespace simulator
