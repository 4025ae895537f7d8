#pragma once
// The names of everything Stationdesk records on the PC: the dated folder under OUTPUT, the
// recorded stream files, the log file of the Log tab and the saved output tabs.

#include <string>
#include <string_view>

#include "platform/Clock.h"
#include "stationdesk/core/DatedFolder.h"
#include "stationdesk/core/LinkMessages.h"

// Creates one folder level (the parent must exist); true when the folder exists afterwards.
bool MakeFolder(const std::string& folder);

// ".qzv", ".bin", ".nmea" or ".passcom"; empty for a kind that has no rotating file.
std::string_view RecordedExtension(RecordKind kind);

// "yyyymmdd_<connection>_HHMMcc<extension>" in the dated folder; cc is counter modulo 100.
std::string RecordedFileName(std::string_view datedFolder, const platform::SystemTime& time,
                             std::string_view connection, int counter, RecordKind kind);

// The same name with "_<n>" before the extension, for the n-th clash with an existing file.
std::string WithClashSuffix(const std::string& path, int n);

// "zelmor_<thread id>.log" in the dated folder: one log file per run and day.
std::string LogFileName(std::string_view datedFolder, long threadId);
