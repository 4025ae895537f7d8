#pragma once
// The messages of the base message pages and the rover's log table, with the control ids of
// their boxes.

#include <span>
#include <string>
#include <string_view>
#include <vector>

// One message of a base page: its name as stored and sent, its trigger box, the label beside
// it, the listed choices and the Default Setting text (empty on the file-logging page).
struct MessageRow {
  std::string_view name;
  int box;
  std::string_view label;
  std::span<const std::string_view> choices;
  std::string_view defaultText;
};

std::span<const MessageRow> Rtcm3Messages();
std::span<const MessageRow> Rtcm2Messages();
std::span<const MessageRow> CmrMessages();
std::span<const MessageRow> FileLogMessages();

// A log of a rover page: one trigger box and, except for NMEA, a format box.
struct RoverLog {
  std::string_view name;
  int triggerBox;
  int formatBox;  // 0: none
  std::span<const std::string_view> choices;
  std::string_view label;
};
std::span<const RoverLog> RoverLogs();

// Format box items by index.
inline constexpr std::string_view kFormatItems[] = {"ABB ASCII", "ASCII", "BINARY"};
inline constexpr int kFormatBinary = 2;

// One row of RoverLogTable: the name as stored and sent, its log and its form index (0 plain,
// 1 "A", 2 "B"; 0 for NMEA rows).
struct RoverLogRow {
  std::string name;
  const RoverLog* log;
  int form;
};
const std::vector<RoverLogRow>& RoverLogTable();
