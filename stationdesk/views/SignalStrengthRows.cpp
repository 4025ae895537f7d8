#include "stationdesk/views/SignalStrengthRows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "stationdesk/views/PaneDrawing.h"

using namespace pane_drawing;

SignalStrengthSizes SignalStrengthSizes::ForScale(double s) {
  SignalStrengthSizes sizes;
  sizes.leftMargin = sizes.topMargin = sizes.rightMargin = Scaled(s, 10);
  sizes.bottomMargin = Scaled(s, 30);
  sizes.axisFont = ScaledAtLeast(s, 20, 10);
  sizes.barFont = ScaledAtLeast(s, 14, 10);
  return sizes;
}

namespace {

bool ValidSystem(int system) {
  return system >= 0 && system < 5;
}

// A full row takes no new satellite, so what is stored never exceeds what is drawn from.
void InsertSorted(std::vector<SatelliteEntry>& entries, const SatelliteEntry& entry) {
  if (entries.size() >= SignalStrengthRows::kCapacity) return;
  auto at = std::find_if(entries.begin(), entries.end(),
                         [&](const SatelliteEntry& e) { return e.number >= entry.number; });
  entries.insert(at, entry);
}

}  // namespace

void SignalStrengthRows::CopyGsvRow(int system, const SatelliteTable& source, uint32_t nowTick) {
  if (!ValidSystem(system)) return;
  if (mode_ != GsvMode && static_cast<uint32_t>(nowTick - resetTick_) < kStaleMs) {
    for (Row& row : rows_) row.changed = false;
    return;
  }
  Row& row = rows_[static_cast<size_t>(system)];
  row = Row{};
  mode_ = GsvMode;
  row.changed = source.complete;
  row.signals = source.signals;
  for (const SatellitePage& page : source.pages) {
    size_t count = std::min(page.entries.size(), static_cast<size_t>(std::max(0, page.filled)));
    for (size_t i = 0; i < count; ++i)
      if (page.entries[i].number != 0) InsertSorted(row.entries, page.entries[i]);
  }
  row.stamp = nowTick;
}

void SignalStrengthRows::Reset(int mode, uint32_t nowTick) {
  for (Row& row : rows_) row = Row{{}, false, 0, 0};
  mode_ = mode;
  resetTick_ = nowTick;
}

void SignalStrengthRows::StoreSignal(int system, int satellite, int slot, double value) {
  if (!ValidSystem(system) || slot < 0 || slot >= 6 || !std::isfinite(value)) return;
  std::vector<SatelliteEntry>& entries = rows_[static_cast<size_t>(system)].entries;
  for (SatelliteEntry& entry : entries) {
    if (entry.number == satellite) {
      entry.signal[static_cast<size_t>(slot)] = value;
      return;
    }
  }
  SatelliteEntry entry;
  entry.number = satellite;
  entry.signal[static_cast<size_t>(slot)] = value;
  if (entries.size() >= kCapacity) return;
  auto at = std::find_if(entries.begin(), entries.end(),
                         [&](const SatelliteEntry& e) { return e.number > satellite; });
  entries.insert(at, entry);
}

void SignalStrengthRows::MarkAllChanged() {
  for (Row& row : rows_) row.changed = true;
}

bool SignalStrengthRows::AnyChanged() const {
  return std::any_of(rows_.begin(), rows_.end(), [](const Row& r) { return r.changed; });
}

