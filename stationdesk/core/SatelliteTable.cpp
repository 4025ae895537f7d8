#include "stationdesk/core/SatelliteTable.h"

char SatelliteSystemLetter(int n) {
  if (n >= 1 && n <= 32) return 'G';
  if (n >= 65 && n <= 96) return 'R';
  if (n >= 161 && n <= 223) return 'B';
  if (n >= 250 && n <= 499) return 'E';
  if (n >= 500) return 'J';
  return 0;
}

void ClearSatelliteTable(SatelliteTable& table) {
  table = SatelliteTable{};
}
