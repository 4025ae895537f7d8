/*
 * Builds and reads the handshake records, and derives from the boot version which reset command
 * and baud rate to use. BuildHandshakeBuffer and ParseHandshakeRecord must agree on one byte
 * layout. An unknown version takes the same choices as version 2.
 */
#include "flashloader/BootLoaderProtocol.h"

#include <charconv>

#include "stationdesk/core/gnss/ByteReader.h"

namespace flashloader {

HandshakeBuffer BuildHandshakeBuffer(int transferBaudIndex, uint16_t sizeKb) {
  HandshakeBuffer buffer{};
  for (size_t r = 0; r < kHandshakeRecordCount; ++r) {
    uint8_t* record = buffer.data() + r * kHandshakeRecordSize;
    record[0] = kHandshakeMarker[0];
    // The index must be 0 to 4. It is sent plus one, so index 1 (115200) becomes byte value 2.
    record[1] = static_cast<uint8_t>(transferBaudIndex + 1);
    for (size_t i = 1; i < kHandshakeMarker.size(); ++i) record[i + 1] = kHandshakeMarker[i];
    // Low byte first, as the parser reads it: 300 KB is sent as 2C 01.
    record[11] = static_cast<uint8_t>(sizeKb & 0xFF);
    record[12] = static_cast<uint8_t>(sizeKb >> 8);
  }
  return buffer;
}

std::optional<HandshakeRecord> ParseHandshakeRecord(const uint8_t* record) {
  if (record[0] != kHandshakeMarker[0]) return std::nullopt;
  for (size_t i = 1; i < kHandshakeMarker.size(); ++i)
    if (record[i + 1] != kHandshakeMarker[i]) return std::nullopt;
  const int index = record[1] - 1;
  // A baud byte of 0 gives index -1 and is refused, as is any above 5.
  if (index < 0 || index >= static_cast<int>(kTransferBauds.size())) return std::nullopt;
  HandshakeRecord parsed;
  parsed.transferBaudIndex = index;
  parsed.sizeKb = ByteReader(std::span(record, kHandshakeRecordSize)).U16le(11).value_or(0);
  return parsed;
}

std::optional<int> ParseBootVersion(std::string_view versionBody) {
  size_t position = 0;
  for (int comma = 0; comma < 6; ++comma) {
    position = versionBody.find(',', position);
    if (position == std::string_view::npos) return std::nullopt;
    ++position;
  }
  const std::string_view field = versionBody.substr(position);
  // from_chars does not skip blanks itself. It stops at the first character that is not a digit,
  // so "3.1" gives 3.
  size_t start = 0;
  while (start < field.size() && (field[start] == ' ' || field[start] == '\t')) ++start;
  int value = 0;
  const char* first = field.data() + start;
  const auto [end, error] = std::from_chars(first, field.data() + field.size(), value);
  if (error != std::errc() || end == first) return std::nullopt;
  return value;
}

std::string_view ResetCommandFor(std::optional<int> bootVersion) {
  // The returned view points to a string literal and stays valid after the call.
  if (bootVersion && *bootVersion >= 3) return "freset updatefirmware\r\nfreset updatefirmware\r\n";
  return "freset noerase\r\nfreset noerase\r\n";
}

int BootLoaderBaudFor(std::optional<int> bootVersion) {
  return bootVersion && *bootVersion == 1 ? 230400 : 115200;
}

}  // namespace flashloader
