#pragma once
// The serial link as the bring-up drives it from the window thread.

#include <string>
#include <string_view>

class IBringUpLink {
 public:
  virtual ~IBringUpLink() = default;
  virtual void SetPortName(const std::string& portName) = 0;
  // The connect request that the link thread serves.
  virtual void RequestConnect() = 0;
  virtual void WithdrawConnect() = 0;
  // Stops the serial link, waiting up to 3000 ms for its worker.
  virtual void StopLink() = 0;
  virtual bool Send(std::string_view bytes) = 0;
  // Returns once the command queued last has been written to the port, or after a bounded wait.
  virtual void WaitForSend() = 0;
};
