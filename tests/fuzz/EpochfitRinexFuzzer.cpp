// Epochfit's RINEX observation reader over a whole file: the header, then every epoch. A dated
// epoch carries a date and time that the calendar has, and its GPS time is that time's.

#include "epochfit/CPowerRinex.h"
#include "stationdesk/core/gnss/GpsTime.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <sstream>
#include <string>

namespace {

void CheckDated(const RinexObsEpoch& epoch) {
  if (epoch.gpsWeek == 0) return;
  fuzz::Check(
      IsCalendarTime(epoch.year, epoch.month, epoch.day, epoch.hour, epoch.minute, epoch.seconds),
      "a dated epoch has a date and time the calendar has");
  const std::optional<GpsWeekTime> time =
      CalendarToGps(epoch.year, epoch.month, epoch.day, epoch.hour, epoch.minute, epoch.seconds);
  fuzz::Check(
      time && time->week == epoch.gpsWeek && std::fabs(time->seconds - epoch.gpsSeconds) < 1e-6,
      "a dated epoch's GPS time is its calendar time");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream file(std::string(reinterpret_cast<const char*>(data), size));
  CPowerRinex reader;
  RinexObsHeader header;
  if (reader.ReadHeader(file, header) != 1) return 0;
  RinexObsEpoch epoch;
  int markNumber = 0;
  while (reader.ReadEpoch(file, header, epoch, markNumber) != CPowerRinex::kEndOfFile) {
    CheckDated(epoch);
  }
  return 0;
}
