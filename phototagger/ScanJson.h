#pragma once
// The picture tool's JSON output: an array of flat records, each value read as its text. Names
// and values keep every character (a '=' or a line break in a file name stays part of it).

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using ScanRecord = std::map<std::string, std::string>;

// nullopt when the text is not such an array. Values that are themselves arrays or records
// are skipped; numbers, true, false and null keep their text.
std::optional<std::vector<ScanRecord>> ParseScanJson(std::string_view text);
