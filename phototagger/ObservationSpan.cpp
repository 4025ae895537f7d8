#include "phototagger/ObservationSpan.h"

#include <cmath>
#include <fstream>

#include "epochfit/CPowerRinex.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/GpsTime.h"

namespace {

std::string EpochText(const RinexObsEpoch& epoch) {
  return platform::Format("%04d/%02d/%02d %02d:%02d:%02d", epoch.year, epoch.month, epoch.day,
                          epoch.hour, epoch.minute, static_cast<int>(std::floor(epoch.seconds)));
}

}  // namespace

std::optional<ObservationSpan> ReadObservationSpan(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) return std::nullopt;
  CPowerRinex reader;
  RinexObsHeader header;
  if (reader.ReadHeader(file, header) != 1) return std::nullopt;
  std::optional<ObservationSpan> span;
  RinexObsEpoch epoch;
  int markNumber = 0;
  while (reader.ReadEpoch(file, header, epoch, markNumber) != CPowerRinex::kEndOfFile) {
    if (epoch.gpsWeek <= 0) continue;
    const double time = GpsWeekTime{epoch.gpsWeek, epoch.gpsSeconds}.SinceOrigin();
    if (!span) span = ObservationSpan{time, time, EpochText(epoch), EpochText(epoch)};
    if (time < span->first) {
      span->first = time;
      span->firstText = EpochText(epoch);
    }
    if (time > span->last) {
      span->last = time;
      span->lastText = EpochText(epoch);
    }
  }
  return span;
}

bool SpansOverlap(const ObservationSpan& a, const ObservationSpan& b) {
  return a.first <= b.last && b.first <= a.last;
}
