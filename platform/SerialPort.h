#pragma once
// A serial device (a real port, a USB adapter or a pseudo-terminal) opened as the receiver links
// need it: exclusive, raw 8N1 without flow control, with bounded reads and writes, and an unplug
// reported as the end of the device instead of endless empty reads.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// One thread uses a port at a time (the link's worker owns it).
class SerialPort {
 public:
  enum class Status {
    Ok,        // count bytes were moved
    TimedOut,  // nothing (or, for a write, not everything) within the time-out
    HungUp,    // the device went away; every later call says so too
    Failed,    // a system call failed; LastError() says why
  };
  struct Result {
    Status status = Status::Failed;
    std::size_t count = 0;
  };

  static constexpr std::array<int, 8> kBaudRates = {9600,   19200,  38400,  57600,
                                                    115200, 230400, 460800, 921600};

  SerialPort() = default;
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens the device for this process alone (a second open of the same device, from here or
  // from another program, is refused, root included). False with LastError() on failure; a port
  // already open is closed first.
  bool Open(const std::string& devicePath, int baud);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  bool SetBaud(int baud);

  // Waits up to timeoutMs for bytes, then returns what is there (at most size).
  Result Read(uint8_t* buffer, std::size_t size, int timeoutMs);
  // Writes all bytes unless timeoutMs runs out first; count says how many went.
  Result Write(const uint8_t* data, std::size_t size, int timeoutMs);

  // Drops what waits in both directions.
  bool Purge();
  // Modem lines; devices without them (pseudo-terminals) accept and ignore the call.
  bool SetDtr(bool on);
  bool SetRts(bool on);

  // The last failure: which call failed ("open()", "tcsetattr()", ...) and the system's text.
  const std::string& LastFailedCall() const { return lastFailedCall_; }
  const std::string& LastError() const { return lastError_; }
  // Why the last open failed, for the user: the system's text and, where the user may not open
  // the device, the group that would let them (SerialFailureReason).
  std::string LastOpenFailure() const;

  // The serial devices that can be opened now: /dev/serial/by-id names first, then ttyUSB*,
  // ttyACM* and ttyS* in number order (a device already named by id is not listed twice).
  static std::vector<std::string> ListPorts(const std::string& deviceFolder = "/dev");

 private:
  bool Fail(const char* call, int errorNumber);
  Result Failure(const char* call, int errorNumber, std::size_t count);
  Result HangUp(std::size_t count);
  bool SetModemLine(int line, bool on);

  int fd_ = -1;
  bool hungUp_ = false;
  std::string lastFailedCall_;
  std::string lastError_;
  int lastErrorNumber_ = 0;
  std::string openedPath_;
};

// The system's text for errorNumber; for a refused permission (EACCES, EPERM) also that a
// serial port needs the user in its group: the device's own group, else "dialout", the usual one.
std::string SerialFailureReason(const std::string& devicePath, int errorNumber);

}  // namespace platform
