#include "stationdesk/views/MapSettings.h"

#include "platform/Profile.h"
#include "platform/TextFormat.h"

namespace {

constexpr std::size_t kValueBuffer = 260;

std::string Read(std::string_view key, std::string_view defaultText, const std::string& file) {
  return platform::GetPrivateProfileString(kEnvironmentSection, key, defaultText, kValueBuffer,
                                           file);
}

}  // namespace

MapSettings ReadMapSettings(const std::string& settingsFile) {
  MapSettings settings;
  settings.chinaDomain = platform::EqualsNoCase(
      Read("GOOGLEURL", kMapDomainInternational, settingsFile), kMapDomainChina);
  settings.disableBd09 = platform::EqualsNoCase(Read("BAIDUOPT", "false", settingsFile), "true");
  settings.gcj02Mode = Gcj02ModeFromText(Read("GCJ02OPT", "0", settingsFile));
  return settings;
}

void WriteMapSettings(const MapSettings& settings, const std::string& settingsFile) {
  using platform::WritePrivateProfileString;
  WritePrivateProfileString(kEnvironmentSection, "GOOGLEURL",
                            settings.chinaDomain ? kMapDomainChina : kMapDomainInternational,
                            settingsFile);
  WritePrivateProfileString(kEnvironmentSection, "BAIDUOPT",
                            settings.disableBd09 ? "true" : "false", settingsFile);
  WritePrivateProfileString(kEnvironmentSection, "GCJ02OPT",
                            std::to_string(static_cast<int>(settings.gcj02Mode)), settingsFile);
}

void UseMapSettings(const MapSettings& settings, MapSettings& live) {
  live = settings;
  SetGcj02Mode(settings.gcj02Mode);
}
