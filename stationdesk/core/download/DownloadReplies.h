#pragma once
// The receiver's download replies read into records, and the checks that keep names from the
// receiver out of paths, environment values and commands.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/TextFormat.h"
#include "stationdesk/core/download/ReceiverFileEntry.h"

using platform::EndsWithNoCase;
using platform::EqualsNoCase;
using platform::StartsWithNoCase;
using platform::ToLower;

// A receiver file name that may become a local file name and part of a command: an entry of
// its folder (no "/", "\", ":", not "." or ".."), no blanks or control characters, at most
// 254 characters.
bool IsSafeReceiverName(std::string_view name);
// A station id for a command, an environment value and output names: blanks become "-", and
// so does every path separator, ':' and control character (a pasted line end included).
std::string SanitiseStationId(std::string_view id);
// The longest station id typed: Obsmill's output names ("<name>_<id>.<yy>o" in the RINEX
// folder) stay inside a file name's 255 bytes.
inline constexpr size_t kStationIdLimit = 100;
// A typed id as it is sent and stored: sanitised, at most kStationIdLimit bytes, cut between
// two characters.
std::string TypedStationId(std::string_view text);

// "<" and "index name year/month/day hour:minute size"; the index comes back through *index.
// A line the framer cut gives no entry: its name may be the cut one. Every number is checked: a
// year outside 1980-2100, a day the month does not have, a time that is none or a number too large
// for its field gives no entry.
std::optional<ReceiverFileEntry> ParseFileListLine(std::string_view line, int* index = nullptr);

struct BeginTransfer {
  std::string receiverName;
  uint32_t startOffset = 0;
  uint32_t thirdValue = 0;
};
// "<BEGINTRANSFER name offset third"; none from a cut line.
std::optional<BeginTransfer> ParseBeginLine(std::string_view line);
// The size after "<ENDTRANSFER ".
uint32_t ParseEndSize(std::string_view line);

// DatalogStatus: the receiver's logging state from a "<datalog " line.
struct DatalogStatus {
  int medium = 0;  // 1 EMMC, 2 SD, 0 unknown
  int64_t freeSpace = 0;
  std::string fileName;
  int64_t fileSize = 0;
  std::string fileState;  // "close" or "open"
};
DatalogStatus ParseDatalogLine(std::string_view line);

struct AttributeLine {
  char letter = 0;
  std::string receiverName;
  std::string value;
};
// "<attr letter name value"; none from a cut line, whose value is not the receiver's.
std::optional<AttributeLine> ParseAttributeLine(std::string_view line);
// 0115abc.dat with the alias base01.dat gives 0115abc(base01).dat; empty unless both end in
// ".dat".
std::string AliasLocalName(std::string_view receiverName, std::string_view alias);

// The download list's order over file names: by leading number when either has one, else
// without regard to case. A total order (names with equal numbers fall back to the text).
bool ListOrderLess(std::string_view a, std::string_view b);
