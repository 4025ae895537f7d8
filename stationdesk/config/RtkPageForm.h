#pragma once
// The RTK page without its window: the stored position in the chosen position setting, a typed
// position read back, the received configuration as the page shows it, and Save's checks in the
// order the page makes them.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "stationdesk/config/RtkConfigCodec.h"

// The position setting list.
enum PositionSetting : int {
  SettingDegrees = 0,
  SettingDms = 1,
  SettingEcef = 2,
  SettingFromRtcm = 3
};

using PositionTexts = std::array<std::string, 3>;
using EcefPosition = std::array<double, 3>;

// All three texts hold more than blanks.
bool PositionTextsFilled(const PositionTexts& texts);
// Nothing for "RTCM Antenna Position" or a position that does not convert.
std::optional<PositionTexts> PositionTextsFor(int setting, const EcefPosition& ecef);
// The position the texts give in their setting, or the refusal that names the first field that
// is not one number of its range (nothing and no refusal for "RTCM Antenna Position").
struct PositionReading {
  std::optional<EcefPosition> ecef;
  std::string refusal;
};
PositionReading ReadPositionTexts(int setting, const PositionTexts& texts);
std::optional<EcefPosition> EcefFromPositionTexts(int setting, const PositionTexts& texts);

// "%.0f %02.0f %09.6f" of degrees, minutes and seconds, the sign in front also for 0 whole degrees.
std::string DegreesToSpacedDmsText(double degrees);

// A float as the shortest decimal text that reads back as the same float ("-5", "12.5").
std::string ExactFloatText(float value);

// The stream texts beside "...": the detail (an NTRIP password as "***") or "Off", and the format.
struct StreamShown {
  std::string text;
  std::string format;
};
StreamShown ShownInputStream(const StreamSetting& stream);
StreamShown ShownSolutionOutput(const StreamSetting& stream);

struct RtkShownConfig {
  int positionMode = -1;  // list entry, -1 for none
  bool gps = false, glonass = false, beidou = false;
  bool fromRtcm = false;  // "RTCM Antenna Position"; else "X/Y/Z-ECEF (m)" with the texts
  PositionTexts position;
  PositionTexts delta;
  std::string elevation;
  int logOption = -1;  // radio button, -1 for none
  std::array<std::string, 7> nmeaRates;
  StreamShown input, output;
};
RtkShownConfig ShowRtkConfig(const RtkConfig& config);

// What Save reads from the page's controls.
struct RtkPageEntry {
  int positionMode = -1;
  int positionSetting = -1;
  PositionTexts position;
  EcefPosition storedPosition{};  // taken from the texts when they were last left
  PositionTexts delta;
  bool gps = false, glonass = false, beidou = false;
  std::string elevation;
  StreamSetting input, output;
  std::string inputShown, outputShown;
  int logOption = -1;
  std::array<std::string, 7> nmeaRates;
  // The periods and the delta of the last configuration read, when there was one: a box left as
  // the page showed them keeps the receiver's own value, unjudged.
  std::optional<std::array<uint16_t, 7>> receivedPeriods;
  std::optional<std::array<double, 3>> receivedDelta;
  // The constellation mask read: its systems without a box go out as the receiver holds them.
  std::optional<uint8_t> receivedMask;
};

struct RtkSaveCheck {
  std::string refusal;  // empty when the configuration may go out
  RtkConfig config;
};
RtkSaveCheck CheckRtkSave(const RtkPageEntry& entry);

// A detail text the connection settings returned: refused above 63 characters.
inline constexpr const char* kDetailTooLong = "The length is over limit 63.";
bool DetailFits(std::string_view detail);
