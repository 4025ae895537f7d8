#pragma once
// The About page's texts and the start of the firmware updater, without the page.

#include <string>
#include <string_view>
#include <vector>

#include "stationdesk/core/ReceiverState.h"

inline constexpr std::string_view kStationdeskVersion = "1.1.3.8";
inline constexpr std::string_view kDefaultHardwareText = "Altiva KR230.";
inline constexpr std::string_view kStopForUpdateQuestion =
    "Must stop the connection for update, Are you sure?";
inline constexpr std::string_view kFlashloaderFailedText = "Flashloader.exe Start Failed.";
inline constexpr std::string_view kPortStillHeldText =
    "The connection did not stop in time, so its port may still be held: Flashloader was not "
    "started.";

struct AboutTexts {
  std::string subscriptions;  // 11011: third identity text
  std::string hardware;       // 11012: first identity text (the model)
  std::string rtkEngine;      // 11013: second identity text
  std::string version;        // 11014
};

AboutTexts MakeAboutTexts(bool serialLinkUp, const ReceiverIdentity& identity);

// The updater's argument vector: its path in the program folder, the port and the baud rate.
std::vector<std::string> FlashloaderArguments(const std::string& programFolder,
                                              const std::string& portName, int baud);