namespace {

struct ChartLayout {
  int rowHeight = 0;
  int plotHeight = 0;
  int colWidth = 0;
  double labelFont = 0;
};

// The bar labels' font, made smaller where the widest label ("G32") would come nearer the next
// column's than a quarter of a column (at least 3 pixels), so that the labels read apart.
double LabelFontFor(cairo_t* cr, int colWidth, double barFont) {
  constexpr double kSmallest = 5;
  SelectPaneFont(cr, barFont);
  const double widest = MeasureText(cr, "G32").width;
  const double room = colWidth - std::max(3, colWidth / 4);
  if (widest <= room || widest <= 0) return barFont;
  return std::max(kSmallest, barFont * room / widest);
}

// The y figures stand each below its line: in a low row (five systems in a small pane) they are
// drawn smaller, and where they would be too small to read, only every second or third one.
struct AxisFigures {
  double font;
  int every;
};

AxisFigures AxisFiguresFor(cairo_t* cr, double axisFont, double spacing) {
  constexpr double kReadable = 8, kSmallest = 6, kGap = 2;
  SelectPaneFont(cr, axisFont);
  const double full = MeasureText(cr, "60").height;
  if (full <= 0 || full + kGap <= spacing) return {axisFont, 1};
  for (int every : {1, 2, 3}) {
    const double font = std::min(axisFont, std::floor(axisFont * (every * spacing - kGap) / full));
    if (font >= kReadable || (every == 3 && font >= kSmallest)) return {font, every};
  }
  return {kSmallest, 6};
}

void DrawRowAxes(cairo_t* cr, int width, int a, const ChartLayout& l,
                 const SignalStrengthSizes& m) {
  const int y0 = a * l.rowHeight - m.bottomMargin;
  const int top = (a - 1) * l.rowHeight + m.topMargin;
  cairo_new_path(cr);
  cairo_move_to(cr, m.leftMargin, a * l.rowHeight);
  cairo_line_to(cr, m.leftMargin, top);
  cairo_line_to(cr, m.leftMargin, y0);
  cairo_line_to(cr, width - m.rightMargin, y0);
  cairo_set_source_rgba(cr, 0.8, 0.8, 0.8, 1);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  const AxisFigures figures = AxisFiguresFor(cr, m.axisFont, l.plotHeight / 6.0);
  SelectPaneFont(cr, figures.font);
  for (int i = 0; i <= 5; ++i) {
    const double y = top + l.plotHeight * i / 6.0;
    const double dash[] = {5, 2};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_source_rgba(cr, 0.5, 0.5, 0.5, 1);
    cairo_move_to(cr, m.leftMargin, y);
    cairo_line_to(cr, width - m.rightMargin, y);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    if (i % figures.every != 0) continue;
    const std::string label = std::to_string((6 - i) * 10);
    cairo_set_source_rgba(cr, 1, 0, 0, 1);
    ShowTextAt(cr, m.leftMargin, y + MeasureText(cr, label).height, label);
  }
}

void FillBar(cairo_t* cr, double x, double width, double y0, double height, const ColourRgba& c,
             double f) {
  if (height <= 0 || width <= 0) return;
  cairo_pattern_t* g = cairo_pattern_create_linear(x, 0, x + width, 0);
  cairo_pattern_add_color_stop_rgb(g, 0, f * c.red, f * c.green, f * c.blue);
  cairo_pattern_add_color_stop_rgb(g, 1, f * c.red / 3, f * c.green / 3, f * c.blue / 3);
  cairo_set_source(cr, g);
  cairo_rectangle(cr, x, y0 - height, width, height);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

void DrawSatelliteBars(cairo_t* cr, int a, int c, const SatelliteEntry& entry,
                       const SatelliteLabel& label, bool rangeMode, const ChartLayout& l,
                       const ColourTable& colours, const SignalStrengthSizes& m) {
  const int q = l.colWidth / 4;
  const double w = rangeMode ? 2 * q / 3.0 : 2 * q;
  const double x0 = l.colWidth * c + m.leftMargin - q;
  const double y0 = a * l.rowHeight - m.bottomMargin;
  const ColourRgba& bg = colours[static_cast<size_t>(label.system)];
  constexpr double kShade[] = {1, 0.9, 0.8};
  const int positions = rangeMode ? 3 : 1;
  auto heightOf = [&](double v) { return l.plotHeight * v / 60; };
  for (int k = 0; k < positions; ++k) {
    const double left = x0 + k * w;
    const double first = entry.signal[static_cast<size_t>(k)];
    const double second = entry.signal[static_cast<size_t>(k) + 3];
    if (second != 0) {
      FillBar(cr, left, w / 2, y0, heightOf(first), bg, kShade[k]);
      FillBar(cr, left + w / 2, w / 2, y0, heightOf(second), bg, kShade[k]);
    } else {
      FillBar(cr, left, w, y0, heightOf(first), bg, kShade[k]);
    }
  }
  SetColour(cr, colours[static_cast<size_t>(label.system) + 5]);
  SelectPaneFont(cr, l.labelFont);
  const std::string text = LabelText(label);
  ShowTextAt(cr, x0, y0 + MeasureText(cr, text).height, text);
}

}  // namespace

void DrawSignalStrength(cairo_t* cr, int width, int chartHeight, const SignalStrengthRows& rows,
                        const ColourTable& colours, const SignalStrengthSizes& sizes) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  uint32_t newest = 0;
  for (const auto& row : rows.Rows()) newest = std::max(newest, row.stamp);
  auto fresh = [&](const SignalStrengthRows::Row& row) {
    return static_cast<uint32_t>(newest - row.stamp) <= SignalStrengthRows::kStaleMs;
  };
  std::array<int, 5> counts{};
  for (const auto& row : rows.Rows()) {
    if (!fresh(row)) continue;
    for (const SatelliteEntry& e : row.entries) {
      SatelliteLabel label = LabelOf(e.number);
      if (label.system >= 0) ++counts[static_cast<size_t>(label.system)];
    }
  }
  std::array<int, 5> position{};
  int shown = 0, maxCount = 0;
  for (size_t s = 0; s < counts.size(); ++s) {
    if (counts[s] == 0) continue;
    position[s] = ++shown;
    maxCount = std::max(maxCount, counts[s]);
  }
  if (shown == 0) return;
  ChartLayout layout;
  layout.rowHeight = chartHeight / shown;
  layout.plotHeight = layout.rowHeight - sizes.topMargin - sizes.bottomMargin;
  layout.colWidth =
      static_cast<int>((width - sizes.rightMargin - sizes.leftMargin) / (maxCount + 0.5));
  layout.labelFont = LabelFontFor(cr, layout.colWidth, sizes.barFont);
  for (size_t s = 0; s < counts.size(); ++s)
    if (position[s] > 0) DrawRowAxes(cr, width, position[s], layout, sizes);
  std::array<int, 5> column{};
  const bool rangeMode = rows.CurrentMode() != SignalStrengthRows::GsvMode;
  for (const auto& row : rows.Rows()) {
    if (!fresh(row)) continue;
    const bool slots = rangeMode || row.signals > 1;
    for (const SatelliteEntry& e : row.entries) {
      SatelliteLabel label = LabelOf(e.number);
      if (label.system < 0) continue;
      const auto s = static_cast<size_t>(label.system);
      DrawSatelliteBars(cr, position[s], ++column[s], e, label, slots, layout, colours, sizes);
    }
  }
}
