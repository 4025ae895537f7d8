#include "stationdesk/config/CoordinateText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/TextFormat.h"
#include "stationdesk/core/GnssHelpers.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool StartsNegative(std::string_view text) {
  text = TrimBlanks(text);
  return !text.empty() && text.front() == '-';
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

double LeadingDouble(std::string_view text) {
  std::string copy(text);
  return std::strtod(copy.c_str(), nullptr);
}

double DdmmTextToDegrees(std::string_view text) {
  return DdmmToDegrees(LeadingDouble(text));
}

std::optional<double> DmsTextToDegrees(std::string_view text) {
  std::string copy(text);
  int d = 0, m = 0, s = 0;
  if (std::sscanf(copy.c_str(), "%d,%d,%d", &d, &m, &s) != 3) return std::nullopt;
  double magnitude = std::abs(d) + m / 60.0 + s / 3600.0;
  return StartsNegative(text) ? -magnitude : magnitude;
}

std::optional<double> DmsSpacedTextToDegrees(std::string_view text) {
  std::string copy(text);
  double d = 0, m = 0, s = 0;
  if (std::sscanf(copy.c_str(), "%lf %lf %lf", &d, &m, &s) != 3) return std::nullopt;
  double magnitude = std::fabs(d) + m / 60.0 + s / 3600.0;
  return StartsNegative(text) || std::signbit(d) ? -magnitude : magnitude;
}

std::string DegreesToDmsText(double degrees) {
  int whole = 0, minutes = 0;
  double seconds = 0;
  DegreesToDms(std::fabs(degrees), whole, minutes, seconds);
  return platform::Format("%s%d\xC2\xB0%d\xE2\x80\x99%.5f\"", std::signbit(degrees) ? "-" : "",
                          whole, minutes, seconds);
}

bool HasControlCharacter(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}
