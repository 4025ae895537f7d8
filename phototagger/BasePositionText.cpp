#include "phototagger/BasePositionText.h"

#include "stationdesk/core/gnss/CoordinateText.h"

std::optional<double> ParseAngle(const std::string& raw, AngleForm form) {
  const std::string_view text = TrimAny(raw, kBlanksAndLineEnds);
  switch (form) {
    case AngleForm::Degrees:
      return LeadingDouble(text);
    case AngleForm::DegreesMinutes:
      return DdmmTextToDegrees(text);
    case AngleForm::DegreesMinutesSeconds:
      return DmsTextToDegrees(text, DmsSeconds::kDecimal);
  }
  return std::nullopt;
}
