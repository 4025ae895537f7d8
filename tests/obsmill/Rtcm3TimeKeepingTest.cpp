// A real RTCM 3 stream, reordered and re-stamped message by message, through the whole
// conversion: every written epoch's date and satellites against a decode of the edited stream
// made here from the message fields.

#include "obsmill/ConversionRun.h"
#include "platform/ManualClock.h"
#include "platform/RealClock.h"
#include "tests/obsmill/RinexLint.h"
#include "tests/obsmill/RtcmStream.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

const std::string kRecording =
    std::string(ZELMOR_FIXTURES) + "/obsmill/rtcm3/qzsl6tool_20221213-010900_oem729.rtcm";
constexpr int kWeek = 2240;  // the recording: Tuesday 2022-12-13 01:09 GPS
constexpr double kWeekSeconds = 604800.0;

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Epoch text and the satellites ("G05", ...) of each epoch.
using EpochTable = std::map<std::string, std::set<std::string>>;

EpochTable Expected(const RtcmStream& stream, const std::set<size_t>& leftOut) {
  // BDS-3 beyond PRN 63 and GLONASS slots beyond 24 are not in the stream.
  EpochTable table;
  const auto& messages = stream.Messages();
  for (size_t i = 0; i < messages.size(); ++i) {
    if (!messages[i].msm || leftOut.count(i)) continue;
    auto& epoch = table[RinexEpochText(messages[i].gpsSeconds)];
    for (int prn : RtcmStream::Satellites(messages[i])) {
      char id[8];
      std::snprintf(id, sizeof id, "%c%02d", messages[i].system, prn);
      epoch.insert(id);
    }
  }
  return table;
}

EpochTable Written(const std::string& text) {
  EpochTable table;
  std::set<std::string>* epoch = nullptr;
  bool header = true;
  for (const std::string& line : SplitLines(text)) {
    if (header) {
      header = line.find("END OF HEADER") == std::string::npos;
      continue;
    }
    if (line.rfind("> ", 0) == 0) {
      epoch = &table[line.substr(2, 27)];
      continue;
    }
    if (epoch && line.size() >= 3) epoch->insert(line.substr(0, 3));
  }
  return table;
}

struct Edit {
  const char* what;
  std::function<void(RtcmStream&, std::set<size_t>& leftOut)> apply;
  int outOfOrder;          // messages the conversion reports as left out
  double startLate = 0.0;  // the start time given, after the stream's first GPS time
};

constexpr double kHour = 3600.0;

// The stream moved so that its minute spans the end of GPS week 2240.
void AcrossTheWeekEnd(RtcmStream& s) {
  double first = 0.0;
  for (const auto& m : s.Messages()) {
    if (m.msm) {
      first = m.gpsSeconds;
      break;
    }
  }
  s.Shift(kWeek * kWeekSeconds + kWeekSeconds - 30.0 - first);
}

// The stream moved so that its first epoch is at a UTC time of a week (day 0 Sunday), its
// GLONASS times written with that instant's GPS-UTC (from the published leap-second list), and
// its GLONASS messages kept on even seconds.
std::function<void(RtcmStream&, std::set<size_t>&)> MovedTo(int week, int day, int hour,
                                                            double minute, int gpsMinusUtc) {
  return [=](RtcmStream& s, std::set<size_t>&) {
    double first = 0.0;
    for (const auto& m : s.Messages()) {
      if (m.msm) {
        first = m.gpsSeconds;
        break;
      }
    }
    const double utc = week * kWeekSeconds + day * 86400.0 + hour * 3600.0 + minute * 60.0;
    s.Shift(utc + gpsMinusUtc - first);
    s.SetLeapSeconds(gpsMinusUtc);
    // GLONASS on every other second only: its satellites are the same from second to second,
    // so a GLONASS message dated a second off would otherwise still match its epoch.
    s.Remove([](const RtcmStream::Message& m) {
      return m.system == 'R' && std::llround(m.gpsSeconds) % 2 == 1;
    });
  };
}

