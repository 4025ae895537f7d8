/*
 * Paints four cairo gauges: a compass heading, a speedometer, a scrolling altitude tape and an
 * analogue clock. Each draw call works out its geometry afresh from the pane size and keeps
 * nothing for the next one. The three round gauges share an outer radius R and an inner radius r,
 * and are painted back to front, so the order of the steps decides what stays visible. Small
 * formatting helpers turn the readings into text, and the speed helper also supplies the value
 * that turns the needle.
 */
#include "stationdesk/views/WatchDials.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "stationdesk/views/PaneDrawing.h"

using namespace pane_drawing;

// Only these sizes follow the scale; the tape pointer and the line widths further down are fixed
// pixel counts.
WatchDialSizes WatchDialSizes::ForScale(double s) {
  WatchDialSizes z;
  z.headingMargin = Scaled(s, 40);
  z.letterFont = Scaled(s, 16);
  z.speedLabelFont = Scaled(s, 10);
  z.speedMargin = Scaled(s, 40);
  z.speedValueFont = Scaled(s, 20);
  z.speedLabelOffset = Scaled(s, 20);
  z.tapeMargin = Scaled(s, 40);
  z.longMark = Scaled(s, 140);
  z.shortMark = Scaled(s, 70);
  z.altitudeValueFont = Scaled(s, 30);
  z.altitudeLabelFont = Scaled(s, 16);
  z.hourFont = Scaled(s, 20);
  z.clockMargin = Scaled(s, 40);
  z.hourOffset = Scaled(s, 20);
  z.textTop = Scaled(s, 2);
  z.textLeft = Scaled(s, 10);
  return z;
}

namespace {

constexpr double kDegree = M_PI / 180;

// The format must take exactly one double. Text beyond 63 characters is cut off, not overrun.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

struct Dial {
  int cx, cy, R, r;
};

// Integer arithmetic throughout: a 400 by 300 pane with margin 40 gives centre (200, 150), R = 110
// and r = 110 - 18 = 92. A pane too small for its margin gives a zero or negative R, which the
// fill helpers test for.
Dial DialOf(int width, int height, int margin) {
  Dial d;
  d.cx = width / 2;
  d.cy = height / 2;
  d.R = std::min(d.cx, d.cy) - margin;
  d.r = d.R - d.R / 6;
  return d;
}

// Fills the whole disc, not just the band; the black inner disc is what makes it a ring. The
// source holds its own reference to the gradient, so ours can be dropped here.
void FillRing(cairo_t* cr, const Dial& d) {
  if (d.R <= 0) return;
  cairo_pattern_t* ring = CreateRingGradient(d.cx, d.cy, std::max(0, d.r), d.R);
  cairo_set_source(cr, ring);
  FillDisc(cr, d.cx, d.cy, d.R);
  cairo_pattern_destroy(ring);
}

void FillInnerBlack(cairo_t* cr, const Dial& d) {
  if (d.r <= 0) return;
  cairo_set_source_rgb(cr, 0, 0, 0);
  FillDisc(cr, d.cx, d.cy, d.r);
}

}  // namespace

// Above 280, the end of the scale, value and text both switch to thousands: 350 gives 0.35 and
// "0.35000", and the needle then reads 0.35 on the same dial. Exactly 280 stays in plain units.
SpeedText FormatSpeed(double speedKmh) {
  if (speedKmh > 280) return {speedKmh / 1000, Format("%.5f", speedKmh / 1000), " Km/h * 1000"};
  return {speedKmh, Format("%.2f", speedKmh), " Km/h"};
}

// Rounds toward zero to a multiple of ten: 123.4 gives 120, -13 gives -10 and -7 gives 0.
int AltitudeBase(double height) {
  return static_cast<int>(std::trunc(height / 10)) * 10;
}

// Mark 4 carries the base itself and labels fall by 5 per mark downward: for 123.4, mark 0 is 140
// and mark 4 is 120.
std::string AltitudeLabel(double height, int i) {
  return std::to_string(AltitudeBase(height) + 20 - 5 * i);
}

