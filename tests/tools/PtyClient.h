#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/SerialPort.h"

// The program side of a simulated link in tests: the slave of the pseudo-terminal opened with
// the suite's own serial port code, as the programs open it.
class PtyClient {
 public:
  explicit PtyClient(const std::string& path, int baud = 115200);

  bool IsOpen() const { return port_.IsOpen(); }
  bool Write(std::string_view bytes);
  // Reads until `text` has arrived or the time is up; returns everything read.
  std::string ReadUntil(std::string_view text, std::chrono::milliseconds timeout);
  // Reads until `count` bytes have arrived or the time is up.
  std::string ReadCount(size_t count, std::chrono::milliseconds timeout);
  // True when the port reports the end of the device within the time.
  bool SeesDeviceEnd(std::chrono::milliseconds timeout);

 private:
  // One bounded read; false once the device has gone or the read failed.
  bool ReadSome(std::string& into);

  platform::SerialPort port_;
};
