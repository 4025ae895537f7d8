/*
 * Checks the text of RINEX navigation headers and records, largely at fixed columns. The record
 * tests fill an InputDecoderState by hand, point lastEphemerisSatellite at the satellite to write
 * and print it into a string stream, which SplitLines then cuts up. The patch tests keep the
 * layout that WriteNavHeader returns, change the state, and hand both to a patch function that
 * edits the same stream. One test converts a recorded session instead and compares the resulting
 * file with the ASCII log of that session.
 */
#include "obsmill/ConversionRun.h"
#include "obsmill/InputDecoderState.h"
#include "obsmill/RinexNavWriter.h"
#include "platform/RealClock.h"
#include "tests/common/TempFolder.h"
#include "tests/obsmill/RinexLint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

namespace {

constexpr std::time_t kDecember = 1734352200;  // 2024-12-16 12:30:00 UTC

// The fixed program time keeps the creation date in the header reproducible; the ionosphere patch
// test expects it as 16-DEC-24.
RinexOptions Options(double version) {
  RinexOptions o = InitRinexOptions();
  o.version = version;
  o.programTime = kDecember;
  return o;
}

// Week 2300 starts on 2024-02-04, so a toc of 7200 gives the 02:00:00 epoch that the record test
// expects. lastEphemerisSatellite tells WriteNavRecord which entry to write, so it has to agree
// with the index filled here.
std::unique_ptr<InputDecoderState> StateWithGps() {
  auto state = std::make_unique<InputDecoderState>();
  KeplerEphemeris& e = state->kepler[5];
  e.satellite = 5;
  e.week = 2300;
  e.toc = 7200;
  e.toe = 7200;
  e.a = 26560000.0 * 26560000.0 / 26560000.0;
  e.af0 = 1.5e-4;
  state->lastEphemerisSatellite = 5;
  return state;
}

TEST(NavWriter, GpsRecordAndTransmissionTime) {
  auto state = StateWithGps();
  std::ostringstream out;
  ASSERT_EQ(WriteNavRecord(NavFileKind::kGps, out, *state, Options(3.02)), 1);
  const std::vector<std::string> lines = SplitLines(out.str());
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0],
            "G05 2024 02 04 02 00 00 0.150000000000E-03 0.000000000000E+00 0.000000000000E+00");
  // The state holds no transmission time, so the field carries 0.9999E+09, the RINEX mark for an
  // unknown one.
  EXPECT_EQ(lines[7].substr(4, 19), " 0.999900000000E+09");
  for (const auto& line : lines) EXPECT_LE(line.size(), 80u);
  // The last ephemeris is a GPS one, so a GLONASS file gets nothing and the return value is 0.
  EXPECT_EQ(WriteNavRecord(NavFileKind::kGlonass, out, *state, Options(3.02)), 0);
  std::ostringstream v2;
  WriteNavRecord(NavFileKind::kGps, v2, *state, Options(2.10));
  EXPECT_EQ(SplitLines(v2.str())[0],
            " 5 24 02 04 02 00  0.0 0.150000000000E-03 0.000000000000E+00 0.000000000000E+00");
}

TEST(NavWriter, GlonassOrbitInKilometres) {
  InputDecoderState state;
  // GLONASS satellites are numbered from 68, so number 70 is slot 3: index 3 here and R03 in the
  // record.
  GloEphemeris& g = state.glonass[3];
  g.satellite = 70;
  g.week = 2300;
  // GLONASS time runs three hours ahead of UTC, hence the 10800: tb 11700 is written as 00:15:00
  // and the frame time 11670 as 870.
  g.tb = 10800.0 + 900.0;
  g.frameTimeV3 = 10800.0 + 870.0;
  g.position = {-12264274.4141, 16455919.9219, -15109246.0938};
  g.velocity = {768.892288208, -1933.55083466, -2733.41751099};
  g.acceleration = {0.0, 2.79396772385e-06, 1.86264514923e-06};
  g.channel = -4;
  state.lastEphemerisSatellite = 70;
  std::ostringstream out;
  ASSERT_EQ(WriteNavRecord(NavFileKind::kGlonass, out, state, Options(3.02)), 1);
  const std::vector<std::string> lines = SplitLines(out.str());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].substr(0, 23), "R03 2024 02 04 00 15 00");
  EXPECT_EQ(lines[0].substr(61, 19), " 0.870000000000E+03");
  // Metres become kilometres: -12264274.4141 m is written as -0.122642744141E+05 and 768.89 m/s as
  // 0.76889.
  EXPECT_EQ(lines[1].substr(4, 38), "-0.122642744141E+05 0.768892288208E+00");
  // The slice spans the last two fields of the Y line: the acceleration, scaled from 2.79E-06 to
  // 0.279E-08, and the channel, -4.
  EXPECT_EQ(lines[2].substr(42, 38), " 0.279396772385E-08-0.400000000000E+01");
}

