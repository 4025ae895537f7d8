/*
 * Checks the RINEX observation writer on made-up epochs, then real conversions against the column
 * rules. The usual path is to build a RinexObsWriter from options and an interval, attach a
 * stream, write epochs and events, call Flush, patch the station if needed, and call FinishHeaders
 * before reading the text. The interval argument steers much of this: no value means automatic
 * detection, 0.0 means as recorded, and a positive value asks for thinning. Results are compared
 * with golden files, with exact columns, or through the lint helpers, which have a check of their
 * own near the end.
 */
#include "obsmill/GnssTime.h"
#include "obsmill/PositionList.h"
#include "obsmill/RinexObsWriter.h"
#include "obsmill/SatelliteNumbers.h"
#include "tests/obsmill/RinexLint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

namespace {

// Week and seconds are kept apart throughout: kNoon is 129600 seconds into the week, because the
// week starts on Sunday, 2023-12-31.
constexpr int kWeek = 2295;                       // 2024-01-01 is day 1 of this week
constexpr double kNoon = 86400.0 + 43200;         // 2024-01-01 12:00:00
constexpr std::time_t kProgramTime = 1704110400;  // 2024-01-01 12:00:00 UTC

// The codes a receiver log gives each slot of a system (GLONASS has no third).
std::array<const char*, 3> SlotCodes(int satellite) {
  switch (SatelliteToSystem(satellite)) {
    case kSysGlonass:
      return {"1C", "2C", ""};
    case kSysGalileo:
      return {"1B", "7Q", "5Q"};
    case kSysBds:
      return {"1I", "7I", "6I"};
    default:
      return {"1C", "2W", "5Q"};
  }
}

// Fills the first slots with values that differ by slot, so a swapped column shows up in the
// output. They follow simple formulas and are not physically consistent: the same 0.19 divides the
// range for each band.
SatObservation Observation(int satellite, int slots, double base) {
  SatObservation o;
  o.satellite = static_cast<ObsSatelliteNumber>(satellite);
  for (int s = 0; s < slots; ++s) {
    int band = 0;
    o.code[s] = static_cast<uint8_t>(ObsCodeFromText(SlotCodes(satellite)[s], band));
    // A slot without a code stays without values, as the third one of GLONASS does.
    if (o.code[s] == 0) continue;
    o.pseudorange[s] = base + s * 1.25;
    o.phase[s] = (base + s) / 0.19;
    o.doppler[s] = static_cast<float>(-1000.5 + s);
    // Strength is stored in quarter units: 45 in slot 0 becomes 180.
    o.strength[s] = 4 * (45.0 + s);
  }
  // Only the first slot carries a loss-of-lock flag, so the output has fields both with and
  // without the digit.
  o.lli[0] = 1;
  return o;
}

// Two GPS, one BDS, one GLONASS, one Galileo and one QZSS satellite, out of order.
std::unique_ptr<ObsEpoch> MixedEpoch(double time, int slots) {
  auto epoch = std::make_unique<ObsEpoch>();
  epoch->time = time;
  // In RINEX names these are R03, G05, C01, G12, E04 and a QZSS satellite. The base range includes
  // the number, so satellite 70 starts at 20070000 and each row can be told from the others.
  const int sats[] = {70, 5, 33, 12, 95, 130};
  for (int sat : sats)
    epoch->records[epoch->count++] = Observation(sat, slots, 20000000.0 + sat * 1000);
  return epoch;
}

RinexOptions Options(double version, SourceFormat format, bool bds = true) {
  RinexOptions o = InitRinexOptions();
  o.version = version;
  o.sourceFormat = format;
  o.bds = bds;
  o.markerName = "ST01";
  o.programTime = kProgramTime;
  return o;
}

std::string GoldenPath(const std::string& name) {
  return std::string(ZELMOR_FIXTURES) + "/obsmill/golden/" + name;
}

// Whole-line comparison against the expected file; ZELMOR_REGENERATE=1 rewrites it.
void ExpectGolden(const std::string& name, const std::string& text) {
  const std::string path = GoldenPath(name);
  // Any value of the variable counts, even 0, and nothing is compared in such a run. Cases that
  // share a golden file overwrite each other's output then, so it takes a normal run afterwards to
  // show that they agree.
  if (std::getenv("ZELMOR_REGENERATE")) {
    std::ofstream(path, std::ios::binary) << text;
    return;
  }
  const std::vector<std::string> expected = SplitLines(ReadFile(path));
  const std::vector<std::string> actual = SplitLines(text);
  ASSERT_FALSE(expected.empty()) << "missing golden file " << path;
  for (size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
    const std::string e = i < expected.size() ? expected[i] : "<none>";
    const std::string a = i < actual.size() ? actual[i] : "<none>";
    EXPECT_EQ(a, e) << name << " line " << i + 1;
  }
}

struct GoldenCase {
  const char* name;
  // The expected file; cases that must write the same file share one.
  const char* golden;
  double version;
  SourceFormat format;
  bool bds;
  int slots;
};

class ObsGolden : public ::testing::TestWithParam<GoldenCase> {};

// Puts an event between two epochs one second apart, which covers header, epoch and event layout
// in one file. The lint runs before the golden comparison, so a format error is reported as such
// even when the golden file holds the same error.
TEST_P(ObsGolden, HeaderAndEpochsColumnByColumn) {
  const GoldenCase& c = GetParam();
  RinexOptions options = Options(c.version, c.format, c.bds);
  std::stringstream out;
  RinexObsWriter writer(options, 0.0);
  writer.AttachMain(out);
  EXPECT_EQ(writer.WriteEpoch(*MixedEpoch(kNoon, c.slots), kWeek), 1);
  EXPECT_EQ(writer.WriteEvent(kWeek, kNoon + 0.1234567), 1);
  EXPECT_EQ(writer.WriteEpoch(*MixedEpoch(kNoon + 1, c.slots), kWeek), 1);
  writer.Flush();
  InputDecoderState state;
  state.station.x = 423321.6018;
  state.station.y = -5361647.0559;
  state.station.z = 3417282.2556;
  state.station.receiverType = "RX";
  // The station is patched after Flush, since the patch edits header text that must already be in
  // the stream, at the places MainLayout gives.
  PatchObsHeaderStation(out, writer.MainLayout(), state, options);
  writer.FinishHeaders();
  const std::string text = out.str();
  const LintReport lint = LintObservationFile(text);
  for (const std::string& problem : lint.problems) ADD_FAILURE() << problem;
  EXPECT_EQ(lint.epochs, 2);
  EXPECT_EQ(lint.events, 1);
  ExpectGolden(c.golden, text);
}

// The name in each case becomes the suffix of its test, so GoogleTest needs it to be unique and
// made of letters, digits and underscores. That is why it is kept apart from the golden file name,
// which cases may share.
INSTANTIATE_TEST_SUITE_P(
    Versions, ObsGolden,
    // The two receiver-log numberings differ in the decoder only: the same epochs make the same
    // file. RINEX 2 holds no BDS, so the BDS choice leaves its files as they are.
    ::testing::Values(
        GoldenCase{"v302_format3", "v302_format3.rnx", 3.02, SourceFormat::kKr260, true, 2},
        GoldenCase{"v302_format5", "v302_format3.rnx", 3.02, SourceFormat::kKl490, true, 2},
        GoldenCase{"v302_format6", "v302_format6.rnx", 3.02, SourceFormat::kMirel, true, 3},
        GoldenCase{"v210_format3_bds", "v210_format3.rnx", 2.10, SourceFormat::kKr260, true, 2},
        GoldenCase{"v210_format3_nobds", "v210_format3.rnx", 2.10, SourceFormat::kKr260, false, 2},
        GoldenCase{"v210_format6_nobds", "v210_format6.rnx", 2.10, SourceFormat::kMirel, false, 3},
        GoldenCase{"v210_format6_bds", "v210_format6.rnx", 2.10, SourceFormat::kMirel, true, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs of 5 and 12 epochs stand beside one of 40, so the interval has to be found both with and
// without the detector's decision.
TEST(ObsWriter, IntervalFoundAlsoWhereTheDetectorCannotDecide) {
  struct Case {
    std::optional<double> argument;
    int epochs;
    double step;
    const char* interval;
  };
  const Case cases[] = {
      {std::nullopt, 5, 1.0, "     1.000"},   // too short for the detector
      {std::nullopt, 40, 0.5, "     0.500"},  // decided by the detector
      {std::nullopt, 12, 1.0, "     1.000"},
      {0.0, 5, 1.0, "     0.000"},  // as recorded: nothing detected
  };
  for (const Case& c : cases) {
    RinexOptions options = Options(3.02, SourceFormat::kKr260);
    std::stringstream out;
    RinexObsWriter writer(options, c.argument);
    writer.AttachMain(out);
    for (int i = 0; i < c.epochs; ++i) {
      // One gap of three steps does not outvote the rate.
      const double t = kNoon + c.step * (i < 3 ? i : i + 2);
      writer.WriteEpoch(*MixedEpoch(t, 2), kWeek);
    }
    writer.Flush();
    writer.FinishHeaders();
    // The value takes 10 columns and 50 blanks follow, which puts the label at column 61.
    EXPECT_NE(out.str().find(std::string(c.interval) + std::string(50, ' ') + "INTERVAL"),
              std::string::npos)
        << c.argument.value_or(-1.0) << " " << c.epochs;
  }
}

// Every GLONASS satellite written is listed, with the channel its phases were computed with:
// the recording's, else the slot's default; one that first shows after the header was written
// joins the list at the end, in the lines the header kept for it.
// The slots and the code-phase biases are completed in place at the end: a satellite first
// seen, and biases first sent, after the header went out are in it.
TEST(ObsWriter, GlonassHeaderListsEverySatelliteWrittenAndTheBiasesTheStationSent) {
  // The header has to end up with R03 at its told channel and R13 at a default one, although R13
  // shows up only in the last five of the 40 epochs.
  RinexOptions options = Options(3.02, SourceFormat::kKr260);
  std::stringstream out;
  RinexObsWriter writer(options, 0.0);
  GloChannelTable channels;
  channels.fill(kGloChannelUnknown);
  // Slot 3 gets 3 - 7 = -4. Slot 13 stays unknown, so the -2 expected for it below must come from
  // the writer's default.
  for (int slot = 1; slot <= 9; ++slot)
    channels[static_cast<size_t>(slot)] = static_cast<int8_t>(slot - 7);
  writer.SetGlonassChannels(&channels);
  GloCodePhaseBiases biases{};
  // The writer gets the address and reads the values again in FinishHeaders, so this variable must
  // live until then; the assignment further down relies on it.
  writer.SetGlonassBiases(&biases);
  writer.AttachMain(out);
  for (int i = 0; i < 40; ++i) {
    auto epoch = MixedEpoch(kNoon + i, 2);  // R03, channel -4 as told
    // GLONASS slot n has satellite number 67 + n, so 68 + 12 = 80 is R13.
    if (i >= 35) epoch->records[epoch->count++] = Observation(68 + 12, 2, 21000000.0);  // R13
    writer.WriteEpoch(*epoch, kWeek);
  }
  writer.Flush();
  const std::string blank = " C1C          C1P          C2C          C2P         ";
  EXPECT_NE(out.str().find(blank + std::string(8, ' ') + "GLONASS COD/PHS/BIS \n"),
            std::string::npos);
  // Only two of the four biases are sent; the other two must stay blank in the header, not turn
  // into zeros.
  biases = {19.06, std::nullopt, -0.5, std::nullopt};
  const size_t before = out.str().size();
  writer.FinishHeaders();
  const std::string text = out.str();
  // Completing the header may not change its length, or the epochs behind it would be overwritten
  // or shifted.
  EXPECT_EQ(text.size(), before);
  EXPECT_NE(text.find("  2 R03 -4 R13 -2" + std::string(43, ' ') + "GLONASS SLOT / FRQ #\n"),
            std::string::npos)
      << text.substr(0, 2000);
  EXPECT_NE(text.find(" C1C   19.060 C1P          C2C   -0.500 C2P         " + std::string(8, ' ') +
                      "GLONASS COD/PHS/BIS \n"),
            std::string::npos)
      << text.substr(0, 2000);
  const LintReport lint = LintObservationFile(text);
  for (const std::string& problem : lint.problems) ADD_FAILURE() << problem;
  EXPECT_EQ(lint.glonassSlots, (std::set<std::string>{"R03", "R13"}));
}

TEST(ObsWriter, EventEpochLines) {
  for (double version : {3.02, 2.10}) {
    RinexOptions options = Options(version, SourceFormat::kKr260);
    std::stringstream out;
    RinexObsWriter writer(options, std::nullopt);
    writer.AttachMain(out);
    // The refused event uses up no number: the first one written below is still called # 1.
    EXPECT_EQ(writer.WriteEvent(kWeek, kNoon), 0) << "no event before the first epoch";
    writer.WriteEpoch(*MixedEpoch(kNoon, 2), kWeek);
    writer.WriteEvent(kWeek, kNoon + 0.1234567);
    writer.WriteEvent(kWeek, kNoon + 0.5);
    writer.Flush();
    const std::vector<std::string> lines = SplitLines(out.str());
    std::vector<std::string> events;
    for (size_t i = 0; i < lines.size(); ++i) {
      // Flag 5 followed by a count of 1 marks an event with one header line after it, so the next
      // line is its comment. Two events give the four entries checked below.
      if (lines[i].find("  5  1") != std::string::npos) {
        events.push_back(lines[i]);
        events.push_back(lines[i + 1]);
      }
    }
    ASSERT_EQ(events.size(), 4u);
    if (version > 3) {
      EXPECT_EQ(events[0], "> 2024 01 01 12 00  0.1234567  5  1                     ");
    } else {
      EXPECT_EQ(events[0], " 24 01 01 12 00  0.1234567  5  1");
    }
    EXPECT_EQ(events[1],
              "Manual Event # 1                                            COMMENT             ");
    EXPECT_EQ(events[3],
              "Manual Event # 2                                            COMMENT             ");
  }
}

// A RINEX 2 epoch line has room for 12 satellites, so the thirteenth must move to a continuation
// line, where 32 blanks bring it under the first.
TEST(ObsWriter, ThirteenSatellitesContinueAfterThirtyTwoBlanks) {
  RinexOptions options = Options(2.10, SourceFormat::kKr260, false);
  std::stringstream out;
  RinexObsWriter writer(options, 0.0);
  writer.AttachMain(out);
  ObsEpoch epoch;
  epoch.time = kNoon;
  for (int sat = 1; sat <= 13; ++sat) epoch.records[epoch.count++] = Observation(sat, 2, 2e7 + sat);
  writer.WriteEpoch(epoch, kWeek);
  writer.Flush();
  const std::string text = out.str();
  EXPECT_NE(text.find(" 24 01 01 12 00  0.0000000  0 13G01G02G03G04G05G06G07G08G09G10G11G12\n"
                      "                                G13\n"),
            std::string::npos);
  EXPECT_TRUE(LintObservationFile(text).problems.empty());
}

TEST(ObsWriter, EpochSecondsNeverReadSixty) {
  RinexOptions options = Options(3.02, SourceFormat::kKr260);
  std::stringstream out;
  RinexObsWriter writer(options, 0.0);
  writer.AttachMain(out);
  // With seven decimals 59.99999996 rounds to 60.0000000, so the writer must carry into the next
  // minute and print 12:01 and 0.0000000.
  writer.WriteEpoch(*MixedEpoch(kNoon + 59.99999996, 2), kWeek);
  // The counterpart: 0.999 seconds past the minute must not be rounded up or carried.
  writer.WriteEpoch(*MixedEpoch(kNoon + 60.999, 2), kWeek);
  writer.Flush();
  EXPECT_NE(out.str().find("> 2024 01 01 12 01  0.0000000"), std::string::npos);
  EXPECT_NE(out.str().find("> 2024 01 01 12 01  0.9990000"), std::string::npos);
}

TEST(ObsWriter, OlderAndEqualEpochsAreRefusedAcrossWeeks) {
  RinexOptions options = Options(3.02, SourceFormat::kKr260);
  std::stringstream out;
  RinexObsWriter writer(options, 0.0);
  writer.AttachMain(out);
  EXPECT_EQ(writer.WriteEpoch(*MixedEpoch(100.0, 2), kWeek + 1), 1);
  EXPECT_EQ(writer.WriteEpoch(*MixedEpoch(100.0, 2), kWeek + 1), -1);
  EXPECT_EQ(writer.WriteEpoch(*MixedEpoch(50.0, 2), kWeek + 1), -1);
  // The seconds are larger than the last epoch's but the week is earlier, so comparing seconds
  // alone would wrongly accept this one.
  EXPECT_EQ(writer.WriteEpoch(*MixedEpoch(604000.0, 2), kWeek), -1);
  // Here the seconds are smaller but the week is later, so the epoch is newer and gets written.
  EXPECT_EQ(writer.WriteEpoch(*MixedEpoch(10.0, 2), kWeek + 2), 1);
}

// Counts the results of WriteEpoch: 1 as written, 0 as dropped by the interval. A refusal, -1,
// would show in neither.
struct IntervalRun {
  int written = 0;
  int dropped = 0;
  std::string text;
};

// Feeds count epochs, step seconds apart from noon plus offset, through a fresh writer and returns
// the finished text. If eventAfter is the index of an epoch, an event follows it by 0.3 s; the
// default of -1 matches no index.
IntervalRun RunEpochs(std::optional<double> interval, double step, double offset, int count,
                      int eventAfter = -1) {
  RinexOptions options = Options(3.02, SourceFormat::kKr260);
  std::stringstream out;
  RinexObsWriter writer(options, interval);
  writer.AttachMain(out);
  IntervalRun run;
  for (int i = 0; i < count; ++i) {
    const int r = writer.WriteEpoch(*MixedEpoch(kNoon + offset + i * step, 2), kWeek);
    run.written += r == 1;
    run.dropped += r == 0;
    if (i == eventAfter) writer.WriteEvent(kWeek, kNoon + offset + i * step + 0.3);
  }
  writer.Flush();
  writer.FinishHeaders();
  run.text = out.str();
  return run;
}

// Finds the first line whose label, from column 61, starts with the given text. Without a match
// the result is empty, so a substr(0, n) on it fails the comparison, while a substr from a later
// column would throw.
std::string HeaderLine(const std::string& text, const std::string& label) {
  for (const std::string& line : SplitLines(text)) {
    if (line.size() > 60 && line.substr(60).rfind(label, 0) == 0) return line;
  }
  return {};
}

// No run here may lose an epoch, so written has to equal the count passed in. They differ in the
// interval asked for, the true rate and the offset from whole seconds.
TEST(IntervalDetection, Cases) {
  // 1 Hz, automatic: everything kept, INTERVAL 1.000.
  IntervalRun automatic = RunEpochs(std::nullopt, 1.0, 0.0, 40);
  EXPECT_EQ(automatic.written, 40);
  EXPECT_EQ(HeaderLine(automatic.text, "INTERVAL").substr(0, 10), "     1.000");
  // Epochs on half seconds with the automatic interval: detected, nothing dropped.
  IntervalRun offGrid = RunEpochs(std::nullopt, 1.0, 0.5, 40);
  EXPECT_EQ(offGrid.written, 40);
  // 0.2 chosen on 1 Hz: R < S, nothing dropped.
  IntervalRun smaller = RunEpochs(0.2, 1.0, 0.0, 40);
  EXPECT_EQ(smaller.written, 40);
  // The header states the rate found in the data, 1.000, and not the 0.2 that was asked for.
  EXPECT_EQ(HeaderLine(smaller.text, "INTERVAL").substr(0, 10), "     1.000");
  // As recorded: INTERVAL stays 0.
  IntervalRun recorded = RunEpochs(0.0, 1.0, 0.0, 30);
  EXPECT_EQ(recorded.written, 30);
  EXPECT_EQ(HeaderLine(recorded.text, "INTERVAL").substr(0, 10), "     0.000");
  // 5 Hz automatic: 0.2 s.
  IntervalRun fast = RunEpochs(std::nullopt, 0.2, 0.0, 40);
  EXPECT_EQ(fast.written, 40);
  EXPECT_EQ(HeaderLine(fast.text, "INTERVAL").substr(0, 10), "     0.200");
}

TEST(IntervalDetection, ChosenIntervalRestartsTheFileAndKeepsItsMarks) {
  // Sixty epochs cover seconds 0 to 59, and the event after index 3 falls at 3.3 s.
  IntervalRun five = RunEpochs(5.0, 1.0, 0.0, 60, 3);
  const LintReport lint = LintObservationFile(five.text);
  EXPECT_TRUE(lint.problems.empty());
  // Epoch 22 (second 21) is off the grid; the first kept is second 25; then 30, ..., 55.
  EXPECT_EQ(lint.epochs, 7);
  // The event is older than the first epoch kept, at 25 s, so it must survive the restart although
  // the epochs around it do not.
  EXPECT_EQ(lint.events, 1);
  EXPECT_EQ(HeaderLine(five.text, "INTERVAL").substr(0, 10), "     5.000");
  // The restart also has to move the first observation time from 12:00:00 to 12:00:25.
  EXPECT_EQ(HeaderLine(five.text, "TIME OF FIRST OBS").substr(0, 43),
            "  2024     1     1    12     0   25.0000000");
  EXPECT_EQ(HeaderLine(five.text, "TIME OF LAST OBS").substr(0, 43),
            "  2024     1     1    12     0   55.0000000");
  EXPECT_NE(five.text.find("Manual Event # 1"), std::string::npos);
}

// In the dual-antenna format the third slot belongs to the second antenna, and only that slot may
// reach the second file. Both satellites are filled with three slots, then the third gets a range
// and a code of its own.
TEST(ObsWriter, SecondAntennaFileCarriesSlotTwo) {
  RinexOptions options = Options(3.02, SourceFormat::kKr360DualAntenna);
  std::stringstream main;
  std::stringstream second;
  RinexObsWriter writer(options, std::nullopt);
  writer.AttachMain(main);
  writer.AttachSecondAntenna(second);
  ObsEpoch epoch;
  epoch.time = kNoon;
  // The second antenna tracks GPS L1 and BDS B2: each goes under its own code.
  int band = 0;
  SatObservation gps = Observation(5, 3, 2e7);
  gps.pseudorange[2] = 21000000.5;
  gps.code[2] = static_cast<uint8_t>(ObsCodeFromText("1C", band));
  SatObservation bds = Observation(40, 3, 3e7);
  bds.pseudorange[2] = 31000000.5;
  bds.code[2] = static_cast<uint8_t>(ObsCodeFromText("7I", band));
  epoch.records[epoch.count++] = gps;
  epoch.records[epoch.count++] = bds;
  writer.WriteEpoch(epoch, kWeek);
  writer.Flush();
  const std::vector<std::string> lines = SplitLines(second.str());
  // Guards the indexing from the end: the last two lines are the satellites, G05 before C08, below
  // the epoch line.
  ASSERT_GE(lines.size(), 3u);
  const std::string g05 = lines[lines.size() - 2];
  const std::string c08 = lines[lines.size() - 1];
  EXPECT_EQ(g05.substr(0, 19), "G05  21000000.500  ");
  // BDS declares another code ahead of 7I, so the four 16-column fields of that code are blank: 3
  // + 64 = 67 is where the B2 range starts.
  EXPECT_EQ(c08.substr(0, 3 + 64), "C08" + std::string(64, ' '));
  EXPECT_EQ(c08.substr(67, 16), "  31000000.500  ");
  EXPECT_TRUE(LintObservationFile(second.str()).problems.empty());
}

TEST(ObsWriter, FieldsBlankForZeroHugeAndNonFinite) {
  // A zero value blanks the whole field, including the loss-of-lock digit that was asked for.
  EXPECT_EQ(ObsValueField(0.0, 1), std::string(16, ' '));
  EXPECT_EQ(ObsValueField(1e9, 0), std::string(16, ' '));
  EXPECT_EQ(ObsValueField(std::nan(""), 0), std::string(16, ' '));
  EXPECT_EQ(ObsValueField(HUGE_VAL, 0), std::string(16, ' '));
  // The field is 14 columns of value, then the digit and a blank: -12.500 with flag 1 ends in
  // "-12.5001 ".
  EXPECT_EQ(ObsValueField(-12.5, 1), "       -12.5001 ");
  EXPECT_EQ(ObsValueField(12.5, 0), "        12.500  ");
}

// Every value a field holds is printf's "%14.3f" followed by the LLI digit or a blank, and a
// blank; the widest value printf writes one character wider, and so does the field.
TEST(ObsWriter, FieldsAgreeWithPrintf) {
  // These sit at the edges: ties in the third decimal, a carry that widens the number, and 1e-300,
  // which prints as 0.000 but is not zero and so is not blanked.
  std::vector<double> values = {
      -999999999.9994, -999999999.9995, -999999999.99951, 999999999.9995,     -0.0004,
      0.0005,          -0.0005,         21131353.9765,    -111046086.0078125, 1e-300};
  // The fixed seed makes a failure repeatable; the multiplication wraps modulo 2^64, which is well
  // defined for unsigned integers.
  uint64_t seed = 99;
  for (int i = 0; i < 5000; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // The upper 53 bits divided by 2^53 give an exact double from 0 up to, but not including, 1.
    const double unit = static_cast<double>(seed >> 11) / 9007199254740992.0;
    // The power runs from 0 to 9, so magnitudes stay within 5e8 and below the limit where fields
    // are blanked.
    values.push_back((unit - 0.5) * std::pow(10.0, static_cast<int>(seed % 10)));
    // Multiples of 1/256 are exact in binary and include true ties, such as 0.0625 halfway between
    // 0.062 and 0.063, where the rounding rule decides.
    values.push_back(std::round(unit * 1e6) / 256.0 - 2000.0);
  }
  for (double v : values) {
    // 10 and -1 lie outside the single digit a field can hold and must give a blank, as 0 does.
    for (int lli : {0, 1, 9, 10, -1}) {
      char expected[64];
      std::snprintf(expected, sizeof expected, "%14.3f%c ", v,
                    lli > 0 && lli <= 9 ? static_cast<char>('0' + lli) : ' ');
      ASSERT_EQ(ObsValueField(v, lli), expected) << v << " " << lli;
    }
  }
}

TEST(PositionList, LineAndHeaderPatch) {
  InputDecoderState state;
  state.currentWeek = kWeek;
  state.currentSeconds = kNoon + 1.5;
  state.station.x = 1.0;
  std::ostringstream pos;
  WritePosLine(pos, state);
  EXPECT_EQ(pos.str(),
            "2295 129601.500 2024 01 01 12 00  1.500         1.0000        0.0000        0.0000\n");
  // A garbage antenna height does not grow the patched line into the next one.
  RinexOptions options = Options(3.02, SourceFormat::kKr260);
  std::stringstream out;
  RinexObsWriter writer(options, 0.0);
  writer.AttachMain(out);
  writer.WriteEpoch(*MixedEpoch(kNoon, 2), kWeek);
  writer.Flush();
  // Close to the largest float, this would need 39 digits before the decimal point, far more than
  // its header field has.
  state.station.antennaHeight = 3e38f;
  state.station.antennaType = "QZVHN4603";
  PatchObsHeaderStation(out, writer.MainLayout(), state, options);
  writer.FinishHeaders();
  EXPECT_TRUE(LintObservationFile(out.str()).problems.empty());
  // From column 21 the type fills 16 columns, the default radome NONE the next 4, and the
  // remaining 20 are blank.
  EXPECT_EQ(HeaderLine(out.str(), "ANT # / TYPE").substr(20, 40),
            "QZVHN4603       NONE                    ");
}

}  // namespace

namespace {

// ANT # / TYPE: number and type in 20 columns each, the type in the IGS form with its radome in
// the type's last 4 columns, and columns 41-60 blank.
TEST(ObsWriter, AntennaTypeInItsIgsColumns) {
  struct Case {
    const char* number;
    const char* type;
    const char* field;  // columns 1-40
  };
  const Case cases[] = {
      {"", "ADVNULLANTENNA", "                    ADVNULLANTENNA  NONE"},
      {"1234", "LEIAR25.R3      NONE", "1234                LEIAR25.R3      NONE"},
      {"", "JAVGRANT_G5T NONE", "                    JAVGRANT_G5T    NONE"},
      {"", "TRM59800.00 SCIS  ", "                    TRM59800.00     SCIS"},
      {"", "", "                                        "},
      {"", "A MODEL NAME OF 24 CHARS", "                    A MODEL NAME OF 24 C"},
  };
  // The last argument is the radome for a type that names none. SCIS is moved to columns 37-40 and
  // its trailing blanks go, an empty type gets no radome, and a name longer than 20 characters is
  // cut and leaves no room for one.
  for (const Case& c : cases) {
    const std::string record = AntennaTypeRecord(c.number, c.type, "NONE");
    EXPECT_EQ(record, std::string(c.field) + std::string(20, ' ') + "ANT # / TYPE        ")
        << c.type;
  }
}

TEST(RinexLintSelfCheck, CatchesASatelliteShortOfItsDeclaredFields) {
  std::vector<std::string> lines = SplitLines(ReadFile(GoldenPath("v210_format6.rnx")));
  // The untouched file must pass first, so that the problem found below can only come from the
  // line removed.
  ASSERT_TRUE(LintObservationFile(ReadFile(GoldenPath("v210_format6.rnx"))).problems.empty());
  // Drop the third line of the first satellite: 8 fields where the header declares 12.
  size_t end = 0;
  while (lines[end].find("END OF HEADER") == std::string::npos) ++end;
  // Counting from END OF HEADER, the first line is the epoch line and the next three belong to the
  // first satellite, so offset 4 is its third.
  lines.erase(lines.begin() + static_cast<long>(end) + 4);
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  EXPECT_FALSE(LintObservationFile(text).problems.empty());
}

}  // namespace

#include "obsmill/ConversionRun.h"
#include "platform/RealClock.h"
#include "tests/common/TempFolder.h"

#include <filesystem>

namespace {

// Every golden file, and every file the tests' real recordings convert to in both versions,
// keeps each line inside the standard's columns.
TEST(RinexColumns, GoldenFilesAndRealRecordingsStayInsideTheirColumns) {
  const std::filesystem::path fixtures = std::string(ZELMOR_FIXTURES) + "/obsmill";
  for (const auto& golden : std::filesystem::directory_iterator(fixtures / "golden")) {
    for (const std::string& problem : LintColumns(ReadFile(golden.path().string())))
      ADD_FAILURE() << golden.path().filename() << ": " << problem;
  }
  // A startWeek of 0 means that the request keeps its own start time. The RTCM 3 entries give one,
  // as their observation messages carry no week number: week 2240 plus 176962 s is 2022-12-13
  // 01:09:22.
  struct Recording {
    const char* fixture;
    SourceFormat format;
    int startWeek;
    double startSeconds;
  };
  const Recording recordings[] = {
      {"rcvr1_session.dat", SourceFormat::kKr260, 0, 0.0},
      {"multi_gnss_2023.bin", SourceFormat::kKl490, 0, 0.0},
      {"multi_gnss_2023.bin", SourceFormat::kMirel, 0, 0.0},
      {"multi_gnss_2023.bin", SourceFormat::kKr360DualAntenna, 0, 0.0},
      {"ephemeris_only.bin", SourceFormat::kKr260, 0, 0.0},
      {"rtcm3/qzsl6tool_20221213-010900_oem729.rtcm", SourceFormat::kRtcm3, 2240, 176962.0},
      {"rtcm3/gpsd_rtcm3-2.log", SourceFormat::kRtcm3, 2240, 176962.0},
      {"ubx/qzsl6tool_20230919-114418_zedf9p.ubx", SourceFormat::kUbx, 0, 0.0},
      {"ubx/pygnssutils_testobsnavdata.ubx", SourceFormat::kUbx, 0, 0.0},
  };
  for (const Recording& r : recordings) {
    for (const double version : {3.02, 2.10}) {
      // A new folder for each conversion keeps the files of one version or format from mixing with
      // those of another.
      TempFolder out;
      ConversionRequest request;
      request.sourcePath = (fixtures / r.fixture).string();
      request.saveFolder = out.Path();
      request.stationName = "real";
      request.sourceFormat = r.format;
      request.rinexVersion = version;
      if (r.startWeek != 0) {
        request.startWeek = r.startWeek;
        request.startSeconds = r.startSeconds;
      }
      // Also new each time, so no leap second value passes from one recording to the next.
      LeapSecondCarry leap;
      const ConversionResult result =
          ConvertRecording(request, leap, nullptr, platform::RealClock());
      for (const std::string& file : result.files) {
        // The position list is not a RINEX file, so the column rules do not apply to it. The
        // length test comes first because the subtraction would wrap around for a shorter name.
        if (file.size() > 4 && file.substr(file.size() - 4) == ".pos") continue;
        for (const std::string& problem : LintColumns(ReadFile(file)))
          ADD_FAILURE() << r.fixture << " " << version << " " << file << ": " << problem;
      }
    }
  }
}

}  // namespace
