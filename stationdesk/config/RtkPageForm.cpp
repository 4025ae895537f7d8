#include "stationdesk/config/RtkPageForm.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "platform/TextFormat.h"
#include "stationdesk/config/FieldNumbers.h"
#include "stationdesk/config/StreamDetailText.h"
#include "stationdesk/config/TouchedBox.h"
#include "stationdesk/core/gnss/CoordinateText.h"
#include "stationdesk/core/gnss/GnssHelpers.h"

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// The page's typed numbers and the values the receiver takes for them.
constexpr const NumberField& kLatitude = kLatitudeDegreesField;
constexpr const NumberField& kLongitude = kLongitudeDegreesField;
constexpr NumberField kHeight{"Height", kHeightField.min, kHeightField.max};
// Metres from the Earth's centre: the surface and well above it.
constexpr NumberField kEcef[3] = {{"X", -1e7, 1e7}, {"Y", -1e7, 1e7}, {"Z", -1e7, 1e7}};
constexpr NumberField kDelta[3] = {
    {"Delta E", -10000, 10000}, {"Delta N", -10000, 10000}, {"Delta U", -10000, 10000}};
constexpr NumberField kElevation{"Elevation Mask", -kLargestElevationMask, kLargestElevationMask};

// "d m s" in the field's range.
std::optional<double> SpacedDmsDegrees(std::string_view text, const NumberField& field) {
  const std::optional<double> degrees = DmsSpacedTextToDegrees(text);
  if (!degrees || *degrees < field.min || *degrees > field.max) return std::nullopt;
  return degrees;
}

std::string Fixed4(double value) {
  return platform::Format("%.4f", value);
}

PositionTexts Fixed4All(const std::array<double, 3>& values) {
  return {Fixed4(values[0]), Fixed4(values[1]), Fixed4(values[2])};
}

EcefPosition EcefOf(double latitudeDeg, double longitudeDeg, double height) {
  EcefPosition ecef{};
  GeodeticToEcef(latitudeDeg * kDegree, longitudeDeg * kDegree, height, ecef[0], ecef[1], ecef[2]);
  return ecef;
}

StreamShown Shown(const StreamSetting& stream, uint8_t formatCode, const char* formatText) {
  if (stream.type == StreamNone) return {"Off", ""};
  return {ShownDetailText(stream.type, stream.detail),
          stream.format == formatCode ? formatText : ""};
}

// The Save checks, each with its refusal; the first that fails is shown.
struct SaveStep {
  std::string (*check)(const RtkPageEntry& entry, RtkConfig& config);
};

std::string CheckMode(const RtkPageEntry& e, RtkConfig& c) {
  if (e.positionMode != 0 && e.positionMode != 1) return "Please select Position Mode!";
  c.positionMode = static_cast<uint8_t>(e.positionMode);
  return {};
}

std::string CheckSetting(const RtkPageEntry& e, RtkConfig& c) {
  if (e.positionSetting < SettingDegrees || e.positionSetting > SettingFromRtcm)
    return "Please select Position Setting!";
  if (e.positionSetting == SettingFromRtcm) {
    if (c.positionMode == 1) return "Do not select RTCM when the position mode is base!";
    c.positionMode = static_cast<uint8_t>(c.positionMode + kPositionFromRtcm);
    return {};
  }
  static constexpr const char* kMissing[] = {"Must input the position data-X!",
                                             "Must input the position data-Y!",
                                             "Must input the position data-Z!"};
  for (size_t i = 0; i < 3; ++i)
    if (TrimBlanks(e.position[i]).empty()) return kMissing[i];
  // The stored position is the one the texts were last taken as: they must still be numbers.
  PositionReading reading = ReadPositionTexts(e.positionSetting, e.position);
  if (!reading.ecef) return reading.refusal;
  c.position = e.storedPosition;
  return {};
}

std::string CheckDelta(const RtkPageEntry& e, RtkConfig& c) {
  static constexpr const char* kMissing[] = {"Must input the delta data-E!",
                                             "Must input the delta data-N!",
                                             "Must input the delta data-U!"};
  for (size_t i = 0; i < 3; ++i) {
    if (e.receivedDelta && !BoxTouched(Fixed4((*e.receivedDelta)[i]), e.delta[i])) {
      c.delta[i] = (*e.receivedDelta)[i];
      continue;
    }
    if (TrimBlanks(e.delta[i]).empty()) return kMissing[i];
    std::optional<double> delta = FieldNumber(e.delta[i], kDelta[i]);
    if (!delta) return NumberRefusal(kDelta[i]);
    c.delta[i] = *delta;
  }
  return {};
}