TEST(NavWriter, IonospherePatchKeepsTheTemplateColumns) {
  auto state = StateWithGps();
  state->ionAlpha = {1.118e-8, -7.451e-9, -5.96e-8, 1.192e-7};
  state->ionBeta = {90112.0, -65536.0, -131072.0, 458752.0};
  for (double version : {2.10, 3.02}) {
    std::stringstream out;
    const RinexOptions options = Options(version);
    // With the values known before the header is written, its two ionosphere lines already exist.
    // The patch then overwrites them, so neither the file nor a single line may change in length.
    state->ionValid = true;
    NavHeaderLayout layout = WriteNavHeader(NavFileKind::kGps, out, *state, options);
    WriteNavRecord(NavFileKind::kGps, out, *state, options);
    const std::string before = out.str();
    PatchGpsNavIono(out, layout, *state, options);
    const std::string after = out.str();
    ASSERT_EQ(after.size(), before.size());
    const std::vector<std::string> a = SplitLines(after);
    const std::vector<std::string> b = SplitLines(before);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].size(), b[i].size()) << a[i];
    if (version < 3) {
      EXPECT_EQ(a[2],
                "    0.1118E-07 -0.7451E-08 -0.5960E-07  0.1192E-06          ION ALPHA           ");
      EXPECT_EQ(a[3],
                "    0.9011E+05 -0.6554E+05 -0.1311E+06  0.4588E+06          ION BETA            ");
      EXPECT_EQ(a[1].substr(40, 9), "16-DEC-24");
    } else {
      EXPECT_EQ(a[2],
                "GPSA   0.1118E-07 -0.7451E-08 -0.5960E-07  0.1192E-06       IONOSPHERIC CORR");
      EXPECT_EQ(a[4].substr(60, 13), "END OF HEADER");
    }
  }
}

TEST(NavWriter, IonosphereLinesOnlyOnceKnownAndInsertedWhenLate) {
  for (double version : {2.10, 3.02}) {
    auto state = StateWithGps();
    const RinexOptions options = Options(version);
    std::stringstream out;
    for (NavFileKind kind : {NavFileKind::kQzss, NavFileKind::kBds, NavFileKind::kGalileo}) {
      std::ostringstream other;
      WriteNavHeader(kind, other, *state, options);
      // The version 2.10 Galileo header is empty, so both searches hold there as well.
      EXPECT_EQ(other.str().find("ION ALPHA"), std::string::npos) << other.str();
      EXPECT_EQ(other.str().find("IONOSPHERIC"), std::string::npos) << other.str();
    }
    NavHeaderLayout layout = WriteNavHeader(NavFileKind::kGps, out, *state, options);
    EXPECT_EQ(out.str().find(version > 3 ? "IONOSPHERIC" : "ION ALPHA"), std::string::npos)
        << "none known yet";
    WriteNavRecord(NavFileKind::kGps, out, *state, options);
    // Taken before the insertion, to show at the end that the two new lines pushed this text back
    // instead of overwriting its start.
    const std::string record = out.str().substr(out.str().find("END OF HEADER"));
    state->ionAlpha = {1.118e-8, -7.451e-9, -5.96e-8, 1.192e-7};
    state->ionBeta = {90112.0, -65536.0, -131072.0, 458752.0};
    state->ionValid = true;
    PatchGpsNavIono(out, layout, *state, options);
    // This lands right behind the record only if the patch leaves the write position at the end of
    // the stream.
    out << "end\n";
    const std::vector<std::string> lines = SplitLines(out.str());
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[2].substr(60), version > 3 ? "IONOSPHERIC CORR" : "ION ALPHA           ");
    EXPECT_EQ(lines[3].substr(60, 8), version > 3 ? "IONOSPHE" : "ION BETA");
    EXPECT_EQ(lines[4].substr(60, 13), "END OF HEADER");
    EXPECT_NE(out.str().find(record + "end\n"), std::string::npos) << "the record follows whole";
    for (const std::string& problem : LintHeaderLabels(out.str())) ADD_FAILURE() << problem;
  }
}

