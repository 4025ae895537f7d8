#pragma once
// The pictures of the four single-value panes: heading dial, speedometer, altitude tape and
// clock. Each draws from its value alone into a cairo context already filled black.

#include <cairo.h>

#include <string>

struct WatchDialSizes {
  // heading
  int headingMargin = 0;
  int letterFont = 0;
  // speed
  int speedLabelFont = 0;
  int speedMargin = 0;
  int speedValueFont = 0;
  int speedLabelOffset = 0;
  // altitude
  int tapeMargin = 0;
  int longMark = 0;
  int shortMark = 0;
  int altitudeValueFont = 0;
  int altitudeLabelFont = 0;
  // clock
  int hourFont = 0;
  int clockMargin = 0;
  int hourOffset = 0;
  int textTop = 0;
  int textLeft = 0;
  static WatchDialSizes ForScale(double s);
};

// The ranges the panes hold their values to (non-finite values leave the old one).
struct WatchValueRange {
  double low;
  double high;
};
inline constexpr WatchValueRange kHeightRange{-1e6, 1e6};
inline constexpr WatchValueRange kUtcTimeRange{0, 240000};
inline constexpr WatchValueRange kSpeedRange{0, 1e6};
inline constexpr WatchValueRange kHeadingRange{-1e6, 1e6};

// The speed as shown: "%.2f" with " Km/h", or above 280 km/h "%.5f" of speed / 1000 with
// " Km/h * 1000". value is what the needle shows.
struct SpeedText {
  double value = 0;
  std::string number;
  std::string unit;
};
SpeedText FormatSpeed(double speedKmh);

// The multiple of 10 the altitude tape is labelled from (towards zero) and the label of mark i.
int AltitudeBase(double height);
std::string AltitudeLabel(double height, int i);

// "%02d:%02d:%02d" of the time of day hhmmss.ss.
std::string ClockText(double utcTime);

void DrawHeadingDial(cairo_t* cr, int width, int height, double heading,
                     const WatchDialSizes& sizes);
void DrawSpeedDial(cairo_t* cr, int width, int height, double speedKmh,
                   const WatchDialSizes& sizes);
void DrawAltitudeTape(cairo_t* cr, int width, int height, double altitude,
                      const WatchDialSizes& sizes);
void DrawClock(cairo_t* cr, int width, int height, double utcTime, const WatchDialSizes& sizes);
