/*
 * Fills an AppSettings from the settings file by walking tables, in which each row ties a key to
 * its default and its destination. Numbers, limits, texts and colours are read in turn, each with
 * its own handling of bad input. A number or colour that does not read is replaced by its default
 * and leaves a note in the unreadable list, while limits go through ClampedLimit and leave none.
 */
#include "stationdesk/core/AppSettings.h"

#include <cctype>
#include <filesystem>
#include <vector>

#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/LinkMessages.h"
#include "stationdesk/core/TrackLimits.h"

namespace {

constexpr std::size_t kValueBuffer = 260;
constexpr std::size_t kColourBuffer = 32;

// The member pointer lets one loop fill different fields, so a new number needs only a new row.
struct NumberKey {
  std::string_view section;
  std::string_view key;
  int defaultValue;
  int low;
  int high;
  int AppSettings::*member;
};

struct TextKey {
  std::string_view section;
  std::string_view key;
  std::string defaultText;
  void (*store)(AppSettings& settings, const std::string& value);
};

// OUTPUT_TYPE holds the record kinds' bits and nothing else.
constexpr int kRecordKindsMask =
    RecordLogLine | RecordBinaryFrame | RecordNmea | RecordRaw | RecordPassThrough;

const NumberKey kNumberKeys[] = {
    {kOptionsSection, "OUTPUT_TYPE", 9, 0, kRecordKindsMask, &AppSettings::outputType},
};

// Names the file without its folder, followed by the key, the rejected text and the default used.
std::string Unreadable(const std::string& file, std::string_view key, std::string_view value,
                       std::string_view kept) {
  return std::filesystem::path(file).filename().string() + ": " + std::string(key) + "=" +
         std::string(value) + " does not read; " + std::string(kept) + " is used\r\n";
}

// The limits are held to what the preferences accept: a hand-edited 0 or a huge value would
// erase the track at every point or overflow the hour arithmetic.
struct LimitKey {
  std::string_view key;
  // Held by reference, so the range must outlive the table.
  const LimitRange& range;
  int AppSettings::*member;
};

const LimitKey kLimitKeys[] = {
    {"OUTPUTLIMIT", kOutputLimitRange, &AppSettings::outputLimit},
    {"TRACLIMIT", kTrackLimitRange, &AppSettings::trajectoryLimit},
    {"FILELIMIT", kFileLimitRange, &AppSettings::fileLimit},
};

// Built per call: the default of OUTPUT depends on where the data folder is.
std::vector<TextKey> TextKeys() {
  return {
      {kOptionsSection, "OUTPUT", platform::DataFolder() + "/",
       [](AppSettings& s, const std::string& v) { s.outputFolder = v; }},
      {kOptionsSection, "DL", "",
       [](AppSettings& s, const std::string& v) {
         // An empty value leaves the optional unset, so "no folder chosen" stays distinct from a
         // folder.
         if (!v.empty()) s.downloadFolder = v;
       }},
  };
}

// One "%2X": leading blanks skipped, then one or two hexadecimal digits.
bool ScanHexPart(std::string_view& text, int& value) {
  // The cast matters: isspace is undefined for a negative char other than EOF.
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  int digits = 0;
  value = 0;
  // Stopping after two digits leaves the next part its own: from "1F80", this call takes 1 * 16 +
  // 15 = 31 and leaves "80".
  while (digits < 2 && !text.empty() && platform::HexDigitValue(text.front()) >= 0) {
    value = value * 16 + platform::HexDigitValue(text.front());
    text.remove_prefix(1);
    ++digits;
  }
  return digits > 0;
}

}  // namespace

std::optional<ColourRgba> ReadColour(std::string_view text, double alpha) {
  if (text.size() != 7 || text.front() != '#') return std::nullopt;
  // Once all six digits are checked, ScanColour below cannot stop early.
  for (char c : text.substr(1))
    if (platform::HexDigitValue(c) < 0) return std::nullopt;
  return ScanColour(text, alpha);
}

// The index is not checked and must be below kColourCount. The row's alpha applies to the given
// colour and the default alike.
ColourRgba ColourOrDefault(std::size_t index, std::string_view text) {
  const ColourKey& row = kColourKeys[index];
  if (auto colour = ReadColour(text, row.alpha)) return *colour;
  return ScanColour(row.defaultText, row.alpha);
}

// "#FF80" gives red 1.0, green 128 / 255, about 0.502, and blue 0, because the third part finds no
// digits. A text without the leading '#' gives black, with alpha as passed.
ColourRgba ScanColour(std::string_view text, double alpha) {
  int parts[3] = {0, 0, 0};
  if (!text.empty() && text.front() == '#') {
    text.remove_prefix(1);
    for (int& part : parts)
      if (!ScanHexPart(text, part)) break;
  }
  return {parts[0] / 255.0, parts[1] / 255.0, parts[2] / 255.0, alpha};
}

AppSettings LoadAppSettings(const std::string& settingsFilePath) {
  AppSettings settings;
  for (const NumberKey& row : kNumberKeys) {
    // The default is handed over as text, so a missing key parses like a written one and adds no
    // note.
    const std::string text = platform::GetPrivateProfileString(
        row.section, row.key, std::to_string(row.defaultValue), kValueBuffer, settingsFilePath);
    const std::optional<int64_t> value = platform::ParseInteger(text, row.low, row.high);
    settings.*row.member = value ? static_cast<int>(*value) : row.defaultValue;
    if (!value)
      settings.unreadable.push_back(
          Unreadable(settingsFilePath, row.key, text, std::to_string(row.defaultValue)));
  }
  for (const LimitKey& row : kLimitKeys)
    settings.*row.member =
        ClampedLimit(platform::GetPrivateProfileString(kOptionsSection, row.key,
                                                       std::to_string(row.range.fallback),
                                                       kValueBuffer, settingsFilePath),
                     row.range);
  for (const TextKey& row : TextKeys())
    row.store(settings, platform::GetPrivateProfileString(row.section, row.key, row.defaultText,
                                                          kValueBuffer, settingsFilePath));
  for (std::size_t i = 0; i < kColourKeys.size(); ++i) {
    const ColourKey& row = kColourKeys[i];
    const std::string text = platform::GetPrivateProfileString(
        kEnvironmentSection, row.key, row.defaultText, kColourBuffer, settingsFilePath);
    settings.colours[i] = ColourOrDefault(i, text);
    // ColourOrDefault does not tell whether it fell back, so the text is read again to decide on
    // the note.
    if (!ReadColour(text, row.alpha))
      settings.unreadable.push_back(Unreadable(settingsFilePath, row.key, text, row.defaultText));
  }
  return settings;
}
