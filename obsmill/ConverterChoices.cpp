/*
 * Turns what a user picks or types into values a conversion request can take. A source path is
 * split by its text alone, then what the file holds may overrule the format its extension
 * suggested. Interval choices and the extension formats come from constant tables, and the start
 * time is parsed strictly, part by part. Nothing is remembered between calls, so they can come in
 * any order.
 */
#include "obsmill/ConverterChoices.h"

#include "obsmill/GnssTime.h"
#include "obsmill/OutputNames.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/FileKind.h"
#include "stationdesk/core/gnss/GpsTime.h"
#include "stationdesk/core/gnss/TextFields.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <string_view>
#include <vector>

namespace {

struct ExtensionFormat {
  const char* extension;
  SourceFormat format;
};

// Exact matches only, as the list gives them.
constexpr ExtensionFormat kExtensionFormats[] = {
    {"RTCM", SourceFormat::kRtcm3}, {"rtcm", SourceFormat::kRtcm3}, {"NOV", SourceFormat::kKr230},
    {"nov", SourceFormat::kKr230},  {"LOG", SourceFormat::kKr230},  {"log", SourceFormat::kKr230},
    {"UBX", SourceFormat::kUbx},    {"ubx", SourceFormat::kUbx},    {"QZV", SourceFormat::kKr260},
    {"qzv", SourceFormat::kKr260},
};

struct IntervalChoice {
  const char* text;
  double seconds;
};

// The row's position is the index callers pass, so moving a row changes what a given index means.
constexpr IntervalChoice kIntervals[kIntervalChoiceCount] = {
    {"0.05", 0.05}, {"0.1", 0.1}, {"0.2", 0.2}, {"0.5", 0.5}, {"1", 1.0},
    {"5", 5.0},     {"10", 10.0}, {"15", 15.0}, {"30", 30.0}, {"as recorded", 0.0},
};

size_t LastSeparator(const std::string& path) {
  return path.find_last_of("/\\");
}

// Each line starts with '#', which the text itself declares a comment; a line added here needs it
// too.
constexpr const char* kBatchTemplate =
    "#    ----*----   usage  ----*----   #\n"
    "#  This is the config file for batch processing,but not support RTCM format.\n"
    "#  \n"
    "#  Step 1: Write the file or floder path of the files to be converted;\n"
    "#  Source log file path;\n"
    "#  [example]  D:\\DATA\\kr260\\20170907\\20170907_COM40_202311.bin;\n"
    "#  or\n"
    "#  Full floder path;  Extension name;\n"
    "#  [example]  D:\\DATA\\kr360\\20170907;bin;\n"
    "#  Sentences started with # would be treated as comment.\n"
    "#  \n"
    "#  Step 2: Load this config file at Source file button and set the source format, click "
    "Process button.\n"
    "#    ----*---- usage  end----*----  #\n#\n";

}  // namespace

SourceChoice ChooseSource(const std::string& path) {
  SourceChoice choice;
  const size_t slash = LastSeparator(path);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The dot is searched for in the name only, so a dot in a folder name never yields an extension:
  // "run.v2.ubx" gives "ubx".
  const size_t dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  // A batch list returns here with only the flag set, and its contents are not looked at.
  if (platform::EqualsNoCase(extension, "ini")) {
    choice.isBatch = true;
    return choice;
  }
  choice.savePath = slash == std::string::npos ? std::string() : path.substr(0, slash);
  choice.stationName = StationNameFromPath(path);
  const size_t first = choice.stationName.find('_');
  const size_t last = choice.stationName.rfind('_');
  // The marker number lies between the first and last underscore: in "20170907_COM40_202311" they
  // are at 8 and 14, so 5 characters from 9 give "COM40". A single underscore leaves it unset.
  if (first != std::string::npos && last != first)
    choice.markerNumber = choice.stationName.substr(first + 1, last - first - 1);
  for (const auto& row : kExtensionFormats) {
    if (extension == row.extension) choice.sourceFormat = row.format;
  }
  // What the file holds decides where its frames say it: UBX and RTCM 3 whatever the name; a
  // receiver log keeps the model its extension names, and otherwise the list's own choice.
  const std::optional<StreamKind> held = FirstStreamFrame(path);
  // An empty result equals no kind, so an unrecognised file keeps the choice its extension made.
  if (held == StreamKind::Ubx) choice.sourceFormat = SourceFormat::kUbx;
  if (held == StreamKind::Rtcm3) choice.sourceFormat = SourceFormat::kRtcm3;
  if (held == StreamKind::ReceiverLog && choice.sourceFormat &&
      (*choice.sourceFormat == SourceFormat::kUbx || *choice.sourceFormat == SourceFormat::kRtcm3))
    choice.sourceFormat.reset();
  return choice;
}