namespace {

struct ClockParts {
  int hours, minutes;
  double seconds;
};

// The time is packed as hhmmss with a fraction: 123519.5 splits into 12, 35 and 19.5. The fraction
// is kept so that the hands can use it.
ClockParts SplitTime(double utcTime) {
  ClockParts p;
  p.hours = static_cast<int>(utcTime / 10000);
  p.minutes = static_cast<int>(utcTime) / 100 % 100;
  p.seconds = utcTime - p.hours * 10000.0 - p.minutes * 100.0;
  return p;
}

}  // namespace

// Seconds are truncated, so 59.9 shows as 59 and never rounds up to 60.
std::string ClockText(double utcTime) {
  ClockParts p = SplitTime(utcTime);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", p.hours, p.minutes,
                static_cast<int>(p.seconds));
  return text;
}

void DrawHeadingDial(cairo_t* cr, int width, int height, double heading,
                     const WatchDialSizes& sizes) {
  const Dial d = DialOf(width, height, sizes.headingMargin);
  FillRing(cr, d);
  // Must come before the ticks: every third one starts at half of r, inside this disc, and would
  // be partly covered.
  FillInnerBlack(cr, d);
  for (int i = 0; i < 24; ++i)
    DrawRadialTick(cr, d.cx, d.cy, i % 3 == 0 ? d.r / 2.0 : d.r, d.R, i * 15 * kDegree);
  DrawCompassLetters(cr, d.cx, d.cy, d.R, sizes.letterFont);
  cairo_save(cr);
  cairo_translate(cr, d.cx, d.cy);
  // A whole turn more draws the same picture, to the last pixel.
  cairo_rotate(cr, std::fmod(heading, 360) * 2 * M_PI / 360);
  SetNeedleColour(cr);
  KitePath(cr, d.r);
  cairo_fill(cr);
  cairo_rotate(cr, M_PI);
  KitePath(cr, d.r);
  cairo_fill(cr);
  cairo_restore(cr);
}

