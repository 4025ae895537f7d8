// What the monitoring panes make of the receiver's NMEA: the data thread's parser hands each GGA
// fix to the trajectory model, each GSV group to the sky plot and the signal chart, the values to
// the dials and the solution to the position summary, as the windows do; every picture is drawn.
// The checksums are made right first, so mutated sentences reach the consumers. Every track point
// lies on the globe, every summary text is a number, and every picture draws without an error.

#include "platform/ManualClock.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/ReceiverState.h"
#include "stationdesk/core/ReceiverText.h"
#include "stationdesk/core/gnss/GnssHelpers.h"
#include "stationdesk/core/link/CPaneRepaintRule.h"
#include "stationdesk/core/link/CReplyParser.h"
#include "stationdesk/views/PositionSummaryText.h"
#include "stationdesk/views/SignalStrengthRows.h"
#include "stationdesk/views/SkyPlotState.h"
#include "stationdesk/views/TrajectoryModel.h"
#include "stationdesk/views/WatchDials.h"
#include "tests/fuzz/DroppingLinkSink.h"
#include "tests/fuzz/FrameChecksums.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cairo.h>

#include <chrono>
#include <cmath>
#include <string>

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// The panes' side of the link: what the views are posted and sent.
class Panes : public DroppingLinkSink {
 public:
  explicit Panes(const platform::ManualClock& clock) : clock_(clock) {}

  bool Post(LinkMessage message) override {
    if (message.id != WM_TRACK_POINT) return true;
    if (const MapTrackData* point = message.PayloadAs<MapTrackData>()) {
      fuzz::Check(std::isfinite(point->latitude) && std::fabs(point->latitude) <= 90 &&
                      std::isfinite(point->longitude) && std::fabs(point->longitude) <= 180,
                  "a track point lies on the globe");
      trajectory.AddPoint(*point, Tick(), 24);
    }
    return true;
  }
  void Send(LinkMessage message) override {
    const auto* table = static_cast<const SatelliteTable*>(message.shared);
    const int system = static_cast<int>(message.wParam);
    if (message.id == WM_SATELLITES_UPDATE) sky.CopySatelliteTable(system, table, Tick());
    if (message.id == WM_SNR_GSV_UPDATE && table) signal.CopyGsvRow(system, *table, Tick());
  }
  void UpdatePositionSummary(const NmeaSolution& solution) override {
    for (const PositionSummaryRow& row : PositionSummaryRows(solution)) {
      const std::string text = platform::ToLower(row.value);
      fuzz::Check(text.find("nan") == std::string::npos && text.find("inf") == std::string::npos,
                  "a position summary text is a number");
    }
  }

  TrajectoryModel trajectory;
  SkyPlotState sky;
  SignalStrengthRows signal;

 private:
  uint32_t Tick() const { return static_cast<uint32_t>(clock_.SteadyMilliseconds()); }
  const platform::ManualClock& clock_;
};

// The pictures are recorded, not rasterised: what they are checked for (cairo's first error, which
// the drawing calls set) is the same, and turning them into pixels was most of a run's time.
cairo_surface_t* PictureSurface() {
  const cairo_rectangle_t extents{0, 0, kWidth, kHeight};
  return cairo_recording_surface_create(CAIRO_CONTENT_COLOR, &extents);
}

// One picture into a small surface: cairo keeps the first error of a drawing, such as a
// coordinate it cannot take.
template <class Draw>
void DrawPicture(cairo_surface_t* surface, Draw draw) {
  cairo_t* cr = cairo_create(surface);
  draw(cr);
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  fuzz::Check(status == CAIRO_STATUS_SUCCESS, "a pane's picture draws without an error");
}

void DrawAll(cairo_surface_t* surface, Panes& panes, const WatchPaneValues& values) {
  static const ColourTable colours = [] {
    ColourTable table{};
    for (ColourRgba& colour : table) colour = ColourRgba{0.8, 0.5, 0.2, 1};
    return table;
  }();
  const WatchDialSizes dials = WatchDialSizes::ForScale(0.5);
  DrawPicture(surface, [&](cairo_t* cr) {
    panes.trajectory.Draw(cr, kWidth, kHeight, colours, TrajectorySizes::ForScale(0.5));
  });
  DrawPicture(surface, [&](cairo_t* cr) {
    DrawSkyPlot(cr, kWidth, kHeight, panes.sky, colours, SkyPlotSizes::ForScale(0.5));
  });
  DrawPicture(surface, [&](cairo_t* cr) {
    DrawSignalStrength(cr, kWidth, kHeight, panes.signal, colours,
                       SignalStrengthSizes::ForScale(0.5));
  });
  // The panes hold their values to these ranges before they draw.
  auto sane = [](double value, WatchValueRange range) {
    return std::isfinite(value) && value >= range.low && value <= range.high ? value : 0.0;
  };
  DrawPicture(surface, [&](cairo_t* cr) {
    DrawHeadingDial(cr, kWidth, kHeight, sane(values.heading.load(), kHeadingRange), dials);
    DrawSpeedDial(cr, kWidth, kHeight, sane(values.speedKmh.load(), kSpeedRange), dials);
    DrawAltitudeTape(cr, kWidth, kHeight, sane(values.altitude.load(), kHeightRange), dials);
    DrawClock(cr, kWidth, kHeight, sane(values.utcTime.load(), kUtcTimeRange), dials);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(fuzz::Text(data, size));
  FixNmeaChecksums(text);
  platform::ManualClock clock;
  Panes panes(clock);
  ReceiverState state;
  CPaneRepaintRule repaints(panes, clock);
  CReplyParser parser(panes, state, clock, repaints, nullptr);
  for (std::string_view bytes : fuzz::Lines(text)) {
    clock.Advance(std::chrono::milliseconds(100));
    if (bytes.empty()) continue;
    const std::string line = Latin1ToUtf8(bytes);
    if (line.front() == '#') parser.HandleAsciiLog(line);
    if (CheckNmeaChecksum(bytes)) parser.HandleNmea(line);
  }
  cairo_surface_t* surface = PictureSurface();
  DrawAll(surface, panes, state.panes);
  panes.trajectory.ToggleMetreMode();
  panes.trajectory.ZoomIn();
  DrawAll(surface, panes, state.panes);
  cairo_surface_destroy(surface);
  return 0;
}
