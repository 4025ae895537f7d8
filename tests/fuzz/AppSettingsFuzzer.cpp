// Stationdesk's settings file as the program reads it at start-up and as its preferences read,
// check and store it (the input is the whole file). What start-up reads is in range: the limits
// within theirs, one of the three GCJ-02 modes, colours of 0 to 1; and preferences accepted and
// stored read back at the next start-up as they were stored.

#include "stationdesk/core/AppSettings.h"
#include "stationdesk/core/TrackLimits.h"
#include "stationdesk/views/MapSettings.h"
#include "stationdesk/views/PreferenceValues.h"
#include "tests/common/TempFolder.h"
#include "tests/fuzz/FuzzSupport.h"

#include <fstream>

namespace {

bool InRange(long value, const LimitRange& range) {
  return value >= range.low && value <= range.high;
}

void CheckInRange(const MapSettings& map) {
  fuzz::Check(map.gcj02Mode >= Gcj02Auto && map.gcj02Mode <= Gcj02Always,
              "a GCJ-02 mode is 0, 1 or 2");
}

void CheckInRange(const AppSettings& settings) {
  fuzz::Check(InRange(settings.trajectoryLimit, kTrackLimitRange) &&
                  InRange(settings.fileLimit, kFileLimitRange) &&
                  InRange(settings.outputLimit, kOutputLimitRange),
              "every limit read lies in its range");
  for (const ColourRgba& colour : settings.colours)
    for (double part : {colour.red, colour.green, colour.blue, colour.alpha})
      fuzz::Check(part >= 0.0 && part <= 1.0, "a colour part lies in 0 to 1");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TempFolder folder;
  const std::string path = folder.File("zelmor.ini");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << fuzz::Text(data, size);

  AppSettings live = LoadAppSettings(path);
  CheckInRange(live);
  CheckInRange(ReadMapSettings(path));
  const PreferenceValues values = ReadPreferences(path);
  const LimitCheck limits = CheckLimits(values);
  if (limits.refused) return 0;
  MapSettings liveMap;
  StorePreferences(values, limits, live, liveMap, path);
  const AppSettings again = LoadAppSettings(path);
  CheckInRange(again);
  fuzz::Check(again.trajectoryLimit == live.trajectoryLimit && again.fileLimit == live.fileLimit &&
                  again.outputLimit == live.outputLimit,
              "stored limits read back as stored");
  const MapSettings map = ReadMapSettings(path);
  CheckInRange(map);
  fuzz::Check(map == values.map && liveMap == values.map,
              "stored map options read back as stored and are the live ones");
  for (size_t i = 0; i < live.colours.size(); ++i)
    fuzz::Check(again.colours[i] == live.colours[i], "a stored colour reads back as stored");
  return 0;
}
