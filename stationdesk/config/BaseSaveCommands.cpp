#include "stationdesk/config/BaseSaveCommands.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/CoordinateText.h"

namespace {

constexpr const char* kMissingPosition = "Please input the Lat/Lng/Heigh";
constexpr const char* kMissingTimeout = "Must input the posave timeout.";
constexpr const char* kBadAntenna = "The Antenna Height should be 0~10";
constexpr const char* kControlCharacter =
    "The input must not hold line breaks or control characters.";

// The antenna height: from 0 up to, truncated, 10 metres.
std::optional<double> AntennaHeight(std::string_view text) {
  std::optional<double> value = PlainNumber(text);
  if (!value || *value < 0 || std::trunc(*value) > 10) return std::nullopt;
  return value;
}

std::string PositionElement(const BaseSaveForm& form, std::string_view lat, std::string_view lng,
                            std::string_view height, std::string* refusal) {
  std::optional<double> latitude = AngleDegrees(form.type, lat, kLatitudeField);
  if (!latitude) {
    *refusal = AngleRefusal(form.type, kLatitudeField);
    return {};
  }
  std::optional<double> longitude = AngleDegrees(form.type, lng, kLongitudeField);
  if (!longitude) {
    *refusal = AngleRefusal(form.type, kLongitudeField);
    return {};
  }
  std::optional<double> heightValue = FieldNumber(height, kHeightField);
  if (!heightValue) {
    *refusal = NumberRefusal(kHeightField);
    return {};
  }
  std::string heightText(height);
  if (std::optional<double> antenna = AntennaHeight(form.antennaHeight)) {
    float sum = static_cast<float>(*heightValue) + static_cast<float>(*antenna);
    heightText = platform::Format("%.4f", static_cast<double>(sum));
  }
  if (form.type == PositionInputType::Degree)
    return platform::Format("posave off\r\nfix position %s %s %s\r\n", std::string(lat).c_str(),
                            std::string(lng).c_str(), heightText.c_str());
  return platform::Format("posave off\r\nfix position %.12f %.12f %s\r\n", *latitude, *longitude,
                          heightText.c_str());
}

}  // namespace

BaseSaveCommands BuildBaseSaveCommands(const BaseSaveForm& form) {
  BaseSaveCommands result;
  for (const std::string* text :
       {&form.latitude, &form.longitude, &form.height, &form.posaveTimeout, &form.antennaHeight}) {
    if (HasControlCharacter(*text)) {
      result.refusal = kControlCharacter;
      return result;
    }
  }
  std::string_view antenna = TrimBlanks(form.antennaHeight);
  if (form.source == BasePositionSource::Fixed) {
    std::string_view lat = TrimBlanks(form.latitude);
    std::string_view lng = TrimBlanks(form.longitude);
    std::string_view height = TrimBlanks(form.height);
    if (lat.empty() || lng.empty() || height.empty()) {
      result.refusal = kMissingPosition;
      return result;
    }
    std::string element = PositionElement(form, lat, lng, height, &result.refusal);
    if (!result.refusal.empty()) return result;
    result.elements.push_back(std::move(element));
  } else if (form.source == BasePositionSource::Averaging) {
    std::string_view timeout = TrimBlanks(form.posaveTimeout);
    if (timeout.empty()) {
      result.refusal = kMissingTimeout;
      return result;
    }
    if (!IsPosaveArgument(timeout)) {
      result.refusal = kPosaveRefusal;
      return result;
    }
    result.elements.push_back(
        platform::Format("fix none\r\nposave on %s\r\n", std::string(timeout).c_str()));
  }
  if (!antenna.empty()) {
    if (!AntennaHeight(antenna)) {
      result.refusal = kBadAntenna;
      result.elements.clear();
      return result;
    }
    result.elements.push_back(
        platform::Format("THISANTENNASET height %s\r\n", std::string(antenna).c_str()));
  }
  return result;
}

std::string MarkerHeightText(const std::string& fixedHeight, const std::string& antennaHeight) {
  // The receiver's read-back, as one number each; anything else is shown as it came.
  std::optional<double> height = PlainNumber(fixedHeight);
  std::optional<double> antenna = PlainNumber(antennaHeight);
  if (!height || !antenna) return fixedHeight;
  return platform::Format("%.4f", *height - *antenna);
}
