#pragma once
// The configuration commands go to theSerialConnection. A text longer than its send buffer goes
// out in pieces split at line ends, one after the other.

#include <cstddef>

#include "stationdesk/config/IConfigSender.h"

class CSerialConnection;

class SerialConfigSender : public IConfigSender {
 public:
  // The longest piece one send takes (the send buffer holds it with its end).
  static constexpr size_t kMaxPiece = 4095;

  explicit SerialConfigSender(CSerialConnection& serial) : serial_(serial) {}

  bool LinkOpen() const override;
  bool SendText(std::string_view text) override;

 private:
  CSerialConnection& serial_;
};
