#pragma once
// What the preferences edit, apart from their window: the limits with their checks, the map
// options and the 15 colours, read from and stored to the settings file and the live settings.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "stationdesk/core/AppSettings.h"
#include "stationdesk/views/MapSettings.h"

struct ColourBytes {
  uint8_t red = 0, green = 0, blue = 0;
};

struct PreferenceValues {
  MapSettings map;
  std::array<ColourBytes, kColourCount> colours{};
  std::string trackLimit;   // TRACLIMIT, as typed
  std::string fileLimit;    // FILELIMIT
  std::string outputLimit;  // OUTPUTLIMIT
};

// The limit checks of Apply: the boxes to show in order; refused when the last one stops.
struct LimitCheck {
  std::vector<std::string> messages;
  bool refused = false;
  int track = 0, file = 0, output = 0;
};
LimitCheck CheckLimits(const PreferenceValues& values);

// As the dialog opens: from the settings file, with its defaults.
PreferenceValues ReadPreferences(const std::string& settingsFile);
// "#RRGGBB" read as "#%2X%2X%2X" (parts that do not scan are 0), and written back.
ColourBytes ColourBytesOf(std::string_view text);
std::string ColourText(const ColourBytes& colour);
ColourBytes ToBytes(const ColourRgba& colour);

// Apply after accepted limits: the settings file and the live settings. True when a trajectory
// colour changed, so the marker images must be rewritten.
bool StorePreferences(const PreferenceValues& values, const LimitCheck& limits, AppSettings& live,
                      MapSettings& liveMap, const std::string& settingsFile);
// A reset button: the default colours of indices first..last into values, live and the file.
// True when one of them changed.
bool ResetColours(PreferenceValues& values, int first, int last, AppSettings& live,
                  const std::string& settingsFile);
