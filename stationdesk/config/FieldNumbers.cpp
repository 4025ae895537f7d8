#include "stationdesk/config/FieldNumbers.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/TextFields.h"

namespace {

bool IsDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Digits only (at least one): a whole number without sign.
std::optional<int> WholeNumber(std::string_view text) {
  if (text.empty() || text.size() > 6) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool InRange(double value, const NumberField& field) {
  return value >= field.min && value <= field.max;
}

std::optional<double> DdmmValue(std::string_view text) {
  std::optional<double> ddmm = PlainNumber(text);
  if (!ddmm) return std::nullopt;
  double magnitude = std::fabs(*ddmm);
  double minutes = magnitude - 100 * std::trunc(magnitude / 100);
  if (minutes >= 60) return std::nullopt;
  double degrees = std::trunc(magnitude / 100) + minutes / 60;
  return std::signbit(*ddmm) ? -degrees : degrees;
}

// "d,m,s": the sign only in front, each part a whole number.
std::optional<double> DmsValue(std::string_view text) {
  text = TrimBlanks(text);
  bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  size_t first = text.find(',');
  size_t second = first == std::string_view::npos ? first : text.find(',', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  std::optional<int> d = WholeNumber(text.substr(0, first));
  std::optional<int> m = WholeNumber(text.substr(first + 1, second - first - 1));
  std::optional<int> s = WholeNumber(text.substr(second + 1));
  if (!d || !m || !s || *m >= 60 || *s >= 60) return std::nullopt;
  double magnitude = *d + *m / 60.0 + *s / 3600.0;
  return negative ? -magnitude : magnitude;
}

}  // namespace

std::optional<double> PlainNumber(std::string_view text) {
  text = TrimBlanks(text);
  std::string_view body = text;
  if (!body.empty() && (body.front() == '-' || body.front() == '+')) body.remove_prefix(1);
  int digits = 0, points = 0;
  for (char c : body) {
    if (IsDigit(c))
      ++digits;
    else if (c == '.')
      ++points;
    else
      return std::nullopt;
  }
  // Long enough for any value a field takes, short enough for every command buffer.
  if (digits == 0 || points > 1 || body.size() > 40) return std::nullopt;
  std::string copy(text);
  return std::strtod(copy.c_str(), nullptr);
}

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
                                  : type == PositionInputType::Ddmm ? DdmmValue(text)
                                                                    : DmsValue(text);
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
  std::optional<int> metres = WholeNumber(TrimBlanks(text));
  if (!metres || *metres > kRangeField.max) return std::nullopt;
  return metres;
}
