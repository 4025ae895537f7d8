#pragma once
// What the base and rover dialogs make of the receiver's port log maps: the lookup rule, the
// differential message families, the diff that turns the user's choice into "log" and "unlog"
// commands, and the read-back texts.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "stationdesk/core/ReceiverState.h"

using PortLogMaps = std::array<PortLogMap, 4>;

// What the configuration windows last showed of the receiver's port log maps (a copy taken when
// a read-back completed) and the user's choice made from it (theEditedLogConfig). A save sends
// the difference between the two: what a screen showed and the user changed. Replies that come
// in after it was shown, such as the list of a read-back that has not ended, change neither.
struct LogConfigChoice {
  PortLogMaps shown;
  PortLogMaps edited;
};

// DiffMessageKind.
enum DiffMessageKind : int { KindReceived = 0, KindRtcm2 = 1, KindRtcm3 = 2, KindCmr = 3 };

// The differential message families, one bit each.
enum DiffFamily : unsigned { FamilyCmr = 1, FamilyRtcm2 = 2, FamilyRtcm3 = 4 };

enum class ConfigDialog { Base, Rover };

// The ports in the order the diff walks them, with their command words.
struct ConfigPort {
  LogPort port;
  const char* word;
};
inline constexpr std::array<ConfigPort, 4> kDiffPorts = {
    {{PortCom1, "com1"}, {PortCom2, "com2"}, {PortUsb, "usb"}, {PortFile, "file"}}};

inline constexpr std::string_view kBaseReadback =
    "log loglist\r\nlog posavea\r\nlog fixa\r\nlog THISANTENNAA\r\nlog logfilea\r\n";
inline constexpr std::string_view kBaseSaveTail =
    "saveconfig\r\nlog loglist\r\nlog posavea\r\nlog fixa\r\nlog THISANTENNAA\r\nlog logfilea\r\n";
inline constexpr std::string_view kRoverReadback = "fix none\r\nlog loglist\r\nlog logfilea\r\n";
inline constexpr std::string_view kRoverSaveTail =
    "fix none\r\nsaveconfig\r\nlog loglist\r\nlog logfilea\r\n";

// The lookup rule: a name the map lacks is added without an entry. Null when it has none.
LogConfigEntry* LookUpEntry(PortLogMap& map, const std::string& name);

// The family a log name belongs to (compared without case), or 0.
unsigned FamilyOfName(std::string_view name);
// The families that are on in a received port map: a name of the family with a trigger not OFF.
unsigned FamiliesOn(const PortLogMap& map);
// The highest family of a set (RTCM 3, then RTCM 2, then CMR), or 0.
unsigned HighestFamily(unsigned families);
// "Warning! Output config [RTCM3][CMR] founded, [RTCM3]have the higher priorty"; empty when at
// most one family is on.
std::string FamilyWarningText(unsigned families);

// Names of the rover's log table (compared without case).
bool IsRoverLogName(std::string_view name);
// The names the base dialog owns: the differential messages its pages have rows for. A message
// the pages do not show (RTCM1094 beside the page's MSM4 rows) is left as the receiver has it.
bool IsBaseOwnedName(std::string_view name);

// The entry of a name, or null; the map is not changed.
const LogConfigEntry* EntryOf(const PortLogMap& map, const std::string& name);

// The diff: one command line per difference between the user's choice and the receiver's
// report, in port order and then name order, over the names of both maps.
std::vector<std::string> DiffLogConfig(ConfigDialog dialog, const PortLogMaps& received,
                                       const PortLogMaps& edited);

// After a completed read-back the user's choice starts again from what the receiver reported,
// so a save sends only what the user changed since, also when the link now goes to another
// receiver. Differential messages take the kind of their family, so the kind radios keep the
// family the receiver uses.
void ResetEditedToReceived(const PortLogMaps& received, PortLogMaps& edited);
// A completed read-back: what the windows show from now on, and the user's choice starting again
// from it.
void TakeReadback(const PortLogMaps& received, LogConfigChoice& choice);

// A port map with copies of its entries, for a choice the user may take back.
PortLogMap CopyPortLogMap(const PortLogMap& map);

// The joined command list with the dialog's tail.
std::string JoinCommands(const std::vector<std::string>& commands, std::string_view tail);

// A long command text in pieces that each fit the send buffer, split only at line ends, in
// order. A single line longer than the limit stays whole (the send refuses it).
std::vector<std::string> SplitAtLineEnds(std::string_view text, size_t limit);
