// The position averaging over the GGA fixes the map view hands it, as the data thread makes
// them of NMEA sentences (checksums made right first). The input's first byte picks the run's
// length and its spread limit, the rest is the NMEA. The average lies within the fixes it was
// made of, and each of its texts shows finite numbers with minutes and seconds below 60.

#include "platform/ManualClock.h"
#include "stationdesk/config/PositionAverage.h"
#include "stationdesk/config/PositionAverager.h"
#include "stationdesk/core/ReceiverState.h"
#include "stationdesk/core/gnss/GnssHelpers.h"
#include "stationdesk/core/link/CPaneRepaintRule.h"
#include "stationdesk/core/link/CReplyParser.h"
#include "tests/fuzz/DroppingLinkSink.h"
#include "tests/fuzz/FrameChecksums.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// The map view's side of the link: each posted position goes to the averaging.
class MapView : public DroppingLinkSink {
 public:
  bool Post(LinkMessage message) override {
    if (message.id != WM_POSITION_UPDATE) return true;
    if (const MapTrackData* fix = message.PayloadAs<MapTrackData>()) fixes.push_back(*fix);
    return true;
  }
  std::vector<MapTrackData> fixes;
};

struct Bounds {
  double low = INFINITY, high = -INFINITY;
  void Add(double value) { low = std::min(low, value), high = std::max(high, value); }
  // Within a few centimetres: the mean of close fixes is taken in ECEF.
  bool Holds(double value) const { return value >= low - 1e-6 && value <= high + 1e-6; }
};

// "12°34’56.78901\"" (the sign in front): minutes and seconds as shown.
void CheckDms(std::string_view text) {
  const size_t degree = text.find("\xC2\xB0");
  const size_t prime = text.find("\xE2\x80\x99");
  fuzz::Check(
      degree != std::string_view::npos && prime != std::string_view::npos && text.back() == '"',
      "a degrees-minutes-seconds text has its signs");
  const std::string minutes(text.substr(degree + 2, prime - degree - 2));
  const std::string seconds(text.substr(prime + 3, text.size() - prime - 4));
  fuzz::Check(std::atof(minutes.c_str()) < 60 && std::atof(seconds.c_str()) < 60,
              "minutes and seconds are shown below 60");
}

void CheckTexts(const AveragedPosition& average) {
  for (int format = 0; format < 3; ++format) {
    const std::string text = AveragedPositionText(format, average);
    fuzz::Check(text.find("nan") == std::string::npos && text.find("inf") == std::string::npos,
                "an averaged position shows finite numbers");
    if (format == 1) {
      // Latitude and longitude; the height after them is in metres.
      const char* at = text.c_str();
      for (int angle = 0; angle < 2; ++angle) {
        char* end = nullptr;
        const double ddmm = std::fabs(std::strtod(at, &end));
        fuzz::Check(end != at, "a DDmm.mm text shows its two angles");
        fuzz::Check(std::fmod(ddmm, 100.0) < 60, "DDmm minutes are shown below 60");
        at = end;
      }
    }
    if (format == 2) {
      const size_t blank = text.find(' ');
      const size_t second = text.find(' ', blank + 1);
      CheckDms(std::string_view(text).substr(0, blank));
      CheckDms(std::string_view(text).substr(blank + 1, second - blank - 1));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  constexpr double kSpreads[] = {0, 0.5, 3, 1000};
  const int target = 1 + (data[0] & 0x3F) * 4;
  const double spread = kSpreads[data[0] >> 6];
  std::string text(fuzz::Text(data + 1, size - 1));
  FixNmeaChecksums(text);

  MapView view;
  ReceiverState state;
  platform::ManualClock clock;
  CPaneRepaintRule repaints(view, clock);
  CReplyParser parser(view, state, clock, repaints, nullptr);
  for (std::string_view line : fuzz::Lines(text)) {
    clock.Advance(std::chrono::milliseconds(100));
    if (CheckNmeaChecksum(line)) parser.HandleNmea(std::string(line));
  }

  PositionAverager averager;
  averager.ResetFixCounter();
  averager.Arm(target, spread);
  Bounds latitude, longitude, height;
  std::optional<AveragedPosition> average;
  for (const MapTrackData& fix : view.fixes) {
    const PositionAverager::FixOutcome outcome =
        averager.AddFix(fix.latitude, fix.longitude, fix.height, fix.undulation);
    if (outcome == PositionAverager::FixOutcome::Ignored) continue;
    latitude.Add(fix.latitude);
    longitude.Add(fix.longitude);
    height.Add(fix.height);
    if (outcome != PositionAverager::FixOutcome::Complete) continue;
    averager.StartWorker([&average](const AveragedPosition& result) { average = result; });
    averager.Join();
    break;
  }
  if (!average) return 0;
  const bool finite = std::isfinite(latitude.low) && std::isfinite(latitude.high) &&
                      std::isfinite(longitude.low) && std::isfinite(longitude.high) &&
                      std::isfinite(height.low) && std::isfinite(height.high);
  // Around a pole or across the date line the mean's longitude rightly lies outside the range
  // of the fixes' longitudes.
  const bool plain = std::fabs(latitude.low) < 89 && std::fabs(latitude.high) < 89 &&
                     longitude.high - longitude.low < 180;
  if (!finite || !plain) return 0;
  fuzz::Check(latitude.Holds(average->latitude) && longitude.Holds(average->longitude),
              "the average lies within its fixes");
  CheckTexts(*average);
  return 0;
}
