#include "stationdesk/config/FieldNumbers.h"

#include <cmath>
#include <sstream>
#include <vector>

#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/CoordinateText.h"
#include "stationdesk/core/gnss/TextFields.h"

namespace {

bool InRange(double value, const NumberField& field) {
  return value >= field.min && value <= field.max;
}

std::string TrimmedFixed(double value, int decimals) {
  return WithoutTrailingZeros(platform::Format("%.*f", decimals, value));
}

}  // namespace

std::string WithoutTrailingZeros(std::string text) {
  if (text.find('.') == std::string::npos) return text;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text == "-0" ? "0" : text;
}

std::optional<double> FieldNumber(std::string_view text, const NumberField& field) {
  std::optional<double> value = PlainNumber(text);
  if (!value || !InRange(*value, field)) return std::nullopt;
  return value;
}

std::string NumberRefusal(const NumberField& field) {
  return platform::Format("The %s value must be one number from %.10g to %.10g.", field.name,
                          field.min, field.max);
}

std::optional<double> AngleDegrees(AngleForm type, std::string_view text,
                                   const NumberField& field) {
  std::optional<double> degrees = AngleTextToDegrees(text, type);
  if (!degrees || !InRange(*degrees, field)) return std::nullopt;
  return degrees;
}

std::string AngleText(AngleForm type, double degrees) {
  const char* sign = std::signbit(degrees) ? "-" : "";
  switch (type) {
    case AngleForm::Degrees:
      return TrimmedFixed(degrees, 12);
    case AngleForm::DegreesMinutes:
      return WithoutTrailingZeros(DegreesToDdmmText(degrees, 10));
    case AngleForm::DegreesMinutesSeconds: {
      DmsParts parts = RoundedDmsParts(degrees, 8);
      std::string seconds = TrimmedFixed(std::strtod(parts.seconds.c_str(), nullptr), 8);
      bool zero = parts.degrees == 0 && parts.minutes == 0 && seconds == "0";
      return platform::Format("%s%d,%d,%s", zero ? "" : sign, parts.degrees, parts.minutes,
                              seconds.c_str());
    }
  }
  return {};
}

std::optional<std::string> ConvertAngleText(AngleForm from, AngleForm to, std::string_view text,
                                            const NumberField& field) {
  std::optional<double> degrees = AngleDegrees(from, text, field);
  if (!degrees) return std::nullopt;
  return AngleText(to, *degrees);
}

std::string AngleRefusal(AngleForm type, const NumberField& field) {
  if (type == AngleForm::DegreesMinutesSeconds)
    return field.min == kLatitudeField.min ? "The lat value must be XXX,XX,XX"
                                           : "The lng value must be XXX,XX,XX";
  if (type == AngleForm::DegreesMinutes)
    return platform::Format(
        "The %s value must be one DDmm.mm number (minutes below 60) from %g to %g degrees.",
        field.name, field.min, field.max);
  return NumberRefusal(field);
}

bool IsPosaveArgument(std::string_view text) {
  std::istringstream words{std::string(text)};
  std::vector<std::string> parts;
  for (std::string word; words >> word;) parts.push_back(word);
  if (!parts.empty() && platform::EqualsNoCase(parts.back(), "RTK")) parts.pop_back();
  if (parts.size() != 1 && parts.size() != 3) return false;
  if (!FieldNumber(parts[0], kPosaveTimeField)) return false;
  for (size_t i = 1; i < parts.size(); ++i)
    if (!FieldNumber(parts[i], kPosaveLimitField)) return false;
  return true;
}

std::optional<int> RangeMetres(std::string_view text) {
  const std::optional<int64_t> metres =
      platform::ParseInteger(TrimBlanks(text), 0, static_cast<int64_t>(kRangeField.max));
  if (!metres) return std::nullopt;
  return static_cast<int>(*metres);
}
