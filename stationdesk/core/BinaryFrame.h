#pragma once
// A verified receiver binary frame (0xAA 0x44 0x12 ... CRC-32), read through the checked reader.

#include <cstddef>
#include <cstdint>
#include <span>

#include "stationdesk/core/gnss/ByteReader.h"

// BinaryCommandId.
enum BinaryCommandId : uint16_t {
  SetConfig = 0x6666,
  GetConfig = 0x6667,
  LinkHello = 0x6668,
  WifiApList = 0x6669,
  WifiConnect = 0x666A,
  WifiStatus = 0x666B,
  FactoryReset = 0x666C,
  Restart = 0x666D,
  WifiDisconnect = 0x666E,
};

class BinaryFrame {
 public:
  static constexpr size_t kCrcSize = 4;
  static constexpr uint8_t kResultHeaderByte = 1;

  // bytes: the whole frame with its CRC, at least 10 bytes.
  explicit BinaryFrame(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  std::span<const uint8_t> Bytes() const { return bytes_; }
  size_t Size() const { return bytes_.size(); }
  uint16_t MessageId() const { return Reader().U16le(4).value_or(0); }
  uint16_t MessageLength() const { return Reader().U16le(8).value_or(0); }
  // Header length (byte 3; 0 means 10).
  size_t HeaderLength() const {
    uint8_t byte = Reader().U8(3).value_or(0);
    return byte == 0 ? 10 : byte;
  }
  // A result reply to a command frame carries 1 in byte 3 and its status at byte 10.
  bool IsResultReply() const { return Reader().U8(3).value_or(0) == kResultHeaderByte; }
  // The frame without its CRC: every offset read by a handler is checked against it.
  ByteReader Reader() const {
    return ByteReader(bytes_.size() >= kCrcSize ? bytes_.first(bytes_.size() - kCrcSize)
                                                : bytes_.first(0));
  }

 private:
  std::span<const uint8_t> bytes_;
};
