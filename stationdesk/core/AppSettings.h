#pragma once
// The settings Stationdesk reads at start-up from [OPTIONS] and the colours of [ENVIROMENT] of
// the shared settings file (the map settings have their own reader in the map library). Reading
// never writes: a missing file or key gives the defaults.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SharedSettings.h"

inline constexpr std::string_view kOptionsSection = "OPTIONS";

struct ColourRgba {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;
  bool operator==(const ColourRgba&) const = default;
};

inline constexpr int kColourCount = 15;
using ColourTable = std::array<ColourRgba, kColourCount>;

// The colour keys in table order: the index of a row is the colour's index in ColourTable.
struct ColourKey {
  std::string_view key;
  std::string_view defaultText;
  double alpha;  // not stored: the satellite background colours 0 to 4 are translucent
};

inline constexpr std::array<ColourKey, kColourCount> kColourKeys = {{
    {"COLOR_GPS_BG", "#FD00FA", 0.8},
    {"COLOR_GLO_BG", "#008322", 0.8},
    {"COLOR_BDS_BG", "#C88834", 0.8},
    {"COLOR_GLA_BG", "#3F48CC", 0.8},
    {"COLOR_QZSS_BG", "#FFF200", 0.8},
    {"COLOR_GPS_FG", "#C0C0C0", 1.0},
    {"COLOR_GLO_FG", "#C0C0C0", 1.0},
    {"COLOR_BDS_FG", "#C0C0C0", 1.0},
    {"COLOR_GLA_FG", "#C0C0C0", 1.0},
    {"COLOR_QZSS_FG", "#C0C0C0", 1.0},
    {"COLOR_TJ_SINGLE", "#ED1C24", 1.0},
    {"COLOR_TJ_DGPS", "#3F48CC", 1.0},
    {"COLOR_TJ_FIX", "#22B14C", 1.0},
    {"COLOR_TJ_FLOAT", "#FFF200", 1.0},
    {"COLOR_TJ_OTHER", "#FFFFFF", 1.0},
}};

struct AppSettings {
  std::string outputFolder;                   // OUTPUT: root of the PC recordings
  int outputType = 0;                         // OUTPUT_TYPE: RecordKind bit mask
  std::optional<std::string> downloadFolder;  // DL; none: the download dialog's dated default
  int outputLimit = 0;                        // OUTPUTLIMIT: lines before an output tab is cleared
  int trajectoryLimit = 0;                    // TRACLIMIT: hours of trajectory kept
  int fileLimit = 0;                          // FILELIMIT: hours before a new recorded file
  ColourTable colours{};
  // One text per hand-edited value that does not read, naming it and the default kept instead.
  std::vector<std::string> unreadable;
};

// "#RRGGBB" read as "#%2X%2X%2X" would read it, each part divided by 255. A part that does not
// scan, and every part after it, is 0; a sign is not a hexadecimal digit.
ColourRgba ScanColour(std::string_view text, double alpha);

// "#RRGGBB" exactly; nothing for any other text.
std::optional<ColourRgba> ReadColour(std::string_view text, double alpha);
// The colour of row `index` of kColourKeys that `text` gives, or its default when it does not read.
ColourRgba ColourOrDefault(std::size_t index, std::string_view text);

AppSettings LoadAppSettings(const std::string& settingsFilePath);