// Ephemerides from the receiver's own log: accuracy and health as the ASCII twin states them
// (URA as a variance in m^2, the six health bits).
TEST(NavWriter, ReceiverLogAccuracyInMetresAndHealthAsBroadcast) {
  const TempFolder temp;
  ConversionRequest request;
  request.sourcePath = std::string(ZELMOR_FIXTURES) + "/obsmill/rcvr1_session.dat";
  request.saveFolder = temp.Path();
  request.stationName = "rcvr1";
  request.sourceFormat = SourceFormat::kKr260;
  LeapSecondCarry leap;
  ASSERT_EQ(ConvertRecording(request, leap, nullptr, platform::RealClock()).code, 0);
  // PRN -> (accuracy, health) from the ASCII logs.
  constexpr double kUra[] = {2, 2.8, 4, 5.7, 8, 11.3, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096};
  std::map<int, std::pair<double, int>> expected;
  std::ifstream asc(std::string(ZELMOR_FIXTURES) + "/obsmill/rcvr1_session.ASC");
  std::string line;
  while (std::getline(asc, line)) {
    if (line.rfind("#GPSEPHEMA", 0) != 0) continue;
    std::vector<std::string> f;
    // Skips the log header, which ends at the semicolon. After that, field 0 is the PRN, field 2
    // the health and field 31 the variance.
    std::istringstream body(line.substr(line.find(';') + 1));
    for (std::string field; std::getline(body, field, ',');) f.push_back(field);
    ASSERT_GE(f.size(), 32u);
    const double sigma = std::sqrt(std::atof(f[31].c_str()));
    double accuracy = 32767.0;
    // The smallest step not below sigma wins: a variance of 4 gives sigma 2 and accuracy 2, a
    // variance of 5 gives 2.24 and accuracy 2.8. Above 4096 the value stays 32767.
    for (double u : kUra) {
      if (sigma <= u) {
        accuracy = u;
        break;
      }
    }
    // A PRN that is logged more than once keeps the values of its last line.
    expected[std::atoi(f[0].c_str())] = {accuracy, std::atoi(f[2].c_str())};
  }
  ASSERT_FALSE(expected.empty());
  std::ifstream nav(temp.Path() + "/rcvr1.13n");
  ASSERT_TRUE(nav.is_open());
  std::vector<std::string> lines;
  while (std::getline(nav, line)) lines.push_back(line);
  int compared = 0;
  for (size_t i = 0; i + 6 < lines.size(); ++i) {
    // A GPS record starts with G and a digit; the digit test keeps out header lines such as GPSA.
    if (lines[i].size() < 80 || lines[i][0] != 'G' ||
        !std::isdigit(static_cast<unsigned char>(lines[i][1])))
      continue;
    const int prn = std::atoi(lines[i].substr(1, 2).c_str());
    ASSERT_EQ(expected.count(prn), 1u) << prn;
    // Accuracy and health are the first two 19-column fields, after four blanks, of the sixth line
    // below the epoch line.
    EXPECT_DOUBLE_EQ(std::atof(lines[i + 6].substr(4, 19).c_str()), expected[prn].first) << prn;
    EXPECT_EQ(std::atof(lines[i + 6].substr(23, 19).c_str()), expected[prn].second) << prn;
    ++compared;
  }
  // Without this minimum the test would also pass on a file in which no record was recognised.
  EXPECT_GT(compared, 5);
}