const char* IntervalChoiceText(int index) {
  return index >= 0 && index < kIntervalChoiceCount ? kIntervals[index].text : "";
}

// An index outside the table gives nothing, which the request's interval takes as automatic; that
// differs from the 0 of "as recorded".
std::optional<double> IntervalChoiceSeconds(int index) {
  if (index < 0 || index >= kIntervalChoiceCount) return std::nullopt;
  return kIntervals[index].seconds;
}

namespace {

// The parts of a text split at a separator, blanks around each dropped; empty unless there are
// exactly count of them.
std::vector<std::string_view> SplitExactly(std::string_view text, char separator, size_t count) {
  // The parts are views, not copies: the text must outlive them.
  std::vector<std::string_view> parts = SplitFields(text, separator);
  if (parts.size() != count) return {};
  for (std::string_view& part : parts) part = TrimAny(part, kWhiteSpace);
  return parts;
}

}  // namespace

// On text that does not parse, week and seconds stay untouched, as only the last call is given
// them.
bool ParseApproxStartTime(const std::string& date, const std::string& time, int& week,
                          double& seconds) {
  const std::vector<std::string_view> ymd = SplitExactly(date, '/', 3);
  const std::vector<std::string_view> hms = SplitExactly(time, ':', 3);
  if (ymd.empty() || hms.empty()) return false;
  const auto year = platform::ParseInteger(ymd[0], kFirstGpsYear, kLastObsmillYear);
  const auto month = platform::ParseInteger(ymd[1], 1, 12);
  const auto day = platform::ParseInteger(ymd[2], 1, 31);
  const auto hour = platform::ParseInteger(hms[0], 0, 23);
  const auto minute = platform::ParseInteger(hms[1], 0, 59);
  double second = -1.0;
  const char* end = hms[2].data() + hms[2].size();
  // The number must fill the whole field: "30.5" passes, while "1e1" stops at the 'e' and is
  // refused.
  const auto [stop, error] = std::from_chars(hms[2].data(), end, second, std::chars_format::fixed);
  if (!year || !month || !day || !hour || !minute || error != std::errc() || stop != end)
    return false;
  // The library's calendar: a day within its month, seconds below 61.
  if (!IsCalendarTime(static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day),
                      static_cast<int>(*hour), static_cast<int>(*minute), second))
    return false;
  // This call takes the day first and the year and month after the seconds, unlike the check
  // above; swapped integers would still compile.
  return CalendarToGpsWeek(static_cast<int>(*day), static_cast<int>(*hour),
                           static_cast<int>(*minute), second, static_cast<int>(*year),
                           static_cast<int>(*month), week, seconds);
}

const char* BatchTemplateText() {
  return kBatchTemplate;
}

// An existing template is overwritten.
bool WriteBatchTemplate(const std::string& folder) {
  std::ofstream out(folder + "/" + kBatchTemplateName, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << BatchTemplateText();
  // Closing flushes the buffer, so a write that fails only then, as on a full disk, still shows in
  // the returned state.
  out.close();
  return static_cast<bool>(out);
}
