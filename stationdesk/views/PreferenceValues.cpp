#include "stationdesk/views/PreferenceValues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Profile.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/TrackLimits.h"

namespace {

constexpr size_t kValueBuffer = 260;
constexpr size_t kColourBuffer = 32;

int Clamp(long value) {
  return static_cast<int>(std::max<long>(-1000000000, std::min<long>(1000000000, value)));
}

bool SameBytes(const ColourBytes& a, const ColourBytes& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

void StoreColour(size_t index, const ColourBytes& bytes, AppSettings& live,
                 const std::string& settingsFile) {
  live.colours[index] = {bytes.red / 255.0, bytes.green / 255.0, bytes.blue / 255.0,
                         kColourKeys[index].alpha};
  platform::WritePrivateProfileString(kEnvironmentSection, kColourKeys[index].key,
                                      ColourText(bytes), settingsFile);
}

}  // namespace

ColourBytes ColourBytesOf(std::string_view text) {
  return ToBytes(ScanColour(text, 1));
}

ColourBytes ToBytes(const ColourRgba& c) {
  // Rounded: the live values are the stored bytes divided by 255.
  auto byte = [](double v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  };
  return {byte(c.red), byte(c.green), byte(c.blue)};
}

std::string ColourText(const ColourBytes& c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c.red, c.green, c.blue);
  return text;
}

LimitCheck CheckLimits(const PreferenceValues& values) {
  LimitCheck check;
  check.track = Clamp(LeadingLimit(values.trackLimit));
  check.file = Clamp(LeadingLimit(values.fileLimit));
  check.output = Clamp(LeadingLimit(values.outputLimit));
  auto stop = [&](const char* text) {
    check.messages.push_back(text);
    check.refused = true;
    return check;
  };
  if (check.track > 8)
    check.messages.push_back(
        "Notice: The trac limit is larger than default 8h, maybe lower GUI performance.");
  if (check.track < 1) return stop("The trac limit cannot be 0h.");
  if (check.file > 8)
    check.messages.push_back(
        "Notice: The file limit is larger than default 8h, confirm the size not over 4G.");
  if (check.file < 1) return stop("The file limit cannot be 0h.");
  if (check.track > 240 || check.file > 240) return stop("The limit cannot over 10 Day.");
  if (check.output > 50000)
    check.messages.push_back(
        "Notice: Textconsole out count is larger than default 50000, maybe lower GUI performance.");
  if (check.output < 1) return stop("The count limit cannot be 0.");
  // Beyond what start-up reads back, the count is held at that bound.
  check.output = std::min<int>(check.output, static_cast<int>(kOutputLimitRange.high));
  return check;
}

PreferenceValues ReadPreferences(const std::string& file) {
  using platform::GetPrivateProfileString;
  PreferenceValues v;
  v.map = ReadMapSettings(file);
  for (size_t i = 0; i < kColourKeys.size(); ++i)
    v.colours[i] = ToBytes(ColourOrDefault(
        i, GetPrivateProfileString(kEnvironmentSection, kColourKeys[i].key,
                                   kColourKeys[i].defaultText, kColourBuffer, file)));
  v.outputLimit =
      GetPrivateProfileString(kOptionsSection, "OUTPUTLIMIT", "50000", kValueBuffer, file);
  v.trackLimit = GetPrivateProfileString(kOptionsSection, "TRACLIMIT", "8", kValueBuffer, file);
  v.fileLimit = GetPrivateProfileString(kOptionsSection, "FILELIMIT", "8", kValueBuffer, file);
  return v;
}

bool StorePreferences(const PreferenceValues& v, const LimitCheck& limits, AppSettings& live,
                      MapSettings& liveMap, const std::string& file) {
  using platform::WritePrivateProfileString;
  live.trajectoryLimit = limits.track;
  live.outputLimit = limits.output;
  live.fileLimit = limits.file;
  WritePrivateProfileString(kOptionsSection, "TRACLIMIT", std::to_string(limits.track), file);
  WritePrivateProfileString(kOptionsSection, "FILELIMIT", std::to_string(limits.file), file);
  WritePrivateProfileString(kOptionsSection, "OUTPUTLIMIT", std::to_string(limits.output), file);
  WriteMapSettings(v.map, file);
  UseMapSettings(v.map, liveMap);
  bool trackColourChanged = false;
  for (size_t i = 0; i < kColourKeys.size(); ++i) {
    if (i >= 10 && !SameBytes(ToBytes(live.colours[i]), v.colours[i])) trackColourChanged = true;
    StoreColour(i, v.colours[i], live, file);
  }
  return trackColourChanged;
}

bool ResetColours(PreferenceValues& values, int first, int last, AppSettings& live,
                  const std::string& file) {
  bool changed = false;
  for (int i = first; i <= last; ++i) {
    const auto index = static_cast<size_t>(i);
    const ColourBytes bytes = ColourBytesOf(kColourKeys[index].defaultText);
    if (!SameBytes(ToBytes(live.colours[index]), bytes)) changed = true;
    values.colours[index] = bytes;
    StoreColour(index, bytes, live, file);
  }
  return changed;
}
