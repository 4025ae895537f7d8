#include "stationdesk/core/download/DownloadReplies.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/CivilDate.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/CutLine.h"
#include "stationdesk/core/DownloadProtocol.h"
#include "stationdesk/core/gnss/TextFields.h"

namespace {

// Decimal digits read as the run-time library's text-to-integer conversion reads them.
uint64_t LeadingNumber(std::string_view text) {
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > 0xFFFFFFFFull) return 0xFFFFFFFFull;
  }
  return value;
}

uint32_t ToU32(std::string_view word) {
  return static_cast<uint32_t>(LeadingNumber(word));
}

// The text after a marker found anywhere in the line.
std::optional<std::string_view> After(std::string_view line, std::string_view marker) {
  size_t at = line.find(marker);
  if (at == std::string_view::npos) return std::nullopt;
  return line.substr(at + marker.size());
}

int64_t SignedNumber(std::string_view text) {
  std::string copy(text.substr(0, std::min<size_t>(text.size(), 32)));
  return std::strtoll(copy.c_str(), nullptr, 10);
}

bool IsControl(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

}  // namespace

bool IsSafeReceiverName(std::string_view name) {
  if (name.empty() || name.size() > ReceiverFileEntry::kMaxNameLength) return false;
  if (name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '/' || c == '\\' || c == ':' || c == ' ' || IsControl(c);
  });
}

std::string SanitiseStationId(std::string_view id) {
  std::string clean(id);
  for (char& c : clean)
    if (c == ' ' || c == '/' || c == '\\' || c == ':' || IsControl(c)) c = '-';
  if (clean == "." || clean == "..") clean = "-";
  return clean;
}

std::string TypedStationId(std::string_view text) {
  std::string id = SanitiseStationId(text);
  id.resize(platform::Utf8Boundary(id, kStationIdLimit));
  return id;
}

namespace {

// Numbers of one word split at a separator ("2024/1/15", "8:5"), each checked against its
// range; false when the word has another count of parts or a part is not such a number.
template <size_t N>
bool ReadParts(std::string_view word, char separator, const int64_t (&ranges)[N][2],
               int64_t (&values)[N]) {
  for (size_t i = 0; i < N; ++i) {
    size_t end = i + 1 < N ? word.find(separator) : word.size();
    if (end == std::string_view::npos) return false;
    auto value = platform::ParseInteger(word.substr(0, end), ranges[i][0], ranges[i][1]);
    if (!value) return false;
    values[i] = *value;
    word.remove_prefix(i + 1 < N ? end + 1 : end);
  }
  return true;
}

// A receiver's file date is its file system's own, which counts years from 1980 (a file written
// before its clock was set), not a GPS date; later than 2100 is a corrupt listing.
constexpr int64_t kFirstFileYear = 1980;
constexpr int64_t kLastFileYear = 2100;
constexpr int64_t kDateRanges[3][2] = {{kFirstFileYear, kLastFileYear}, {1, 12}, {1, 31}};
constexpr int64_t kTimeRanges[2][2] = {{0, 23}, {0, 59}};

}  // namespace

std::optional<ReceiverFileEntry> ParseFileListLine(std::string_view line, int* index) {
  if (line.size() < 2 || line[0] != '<' || !std::isdigit(static_cast<unsigned char>(line[1])) ||
      IsCutLine(line))
    return std::nullopt;
  // "index name year/month/day hour:minute size"; words after these are not looked at.
  std::vector<std::string_view> words = SplitWords(line.substr(1));
  if (words.size() < 5) return std::nullopt;
  auto number = platform::ParseInteger(words[0], 0, INT32_MAX);
  int64_t date[3] = {}, hourMinute[2] = {};
  auto size = platform::ParseInteger(words[4], 0, UINT32_MAX);
  if (!number || !size || !ReadParts(words[2], '/', kDateRanges, date) ||
      !ReadParts(words[3], ':', kTimeRanges, hourMinute))
    return std::nullopt;
  if (date[2] > platform::DaysInMonth(date[0], static_cast<int>(date[1]))) return std::nullopt;
  if (words[1].size() > ReceiverFileEntry::kMaxNameLength) return std::nullopt;
  ReceiverFileEntry entry;
  entry.name = std::string(words[1]);
  entry.dateTime =
      platform::Format("%d %d:%02d", static_cast<int>(date[0] * 10000 + date[1] * 100 + date[2]),
                       static_cast<int>(hourMinute[0]), static_cast<int>(hourMinute[1]));
  entry.size = static_cast<uint32_t>(*size);
  if (index) *index = static_cast<int>(*number);
  return entry;
}

std::optional<BeginTransfer> ParseBeginLine(std::string_view line) {
  if (IsCutLine(line)) return std::nullopt;
  std::vector<std::string_view> words = SplitWords(line);
  if (words.size() < 2) return std::nullopt;
  BeginTransfer begin;
  begin.receiverName = std::string(words[1]);
  if (words.size() > 2) begin.startOffset = ToU32(words[2]);
  if (words.size() > 3) begin.thirdValue = ToU32(words[3]);
  return begin;
}

uint32_t ParseEndSize(std::string_view line) {
  if (line.size() < kEndTransferPrefix.size()) return 0;
  std::string_view rest = line.substr(kEndTransferPrefix.size());
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  return ToU32(rest);
}

DatalogStatus ParseDatalogLine(std::string_view line) {
  DatalogStatus status;
  if (line.find("media(EMMC)") != std::string_view::npos)
    status.medium = 1;
  else if (line.find("media(SD)") != std::string_view::npos)
    status.medium = 2;
  if (auto free = After(line, "mediafreespace(")) status.freeSpace = SignedNumber(*free);
  if (auto name = After(line, "filename(")) {
    size_t close = name->find(')');
    if (close != std::string_view::npos) status.fileName = std::string(name->substr(0, close));
  }
  if (auto size = After(line, "filesize(")) status.fileSize = SignedNumber(*size);
  if (auto state = After(line, "filestate("))
    status.fileState = state->substr(0, 4) == "clos" ? "close" : "open";
  return status;
}

std::optional<AttributeLine> ParseAttributeLine(std::string_view line) {
  if (IsCutLine(line)) return std::nullopt;
  std::vector<std::string_view> words = SplitWords(line);
  if (words.size() < 4 || words[1].size() != 1) return std::nullopt;
  return AttributeLine{words[1][0], std::string(words[2]), std::string(words[3])};
}

std::string AliasLocalName(std::string_view receiverName, std::string_view alias) {
  constexpr std::string_view kDat = ".dat";
  if (!EndsWithNoCase(receiverName, kDat) || !EndsWithNoCase(alias, kDat)) return {};
  receiverName.remove_suffix(kDat.size());
  alias.remove_suffix(kDat.size());
  return std::string(receiverName) + "(" + std::string(alias) + ").dat";
}

bool ListOrderLess(std::string_view a, std::string_view b) {
  uint64_t numberA = LeadingNumber(a), numberB = LeadingNumber(b);
  // A name with a number comes before one without; numbers compare as numbers.
  bool hasA = numberA != 0, hasB = numberB != 0;
  if (hasA != hasB) return hasA;
  if (hasA && numberA != numberB) return numberA < numberB;
  std::string lowerA = ToLower(a), lowerB = ToLower(b);
  if (lowerA != lowerB) return lowerA < lowerB;
  return a < b;
}