std::string CheckConstellations(const RtkPageEntry& e, RtkConfig& c) {
  constexpr unsigned kBoxes = 0x01u | 0x08u | 0x20u;
  unsigned mask = (e.gps ? 0x01u : 0u) | (e.glonass ? 0x08u : 0u) | (e.beidou ? 0x20u : 0u);
  if (!IsSupportedConstellationMask(mask)) return "The NavigationSys is not supported!";
  const unsigned unboxed = e.receivedMask ? (*e.receivedMask & ~kBoxes) : 0u;
  c.constellationMask = static_cast<uint8_t>(mask | unboxed);
  return {};
}

std::string CheckElevation(const RtkPageEntry& e, RtkConfig& c) {
  if (TrimBlanks(e.elevation).empty()) return "Must input the elemask data!";
  // The receiver's replies with any other mask are refused, so it is never sent.
  std::optional<double> elevation = FieldNumber(e.elevation, kElevation);
  if (!elevation) return "The elemask must be from -90 to 90!";
  c.elevationMask = static_cast<float>(*elevation);
  return {};
}

std::string CheckStreams(const RtkPageEntry& e, RtkConfig& c) {
  if (e.inputShown.empty()) return "Must input the input/output data!";
  if (e.outputShown.empty()) return "Must input the Solution Output data!";
  c.input = e.input;
  c.output = e.output;
  return {};
}

std::string CheckLogOption(const RtkPageEntry& e, RtkConfig& c) {
  if (e.logOption < 0 || e.logOption > 2) return "Must input the log option data!";
  c.logFileOption = static_cast<uint8_t>(e.logOption);
  return {};
}

std::string CheckNmea(const RtkPageEntry& e, RtkConfig& c) {
  for (size_t i = 0; i < c.nmeaPeriods.size(); ++i) {
    // A rate left as shown keeps the period the receiver reported: the text rounds it.
    if (e.receivedPeriods &&
        !NumberBoxTouched(NmeaRateText((*e.receivedPeriods)[i]), e.nmeaRates[i])) {
      c.nmeaPeriods[i] = (*e.receivedPeriods)[i];
      continue;
    }
    if (TrimBlanks(e.nmeaRates[i]).empty()) return "Must input the nmea option!";
    std::optional<uint16_t> period = NmeaPeriodFromRateText(e.nmeaRates[i]);
    if (!period)
      return platform::Format("The %s rate must be off or one number of hertz from 0.016 to 1000.",
                              kNmeaRateNames[i]);
    c.nmeaPeriods[i] = *period;
  }
  return {};
}

constexpr SaveStep kSaveSteps[] = {{CheckMode},           {CheckSetting},   {CheckDelta},
                                   {CheckConstellations}, {CheckElevation}, {CheckStreams},
                                   {CheckLogOption},      {CheckNmea}};

}  // namespace

bool PositionTextsFilled(const PositionTexts& texts) {
  for (const std::string& text : texts)
    if (TrimBlanks(text).empty()) return false;
  return true;
}

std::string DegreesToSpacedDmsText(double degrees) {
  double magnitude = std::fabs(degrees) + 1e-12;
  double whole = std::floor(magnitude);
  double minutes = std::floor((magnitude - whole) * 60.0);
  double seconds = (magnitude - whole - minutes / 60.0) * 3600.0;
  return platform::Format("%s%.0f %02.0f %09.6f", std::signbit(degrees) ? "-" : "", whole, minutes,
                          seconds);
}

std::optional<PositionTexts> PositionTextsFor(int setting, const EcefPosition& ecef) {
  if (setting == SettingEcef) return Fixed4All(ecef);
  if (setting != SettingDegrees && setting != SettingDms) return std::nullopt;
  double latitude = 0, longitude = 0, height = 0;
  if (!EcefToGeodetic(ecef[0], ecef[1], ecef[2], latitude, longitude, height)) return std::nullopt;
  latitude /= kDegree;
  longitude /= kDegree;
  if (setting == SettingDegrees)
    return PositionTexts{platform::Format("%.9f", latitude), platform::Format("%.9f", longitude),
                         Fixed4(height)};
  return PositionTexts{DegreesToSpacedDmsText(latitude), DegreesToSpacedDmsText(longitude),
                       Fixed4(height)};
}

