#include "stationdesk/config/FieldNumbers.h"

#include <sstream>
#include <vector>

#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/TextFields.h"

namespace {

bool InRange(double value, const NumberField& field) {
  return value >= field.min && value <= field.max;
}

}  // namespace

std::optional<double> FieldNumber(std::string_view text, const NumberField& field) {
  std::optional<double> value = PlainNumber(text);
  if (!value || !InRange(*value, field)) return std::nullopt;
  return value;
}

std::string NumberRefusal(const NumberField& field) {
  return platform::Format("The %s value must be one number from %g to %g.", field.name, field.min,
                          field.max);
}

std::optional<double> AngleDegrees(PositionInputType type, std::string_view text,
                                   const NumberField& field) {
  std::optional<double> degrees = type == PositionInputType::Degree ? PlainNumber(text)
                                  : type == PositionInputType::Ddmm ? DdmmTextToDegrees(text)
                                                                    : DmsTextToDegrees(text);
  if (!degrees || !InRange(*degrees, field)) return std::nullopt;
  return degrees;
}

std::string AngleRefusal(PositionInputType type, const NumberField& field) {
  if (type == PositionInputType::Dms)
    return field.min == kLatitudeField.min ? "The lat value must be XXX,XX,XX"
                                           : "The lng value must be XXX,XX,XX";
  if (type == PositionInputType::Ddmm)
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
