#include "phototagger/BasePositionText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

std::string TrimBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::optional<double> ParseAngle(const std::string& raw, AngleForm form) {
  const std::string text = TrimBlanks(raw);
  switch (form) {
    case AngleForm::Degrees:
      return std::atof(text.c_str());
    case AngleForm::DegreesMinutes: {
      const double value = std::atof(text.c_str());
      const double degrees = std::trunc(value / 100.0);
      return degrees >= 0 ? degrees + (value - 100.0 * degrees) / 60.0
                          : degrees - (100.0 * degrees - value) / 60.0;
    }
    case AngleForm::DegreesMinutesSeconds: {
      int degrees = 0;
      int minutes = 0;
      double seconds = 0;
      if (std::sscanf(text.c_str(), "%d,%d,%lf", &degrees, &minutes, &seconds) != 3)
        return std::nullopt;
      // The degrees field of "-0,..." reads as 0: the sign comes from the text itself.
      const double magnitude = std::abs(degrees) + minutes / 60.0 + seconds / 3600.0;
      return !text.empty() && text[0] == '-' ? -magnitude : magnitude;
    }
  }
  return std::nullopt;
}
