// Phototagger's metadata scan: the picture tool's JSON output as the chain reads it. The records
// read, written again as JSON, read back the same; a text that is UTF-8 gives UTF-8 values; the
// tags taken from the records show finite numbers.

#include "phototagger/ExiftoolScan.h"
#include "phototagger/ScanJson.h"
#include "platform/TextFormat.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += platform::Format("\\u%04X", static_cast<unsigned>(c));
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string JsonOf(const std::vector<ScanRecord>& records) {
  std::string out = "[";
  for (const ScanRecord& record : records) {
    out += out.size() > 1 ? ",{" : "{";
    bool first = true;
    for (const auto& [name, value] : record) {
      if (!first) out += ',';
      first = false;
      out += JsonString(name) + ":" + JsonString(value);
    }
    out += '}';
  }
  return out + "]";
}

// Empty, or a hemisphere letter and a finite number.
bool IsCoordinateText(const std::string& text) {
  if (text.empty()) return true;
  char* end = nullptr;
  const double value = std::strtod(text.c_str() + 1, &end);
  return text.size() > 1 && *end == '\0' && std::isfinite(value);
}

bool IsNumberText(const std::string& text) {
  if (text.empty()) return true;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return *end == '\0' && std::isfinite(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(fuzz::Text(data, size));
  const std::optional<std::vector<ScanRecord>> records = ParseScanJson(text);
  if (!records) return 0;
  if (fuzz::IsUtf8(text)) {
    for (const ScanRecord& record : *records)
      for (const auto& [name, value] : record)
        fuzz::Check(fuzz::IsUtf8(name) && fuzz::IsUtf8(value),
                    "a UTF-8 scan gives UTF-8 names and values");
  }
  fuzz::Check(ParseScanJson(JsonOf(*records)) == records,
              "the records written again as JSON read back the same");
  PictureTagMap tags;
  fuzz::Check(ParseScanOutput(text, tags), "a record list is the tool's output");
  for (const auto& [name, tag] : tags) {
    fuzz::Check(IsCoordinateText(tag.latitude) && IsCoordinateText(tag.longitude) &&
                    IsNumberText(tag.altitude),
                "a picture's tags show finite numbers");
  }
  return 0;
}
