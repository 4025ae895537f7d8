#include "stationdesk/core/ReceiverText.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/TextFormat.h"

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

std::string Utf8ToLatin1(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  while (!text.empty()) {
    const char32_t c = platform::TakeCodePoint(text);
    bytes.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
  }
  return bytes;
}

double LeadingNumber(std::string_view field) {
  while (!field.empty() && (field.front() == ' ' || field.front() == '+')) field.remove_prefix(1);
  double value = 0;
  auto result = std::from_chars(field.data(), field.data() + field.size(), value);
  return result.ec == std::errc() && std::isfinite(value) ? value : 0;
}