class Rtcm3TimeKeeping : public ::testing::TestWithParam<Edit> {
 protected:
  // The stream converted with a start time; the files it wrote by name, then removed.
  std::map<std::string, std::string> Convert(const fs::path& source, double start,
                                             ConversionResult& result) {
    ConversionRequest request;
    request.sourcePath = source.string();
    request.saveFolder = (dir_ / "out").string();
    fs::create_directories(request.saveFolder);
    request.stationName = "base";
    request.sourceFormat = SourceFormat::kRtcm3;
    request.startWeek = static_cast<int>(std::floor(start / kWeekSeconds));
    request.startSeconds = start - *request.startWeek * kWeekSeconds;
    request.interval = 0.0;
    const platform::ManualClock clock(std::chrono::system_clock::from_time_t(1734352200));
    LeapSecondCarry leap;
    result = ConvertRecording(request, leap, nullptr, clock);
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(request.saveFolder))
      files[entry.path().filename().string()] = ReadText(entry.path());
    fs::remove_all(request.saveFolder);
    return files;
  }

  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("obsmill_rtcm_time_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_P(Rtcm3TimeKeeping, EveryEpochIsDatedAndWhole) {
  const Edit& edit = GetParam();
  RtcmStream stream(ReadBytes(kRecording), kWeek);
  std::set<size_t> leftOut;
  edit.apply(stream, leftOut);
  const fs::path source = dir_ / "edited.rtcm";
  {
    const std::vector<uint8_t> bytes = stream.Bytes();
    std::ofstream(source, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }
  // The start time as a receiver log of the same session gives it (its first message), or as
  // the user accepts it hours off.
  double start = 0.0;
  for (const auto& m : stream.Messages()) {
    if (m.system == 'G') {
      start = m.gpsSeconds;
      break;
    }
  }
  ConversionResult result;
  const std::map<std::string, std::string> files = Convert(source, start + edit.startLate, result);
  ASSERT_EQ(result.code, 0) << edit.what << ": " << result.message;
  std::string text;
  for (const auto& [name, content] : files) {
    if (name.back() == 'o') text = content;
  }
  // The start gives only the week: every file is the one of the exact start.
  if (edit.startLate != 0.0) {
    ConversionResult exact;
    EXPECT_EQ(files, Convert(source, start, exact)) << edit.what;
  }
  for (const std::string& problem : LintObservationFile(text).problems)
    ADD_FAILURE() << edit.what << ": " << problem;

  const EpochTable expected = Expected(stream, leftOut);
  const EpochTable written = Written(text);
  EXPECT_EQ(written.size(), expected.size()) << edit.what;
  for (const auto& [time, satellites] : expected) {
    const auto found = written.find(time);
    ASSERT_NE(found, written.end()) << edit.what << ": no epoch " << time;
    EXPECT_EQ(found->second, satellites) << edit.what << ": epoch " << time;
  }
  // One form for one message, another for many.
  const std::string report =
      edit.outOfOrder == 1
          ? std::string("1 message out of order was left out")
          : std::to_string(edit.outOfOrder) + " messages out of order were left out";
  bool reported = false;
  for (const std::string& note : result.notes) reported |= note == report;
  EXPECT_EQ(reported, edit.outOfOrder > 0) << edit.what;
}

const Edit kEdits[] = {
    {"as recorded", [](RtcmStream&, std::set<size_t>&) {}, 0},
    {"across the end of a week", [](RtcmStream& s, std::set<size_t>&) { AcrossTheWeekEnd(s); }, 0},
    {"BDS time tags in GPS time across the end of a week",
     [](RtcmStream& s, std::set<size_t>&) {
       AcrossTheWeekEnd(s);
       s.Shift(14.0, 'C');
     },
     0},
    {"the GPS message of the week's last second after the next week's first message",
     [](RtcmStream& s, std::set<size_t>&) {
       AcrossTheWeekEnd(s);
       const double weekEnd = (kWeek + 1) * kWeekSeconds;
       s.Move(s.Find('G', weekEnd - 1.0), s.Find('G', weekEnd) + 1);
     },
     0},
    {"GLONASS day of week 0 on a Tuesday",
     [](RtcmStream& s, std::set<size_t>&) { s.SetGlonassDay(0); }, 0},
    {"one GPS message 40 s late",
     [](RtcmStream& s, std::set<size_t>& leftOut) {
       const double t = kWeek * kWeekSeconds + 176965.0;
       const size_t from = s.Find('G', t);
       const size_t to = s.Find('G', t + 40.0);
       s.Move(from, to);
       leftOut.insert(to - 1);
     },
     1},
    // GLONASS time (UTC + 3 h) is in the next week from Saturday 21:00 UTC, and GPS-UTC is that
    // of the instant itself, whatever the year.
    {"Saturday 21:50 UTC in week 1930 (2017, 18 s)", MovedTo(1930, 6, 21, 50, 18), 0},
    {"Saturday 19:50 UTC in week 1930", MovedTo(1930, 6, 19, 50, 18), 0},
    {"Saturday 20:59:30 UTC in week 1930, across the GLONASS week's end",
     MovedTo(1930, 6, 20, 59.5, 18), 0},
    {"Saturday 23:59 UTC in week 1931", MovedTo(1931, 6, 23, 59, 18), 0},
    {"Saturday 21:50 UTC in week 1852 (2015, 17 s)", MovedTo(1852, 6, 21, 50, 17), 0},
    {"Saturday 21:50 UTC in week 1851, after the July 2015 step", MovedTo(1851, 6, 21, 50, 17), 0},
    {"Saturday 21:50 UTC in week 1695 (2012, 16 s)", MovedTo(1695, 6, 21, 50, 16), 0},
    {"Saturday 21:50 UTC in week 1513 (2009, 15 s)", MovedTo(1513, 6, 21, 50, 15), 0},
    {"Saturday 21:50 UTC in week 1512, after the 2009 step", MovedTo(1512, 6, 21, 50, 15), 0},
    {"Tuesday in week 1512, before the 2009 step", MovedTo(1512, 2, 1, 9, 14), 0},
    {"Saturday 21:50 UTC in week 1400 (2006, 14 s)", MovedTo(1400, 6, 21, 50, 14), 0},
    {"Wednesday in week 1000 (1999, 13 s)", MovedTo(1000, 3, 12, 0, 13), 0},
    // The start time only picks the week; a GLONASS-first stream keeps every system and date
    // with a start up to three days off (the dialog proposes the file's time, its end).
    {"the start 12.5 h late", [](RtcmStream&, std::set<size_t>&) {}, 0, 12.5 * kHour},
    {"the start 13 h late", [](RtcmStream&, std::set<size_t>&) {}, 0, 13 * kHour},
    {"the start 24 h late", [](RtcmStream&, std::set<size_t>&) {}, 0, 24 * kHour},
    {"the start 13 h early", [](RtcmStream&, std::set<size_t>&) {}, 0, -13 * kHour},
    {"the start 3 days late", [](RtcmStream&, std::set<size_t>&) {}, 0, 72 * kHour},
    {"the start 3 days early", [](RtcmStream&, std::set<size_t>&) {}, 0, -72 * kHour},
    {"GLONASS day of week 0 on a Tuesday, the start 13 h late",
     [](RtcmStream& s, std::set<size_t>&) { s.SetGlonassDay(0); }, 0, 13 * kHour},
    // An epoch at GPS time of week 0.000 is a time like any other.
    {"across the end of a week, the start a day after it",
     [](RtcmStream& s, std::set<size_t>&) { AcrossTheWeekEnd(s); }, 0, 24 * kHour + 30.0},
    {"across the end of a week, the start 3 days before it",
     [](RtcmStream& s, std::set<size_t>&) { AcrossTheWeekEnd(s); }, 0, -72 * kHour + 30.0},
    {"across the GLONASS week's end, the start 13 h late", MovedTo(1930, 6, 20, 59.5, 18), 0,
     13 * kHour},
};

INSTANTIATE_TEST_SUITE_P(EditedStreams, Rtcm3TimeKeeping, ::testing::ValuesIn(kEdits));

// GLONASS ephemerides (1020) whose day number NT is 0, "not given": dated from the data's
// time, the navigation file is the one the stream with its days gives.
TEST_F(Rtcm3TimeKeeping, GlonassEphemeridesWithoutTheirDayAreDatedFromTheData) {
  constexpr unsigned kNtBit = 292;  // 1020: NT after the orbit, clock and flag fields
  std::map<bool, std::string> navigation;
  for (bool withoutDay : {false, true}) {
    RtcmStream stream(ReadBytes(kRecording), kWeek);
    if (withoutDay) stream.SetField(1020, kNtBit, 11, 0);
    const fs::path source = dir_ / "edited.rtcm";
    const std::vector<uint8_t> bytes = stream.Bytes();
    std::ofstream(source, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    ConversionRequest request;
    request.sourcePath = source.string();
    request.saveFolder = dir_.string();
    request.stationName = "base";
    request.sourceFormat = SourceFormat::kRtcm3;
    request.startWeek = kWeek;
    request.startSeconds = 176962.0;
    const platform::ManualClock clock(std::chrono::system_clock::from_time_t(1734352200));
    LeapSecondCarry leap;
    ASSERT_EQ(ConvertRecording(request, leap, nullptr, clock).code, 0);
    navigation[withoutDay] = ReadText(dir_ / "base.22g");
  }
  EXPECT_GT(std::count(navigation[false].begin(), navigation[false].end(), '\n'), 30);
  EXPECT_EQ(navigation[true], navigation[false]);
}

// A station position (1005) before any epoch is dated by the stream's own first time, whatever
// the start time given: the position list never prints the start as the data's time.
TEST_F(Rtcm3TimeKeeping, AStationPositionBeforeTheFirstEpochIsDatedByTheStream) {
  RtcmStream stream(ReadBytes(kRecording), kWeek);
  size_t station = 0;
  while (stream.Messages()[station].number != 1005) ++station;
  stream.Move(station, 0);
  const fs::path source = dir_ / "edited.rtcm";
  const std::vector<uint8_t> bytes = stream.Bytes();
  std::ofstream(source, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  for (const double late : {0.0, 13 * kHour}) {
    ConversionRequest request;
    request.sourcePath = source.string();
    request.saveFolder = (dir_ / "out").string();
    fs::create_directories(request.saveFolder);
    request.stationName = "base";
    request.sourceFormat = SourceFormat::kRtcm3;
    request.positionList = true;
    request.startWeek = kWeek;
    request.startSeconds = 176963.0 + late;
    LeapSecondCarry leap;
    ASSERT_EQ(ConvertRecording(request, leap, nullptr, platform::RealClock()).code, 0) << late;
    // The stream's first message is GLONASS; its first GPS time is Galileo's, 176962 s.
    EXPECT_EQ(ReadText(dir_ / "out" / "base.22pos").substr(0, 15), "2240 176962.000") << late;
    fs::remove_all(request.saveFolder);
  }
}

}  // namespace
