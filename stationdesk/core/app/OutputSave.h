#pragma once
// The Log tab's time stamp and the saving of the output tabs to the manusave folder.

#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"

enum OutputTab : int { TabTextConsole = 0, TabTrackInfo = 1, TabLog = 2 };
inline constexpr int kOutputTabCount = 3;

// "HH:MM:SS.mmm <text>": the stamp adds no line break of its own.
std::string StampLogLine(const platform::SystemTime& time, std::string_view text);

// "<dated folder>/manusave".
std::string ManusaveFolder(std::string_view datedFolder);
// "HHMM_text.txt", "HHMM_trac.txt" or "HHMM_error.txt" in the manusave folder.
std::string SavedTabFileName(std::string_view manusaveFolder, const platform::SystemTime& time,
                             OutputTab tab);

enum class SaveResult { Saved, Empty, Failed };

// Creates the dated and manusave folders and writes each line followed by "\n", replacing a
// file of that name. An empty tab writes nothing.
SaveResult SaveTabLines(std::string_view output, const platform::SystemTime& time, OutputTab tab,
                        const std::vector<std::string>& lines, std::string* path = nullptr);

// "Save Finished." only when every tab was written or empty; otherwise the tabs that failed.
std::string SaveSummaryText(const std::vector<std::pair<OutputTab, SaveResult>>& results);
