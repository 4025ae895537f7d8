#pragma once
// The sample recording that comes with Stationdesk, so that "Demo File" has something to play on
// a fresh machine: it lies in "demo" beside the program and is installed into the data folder.

#include <string>
#include <string_view>

inline constexpr std::string_view kDemoRecordingName = "demo_zed_f9p_nmea.log";

// Copies the bundled recording into "<data folder>/demo" when it is not there yet. The
// installed path, or empty when neither copy exists.
std::string InstallDemoRecording(const std::string& programFolder, const std::string& dataFolder);
