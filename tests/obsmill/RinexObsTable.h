#pragma once
// A RINEX 3 observation file read back by observation type, for comparing written values with
// the ones decoded from the source in the test.

#include <map>
#include <string>

struct RinexObsValue {
  double value = 0.0;
  bool present = false;
  int lli = 0;
};

// Epoch key "hh mm ss.sssssss" (columns 14-29 of the epoch line), satellite "G05", type "C1C".
using RinexSatellite = std::map<std::string, RinexObsValue>;
using RinexEpoch = std::map<std::string, RinexSatellite>;
using RinexObsTable = std::map<std::string, RinexEpoch>;

RinexObsTable ReadRinexObsTable(const std::string& text);
