/*
 * Reads RINEX observation text for a few header fields and for its event epochs. ReadHeader has to
 * run first on a stream: it leaves the stream behind the header and fills in the version character
 * by which ReadEpoch picks the version 2 or version 3 reader. Either reader skips lines until it
 * meets an epoch line, stores the time if the calendar has it, and reports flag 5 as an event
 * mark. For flags 2 to 5 it then passes over the special records, from which the mark number is
 * taken. Between calls only the stream's position carries the progress, as the class has no data
 * members.
 */
#include "epochfit/CPowerRinex.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

#include "epochfit/CPowerGpsTime.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/GpsTime.h"
#include "stationdesk/core/gnss/TextFields.h"

namespace {

// A LEAP SECONDS field beyond this is not a real offset.
constexpr int64_t kMostLeapSeconds = 100;

bool ReadLine(std::istream& file, std::string& line) {
  if (!std::getline(file, line)) {
    return false;
  }
  // getline takes off only the line feed. Dropping the carriage return of a CR LF file keeps the
  // length tests and fixed columns the same for both kinds of file.
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  return true;
}

bool Contains(std::string_view line, std::string_view text) {
  return line.find(text) != std::string_view::npos;
}

std::string_view Trim(std::string_view text) {
  return TrimAny(text, kWhiteSpace);
}

// A blank or unreadable field gives 0, since from_chars leaves value alone on failure. Trimming
// comes first because from_chars does not skip leading blanks. Text after the digits is ignored,
// so "12abc" gives 12.
int ToInt(std::string_view text) {
  text = Trim(text);
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

double ToDouble(std::string_view text) {
  text = Trim(text);
  double value = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A comment never ends the header, even when its text mentions the header's end.
bool IsCommentRecord(std::string_view line) {
  return line.size() >= 67 && line.substr(60, 7) == "COMMENT";
}

// The values of one epoch line of either version. When dated is false the time fields must not be
// used, but flag and count still hold.
struct EpochLine {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  double seconds = 0.0;
  int flag = 0;
  int count = 0;
  bool dated = false;
};

// An epoch line's time dates its epoch only when the calendar has it: 2023-02-30, hour 25 or
// second 75 is no date (the epoch stays undated), never rolled over into a later one.
bool IsDated(const EpochLine& line) {
  return IsCalendarTime(line.year, line.month, line.day, line.hour, line.minute, line.seconds);
}

// I2 field: a digit, possibly after one blank.
bool IsI2(std::string_view line, size_t at) {
  // Reads two characters without a length test, so the caller must have checked that the line
  // reaches at + 1.
  return IsDigit(line[at + 1]) && (line[at] == ' ' || IsDigit(line[at]));
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

// Version 2 epoch lines are recognised by their fixed layout, not by counting the lines of the
// records before them: writers disagree with their own headers on how many lines a satellite
// takes, and a miscount must not swallow an event epoch.
bool ParseV2EpochLine(std::string_view line, EpochLine& out) {
  if (line.size() < 29 || line[0] != ' ' || line[26] != ' ' || line[27] != ' ' || line[28] < '0' ||
      line[28] > '6') {
    return false;
  }
  // Column 60 of an epoch line falls inside a satellite number; a letter there starts the label
  // of a header record (a special record that merely looks like an epoch).
  if (line.size() > 60 && (std::isupper(static_cast<unsigned char>(line[60])) || line[60] == '#')) {
    return false;
  }
  out.flag = line[28] - '0';
  // On a line of exactly 29 characters this starts at the line's end and gives an empty field,
  // which counts as 0.
  const std::string_view countField = Trim(line.substr(29, 3));
  for (char c : countField) {
    if (!IsDigit(c)) {
      return false;
    }
  }
  out.count = countField.empty() ? 0 : ToInt(countField);
  // Event epochs may leave their time blank. With another flag, a blank time means that this is no
  // epoch line at all.
  if (IsBlank(line.substr(1, 25))) {
    out.dated = false;
    return out.flag >= 2 && out.flag <= 5;
  }
  for (size_t at : {1, 4, 7, 10, 13}) {
    if (!IsI2(line, at)) {
      return false;
    }
  }
  for (size_t at : {3, 6, 9, 12}) {
    if (line[at] != ' ') {
      return false;
    }
  }
  // The seconds field covers indexes 15 to 25: up to three digits, the point at 18 and seven
  // decimals. Requiring all of it keeps observation records, which are also numbers and blanks,
  // from passing as epochs.
  if (line[18] != '.' || !IsDigit(line[17])) {
    return false;
  }
  for (size_t at = 15; at < 17; ++at) {
    if (line[at] != ' ' && !IsDigit(line[at])) {
      return false;
    }
  }
  for (size_t at = 19; at < 26; ++at) {
    if (!IsDigit(line[at])) {
      return false;
    }
  }
  const int twoDigitYear = ToInt(line.substr(1, 2));
  // Two-digit years turn at 80: 79 becomes 2079, 80 becomes 1980 and 23 becomes 2023.
  out.year = twoDigitYear < 80 ? twoDigitYear + 2000 : twoDigitYear + 1900;
  out.month = ToInt(line.substr(4, 2));
  out.day = ToInt(line.substr(7, 2));
  out.hour = ToInt(line.substr(10, 2));
  out.minute = ToInt(line.substr(13, 2));
  out.seconds = ToDouble(line.substr(15, 11));
  // An impossible date still leaves this an epoch line, so its flag is honoured and its special
  // records are passed over.
  out.dated = IsDated(out);
  return true;
}

// "> yyyy mm dd hh mm ss.sssssss  f nnn": false unless all eight values are there.
bool ParseV3EpochLine(std::string_view line, EpochLine& out) {
  if (line.empty() || line[0] != '>') {
    return false;
  }
  // Read by moving a cursor over blanks and numbers, not by columns. "> 2023 02 14 06 05 30.5 5 1"
  // gives 06:05:30.5 on 14 February 2023, flag 5 and count 1.
  const char* cursor = line.data() + 1;
  const char* const end = line.data() + line.size();
  auto skipBlanks = [&] {
    while (cursor < end && std::isspace(static_cast<unsigned char>(*cursor))) {
      ++cursor;
    }
  };
  auto readInt = [&](int& value) {
    skipBlanks();
    const auto [next, error] = std::from_chars(cursor, end, value);
    cursor = next;
    return error == std::errc();
  };
  int* const firstFive[] = {&out.year, &out.month, &out.day, &out.hour, &out.minute};
  for (int* field : firstFive) {
    if (!readInt(*field)) {
      return false;
    }
  }
  skipBlanks();
  const auto [next, error] = std::from_chars(cursor, end, out.seconds);
  if (error != std::errc()) {
    return false;
  }
  cursor = next;
  out.dated = IsDated(out);
  return readInt(out.flag) && readInt(out.count);
}

bool IsEpochLine(char version, std::string_view line) {
  EpochLine ignored;
  // For version 3 the ">" alone decides, so even a malformed epoch line ends the special records
  // before it.
  return version == '2' ? ParseV2EpochLine(line, ignored) : !line.empty() && line[0] == '>';
}

// "Manual Event # <n> ...", blanks between the words optional, as a scanf pattern reads it.
bool ParseManualEvent(std::string_view line, int& markNumber) {
  auto expect = [&line](std::string_view word) {
    // With only blanks left, find_first_not_of gives npos; the min turns that into the line's
    // size, so substr returns an empty view instead of throwing.
    line = line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
    if (line.substr(0, word.size()) != word) {
      return false;
    }
    line.remove_prefix(word.size());
    return true;
  };
  // The first test ties "Manual" to the start of the line, because expect on its own would skip
  // leading blanks. Each expect then consumes its word from line.
  if (line.substr(0, 6) != "Manual" || !expect("Manual") || !expect("Event") || !expect("#")) {
    return false;
  }
  line = line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
  int value = 0;
  const char* begin = line.data();
  // from_chars accepts no plus sign, so it is stepped over. "Manual Event # +12" gives 12.
  if (!line.empty() && line[0] == '+') {
    ++begin;
  }
  const auto [next, error] = std::from_chars(begin, line.data() + line.size(), value);
  if (error != std::errc() || next == begin) {
    return false;
  }
  markNumber = value;
  return true;
}

// Called only for dated lines; for others the epoch keeps the values ClearEpoch gave it.
void StoreTime(const EpochLine& line, RinexObsEpoch& epoch) {
  epoch.year = static_cast<int16_t>(line.year);
  epoch.month = static_cast<int16_t>(line.month);
  epoch.day = static_cast<int16_t>(line.day);
  epoch.hour = static_cast<int16_t>(line.hour);
  epoch.minute = static_cast<int16_t>(line.minute);
  epoch.seconds = line.seconds;
  // RINEX epoch times are GPS time.
  CPowerGpsTime time;
  time.InitgGpsTime(line.year, line.month, line.day, line.hour, line.minute, line.seconds);
  int week = 0;
  double seconds = 0.0;
  time.GetGpsWeekAndSecond(week, seconds);
  epoch.gpsWeek = week;
  epoch.gpsSeconds = seconds;
}

bool IsSpecialEvent(int flag) {
  // After these flags the line's count is a number of special records to follow; after the others
  // it is a number of satellites.
  return flag >= 2 && flag <= 5;
}

// Version 2 has one type list for the whole file, kept in entry 0. A line with a count starts the
// list afresh, and a line with a blank count continues it at the first free place.
void ParseObsTypesV2(std::string_view line, RinexObsHeader& header) {
  RinexSysObsTypes& entry = header.obsTypes[0];
  const std::string_view countField = Trim(line.substr(0, std::min<size_t>(6, line.size())));
  size_t stored = 0;
  if (!countField.empty()) {
    entry = RinexSysObsTypes{};
    entry.count = ToInt(countField);
    header.systemCount = std::max(header.systemCount, 1);
  } else {
    while (stored < entry.types.size() && !entry.types[stored].empty()) {
      ++stored;
    }
  }
  // Nine fields of 6 characters follow the count, the first at index 6 and the last at 54. Types
  // beyond the array's size are dropped, while count keeps the number the header gave.
  for (size_t i = 0; i < 9 && stored < entry.types.size(); ++i) {
    // The string needs a name of its own, because type is only a view into it.
    const std::string field = CPowerRinex::SubString(line, 6 + 6 * i, 6);
    const std::string_view type = Trim(field);
    if (!type.empty()) {
      entry.types[stored++] = std::string(type);
    }
  }
}

void ParseObsTypesV3(std::string_view line, RinexObsHeader& header) {
  // A system letter in the first column opens a new entry; a blank there continues the latest one.
  const bool continuation = line.empty() || line[0] == ' ';
  if (!continuation) {
    if (header.systemCount >= static_cast<int>(header.obsTypes.size())) {
      return;
    }
    RinexSysObsTypes& entry = header.obsTypes[header.systemCount++];
    entry = RinexSysObsTypes{};
    entry.system = line[0];
    entry.count = ToInt(CPowerRinex::SubString(line, 3, 4));
  } else if (header.systemCount == 0) {
    // A continuation before any system line has no entry to go to, and systemCount - 1 would index
    // before the array.
    return;
  }
  RinexSysObsTypes& entry = header.obsTypes[header.systemCount - 1];
  // Blank fields are never stored, so the first empty place marks the end of what earlier lines
  // filled.
  size_t stored = 0;
  while (stored < entry.types.size() && !entry.types[stored].empty()) {
    ++stored;
  }
  // Thirteen fields of 4 characters, the first at index 7 and the last at 55.
  for (size_t i = 0; i < 13 && stored < entry.types.size(); ++i) {
    const std::string field = CPowerRinex::SubString(line, 7 + 4 * i, 4);
    const std::string_view type = Trim(field);
    if (!type.empty()) {
      entry.types[stored++] = std::string(type);
    }
  }
}

// Labels are searched in the whole line and the first match wins, so the order of the tests
// matters. Text fields are stored with their padding, and a line without a known label changes
// nothing.
void ParseHeaderLine(std::string_view line, RinexObsHeader& header) {
  if (Contains(line, "APPROX POSITION XYZ")) {
    header.approxX = ToDouble(CPowerRinex::SubString(line, 0, 14));
    header.approxY = ToDouble(CPowerRinex::SubString(line, 14, 14));
    header.approxZ = ToDouble(CPowerRinex::SubString(line, 28, 14));
  } else if (Contains(line, "# / TYPES OF OBSERV")) {
    ParseObsTypesV2(line, header);
  } else if (Contains(line, "SYS / # / OBS TYPES")) {
    ParseObsTypesV3(line, header);
  } else if (Contains(line, "REC # / TYPE / VERS")) {
    header.receiverType = CPowerRinex::SubString(line, 20, 20);
  } else if (Contains(line, "MARKER NAME")) {
    header.markerName = CPowerRinex::SubString(line, 0, 12);
  } else if (Contains(line, "INTERVAL")) {
    header.interval = ToDouble(CPowerRinex::SubString(line, 0, 12));
  } else if (Contains(line, "LEAP SECONDS")) {
    // The temporary string lives until the end of this statement, long enough for the trimmed
    // view. A field that gives no value leaves leapSeconds as it was.
    const std::optional<int64_t> leap =
        platform::ParseInteger(Trim(CPowerRinex::SubString(line, 0, 6)), 0, kMostLeapSeconds);
    if (leap) {
      header.leapSeconds = static_cast<int>(*leap);
    }
  }
}

}  // namespace

std::string CPowerRinex::SubString(std::string_view line, size_t start, size_t length) {
  // substr throws for a start beyond the end; short lines give an empty field instead.
  if (start >= line.size()) {
    return {};
  }
  return std::string(line.substr(start, length));
}

void CPowerRinex::ClearEpoch(RinexObsEpoch& epoch) {
  epoch = RinexObsEpoch{};
}

int CPowerRinex::ReadHeader(std::istream& file, RinexObsHeader& header) {
  std::string line;
  while (true) {
    if (!ReadLine(file, line)) {
      return 0;
    }
    if (Contains(line, "RINEX VERSION / TYPE")) {
      break;
    }
  }
  // Index 5 holds the digit before the decimal point, '2' in "     2.11". A line too short for it
  // gives 0, for which ReadEpoch reads nothing.
  header.version = line.size() > 5 ? line[5] : 0;
  header.system = line.size() > 40 ? line[40] : 0;
  while (ReadLine(file, line)) {
    if (IsCommentRecord(line)) {
      continue;
    }
    if (Contains(line, "END OF HEAD")) {
      return 1;
    }
    // Catches the word outside its label column too, so that a remark naming a header label is not
    // read as that record.
    if (!Contains(line, "COMMENT")) {
      ParseHeaderLine(line, header);
    }
  }
  return 0;
}

// markNumber is written only when a "Manual Event" record is found; otherwise the caller's value
// stays. A version other than 2 or 3 reports the end of the file at once, without reading.
int CPowerRinex::ReadEpoch(std::istream& file, RinexObsHeader header, RinexObsEpoch& epoch,
                           int& markNumber) {
  ClearEpoch(epoch);
  epoch.interval = header.interval;
  switch (header.version) {
    case '2':
      return ReadEpochV2(file, epoch, markNumber);
    case '3':
      return ReadEpochV3(file, epoch, markNumber);
    default:
      return kEndOfFile;
  }
}

int CPowerRinex::ReadEpochV2(std::istream& file, RinexObsEpoch& epoch, int& markNumber) {
  std::string line;
  EpochLine fields;
  while (ReadLine(file, line)) {
    // Reset for each line, as a refused line may already have set its flag and count.
    fields = EpochLine{};
    if (!ParseV2EpochLine(line, fields)) {
      continue;  // observation records, satellite continuation lines, stray lines
    }
    if (fields.dated) {
      StoreTime(fields, epoch);
    }
    if (IsSpecialEvent(fields.flag)) {
      ReadSpecialRecords(file, '2', fields.count, markNumber);
    } else {
      epoch.satellites = fields.count;
    }
    return fields.flag == 5 ? kEventMark : kOtherEpoch;
  }
  return kEndOfFile;
}

int CPowerRinex::ReadEpochV3(std::istream& file, RinexObsEpoch& epoch, int& markNumber) {
  std::string line;
  while (ReadLine(file, line)) {
    if (line.empty() || line[0] != '>') {
      continue;  // observation records are passed over by looking for the next epoch line
    }
    EpochLine fields;
    if (!ParseV3EpochLine(line, fields)) {
      // The damaged line is used up and reported with no time, so the next call goes on behind it.
      return kOtherEpoch;
    }
    if (fields.dated) {
      StoreTime(fields, epoch);
    }
    if (IsSpecialEvent(fields.flag)) {
      ReadSpecialRecords(file, '3', fields.count, markNumber);
    } else {
      epoch.satellites = fields.count;
    }
    return fields.flag == 5 ? kEventMark : kOtherEpoch;
  }
  return kEndOfFile;
}

// Passes over the special records of an event epoch, taking the mark number from a
// "Manual Event" record; an epoch line met early is left for the next read.
void CPowerRinex::ReadSpecialRecords(std::istream& file, char version, int count, int& markNumber) {
  std::string line;
  bool found = false;
  for (int i = 0; i < count; ++i) {
    // Remembered before each read, so that an epoch line can be put back when count promised more
    // records than there are.
    const std::streampos before = file.tellg();
    if (!ReadLine(file, line)) {
      return;
    }
    if (IsEpochLine(version, line)) {
      if (before != std::streampos(-1)) {
        // Reading a last line without a line end sets the end-of-file state, which must not stop
        // the next read from taking this line again.
        file.clear();
        file.seekg(before);
      }
      return;
    }
    // The first "Manual Event" record gives the number; later ones are only counted.
    if (!found) {
      found = ParseManualEvent(line, markNumber);
    }
  }
}
