// Not a test: prints the milliseconds per frame of each monitoring picture at 1920 x 1080, with
// full satellite tables and an 8-hour track at 1 Hz.

#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>

#include "stationdesk/views/SignalStrengthRows.h"
#include "stationdesk/views/SkyPlotState.h"
#include "stationdesk/views/TrajectoryModel.h"
#include "stationdesk/views/WatchDials.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
// 1080 / 2000 gives a scale of 0.54 for all the size tables below.
constexpr double kScale = kHeight / 2000.0;

// Prints the mean time of 20 frames. The surface is made before the clock starts and reused, so
// frames draw over each other; creating the context and flushing count as part of a frame.
void Measure(const char* name, const std::function<void(cairo_t*)>& draw) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  constexpr int kFrames = 20;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kFrames; ++i) {
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
  }
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  std::printf("%-18s %8.2f ms per frame\n", name, spent.count() / kFrames);
  cairo_surface_destroy(surface);
}

// Builds a complete table with one page of 32 satellites, numbered upwards from first. The
// remainders scatter them over the sky: i = 6 gives elevation 102 % 90 = 12 and azimuth 282. Four
// of the six signal slots are non-zero.
SatelliteTable FullTable(int first) {
  SatelliteTable table;
  table.complete = true;
  SatellitePage page;
  for (int i = 0; i < 32; ++i) {
    SatelliteEntry e;
    e.number = first + i;
    e.elevation = (i * 17) % 90;
    e.azimuth = (i * 47) % 360;
    e.signal = {20.0 + i % 30, 30, 40, 0, 25, 0};
    page.entries.push_back(e);
  }
  page.filled = 32;
  table.pages.push_back(page);
  return table;
}

}  // namespace

int main() {
  const ColourTable colours = [] {
    ColourTable t{};
    for (size_t i = 0; i < t.size(); ++i)
      t[i] = ScanColour(kColourKeys[i].defaultText, kColourKeys[i].alpha);
    return t;
  }();
  // The starts lie at least 32 apart, so the five tables share no satellite number: 1 to 32, 65 to
  // 96 and so on.
  const int firsts[5] = {1, 65, 161, 250, 500};
  SkyPlotState sky;
  SignalStrengthRows rows;
  for (int s = 0; s < 5; ++s) {
    SatelliteTable table = FullTable(firsts[s]);
    sky.CopySatelliteTable(s, &table, 1000);
    rows.CopyGsvRow(s, table, 5000);
  }
  const SkyPlotSizes skySizes = SkyPlotSizes::ForScale(kScale);
  const SignalStrengthSizes snrSizes = SignalStrengthSizes::ForScale(kScale);
  const WatchDialSizes dialSizes = WatchDialSizes::ForScale(kScale);
  Measure("sky plot",
          [&](cairo_t* cr) { DrawSkyPlot(cr, kWidth, kHeight, sky, colours, skySizes); });
  Measure("signal strength", [&](cairo_t* cr) {
    DrawSignalStrength(cr, kWidth, kHeight - 25, rows, colours, snrSizes);
  });
  Measure("heading", [&](cairo_t* cr) { DrawHeadingDial(cr, kWidth, kHeight, 123.4, dialSizes); });
  Measure("speed", [&](cairo_t* cr) { DrawSpeedDial(cr, kWidth, kHeight, 87.6, dialSizes); });
  Measure("altitude",
          [&](cairo_t* cr) { DrawAltitudeTape(cr, kWidth, kHeight, 203.7, dialSizes); });
  Measure("clock", [&](cairo_t* cr) { DrawClock(cr, kWidth, kHeight, 114423.5, dialSizes); });
  TrajectoryModel track;
  // Ticks are milliseconds. The last point comes at 28,799,000, just under the 8-hour limit of
  // 28,800,000; a point at the limit would erase the whole track.
  for (uint32_t i = 0; i < 8 * 3600; ++i) {
    MapTrackData p;
    p.latitude = 34.44 + 0.0005 * std::sin(i / 600.0);
    p.longitude = 132.41 + 0.0005 * std::cos(i / 500.0);
    p.height = 200;
    // Every third point has quality 4 and the others 5, so the quality changes along the whole
    // track.
    p.quality = i % 3 == 0 ? 4 : 5;
    track.AddPoint(p, i * 1000, 8);
  }
  const TrajectorySizes trackSizes = TrajectorySizes::ForScale(kScale);
  // Draw changes the model's zoom, so these frames run outside Measure and the timed ones start
  // from the settled view.
  for (int i = 0; i < 40; ++i) {  // let the automatic zoom settle first
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(s);
    track.Draw(cr, kWidth, kHeight, colours, trackSizes);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  }
  Measure("trajectory 28800",
          [&](cairo_t* cr) { track.Draw(cr, kWidth, kHeight, colours, trackSizes); });
  // The same track goes on in metre mode with no untimed frames, so whatever the first draws after
  // the switch cost is part of this mean.
  track.ToggleMetreMode();
  Measure("trajectory metres",
          [&](cairo_t* cr) { track.Draw(cr, kWidth, kHeight, colours, trackSizes); });
  return 0;
}
