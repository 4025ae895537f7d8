// Epochfit's GGA track: every line through the sentence reader, and the whole file through the
// track's look-ahead and time unwrapping.

#include "epochfit/CGgaTrack.h"
#include "stationdesk/core/gnss/GgaSentence.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  for (std::string_view line : fuzz::Lines(text)) {
    if (!IsGgaText(line)) continue;
    if (const auto fix = ParseGgaLine(line)) {
      fuzz::Check(fix->utcDaySeconds >= 0.0 && fix->utcDaySeconds < 86401.0,
                  "a fix's time is a time of day");
    }
  }
  std::istringstream file{std::string(text)};
  CGgaTrack track(file, 43200.0);
  while (const CGgaTrack::Line* line = track.Peek(0)) {
    track.Peek(3);
    if (line->epoch)
      fuzz::Check(std::isfinite(line->epoch->trackTime), "a track epoch has a finite time");
    track.Pop();
  }
  return 0;
}
