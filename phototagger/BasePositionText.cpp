#include "phototagger/BasePositionText.h"

#include <cmath>

#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/CoordinateText.h"

namespace {

struct AngleField {
  const char* name;
  double limit;  // degrees either side of zero
};

constexpr AngleField kLatitude{"lat", 90};
constexpr AngleField kLongitude{"lon", 180};

// What a value of the form looks like, for the refusal of a text that is none.
const char* FormShape(AngleForm form) {
  switch (form) {
    case AngleForm::Degrees:
      return "a number";
    case AngleForm::DegreesMinutes:
      return "DDMM.mm with minutes below 60";
    case AngleForm::DegreesMinutesSeconds:
      return "XXX,XX,XX";
  }
  return "";
}

std::optional<double> ReadAngle(const std::string& text, AngleForm form, const AngleField& field,
                                std::string& problem) {
  const std::optional<double> degrees = ParseAngle(text, form);
  if (!degrees) {
    problem = platform::Format("The %s value must be %s", field.name, FormShape(form));
    return std::nullopt;
  }
  if (*degrees < -field.limit || *degrees > field.limit) {
    problem = platform::Format("The %s value must lie from %g to %g", field.name, -field.limit,
                               field.limit);
    return std::nullopt;
  }
  return degrees;
}

}  // namespace

std::optional<double> ParseAngle(const std::string& raw, AngleForm form) {
  return AngleTextToDegrees(TrimAny(raw, kBlanksAndLineEnds), form);
}

std::optional<BasePosition> ReadTypedBasePosition(const TypedBasePosition& typed,
                                                  std::string& problem) {
  const auto blank = [](const std::string& text) {
    return TrimAny(text, kBlanksAndLineEnds).empty();
  };
  if (blank(typed.latitude) || blank(typed.longitude) || blank(typed.height)) {
    problem = "Please input the lat/lon/height value";
    return std::nullopt;
  }
  const auto latitude = ReadAngle(typed.latitude, typed.form, kLatitude, problem);
  if (!latitude) return std::nullopt;
  const auto longitude = ReadAngle(typed.longitude, typed.form, kLongitude, problem);
  if (!longitude) return std::nullopt;
  const auto height = PlainNumber(TrimAny(typed.height, kBlanksAndLineEnds));
  if (!height) {
    problem = "The height value must be a number";
    return std::nullopt;
  }
  return BasePosition{*latitude, *longitude, *height};
}

std::optional<double> ReadHeightOffset(const std::string& text, std::string& problem) {
  const std::optional<double> offset = PlainNumber(TrimAny(text, kBlanksAndLineEnds));
  if (!offset) {
    problem = "The Height Offset value must be a number";
    return std::nullopt;
  }
  // A geoid separation lies within some 110 m; beyond 10 km the text is a slip, and the copies
  // would take a height no picture was taken at (the tool clamps what it cannot store).
  if (std::fabs(*offset) > kLargestHeightOffset) {
    problem = platform::Format("The Height Offset value must lie from %.0f to %.0f metres",
                               -kLargestHeightOffset, kLargestHeightOffset);
    return std::nullopt;
  }
  return offset;
}
