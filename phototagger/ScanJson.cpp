#include "phototagger/ScanJson.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

using Json = nlohmann::json;

// A value as its text: strings as they stand, other scalars as JSON writes them. Records and
// arrays give an empty text; a number that is no finite number gives nothing.
std::optional<std::string> ValueText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_structured()) return std::string();
  if (value.is_number_float() && !std::isfinite(value.get<double>())) return std::nullopt;
  return value.dump();
}

}  // namespace

std::optional<std::vector<ScanRecord>> ParseScanJson(std::string_view text) {
  std::vector<ScanRecord> records;
  // The tool prints nothing at all for a folder without pictures.
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return records;
  // Without exceptions: a text that is no JSON (a lone surrogate escape, say) is discarded.
  const Json document = Json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_array()) return std::nullopt;
  for (const Json& item : document) {
    if (!item.is_object()) return std::nullopt;
    ScanRecord record;
    for (const auto& [key, value] : item.items()) {
      if (auto textValue = ValueText(value)) record[key] = std::move(*textValue);
    }
    records.push_back(std::move(record));
  }
  return records;
}
