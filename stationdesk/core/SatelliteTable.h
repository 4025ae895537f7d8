#pragma once
// A satellite table filled from one GSV sentence group, and the NMEA solution record.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// SatelliteSystem: the wParam of WM_SATELLITES_UPDATE, WM_SNR_GSV_UPDATE and WM_SNR_SIGNAL.
enum SatelliteSystem : int {
  SystemGps = 0,
  SystemGlonass = 1,
  SystemBeidou = 2,
  SystemGalileo = 3,
  SystemQzss = 4,
};

struct SatelliteEntry {
  int number = 0;  // SatelliteNumber; 0 means dropped
  // Degrees; none when the sentence leaves them blank (a satellite not yet placed).
  std::optional<double> elevation;
  std::optional<double> azimuth;
  std::array<double, 6> signal{};
};

// One GSV message of a group.
struct SatellitePage {
  int messages = 0;
  int messageNumber = 0;
  int inView = 0;
  std::vector<SatelliteEntry> entries;  // sized for the group's first in-view count
  int filled = 0;
};

struct SatelliteTable {
  std::vector<SatellitePage> pages;  // the first page is the table itself
  bool complete = false;
  int64_t time = 0;
  // The signals merged into the entries' slots: 0 or 1 for one signal (slot 0 only).
  int signals = 0;
};

inline constexpr size_t kQzssTableEntries = 32;

struct NmeaSolution {
  int date = 0;
  double time = 0;
  double latitude = 0;
  double longitude = 0;
  double altitude = 0;
  double speed = 0;
  double hdop = 0;
  int satellitesInUse = 0;
  double differentialAge = 0;
  double course = 0;
  int quality = 0;
  double undulation = 0;
};

// 'G', 'R', 'B', 'E', 'J' or 0 for a SatelliteNumber.
char SatelliteSystemLetter(int satelliteNumber);
void ClearSatelliteTable(SatelliteTable& table);
