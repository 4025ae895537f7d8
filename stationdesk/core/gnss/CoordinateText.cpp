#include "stationdesk/core/gnss/CoordinateText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/GnssHelpers.h"

namespace {

bool StartsNegative(std::string_view text) {
  text = TrimBlanks(text);
  return !text.empty() && text.front() == '-';
}

}  // namespace

double LeadingDouble(std::string_view text) {
  std::string copy(text);
  return std::strtod(copy.c_str(), nullptr);
}

double DdmmTextToDegrees(std::string_view text) {
  return DdmmToDegrees(LeadingDouble(text));
}

std::optional<double> DmsTextToDegrees(std::string_view text, DmsSeconds seconds) {
  std::string copy(text);
  int d = 0, m = 0, whole = 0;
  double s = 0;
  const int read = seconds == DmsSeconds::kWhole
                       ? std::sscanf(copy.c_str(), "%d,%d,%d", &d, &m, &whole)
                       : std::sscanf(copy.c_str(), "%d,%d,%lf", &d, &m, &s);
  if (read != 3) return std::nullopt;
  if (seconds == DmsSeconds::kWhole) s = whole;
  // The degrees field of "-0,..." reads as 0: the sign comes from the text itself.
  const double magnitude = std::abs(d) + m / 60.0 + s / 3600.0;
  return StartsNegative(text) ? -magnitude : magnitude;
}

std::optional<double> DmsSpacedTextToDegrees(std::string_view text) {
  std::string copy(text);
  double d = 0, m = 0, s = 0;
  if (std::sscanf(copy.c_str(), "%lf %lf %lf", &d, &m, &s) != 3) return std::nullopt;
  double magnitude = std::fabs(d) + m / 60.0 + s / 3600.0;
  return StartsNegative(text) || std::signbit(d) ? -magnitude : magnitude;
}

std::string DegreesToDdmmText(double degrees, int decimals) {
  if (!std::isfinite(degrees)) return platform::Format("%.*f", decimals, degrees);
  const double magnitude = std::fabs(degrees);
  double whole = std::trunc(magnitude);
  double minutes = (magnitude - whole) * 60.0;
  // Minutes that round up to 60 carry: just below 50 degrees shows 5000.00000, never 4960.00000.
  if (platform::Format("%.*f", decimals, minutes).starts_with("60")) {
    minutes = 0;
    whole += 1;
  }
  const char* sign = degrees < 0 ? "-" : "";
  if (whole == 0) return platform::Format("%s%.*f", sign, decimals, minutes);
  const int width = decimals > 0 ? decimals + 3 : 2;
  return platform::Format("%s%.0f%0*.*f", sign, whole, width, decimals, minutes);
}

DmsParts RoundedDmsParts(double degrees, int decimals) {
  DmsParts parts;
  double seconds = 0;
  DegreesToDms(std::fabs(degrees), parts.degrees, parts.minutes, seconds);
  parts.seconds = platform::Format("%.*f", decimals, seconds);
  // Seconds that round up to a whole minute carry, so no text shows 59'60.00000".
  if (parts.seconds.starts_with("60")) {
    parts.seconds = platform::Format("%.*f", decimals, 0.0);
    if (++parts.minutes == 60) {
      parts.minutes = 0;
      ++parts.degrees;
    }
  }
  return parts;
}

std::string DegreesToDmsText(double degrees) {
  const DmsParts parts = RoundedDmsParts(degrees, 5);
  return platform::Format("%s%d\xC2\xB0%d\xE2\x80\x99%s\"", std::signbit(degrees) ? "-" : "",
                          parts.degrees, parts.minutes, parts.seconds.c_str());
}
