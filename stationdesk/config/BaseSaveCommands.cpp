#include "stationdesk/config/BaseSaveCommands.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/CoordinateText.h"

namespace {

constexpr const char* kMissingPosition = "Please input the Lat/Lng/Heigh";
constexpr const char* kBadLatitude = "The lat value must be XXX,XX,XX";
constexpr const char* kBadLongitude = "The lng value must be XXX,XX,XX";
constexpr const char* kMissingTimeout = "Must input the posave timeout.";
constexpr const char* kBadAntenna = "The Antenna Height should be 0~10";
constexpr const char* kControlCharacter =
    "The input must not hold line breaks or control characters.";

std::optional<double> NumberOf(const std::string& text) {
  std::string_view trimmed = TrimBlanks(text);
  if (trimmed.empty()) return std::nullopt;
  std::string copy(trimmed);
  char* end = nullptr;
  double value = std::strtod(copy.c_str(), &end);
  if (end == copy.c_str() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Converted latitude or longitude, or the refusal text.
struct Angle {
  double degrees = 0;
  const char* refusal = nullptr;
};

Angle ConvertAngle(PositionInputType type, std::string_view text, const char* dmsRefusal) {
  if (type == PositionInputType::Ddmm) return {DdmmTextToDegrees(text), nullptr};
  std::optional<double> value = DmsTextToDegrees(text);
  if (!value) return {0, dmsRefusal};
  return {*value, nullptr};
}

std::string PositionElement(const BaseSaveForm& form, std::string_view lat, std::string_view lng,
                            std::string_view height, std::string* refusal) {
  std::string heightText(height);
  if (!form.antennaHeight.empty()) {
    double sum = LeadingDouble(height) + LeadingDouble(form.antennaHeight);
    heightText = platform::Format("%.4f", sum);
  }
  if (form.type == PositionInputType::Degree)
    return platform::Format("posave off\r\nfix position %s %s %s\r\n", std::string(lat).c_str(),
                            std::string(lng).c_str(), heightText.c_str());
  Angle latitude = ConvertAngle(form.type, lat, kBadLatitude);
  if (latitude.refusal) {
    *refusal = latitude.refusal;
    return {};
  }
  Angle longitude = ConvertAngle(form.type, lng, kBadLongitude);
  if (longitude.refusal) {
    *refusal = longitude.refusal;
    return {};
  }
  return platform::Format("posave off\r\nfix position %.12f %.12f %s\r\n", latitude.degrees,
                          longitude.degrees, heightText.c_str());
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
    result.elements.push_back(
        platform::Format("fix none\r\nposave on %s\r\n", std::string(timeout).c_str()));
  }
  if (!form.antennaHeight.empty()) {
    double antenna = LeadingDouble(form.antennaHeight);
    int whole = std::isfinite(antenna) && std::fabs(antenna) < 1e6 ? static_cast<int>(antenna) : -1;
    if (whole < 0 || whole > 10) {
      result.refusal = kBadAntenna;
      result.elements.clear();
      return result;
    }
    result.elements.push_back(
        platform::Format("THISANTENNASET height %s\r\n", form.antennaHeight.c_str()));
  }
  return result;
}

std::string MarkerHeightText(const std::string& fixedHeight, const std::string& antennaHeight) {
  std::optional<double> height = NumberOf(fixedHeight);
  std::optional<double> antenna = NumberOf(antennaHeight);
  if (!height || !antenna) return fixedHeight;
  return platform::Format("%.4f", *height - *antenna);
}
