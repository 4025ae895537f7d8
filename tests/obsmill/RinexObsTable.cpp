/*
 * Turns the text of a RINEX 3 observation file into nested maps, first learning each system's type
 * order from the header, then using it to name the 16-column fields of each satellite line.
 */
#include "tests/obsmill/RinexObsTable.h"

#include <cstdlib>
#include <sstream>
#include <vector>

RinexObsTable ReadRinexObsTable(const std::string& text) {
  std::map<char, std::vector<std::string>> types;
  std::istringstream in(text);
  std::string line;
  char lastSystem = ' ';
  while (std::getline(in, line)) {
    if (line.find("END OF HEADER") != std::string::npos) break;
    if (line.size() < 61 || line.substr(60, 19) != "SYS / # / OBS TYPES") continue;
    if (line[0] != ' ') lastSystem = line[0];
    for (size_t at = 7; at + 3 <= 58; at += 4) {
      const std::string type = line.substr(at, 3);
      if (type != "   ") types[lastSystem].push_back(type);
    }
  }
  RinexObsTable table;
  std::string key;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == '>') {
      // The key holds no date, so epochs at the same time of day on different days share one
      // entry.
      key = line.substr(13, 16);
      table[key];
      continue;
    }
    if (line.size() < 3) continue;
    const std::string sat = line.substr(0, 3);
    RinexSatellite& values = table[key][sat];
    const auto& list = types[line[0]];
    for (size_t i = 0; i < list.size(); ++i) {
      const size_t at = 3 + i * 16;
      // A value cut off at the line's end gets no entry; a blank one gets an entry with present
      // false.
      if (at + 14 > line.size()) break;
      const std::string field = line.substr(at, 14);
      RinexObsValue v;
      v.present = field.find_first_not_of(' ') != std::string::npos;
      v.value = std::atof(field.c_str());
      if (at + 14 < line.size() && line[at + 14] != ' ') v.lli = line[at + 14] - '0';
      values[list[i]] = v;
    }
  }
  return table;
}
