#pragma once
// The map settings of the shared settings file: written by Stationdesk's preferences, read at
// Stationdesk's start, by its preferences and by Phototagger, all through this one reader.

#include <string>
#include <string_view>

#include "platform/SharedSettings.h"
#include "stationdesk/views/MapOffsets.h"

// The map service's two domains: a deployment setting, kept here and nowhere else. GOOGLEURL
// holds one of them; the China one selects the China map service. They are the hosts from which
// a map page loads the service's script; the map pages decide how they use them.
inline constexpr std::string_view kMapDomainInternational = "maps.googleapis.com";
inline constexpr std::string_view kMapDomainChina = "maps.google.cn";

struct MapSettings {
  bool chinaDomain = false;         // GOOGLEURL is the China domain (any letter case)
  bool disableBd09 = false;         // BAIDUOPT "true" (any letter case)
  Gcj02Mode gcj02Mode = Gcj02Auto;  // GCJ02OPT, read by Gcj02ModeFromText
  bool operator==(const MapSettings&) const = default;
};

// A missing file or key gives the defaults; reading never writes.
MapSettings ReadMapSettings(const std::string& settingsFile);
void WriteMapSettings(const MapSettings& settings, const std::string& settingsFile);

// The running program takes these settings (start-up, the preferences' Apply): the page choices
// into live, the GCJ-02 mode into the offsets' process-wide mode, which every conversion reads.
void UseMapSettings(const MapSettings& settings, MapSettings& live);
