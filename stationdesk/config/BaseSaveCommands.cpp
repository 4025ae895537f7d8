#include "stationdesk/config/BaseSaveCommands.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/TextFormat.h"
#include "stationdesk/config/TouchedBox.h"
#include "stationdesk/core/gnss/CoordinateText.h"

namespace {

constexpr const char* kMissingPosition = "Please input the Lat/Lng/Heigh";
constexpr const char* kMissingTimeout = "Must input the posave timeout.";
constexpr const char* kBadAntenna = "The Antenna Height should be 0~10";
constexpr const char* kControlCharacter =
    "The input must not hold line breaks or control characters.";

// The form with what the read-back put into its fields.
struct Fields {
  const BaseSaveForm& form;
  const std::optional<BaseShownTexts>& shown;
};

// Whether the user changed a field from what the read-back put into it (always, without one).
bool Touched(const Fields& fields, std::string BaseShownTexts::*shown, const std::string& text) {
  return !fields.shown || BoxTouched((*fields.shown).*shown, text);
}

bool PositionTouched(const Fields& f) {
  return f.form.type != AngleForm::Degrees ||
         Touched(f, &BaseShownTexts::latitude, f.form.latitude) ||
         Touched(f, &BaseShownTexts::longitude, f.form.longitude) ||
         Touched(f, &BaseShownTexts::height, f.form.height);
}

bool SourceChanged(const Fields& f) {
  return !f.shown || f.shown->source != f.form.source;
}

bool AntennaTouched(const Fields& f) {
  return Touched(f, &BaseShownTexts::antennaHeight, f.form.antennaHeight);
}

// Whether an element goes out: always while the fields show the receiver's present settings,
// else only when the user changed what it is built from.
bool Sends(const Fields& f, bool changed) {
  return !f.shown || f.shown->current || changed;
}

// The antenna height: from 0 up to, truncated, 10 metres; the receiver's own any number.
std::optional<double> AntennaHeight(const Fields& f, std::string_view text) {
  std::optional<double> value = PlainNumber(text);
  if (!Touched(f, &BaseShownTexts::antennaHeight, f.form.antennaHeight)) return value;
  if (!value || *value < 0 || std::trunc(*value) > 10) return std::nullopt;
  return value;
}

// The receiver's own position, unchanged in degrees, goes out as it stands when it is numbers.
std::optional<double> AngleOf(const Fields& f, std::string_view text, const NumberField& field) {
  return PositionTouched(f) ? AngleDegrees(f.form.type, text, field) : PlainNumber(text);
}

std::optional<double> HeightOf(const Fields& f, std::string_view text) {
  return PositionTouched(f) ? FieldNumber(text, kHeightField) : PlainNumber(text);
}

std::string PositionElement(const Fields& f, std::string_view lat, std::string_view lng,
                            std::string_view height, std::string* refusal) {
  const BaseSaveForm& form = f.form;
  std::optional<double> latitude = AngleOf(f, lat, kLatitudeField);
  if (!latitude) {
    *refusal = AngleRefusal(form.type, kLatitudeField);
    return {};
  }
  std::optional<double> longitude = AngleOf(f, lng, kLongitudeField);
  if (!longitude) {
    *refusal = AngleRefusal(form.type, kLongitudeField);
    return {};
  }
  std::optional<double> heightValue = HeightOf(f, height);
  if (!heightValue) {
    *refusal = NumberRefusal(kHeightField);
    return {};
  }
  std::string heightText(height);
  if (std::optional<double> antenna = AntennaHeight(f, form.antennaHeight)) {
    float sum = static_cast<float>(*heightValue) + static_cast<float>(*antenna);
    heightText = platform::Format("%.4f", static_cast<double>(sum));
  }
  if (form.type == AngleForm::Degrees)
    return platform::Format("posave off\r\nfix position %s %s %s\r\n", std::string(lat).c_str(),
                            std::string(lng).c_str(), heightText.c_str());
  return platform::Format("posave off\r\nfix position %.12f %.12f %s\r\n", *latitude, *longitude,
                          heightText.c_str());
}

}  // namespace

BaseSaveCommands BuildBaseSaveCommands(const BaseSaveForm& form,
                                       const std::optional<BaseShownTexts>& shown) {
  const Fields fields{form, shown};
  BaseSaveCommands result;
  for (const std::string* text :
       {&form.latitude, &form.longitude, &form.height, &form.posaveTimeout, &form.antennaHeight}) {
    if (HasControlCharacter(*text)) {
      result.refusal = kControlCharacter;
      return result;
    }
  }
  std::string_view antenna = TrimBlanks(form.antennaHeight);
  const bool positionChanged =
      SourceChanged(fields) || PositionTouched(fields) || AntennaTouched(fields);
  const bool averagingChanged =
      SourceChanged(fields) || Touched(fields, &BaseShownTexts::posaveTimeout, form.posaveTimeout);
  if (form.source == BasePositionSource::Fixed && Sends(fields, positionChanged)) {
    std::string_view lat = TrimBlanks(form.latitude);
    std::string_view lng = TrimBlanks(form.longitude);
    std::string_view height = TrimBlanks(form.height);
    if (lat.empty() || lng.empty() || height.empty()) {
      result.refusal = kMissingPosition;
      return result;
    }
    std::string element = PositionElement(fields, lat, lng, height, &result.refusal);
    if (!result.refusal.empty()) return result;
    result.elements.push_back(std::move(element));
  } else if (form.source == BasePositionSource::Averaging && Sends(fields, averagingChanged)) {
    std::string_view timeout = TrimBlanks(form.posaveTimeout);
    if (timeout.empty()) {
      result.refusal = kMissingTimeout;
      return result;
    }
    // The read-back writes the receiver's own time-out and limits, which go out as they are.
    if (Touched(fields, &BaseShownTexts::posaveTimeout, form.posaveTimeout) &&
        !IsPosaveArgument(timeout)) {
      result.refusal = kPosaveRefusal;
      return result;
    }
    result.elements.push_back(
        platform::Format("fix none\r\nposave on %s\r\n", std::string(timeout).c_str()));
  }
  if (!antenna.empty() && Sends(fields, AntennaTouched(fields))) {
    if (!AntennaHeight(fields, antenna)) {
      // The receiver's own text that is no number is no argument to send: it stays with it.
      if (!AntennaTouched(fields)) return result;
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
