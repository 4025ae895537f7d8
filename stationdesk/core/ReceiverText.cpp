#include "stationdesk/core/ReceiverText.h"

#include <charconv>
#include <cmath>
#include <cstdint>

std::string Latin1ToUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (char c : bytes) {
    auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80) {
      text.push_back(c);
    } else {
      text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return text;
}

namespace {

// Length of the UTF-8 sequence that starts with this byte, 0 for a stray continuation byte.
size_t SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

}  // namespace

std::string Utf8ToLatin1(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    auto lead = static_cast<uint8_t>(text[i]);
    size_t length = SequenceLength(lead);
    if (length == 0 || i + length > text.size()) {
      bytes.push_back('?');
      ++i;
      continue;
    }
    if (length == 1) {
      bytes.push_back(text[i]);
    } else if (length == 2 && lead <= 0xC3) {
      auto next = static_cast<uint8_t>(text[i + 1]);
      bytes.push_back(static_cast<char>(((lead & 0x03) << 6) | (next & 0x3F)));
    } else {
      bytes.push_back('?');
    }
    i += length;
  }
  return bytes;
}

double LeadingNumber(std::string_view field) {
  while (!field.empty() && (field.front() == ' ' || field.front() == '+')) field.remove_prefix(1);
  double value = 0;
  auto result = std::from_chars(field.data(), field.data() + field.size(), value);
  return result.ec == std::errc() && std::isfinite(value) ? value : 0;
}
