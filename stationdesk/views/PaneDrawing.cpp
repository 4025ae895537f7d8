#include "stationdesk/views/PaneDrawing.h"

#include <algorithm>
#include <cmath>

namespace pane_drawing {

int Scaled(double s, double constant) {
  return static_cast<int>(s * constant);
}

int ScaledAtLeast(double s, double constant, double bound) {
  return static_cast<int>(std::max(bound, s * constant));
}

void SelectPaneFont(cairo_t* cr, double size) {
  cairo_select_font_face(cr, "Courier", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
}

TextBox MeasureText(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  return {e.width, e.height, e.x_bearing, e.y_bearing};
}

void ShowTextAt(cairo_t* cr, double x, double y, const std::string& text) {
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text.c_str());
}

void SetColour(cairo_t* cr, const ColourRgba& colour) {
  cairo_set_source_rgba(cr, colour.red, colour.green, colour.blue, colour.alpha);
}

cairo_pattern_t* CreateRingGradient(double cx, double cy, double r, double R) {
  cairo_pattern_t* ring = cairo_pattern_create_radial(cx, cy, r, cx, cy, R + 50);
  cairo_pattern_add_color_stop_rgba(ring, 0, 99 / 255.0, 134 / 255.0, 158 / 255.0, 1);
  cairo_pattern_add_color_stop_rgba(ring, 0.5, 0, 44 / 255.0, 52 / 255.0, 0);
  return ring;
}

void FillDisc(cairo_t* cr, double cx, double cy, double radius) {
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
  cairo_fill(cr);
}

void KitePath(cairo_t* cr, double length) {
  cairo_new_path(cr);
  cairo_move_to(cr, 0, 8);
  cairo_line_to(cr, -5, 0);
  cairo_line_to(cr, 0, -length);
  cairo_line_to(cr, 5, 0);
  cairo_close_path(cr);
}

void SetNeedleColour(cairo_t* cr) {
  cairo_set_source_rgb(cr, 99 / 255.0, 134 / 255.0, 158 / 255.0);
}

void DrawRadialTick(cairo_t* cr, int cx, int cy, double r1, double r2, double a) {
  const auto fa = static_cast<float>(a);
  const double s = std::sin(fa), c = std::cos(fa);
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  cairo_set_line_width(cr, 0.5);
  cairo_new_path(cr);
  cairo_move_to(cr, cx + std::trunc(s * r1) + 0.5, cy + std::trunc(c * r1) + 0.5);
  cairo_line_to(cr, cx + std::trunc(s * r2) + 0.5, cy + std::trunc(c * r2) + 0.5);
  cairo_stroke(cr);
}

void DrawCompassLetters(cairo_t* cr, int cx, int cy, int R, int fontSize) {
  cairo_set_source_rgba(cr, 1, 0, 0, 1);
  SelectPaneFont(cr, fontSize);
  TextBox e = MeasureText(cr, "E"), n = MeasureText(cr, "N"), w = MeasureText(cr, "W"),
          s = MeasureText(cr, "S");
  ShowTextAt(cr, cx + R + e.width, cy + e.height / 2, "E");
  ShowTextAt(cr, cx - n.width / 2, cy - R - n.height / 2, "N");
  ShowTextAt(cr, cx - R - 1.5 * w.width, cy + w.height / 2, "W");
  ShowTextAt(cr, cx - s.width / 2, cy + R + s.height, "S");
}

SatelliteLabel LabelOf(int n) {
  struct Range {
    int first, last, system;
    char letter;
    int offset;
  };
  static constexpr Range kRanges[] = {
      {1, 32, 0, 'G', 0},      {65, 96, 1, 'R', 64},        {161, 223, 2, 'B', 160},
      {250, 499, 3, 'E', 250}, {500, 1 << 30, 4, 'J', 500},
  };
  for (const Range& r : kRanges)
    if (n >= r.first && n <= r.last) return {r.system, r.letter, n - r.offset};
  return {};
}

std::string LabelText(const SatelliteLabel& label) {
  return label.letter + std::to_string(label.shown);
}

double SaneValue(double value, double previous, double low, double high) {
  if (!std::isfinite(value)) return previous;
  return std::clamp(value, low, high);
}

}  // namespace pane_drawing