PositionReading ReadPositionTexts(int setting, const PositionTexts& texts) {
  if (setting == SettingEcef) {
    EcefPosition ecef{};
    for (size_t i = 0; i < 3; ++i) {
      std::optional<double> value = FieldNumber(texts[i], kEcef[i]);
      if (!value) return {std::nullopt, NumberRefusal(kEcef[i])};
      ecef[i] = *value;
    }
    // Each axis in its range is not yet a place: X = 95 beside a receiver's Y and Z lies far
    // under the ground. The three together must give a height the degree form takes.
    double latitude = 0, longitude = 0, height = 0;
    if (!EcefToGeodetic(ecef[0], ecef[1], ecef[2], latitude, longitude, height) ||
        height < kHeight.min || height > kHeight.max)
      return {std::nullopt,
              platform::Format("The X, Y and Z values must give a height from %g to %g m above "
                               "the ellipsoid.",
                               kHeight.min, kHeight.max)};
    return {ecef, {}};
  }
  if (setting != SettingDegrees && setting != SettingDms) return {};
  const bool dms = setting == SettingDms;
  auto angle = [&](const std::string& text, const NumberField& field) {
    return dms ? SpacedDmsDegrees(text, field) : FieldNumber(text, field);
  };
  auto refusal = [&](const NumberField& field) {
    return dms ? platform::Format(
                     "The %s value must be d m s (minutes and seconds below 60) "
                     "from %g to %g degrees.",
                     field.name, field.min, field.max)
               : NumberRefusal(field);
  };
  std::optional<double> latitude = angle(texts[0], kLatitude);
  if (!latitude) return {std::nullopt, refusal(kLatitude)};
  std::optional<double> longitude = angle(texts[1], kLongitude);
  if (!longitude) return {std::nullopt, refusal(kLongitude)};
  std::optional<double> height = FieldNumber(texts[2], kHeight);
  if (!height) return {std::nullopt, NumberRefusal(kHeight)};
  return {EcefOf(*latitude, *longitude, *height), {}};
}

std::optional<EcefPosition> EcefFromPositionTexts(int setting, const PositionTexts& texts) {
  return ReadPositionTexts(setting, texts).ecef;
}

std::string ExactFloatText(float value) {
  for (int decimals = 0; decimals < 9; ++decimals) {
    std::string text = WithoutTrailingZeros(platform::Format("%.*f", decimals, value));
    if (static_cast<float>(std::strtod(text.c_str(), nullptr)) == value) return text;
  }
  return WithoutTrailingZeros(platform::Format("%.9f", value));
}

StreamShown ShownInputStream(const StreamSetting& stream) {
  return Shown(stream, FormatRtcm3, "RTCM3");
}
StreamShown ShownSolutionOutput(const StreamSetting& stream) {
  return Shown(stream, FormatNmea, "nmea");
}

RtkShownConfig ShowRtkConfig(const RtkConfig& config) {
  RtkShownConfig shown;
  int mode = config.positionMode & 3;
  shown.positionMode = mode <= 1 ? mode : -1;
  shown.gps = config.constellationMask & 0x01;
  shown.glonass = config.constellationMask & 0x08;
  shown.beidou = config.constellationMask & 0x20;
  shown.fromRtcm = config.positionMode >= kPositionFromRtcm;
  if (!shown.fromRtcm) shown.position = Fixed4All(config.position);
  shown.delta = Fixed4All(config.delta);
  shown.elevation = ExactFloatText(config.elevationMask);
  shown.logOption = config.logFileOption <= 2 ? config.logFileOption : -1;
  for (size_t i = 0; i < config.nmeaPeriods.size(); ++i)
    shown.nmeaRates[i] = NmeaRateText(config.nmeaPeriods[i]);
  shown.input = ShownInputStream(config.input);
  shown.output = ShownSolutionOutput(config.output);
  return shown;
}

RtkSaveCheck CheckRtkSave(const RtkPageEntry& entry) {
  RtkSaveCheck result;
  for (const SaveStep& step : kSaveSteps) {
    result.refusal = step.check(entry, result.config);
    if (!result.refusal.empty()) return result;
  }
  return result;
}

bool DetailFits(std::string_view detail) {
  return detail.size() <= kMaxDetailLength;
}
