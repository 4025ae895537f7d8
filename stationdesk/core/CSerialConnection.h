#pragma once
// The receiver link over a serial device: its worker reads every received byte into the stream
// and writes the queued command; the three send operations are how every command reaches the
// receiver.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SerialPort.h"
#include "stationdesk/core/CReceiverStream.h"

class CSerialConnection : public CReceiverStream {
 public:
  static constexpr size_t kSendBufferSize = 4096;
  static constexpr int kSendWaitMs = 5000;
  // Consecutive read failures after which the device is taken as gone.
  static constexpr int kPersistentFailures = 10;

  explicit CSerialConnection(LinkContext context, std::string portName = "/dev/ttyUSB0",
                             int baud = 115200);
  ~CSerialConnection() override;

  // Set by the connection page before a connect request; Open takes a snapshot.
  void SetPort(std::string portName, int baud);
  std::string PortName() const;
  int Baud() const;

  // True when the port is open (also when it was open already).
  bool Open();

  // Queue one command for the worker. False, with a line in the Log tab, for a command of 4096
  // bytes or more or when the previous one is still not written after 5 s.
  bool SendBytes(std::span<const uint8_t> bytes);
  // UTF-8 text, sent as Latin-1 up to its end.
  bool SendText(std::string_view text);
  // Exactly count bytes of the converted text, padded with zero bytes.
  bool SendTextN(std::string_view text, size_t count);

 private:
  bool Queue(std::span<const uint8_t> bytes, const char* what);
  void SerialThreadProc();
  bool WritePending();
  bool WriteRequested() const { return writeRequested_.load(std::memory_order_acquire); }
  void FinishWrite();

  mutable std::mutex portMutex_;
  std::string portName_;
  int baud_;

  platform::SerialPort port_;

  std::mutex sendMutex_;
  std::condition_variable sendDone_;
  std::vector<uint8_t> sendBuffer_;
  size_t bytesToSend_ = 0;
  std::atomic<bool> writeRequested_{false};
};

// The base name of a device path ("/dev/ttyUSB0" gives "ttyUSB0"), as recorded file names use it.
std::string PortBaseName(const std::string& portName);