void DrawSpeedDial(cairo_t* cr, int width, int height, double speedKmh,
                   const WatchDialSizes& sizes) {
  const Dial d = DialOf(width, height, sizes.speedMargin);
  if (d.R > 0) {
    cairo_pattern_t* ring = CreateRingGradient(d.cx, d.cy, std::max(0, d.r), d.R);
    cairo_set_source(cr, ring);
    cairo_new_path(cr);
    // Cairo angles grow clockwise from the right, so this sweeps 270 degrees over the top, and
    // closing the path cuts the disc off with a chord at the bottom.
    cairo_arc(cr, d.cx, d.cy, d.R, 135 * kDegree, 45 * kDegree);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_pattern_destroy(ring);
  }
  // Start radius of the odd ticks: with R = 110 and r = 92 it is 104, leaving them 6 pixels long
  // against 18 for the even ones.
  const int longTick = static_cast<int>(d.R / 6 * 2.0 / 3 + d.r);
  for (int g = 0; g <= 28; ++g)
    DrawRadialTick(cr, d.cx, d.cy, g % 2 ? longTick : d.r, d.R, (g * 270.0 / 28 + 45) * kDegree);
  SelectPaneFont(cr, sizes.speedLabelFont);
  cairo_set_source_rgba(cr, 1, 0, 0, 1);
  for (int g = 0; g <= 14; ++g) {
    const std::string label = std::to_string(2 * g) + "0";
    // Clockwise from the top: label 0 sits at -135 degrees, 140 at the top and 280 at +135,
    // matching the needle's angle below.
    const double l = (g * 270.0 / 14 - 135) * kDegree;
    const double rr = d.R + sizes.speedLabelOffset;
    const double x = d.cx + std::trunc(std::sin(l) * rr), y = d.cy - std::trunc(std::cos(l) * rr);
    TextBox box = MeasureText(cr, label);
    // A label taller than twice the ring's width is left out, so small panes lose their numbers.
    if (box.height < 2.0 * (d.R - d.r))
      ShowTextAt(cr, x - (box.width / 2 + box.xBearing), y - (box.height / 2 + box.yBearing),
                 label);
  }
  FillInnerBlack(cr, d);
  const double t = std::sin(45 * kDegree);
  auto T = [](double v) { return std::trunc(v); };
  cairo_set_source_rgb(cr, 0, 1, 0);
  cairo_new_path(cr);
  cairo_move_to(cr, d.cx - T(t * d.R), d.cy + T(t * d.R));
  cairo_line_to(cr, d.cx - T(t * d.r), d.cy + T(t * d.r));
  cairo_line_to(cr, d.cx + T(t * d.r), d.cy + T(t * d.r));
  cairo_line_to(cr, d.cx + T(t * d.R), d.cy + T(t * d.R));
  // Mirrors the plate's top edge about the height of the chord, where the speed value is centred.
  const double yb = d.cy + T(2 * t * d.R) - T(t * d.r);
  cairo_line_to(cr, d.cx + T(t * d.r), yb);
  cairo_line_to(cr, d.cx - T(t * d.r), yb);
  cairo_close_path(cr);
  cairo_fill(cr);
  const SpeedText text = FormatSpeed(speedKmh);
  cairo_save(cr);
  cairo_translate(cr, d.cx, d.cy);
  SelectPaneFont(cr, sizes.speedValueFont);
  // The unit is drawn in the plate's green, which is still the current colour.
  TextBox unit = MeasureText(cr, text.unit);
  if (unit.width < 1.6 * d.R)
    ShowTextAt(cr, -(unit.width / 2 + unit.xBearing), 2 * (unit.yBearing + unit.height) + d.R,
               text.unit);
  cairo_set_source_rgba(cr, 1, 0, 0, 1);
  TextBox value = MeasureText(cr, text.number);
  if (value.height < 2.4 * (d.R - d.r))
    ShowTextAt(cr, -(value.width / 2 + value.xBearing),
               T(t * d.R) - (value.height / 2 + value.yBearing), text.number);
  // 0 turns to 225 degrees, the same direction as -135, and 140 turns to 360, straight up from
  // there by the labels' measure.
  cairo_rotate(cr, (text.value * 270 / 280 + 225) * kDegree);
  SetNeedleColour(cr);
  KitePath(cr, d.r);
  cairo_fill(cr);
  cairo_restore(cr);
}

void DrawAltitudeTape(cairo_t* cr, int width, int height, double altitude,
                      const WatchDialSizes& sizes) {
  constexpr int n = 8;
  const double p = (height - 2.0 * sizes.tapeMargin) / n;
  const int halfLong = sizes.longMark / 2;
  cairo_save(cr);
  cairo_translate(cr, width / 2, height / 2 - n * p / 2);
  const double pointer = n * p / 2;
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_new_path(cr);
  // Drawn before the tape's own shift, so the pointer and the value stay at mid-height while the
  // marks move.
  cairo_move_to(cr, -halfLong - 5, pointer);
  cairo_line_to(cr, -halfLong - 20, pointer - 5);
  cairo_line_to(cr, -halfLong - 20, pointer + 5);
  cairo_close_path(cr);
  cairo_fill(cr);
  SelectPaneFont(cr, sizes.altitudeValueFont);
  cairo_set_source_rgba(cr, 1, 1, 0, 1);
  const std::string value = Format("%.2f", altitude);
  TextBox box = MeasureText(cr, value);
  // Text ends at the pointer's left edge, but is held at least 5 pixels inside the pane.
  const double x = std::max(-width / 2 + 5.0, -halfLong - 20 - box.width - box.xBearing);
  ShowTextAt(cr, x, pointer - (box.height / 2 + box.yBearing) - 15, value);
  // Slides the tape by the remainder above the base: at 123.4 mark 4 (120) moves down 0.68 of a
  // spacing, putting the pointer at 123.4. Below zero the remainder is negative and the tape moves
  // up.
  cairo_translate(cr, 0, (altitude - AltitudeBase(altitude)) * p / 5);
  cairo_new_path(cr);
  // The shift stays under two spacings either way, so two extra marks at each end keep the tape
  // filled. Even marks fall on tens and are the long ones.
  for (int i = -2; i <= n + 2; ++i) {
    const double w = i % 2 == 0 ? sizes.longMark : sizes.shortMark;
    cairo_move_to(cr, -w / 2, i * p);
    cairo_line_to(cr, w / 2, i * p);
  }
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  SelectPaneFont(cr, sizes.altitudeLabelFont);
  cairo_set_source_rgba(cr, 1, 0, 0, 1);
  for (int i = -2; i <= n + 2; ++i) {
    const std::string label = AltitudeLabel(altitude, i);
    TextBox lb = MeasureText(cr, label);
    ShowTextAt(cr, halfLong, i * p - (lb.height / 2 + lb.yBearing), label);
  }
  cairo_restore(cr);
}

