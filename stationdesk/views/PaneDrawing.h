#pragma once
// What the monitoring pictures share: the screen scale of fixed sizes, the pane font, the dial
// ring, the needle kite and the radial tick.

#include <cairo.h>

#include <string>

#include "stationdesk/core/AppSettings.h"

namespace pane_drawing {

// s = primary screen height / 2000; a screen whose height is not known draws as one 1000 high.
inline double ScreenScale(int screenHeight) {
  return screenHeight > 0 ? screenHeight / 2000.0 : 0.5;
}
// trunc(s * constant), and with a lower bound applied before the truncation.
int Scaled(double s, double constant);
int ScaledAtLeast(double s, double constant, double bound);

// "Courier", upright, bold.
void SelectPaneFont(cairo_t* cr, double size);

struct TextBox {
  double width = 0;
  double height = 0;
  double xBearing = 0;
  double yBearing = 0;
};
TextBox MeasureText(cairo_t* cr, const std::string& text);
void ShowTextAt(cairo_t* cr, double x, double y, const std::string& text);

void SetColour(cairo_t* cr, const ColourRgba& colour);

// The dial ring: radial gradient from radius r to R + 50 around (cx, cy).
cairo_pattern_t* CreateRingGradient(double cx, double cy, double r, double R);
void FillDisc(cairo_t* cr, double cx, double cy, double radius);
// The needle kite with its tip at (0, -length), in the current user space.
void KitePath(cairo_t* cr, double length);
void SetNeedleColour(cairo_t* cr);
// A white tick of width 0.5 from radius r1 to r2 at angle a (radians) around (cx, cy).
void DrawRadialTick(cairo_t* cr, int cx, int cy, double r1, double r2, double a);

// "N", "E", "S", "W" in red around a circle of radius R.
void DrawCompassLetters(cairo_t* cr, int cx, int cy, int R, int fontSize);

// A satellite number as the pictures show it: its system index, letter and shown number;
// system -1 for numbers that are not drawn.
struct SatelliteLabel {
  int system = -1;
  char letter = 0;
  int shown = 0;
};
SatelliteLabel LabelOf(int satelliteNumber);
std::string LabelText(const SatelliteLabel& label);

// The values a receiver sends can be anything atof reads: non-finite ones are refused (the
// previous value stays) and the rest are held to a range the pictures can convert to int.
double SaneValue(double value, double previous, double low, double high);

}  // namespace pane_drawing
