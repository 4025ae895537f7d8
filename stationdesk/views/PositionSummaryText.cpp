#include "stationdesk/views/PositionSummaryText.h"

#include <cmath>
#include <cstdio>

namespace {

std::string Printf(const char* format, auto... values) {
  char text[128];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

}  // namespace

std::string SummaryTime(double t) {
  if (!(t > 0) || !std::isfinite(t) || t >= 1e9) return {};
  // Rounded, not truncated: 123456.78 is stored as 123456.7799999...
  const long long ms = std::llround(t * 1000);
  long long whole = ms / 1000;
  int h = static_cast<int>(whole / 10000 % 100), m = static_cast<int>(whole / 100 % 100),
      s = static_cast<int>(whole % 100);
  if (s >= 60) s -= 60, ++m;
  if (m >= 60) m -= 60, ++h;
  return Printf("%02d:%02d:%02d.%03d", h, m, s, static_cast<int>(ms % 1000));
}

std::string SummaryDate(int date) {
  std::string text = std::to_string(date);
  if (text.size() < 5) return text;
  const size_t n = text.size();
  return "20" + text.substr(n - 2) + "/" + text.substr(n - 4, 2) + "/" +
         text.substr(0, n == 5 ? 1 : 2);
}

std::string SummaryAngle(double v) {
  const double a = std::fabs(v);
  const int degrees = static_cast<int>(a / 100);
  const int minutes = static_cast<int>(a - degrees * 100);
  const double seconds = (a - degrees * 100 - minutes) * 60;
  return Printf(v < 0 ? "-%d\xC2\xB0%02d\xE2\x80\xB2%.5f\xE2\x80\xB3"
                      : "%d\xC2\xB0%02d\xE2\x80\xB2%.5f\xE2\x80\xB3",
                degrees, minutes, seconds);
}

std::array<PositionSummaryRow, 11> PositionSummaryRows(const NmeaSolution& s) {
  const char* heightFormat = s.undulation >= 0 ? "%f +%f" : "%f %f";
  return {{
      {"Status", "Connected"},
      {"Diff. Age", Printf("%f", s.differentialAge)},
      {"Sat. Num.", Printf("%d", s.satellitesInUse)},
      {"HDOP", Printf("%.1f", s.hdop)},
      {"Ground Speed", Printf("%f", s.speed)},
      {"Ellipsoidal Height", Printf(heightFormat, s.altitude, s.undulation)},
      {"Longitude", SummaryAngle(s.longitude)},
      {"Latitude", SummaryAngle(s.latitude)},
      {"Time(UTC)", SummaryTime(s.time)},
      {"Date", SummaryDate(s.date)},
      {"Quality Indicator", Printf("%d", s.quality)},
  }};
}
