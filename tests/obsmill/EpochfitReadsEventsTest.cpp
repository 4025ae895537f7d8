// Epochfit reads Obsmill's observation files for their event marks: the two programs meet only
// through that file.

#include "epochfit/CPowerRinex.h"
#include "obsmill/ConversionRun.h"
#include "platform/RealClock.h"
#include "tests/common/TempFolder.h"
#include "tests/obsmill/LogFrameBuilder.h"
#include "tests/obsmill/RinexLint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The range grows by 1000 for each PRN, so every satellite carries its own value: PRN 13 gets
// 20013000. The phase is that range divided by 0.19 with its sign turned, and the same divisor
// serves both signals.
RangeObsSpec Gps(uint16_t prn, unsigned signal) {
  RangeObsSpec o;
  o.prn = prn;
  o.status = StatusWord(0, signal);
  o.pseudorange = 20000000.0 + prn * 1000;
  o.adr = -(o.pseudorange / 0.19);
  return o;
}

// 30 one-second epochs of 13 GPS satellites (a continuation line in version 2), a mark after
// every fifth.
std::vector<double> WriteRecording(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::vector<double> marks;
  for (int i = 0; i < 30; ++i) {
    // Starts one full day into the week and steps by 1000 ms, so the last epoch lies at 86429000.
    const uint32_t ms = 86400000u + static_cast<uint32_t>(i) * 1000u;
    std::vector<RangeObsSpec> obs;
    for (uint16_t prn = 1; prn <= 13; ++prn) {
      obs.push_back(Gps(prn, 0));
      obs.push_back(Gps(prn, 9));
    }
    Append(bytes, RangeFrame(2300, ms, obs));
    // True for i = 4, 9, ... 29, which gives six marks. The last one follows the final epoch, so
    // the reader must also deliver an event with no observations after it.
    if (i % 5 == 4) {
      // The mark falls between two epochs, the first at 86404.2500001 s. Its frame header keeps
      // the epoch's ms, so only the frame body holds this time.
      marks.push_back(ms / 1000.0 + 0.2500001);
      Append(bytes, MarkTimeFrame(2300, ms, marks.back()));
    }
  }
  WriteBytes(path, bytes);
  return marks;
}

class EpochfitReadsEvents : public ::testing::TestWithParam<double> {};

TEST_P(EpochfitReadsEvents, EveryMarkInOrderWithItsTime) {
  const TempFolder temp;
  const fs::path dir = temp.Path();
  const std::string source = (dir / "marks.dat").string();
  const std::vector<double> marks = WriteRecording(source);
  ConversionRequest request;
  request.sourcePath = source;
  request.saveFolder = dir.string();
  request.stationName = "marks";
  request.rinexVersion = GetParam();
  request.bds = false;
  LeapSecondCarry leap;
  const ConversionResult result = ConvertRecording(request, leap, nullptr, platform::RealClock());
  ASSERT_EQ(result.code, 0) << result.message;
  // Station name plus two-digit year: week 2300 lies in 2024.
  const std::string path = (dir / "marks.24o").string();
  EXPECT_TRUE(LintObservationFile(ReadFile(path)).problems.empty());

  std::ifstream file(path);
  CPowerRinex reader;
  RinexObsHeader header;
  ASSERT_EQ(reader.ReadHeader(file, header), 1);
  std::vector<std::pair<int, double>> events;
  int others = 0;
  // Whatever is neither a mark nor the end of the file counts as other, so the total of 30 fails
  // on a lost epoch as well as on an extra result.
  for (;;) {
    RinexObsEpoch epoch;
    int mark = 0;
    const int r = reader.ReadEpoch(file, header, epoch, mark);
    if (r == CPowerRinex::kEndOfFile) break;
    if (r == CPowerRinex::kEventMark)
      events.emplace_back(mark, epoch.gpsSeconds);
    else
      ++others;
  }
  EXPECT_EQ(others, 30);
  // Must stop here on a mismatch, since the loop below indexes both lists by the same i.
  ASSERT_EQ(events.size(), marks.size());
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].first, static_cast<int>(i) + 1);
    EXPECT_NEAR(events[i].second, marks[i], 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, EpochfitReadsEvents, ::testing::Values(2.10, 3.02));

}  // namespace