void DrawClock(cairo_t* cr, int width, int height, double utcTime, const WatchDialSizes& sizes) {
  const Dial d = DialOf(width, height, sizes.clockMargin);
  FillRing(cr, d);
  const int longTick = static_cast<int>(d.R / 6 * 2.0 / 3 + d.r);
  for (int i = 0; i < 60; ++i)
    DrawRadialTick(cr, d.cx, d.cy, i % 5 ? longTick : d.r, d.R, i * 6 * kDegree);
  SelectPaneFont(cr, sizes.hourFont);
  cairo_set_source_rgba(cr, 1, 0, 0, 1);
  for (int h = 0; h < 12; ++h) {
    const std::string label = std::to_string(h == 0 ? 12 : h);
    const double o = h * 30 * kDegree;
    const double rr = sizes.hourOffset + d.R;
    const double x = d.cx + std::trunc(std::sin(o) * rr), y = d.cy - std::trunc(std::cos(o) * rr);
    TextBox box = MeasureText(cr, label);
    ShowTextAt(cr, x - (box.width / 2 + box.xBearing), y - (box.height / 2 + box.yBearing), label);
  }
  // Covers the middle of the filled disc, so it has to precede the hands.
  FillInnerBlack(cr, d);
  const ClockParts t = SplitTime(utcTime);
  const std::string text = ClockText(utcTime);
  // The inner disc left the source black.
  SelectPaneFont(cr, sizes.hourFont);
  cairo_set_source_rgba(cr, 1, 0, 0, 1);
  TextBox box = MeasureText(cr, text);
  ShowTextAt(cr, sizes.textLeft, sizes.textTop - box.yBearing, text);
  cairo_save(cr);
  cairo_translate(cr, d.cx, d.cy);
  const double minutes = t.minutes + t.seconds / 60;
  struct Hand {
    double angle;
    double length;
  };
  // At 12:35:19.5 the minute hand stands at 211.95 degrees and the hour hand at 377.66, the same
  // as 17.66; hours past 12 therefore need no reduction.
  const Hand hands[] = {
      {minutes * 2 * M_PI / 60, static_cast<double>(d.r)},
      {(minutes / 60 + t.hours) / 12 * 2 * M_PI, static_cast<double>(d.r * 3 / 5)}};
  cairo_set_line_width(cr, 0.5);
  for (const Hand& hand : hands) {
    // Restored after each hand, so that the two rotations do not add up.
    cairo_save(cr);
    cairo_rotate(cr, hand.angle);
    KitePath(cr, hand.length);
    cairo_set_source_rgb(cr, 1, 1, 0);
    // Keeps the path for the fill, which then covers the inner half of the outline.
    cairo_stroke_preserve(cr);
    SetNeedleColour(cr);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  cairo_rotate(cr, t.seconds * 2 * M_PI / 60);
  cairo_set_source_rgb(cr, 1, 1, 158 / 255.0);
  cairo_set_line_width(cr, 2);
  cairo_new_path(cr);
  // The second hand extends 16 pixels behind the centre.
  cairo_move_to(cr, 0, 16);
  cairo_line_to(cr, 0, -d.r);
  cairo_stroke(cr);
  cairo_restore(cr);
}
