#include "stationdesk/core/gnss/RinexFileKind.h"

#include <fstream>

namespace {

constexpr std::size_t kTypeColumn = 20;
constexpr std::size_t kLabelColumn = 60;
constexpr std::string_view kVersionLabel = "RINEX VERSION / TYPE";
// A header line is 80 characters; a first line far longer is no RINEX header.
constexpr std::size_t kLongestFirstLine = 256;

}  // namespace

bool SaysRinexObservation(std::string_view firstLine) {
  return firstLine.size() > kLabelColumn &&
         firstLine.substr(kLabelColumn, kVersionLabel.size()) == kVersionLabel &&
         (firstLine[kTypeColumn] == 'O' || firstLine[kTypeColumn] == 'o');
}

bool IsRinexObservationFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string line;
  char c = 0;
  while (line.size() < kLongestFirstLine && file.get(c) && c != '\n') line.push_back(c);
  return SaysRinexObservation(line);
}
