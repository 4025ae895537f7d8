#pragma once
// One table of GGA sentences and the position each must give in every program that reads GGA:
// Stationdesk's solution record, Epochfit's track and Phototagger's track read them through the
// library's one reader, so each program's test runs this same table.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace gga_cases {

struct Case {
  const char* latitude;
  const char* northSouth;
  const char* longitude;
  const char* eastWest;
  std::optional<double> northDegrees;  // nullopt: the sentence gives no position
  double eastDegrees = 0.0;
};

inline const std::vector<Case>& Table() {
  static const std::vector<Case> cases = {
      {"2230.0000", "N", "11315.0000", "E", 22.5, 113.25},
      {"2230.5000", "S", "11315.0000", "W", -(22.0 + 30.5 / 60.0), -113.25},
      {"9000.0000", "N", "18000.0000", "W", 90.0, -180.0},
      {"0000.0000", "S", "00030.0000", "E", -0.0, 0.5},
      {"8999.0000", "N", "11315.0000", "E", std::nullopt},  // 99 minutes
      {"2230.0000", "N", "17975.0000", "E", std::nullopt},  // 75 minutes
      {"2275.0000000", "N", "11315.0000", "E", std::nullopt},
      {"9000.0001", "N", "11315.0000", "E", std::nullopt},   // past the pole
      {"2230.0000", "N", "18000.5000", "E", std::nullopt},   // past 180 degrees
      {"-2230.0000", "N", "11315.0000", "E", std::nullopt},  // a sign has no place here
      {"2230.0000", "", "11315.0000", "E", std::nullopt},    // no hemisphere
      {"2230.0000", "N", "11315.0000", "X", std::nullopt},
      {"2.23e3", "N", "11315.0000", "E", std::nullopt},
      {"nan", "N", "11315.0000", "E", std::nullopt},
      {"2230.0000", "N", "", "E", std::nullopt},
  };
  return cases;
}

// "$GPGGA,..." with the case's position, quality 4, ending in its checksum and CR LF.
inline std::string Sentence(const Case& c, const char* time = "100000.00") {
  const std::string body = std::string("GPGGA,") + time + "," + c.latitude + "," + c.northSouth +
                           "," + c.longitude + "," + c.eastWest +
                           ",4,12,0.8,50.000,M,-3.200,M,1.0,0000";
  unsigned sum = 0;
  for (char ch : body) sum ^= static_cast<unsigned char>(ch);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  return "$" + body + tail;
}

inline std::string Describe(const Case& c) {
  return std::string(c.latitude) + "," + c.northSouth + "," + c.longitude + "," + c.eastWest;
}

}  // namespace gga_cases