TEST(NavWriter, GlonassLeapSecondPatch) {
  InputDecoderState state;
  state.leapSeconds = 18;
  std::stringstream out;
  const NavHeaderLayout layout = WriteNavHeader(NavFileKind::kGlonass, out, state, Options(2.10));
  // The header already says 18; the patch has to replace that value in its own line.
  state.leapSeconds = 19;
  PatchGloNavLeap(out, layout, state);
  const std::vector<std::string> lines = SplitLines(out.str());
  EXPECT_EQ(lines[2].substr(0, 6), "    19");
  EXPECT_EQ(lines[2].substr(60), "LEAP SECONDS");
}

// The header's value is the receiver's when it sent one, else the published one at the
// recording's date, not today's.
TEST(NavWriter, LeapSecondsOfTheRecordingsDate) {
  struct Case {
    int week;
    std::optional<int> receiver;
    const char* expected;
  };
  const Case cases[] = {
      {1700, std::nullopt, "    16"},  // 2012
      {1850, std::nullopt, "    16"},  // June 2015, before the step
      {1900, std::nullopt, "    17"},  // 2016
      {2100, std::nullopt, "    18"},  // 2020
      {1700, 15, "    15"},            // the receiver's own value wins
  };
  for (const Case& c : cases) {
    InputDecoderState state;
    // Week 1850 plus 100000 seconds is 22 June 2015, days before the leap second at the end of
    // that month, so the count is still 16.
    state.currentWeek = c.week;
    state.currentSeconds = 100000;
    state.receiverLeapSeconds = c.receiver;
    std::stringstream out;
    WriteNavHeader(NavFileKind::kGlonass, out, state, Options(2.10));
    const std::vector<std::string> lines = SplitLines(out.str());
    EXPECT_EQ(lines[2].substr(0, 6), c.expected) << c.week;
    EXPECT_EQ(lines[2].substr(60), "LEAP SECONDS");
  }
}

TEST(NavWriter, GalileoOnlyInVersionThreeAndBdsMixedSpares) {
  InputDecoderState state;
  state.galileo[4].satellite = 95;
  state.galileo[4].week = 2300;
  state.galileo[4].sourceFlag = 1;
  state.lastEphemerisSatellite = 95;
  std::ostringstream v2;
  // RINEX 2.10 has no Galileo navigation file: nothing reaches the stream, and a ionLine of -1
  // tells that there is no line to patch.
  EXPECT_EQ(WriteNavHeader(NavFileKind::kGalileo, v2, state, Options(2.10)).ionLine, -1);
  EXPECT_EQ(WriteNavRecord(NavFileKind::kGalileo, v2, state, Options(2.10)), 0);
  EXPECT_TRUE(v2.str().empty());
  std::ostringstream v3;
  EXPECT_EQ(WriteNavRecord(NavFileKind::kGalileo, v3, state, Options(3.02)), 1);
  EXPECT_EQ(SplitLines(v3.str()).size(), 8u);

  // BDS shares the kepler array with GPS; number 40 is C08.
  state.kepler[40].satellite = 40;
  state.kepler[40].week = 2300;
  state.lastEphemerisSatellite = 40;
  std::ostringstream own;
  std::ostringstream mixed;
  WriteNavRecord(NavFileKind::kBds, own, state, Options(3.02));
  WriteNavRecord(NavFileKind::kMixed, mixed, state, Options(3.02));
  // The BDS week counts from GPS week 1356: 2300 - 1356 = 944.
  EXPECT_EQ(SplitLines(own.str())[5].substr(42, 19), " 0.944000000000E+03");
  // The last line has four fields in the mixed file, 4 + 76 = 80 columns, but two in the BDS file,
  // 4 + 38 = 42.
  EXPECT_EQ(SplitLines(mixed.str())[7].size(), 4u + 4 * 19);
  EXPECT_EQ(SplitLines(own.str())[7].size(), 4u + 2 * 19);
}

}  // namespace
