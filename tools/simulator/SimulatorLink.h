#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace simulator {

class CommandHandler;

// What a command handler may do with the link. Every call is made from the simulator's own
// thread (inside a handler callback).
class SimulatorLink {
 public:
  virtual ~SimulatorLink() = default;

  // Queued behind what is already waiting and sent at the line rate; lost while no program
  // has the port open.
  virtual void Send(std::string_view bytes) = 0;
  virtual void SendLine(std::string_view text) = 0;  // text and "\r\n"
  virtual void SendAfter(std::chrono::milliseconds delay, std::string bytes) = 0;

  // The rate the receiver pretends to run at; changing it is how a speed command takes effect.
  virtual int Baud() const = 0;
  virtual void SetBaud(int baud) = 0;
  // The rate the opener set on its side of the pseudo-terminal; 0 when unknown.
  virtual int OpenerBaud() const = 0;

  virtual void SetEcho(bool on) = 0;

  // Until released, every received byte goes to handler.OnBytes and no lines or frames are cut
  // (for transfers such as XMODEM).
  virtual void TakeRawStream(CommandHandler& handler) = 0;
  virtual void ReleaseRawStream() = 0;
};

}  // namespace simulator
