#include "stationdesk/views/SkyPlotState.h"

#include <algorithm>
#include <cmath>

#include "stationdesk/views/PaneDrawing.h"

using namespace pane_drawing;

SkyPlotSizes SkyPlotSizes::ForScale(double s) {
  SkyPlotSizes sizes;
  sizes.labelFont = ScaledAtLeast(s, 18, 10);
  sizes.compassFont = ScaledAtLeast(s, 16, 10);
  sizes.discRadius = std::max(16, Scaled(s, 20));
  sizes.margin = Scaled(s, 40);
  return sizes;
}

void SkyPlotState::CopySatelliteTable(int system, const SatelliteTable* source, uint32_t nowTick) {
  if (system < 0 || system >= static_cast<int>(copies_.size())) return;
  Copy& copy = copies_[static_cast<size_t>(system)];
  copy = Copy{};
  copy.changed = false;
  copy.stamp = nowTick;
  if (!source) return;
  copy.changed = source->complete;
  for (const SatellitePage& page : source->pages) {
    size_t count = std::min(page.entries.size(), static_cast<size_t>(std::max(0, page.filled)));
    copy.entries.insert(copy.entries.end(), page.entries.begin(),
                        page.entries.begin() + static_cast<std::ptrdiff_t>(count));
  }
}

bool SkyPlotState::AnyChanged() const {
  return std::any_of(copies_.begin(), copies_.end(), [](const Copy& c) { return c.changed; });
}

namespace {

void DrawGrid(cairo_t* cr, int cx, int cy, int R) {
  const float step = R / 3.0f;
  if (!(step > 0)) return;
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  cairo_set_line_width(cr, 1);
  for (float radius = step; radius <= R + 1e-3f; radius += step) {
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_stroke(cr);
  }
  cairo_set_line_width(cr, 0.5);
  for (int k = 0; k < 8; ++k) {
    double a = k * 45.0 * M_PI / 180.0;
    cairo_move_to(cr, cx + 0.5, cy + 0.5);
    cairo_line_to(cr, cx + std::trunc(std::sin(a) * R) + 0.5,
                  cy + std::trunc(std::cos(a) * R) + 0.5);
  }
  cairo_stroke(cr);
}

}  // namespace

namespace {

void DrawSatellite(cairo_t* cr, int cx, int cy, int R, const SatelliteEntry& entry,
                   const SatelliteLabel& label, const ColourTable& colours,
                   const SkyPlotSizes& sizes) {
  const double r = R * (90 - *entry.elevation) / 90;
  const double az = *entry.azimuth * M_PI / 180;
  const double x = cx + std::sin(az) * r, y = cy - std::cos(az) * r;
  const int d = sizes.discRadius;
  cairo_new_path(cr);
  cairo_arc(cr, x, y, d, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  cairo_stroke_preserve(cr);
  const ColourRgba& bg = colours[static_cast<size_t>(label.system)];
  cairo_pattern_t* fill =
      cairo_pattern_create_radial(x - d / 2, y - d / 2, d / 3, x - d / 2, y - d / 2, (4 * d) / 3);
  cairo_pattern_add_color_stop_rgba(fill, 0, bg.red, bg.green, bg.blue, bg.alpha);
  cairo_pattern_add_color_stop_rgba(fill, 1, bg.red / 3, bg.green / 3, bg.blue / 3, bg.alpha);
  cairo_set_source(cr, fill);
  cairo_fill(cr);
  cairo_pattern_destroy(fill);
  SetColour(cr, colours[static_cast<size_t>(label.system) + 5]);
  SelectPaneFont(cr, sizes.labelFont);
  const std::string text = LabelText(label);
  TextBox box = MeasureText(cr, text);
  ShowTextAt(cr, x - box.width / 2, y + box.height / 2, text);
}

}  // namespace

void DrawSkyPlot(cairo_t* cr, int width, int height, const SkyPlotState& state,
                 const ColourTable& colours, const SkyPlotSizes& sizes) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  const int cx = width / 2, cy = height / 2;
  const int R = std::min(width / 2, height / 2) - sizes.margin;
  DrawGrid(cr, cx, cy, R);
  DrawCompassLetters(cr, cx, cy, R, sizes.compassFont);
  uint32_t newest = 0;
  for (const auto& copy : state.Copies()) newest = std::max(newest, copy.stamp);
  for (const auto& copy : state.Copies()) {
    if (static_cast<uint32_t>(newest - copy.stamp) > SkyPlotState::kStaleMs) continue;
    for (const SatelliteEntry& entry : copy.entries) {
      SatelliteLabel label = LabelOf(entry.number);
      // A satellite the receiver has not placed yet has only its bar in the chart.
      if (label.system < 0 || !entry.elevation || !entry.azimuth) continue;
      DrawSatellite(cr, cx, cy, R, entry, label, colours, sizes);
    }
  }
}
