/*
 * Runs CMarkPositioner from end to end on text held in memory: a GGA track and a RINEX file with
 * mark events go in, and the written lines and the run summary are checked. Track and MarkAt make
 * the two inputs on one UTC time scale, so a mark's expected position follows from the formula of
 * the track. RunDialog writes just the positioned marks in a chosen format, while RunBatch writes
 * the GGA sentences with each mark's position and time records placed among them. Lines and
 * RecordBody then take that output apart, and RecordBody checks the CRC on the way.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "epochfit/CMarkPositioner.h"
#include "epochfit/MarkFit.h"
#include "epochfit/MarkOutputForms.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/GnssHelpers.h"
#include "tests/epochfit/GgaFixtureWriter.h"
#include "tests/epochfit/RinexFixtureWriter.h"

namespace {

// Tolerance in degrees for fitted latitudes, of the order of the last decimal that the format 0
// line prints.
constexpr double kDegrees = 1e-9;

// The mark epoch of a mark at the given UTC time of day on 2017-06-12 (or later days).
std::string MarkAt(double utcDaySeconds, int number, int version = 2) {
  // RINEX epochs carry GPS time, here 18 s ahead of UTC. A mark at 86395 s UTC becomes 86413 s, so
  // it is written as 00:00:13 on the 13th.
  const double gps = utcDaySeconds + 18.0;
  const int day = 12 + static_cast<int>(gps / 86400.0);
  const double rest = std::fmod(gps, 86400.0);
  const int hour = static_cast<int>(rest / 3600.0);
  const int minute = static_cast<int>((rest - hour * 3600.0) / 60.0);
  const fixture::Epoch t{2017, 6, day, hour, minute, rest - hour * 3600.0 - minute * 60.0};
  return version == 2 ? fixture::V2EventEpoch(t, number) : fixture::V3EventEpoch(t, number);
}

// A straight track: 1e-4 degree north and 2e-4 degree east per second from 22.5, 113.25.
fixture::GgaEpoch Straight(double t, double start = 36000.0) {
  // Position depends on the distance from start, not on the first epoch written, so two tracks
  // made with the same start lie on one line even with a gap between them.
  const double s = t - start;
  return {t,      22.5 + 1e-4 * s, 113.25 + 2e-4 * s, 50.0 + 0.1 * s, 4, 10 + static_cast<int>(s),
          0.5 * s};
}

std::string Track(double from, double to, double step, fixture::GgaEpoch (*epoch)(double, double),
                  double start) {
  std::string text;
  // The small allowance keeps the epoch at the end of the range when repeated adding leaves t a
  // hair above it. Both ends are included: 36000 to 36005 in steps of 1 gives six sentences.
  for (double t = from; t <= to + 1e-9; t += step) {
    text += fixture::GgaSentence(epoch(t, start));
  }
  return text;
}

struct RunOutcome {
  std::string output;
  CMarkPositioner::RunSummary summary;
};

// Each run gets its own positioner and fresh streams, so nothing carries over from one run to the
// next, even inside a single test.
RunOutcome RunDialog(const std::string& gga, const std::string& rinex, int format) {
  std::istringstream ggaIn(gga);
  std::istringstream rinexIn(rinex);
  std::ostringstream out;
  CMarkPositioner positioner;
  positioner.Reset();
  positioner.SetOutputFormat(format);
  const CMarkPositioner::RunSummary summary = positioner.ProcessMarksOnly(ggaIn, rinexIn, out);
  return {out.str(), summary};
}

RunOutcome RunBatch(const std::string& gga, const std::string& rinex) {
  std::istringstream ggaIn(gga);
  std::istringstream rinexIn(rinex);
  std::ostringstream out;
  CMarkPositioner positioner;
  positioner.Reset();
  const CMarkPositioner::RunSummary summary = positioner.ProcessMergedStream(ggaIn, rinexIn, out);
  return {out.str(), summary};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // getline drops the '\n' but leaves the '\r', so adding '\n' restores the original CRLF
    // ending. A last line without an ending gains one here, so a test on a missing line end must
    // look at the raw output instead.
    lines.push_back(line + "\n");
  }
  return lines;
}

// Checks the "*XXXXXXXX" CRC of a record line and returns its text without it.
std::string RecordBody(const std::string& line) {
  // A line without '*' is reported and handed back whole, so that the caller's own comparison
  // still runs and shows its text.
  const size_t star = line.find('*');
  EXPECT_NE(star, std::string::npos) << line;
  if (star == std::string::npos) {
    return line;
  }
  const std::string crc =
      platform::Format("%08X", Crc32(std::string_view(line).substr(1, star - 1)));
  EXPECT_EQ(line.substr(star + 1), crc + "\r\n") << line;
  return line.substr(0, star);
}

// The latitude fitted by the dialog run's format 0 line.
double LatitudeOfLine(const std::string& line) {
  // stod skips the blanks after the sign and stops at the gap before LON, so no end position is
  // needed.
  return std::stod(line.substr(line.find("LAT =") + 5));
}

class SmallCase : public testing::Test {
 protected:
  // GGA at 10:00:00 to 10:00:05; marks at 10:00:01.5 and 10:00:01.7 (between the same two
  // epochs) and at 10:00:10, after the track.
  std::string gga_ = Track(36000.0, 36005.0, 1.0, Straight, 36000.0);
  // In GPS time the first mark is 36001.5 + 18 = 36019.5 s into Monday, or 86400 + 36019.5 =
  // 122419.5 s into week 1953, the value the records below carry.
  std::string rinex_ =
      fixture::V2Header(8) + MarkAt(36001.5, 1) + MarkAt(36001.7, 2) + MarkAt(36010.0, 3);
};

// At 1.5 s the track stands at 22.5 + 1.5e-4 = 22.50015 and 113.25 + 3e-4 = 113.2503. The GGA
// altitude is 50.15, and the format 0 height adds the undulation of 2.000 to give 52.15.
TEST_F(SmallCase, DialogFormsByteForByte) {
  EXPECT_EQ(RunDialog(gga_, rinex_, 0).output,
            "1    ,100001.50, LAT = 22.500150000  LON = 113.250300000  H = 52.1500\r\n"
            "2    ,100001.70, LAT = 22.500170000  LON = 113.250340000  H = 52.1700\r\n");
  const std::string gga = RunDialog(gga_, rinex_, 1).output;
  EXPECT_EQ(gga,
            "$GNGGA,100001.50,2230.0090000,N,11315.0180000,E,4,0,1.0,50.150,M,2.000,M,0.0,*6A\r\n"
            "$GNGGA,100001.70,2230.0102000,N,11315.0204000,E,4,0,1.0,50.170,M,2.000,M,0.0,*6F\r\n");
  for (const std::string& line : Lines(gga)) {
    EXPECT_TRUE(CheckNmeaChecksum(line.substr(0, line.size() - 2))) << line;
  }
  const RunOutcome ecef = RunDialog(gga_, rinex_, 2);
  EXPECT_EQ(ecef.output,
            "1    ,100001.50, X = -2327265.5005  Y =  5416778.9616  Z =  2425692.2818\r\n"
            "2    ,100001.70, X = -2327268.9549  Y =  5416776.5751  Z =  2425694.3357\r\n");
  // The mark after the track is counted in marks although it gets no line and is not in
  // positioned.
  EXPECT_EQ(ecef.summary.marks, 3);
  EXPECT_EQ(ecef.summary.positioned, 2);
}

TEST_F(SmallCase, MergedStreamKeepsEveryMarkInOrder) {
  const RunOutcome run = RunBatch(gga_, rinex_);
  const std::vector<std::string> input = Lines(gga_);
  const std::vector<std::string> lines = Lines(run.output);
  // Six GGA sentences and two records for each of three marks make twelve lines.
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], input[0]);
  EXPECT_EQ(lines[1], input[1]);
  EXPECT_EQ(
      RecordBody(lines[2]),
      "#MARKPOSA,COM2,0,0.0,FREEWHEELING,1953,122419.500,00000000,0,1;SOL_COMPUTED,NARROW_INT,"
      "22.50015000000,113.25030000000,52.1500,0.0000,WGS84,0.1000,0.1000,0.2000,\"0000\",1.000,0,"
      "12,12,12,12,0,0,0,0");
  EXPECT_EQ(RecordBody(lines[3]),
            "#MARKTIMEA,COM2,0,0.0,FREEWHEELING,1953,122419.500,00000000,0,1;1953,122419.500000,0,"
            "0,-18,VALID");
  EXPECT_EQ(RecordBody(lines[4]).substr(0, 82),
            "#MARKPOSA,COM2,0,0.0,FREEWHEELING,1953,122419.700,00000000,0,1;SOL_COMPUTED,NARROW");
  EXPECT_NE(lines[4].find("22.50017000000,113.25034000000,52.1700"), std::string::npos);
  EXPECT_EQ(RecordBody(lines[5]).substr(0, 64),
            "#MARKTIMEA,COM2,0,0.0,FREEWHEELING,1953,122419.700,00000000,0,1;");
  // Four record lines now stand between the second and third epochs, so input sentence i is found
  // at output line i + 4.
  for (size_t i = 2; i < 6; ++i) {
    EXPECT_EQ(lines[i + 4], input[i]);
  }
  // The mark after the track keeps its place with a record that says it has no position.
  EXPECT_EQ(RecordBody(lines[10]),
            "#MARKPOSA,COM2,0,0.0,FREEWHEELING,1953,122428.000,00000000,0,1;INSUFFICIENT_OBS,NONE,"
            "0.00000000000,0.00000000000,0.0000,0.0000,WGS84,0.0000,0.0000,0.0000,\"0000\",0.000,0,"
            "0,0,0,0,0,0,0,0");
  EXPECT_EQ(RecordBody(lines[11]),
            "#MARKTIMEA,COM2,0,0.0,FREEWHEELING,1953,122428.000,00000000,0,1;1953,122428.000000,0,"
            "0,-18,VALID");
  EXPECT_TRUE(run.summary.headerFound);
}

// Both modes fit five epochs but centre them differently. For a mark at 36000.4 the dialog takes
// two epochs before it and three after, and the batch takes three before and two after.
TEST(Positioner, WindowsOfTheDialogAndTheBatch) {
  // Not a polynomial, so each window gives its own value.
  auto wavy = [](double t, double) {
    return fixture::GgaEpoch{t, 22.5 + 1e-5 * std::sin(t), 113.25, 50.0, 4, 12, 1.0};
  };
  const std::string gga = Track(35990.0, 36010.0, 1.0, wavy, 0.0);
  const std::string rinex = fixture::V3Header() + MarkAt(36000.4, 1, 3);
  // Builds the expected window by hand. Its latitudes are rounded to 1e-7 minute because that
  // rounding can shift a value by about 0.8e-9 degree, nearly the whole of kDegrees.
  auto windowOf = [&](std::vector<double> times) {
    std::vector<EpochRecord> window;
    for (double t : times) {
      EpochRecord e;
      e.trackTime = t;
      // As the GGA text carries it: minutes with seven decimals.
      e.latitude = 22.0 + std::round((0.5 + 1e-5 * std::sin(t)) * 60e7) / 60e7;
      e.solutionClass = 4;
      window.push_back(e);
    }
    return window;
  };
  const double dialog = FitMark(windowOf({35999, 36000, 36001, 36002, 36003}), 36000.4).latitude;
  const double batch = FitMark(windowOf({35998, 35999, 36000, 36001, 36002}), 36000.4).latitude;
  // Without this gap of ten times the tolerance the checks below could pass with either window and
  // would prove nothing.
  ASSERT_GT(std::fabs(dialog - batch), 1e-8);
  EXPECT_NEAR(LatitudeOfLine(RunDialog(gga, rinex, 0).output), dialog, kDegrees);
  const std::string merged = RunBatch(gga, rinex).output;
  // Eleven is the length of "NARROW_INT,", so the number read next is the latitude.
  const size_t at = merged.find("NARROW_INT,") + 11;
  EXPECT_NEAR(std::stod(merged.substr(at)), batch, kDegrees);
}

// Times of day are unwrapped along the track: a mark 13 h after the track's start, and marks
// on both sides of midnight, take the epochs of their own time.
TEST(Positioner, LongRecordingsAcrossTwelveHoursAndMidnight) {
  // The sentence carries the wrapped time of day while the position follows the running time.
  // Times one day apart therefore read alike but differ by 86400 * 1e-6 = 0.0864 degree, which
  // shows up a match with the wrong day.
  auto drifting = [](double t, double) {
    return fixture::GgaEpoch{
        std::fmod(t, 86400.0), 10.0 + 1e-6 * t, 20.0 + 2e-6 * t, 100.0, 4, 12, 1.0};
  };
  const std::string gga = Track(0.0, 93600.0, 10.0, drifting, 0.0);
  // This observation epoch is at 00:00:23 GPS, or 00:00:05 UTC, so the RINEX file begins close to
  // the track's start and 13 hours before its first mark.
  std::string rinex =
      fixture::V2Header(8) + fixture::V2ObsEpoch({2017, 6, 12, 0, 0, 23.0}, {"G01"}, {2});
  // These are 13:00:05, 23:59:55 and 01:00:05 on the next day, each midway between two ten-second
  // epochs. The last has a namesake at 3605 s on the first day, which the track also covers.
  const double marks[] = {46805.0, 86395.0, 90005.0};
  for (int i = 0; i < 3; ++i) {
    rinex += MarkAt(marks[i], i + 1);
  }
  const std::vector<std::string> lines = Lines(RunDialog(gga, rinex, 0).output);
  ASSERT_EQ(lines.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(LatitudeOfLine(lines[i]), 10.0 + 1e-6 * marks[i], kDegrees) << lines[i];
  }
}

TEST(Positioner, MarksWithoutPositionKeepTheirPlaceInTheBatch) {
  std::string gga = Track(36000.0, 36010.0, 1.0, Straight, 36000.0);
  // The same start as before continues the straight line after a gap of 90 s.
  gga += Track(36100.0, 36110.0, 1.0, Straight, 36000.0);
  // The marks fall before the track, inside its first part, in the gap, inside its second part and
  // after its end, so only the second and fourth can be positioned.
  const std::string rinex = fixture::V2Header(8) + MarkAt(35990.0, 1) + MarkAt(36005.5, 2) +
                            MarkAt(36050.0, 3) + MarkAt(36105.25, 4) + MarkAt(36200.0, 5);
  const RunOutcome run = RunBatch(gga, rinex);
  std::vector<std::string> positions;
  int times = 0;
  for (const std::string& line : Lines(run.output)) {
    if (line.rfind("#MARKPOSA,", 0) == 0) {
      positions.push_back(RecordBody(line));
    } else if (line.rfind("#MARKTIMEA,", 0) == 0) {
      ++times;
    }
  }
  ASSERT_EQ(positions.size(), 5u);
  // A time record is written for marks without a position too.
  EXPECT_EQ(times, 5);
  const bool computed[] = {false, true, false, true, false};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(positions[i].find(";SOL_COMPUTED,") != std::string::npos, computed[i])
        << positions[i];
  }
  // The fourth mark is 105.25 s from the start: 22.5 + 0.010525 and 113.25 + 0.02105.
  EXPECT_NE(positions[3].find("22.51052500000,113.27105000000"), std::string::npos) << positions[3];
  EXPECT_EQ(run.summary.positioned, 2);
}

TEST(Positioner, LastSentenceWithoutLineEndIsUsedAndCopied) {
  std::string gga = Track(36000.0, 36005.0, 1.0, Straight, 36000.0);
  // Cuts the final CRLF. The mark at 36004.5 lies in the last interval, so it can be positioned
  // only if the unterminated sentence at 36005 is read.
  gga.resize(gga.size() - 2);
  const std::string rinex = fixture::V2Header(8) + MarkAt(36004.5, 1);
  const RunOutcome run = RunBatch(gga, rinex);
  EXPECT_EQ(run.summary.positioned, 1);
  // Comparing the raw tails shows that the copy adds no line end of its own.
  EXPECT_EQ(run.output.substr(run.output.size() - 20), gga.substr(gga.size() - 20));
}

TEST(Positioner, MarkOnAnEpochIsNeverNan) {
  const std::string gga = Track(36000.0, 36005.0, 1.0, Straight, 36000.0);
  // The mark has the time of the third epoch, so the fit must return that epoch's values: 22.5002,
  // 113.2504 and 50.2 + 2.0 = 52.2.
  const std::string rinex = fixture::V2Header(8) + MarkAt(36002.0, 7);
  const std::string output = RunBatch(gga, rinex).output;
  EXPECT_EQ(output.find("nan"), std::string::npos);
  EXPECT_NE(output.find("SOL_COMPUTED,NARROW_INT,22.50020000000,113.25040000000,52.2000"),
            std::string::npos);
}

// A real southern track with empty age fields; one mark in its last interval.
TEST(Positioner, RealSouthernTrack) {
  std::ifstream in(std::string(ZELMOR_FIXTURES) + "/stationdesk/gpsd_ublox-zed-f9p-nmea.log",
                   std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string gga = text.str();
  // GNGGA epochs run from 00:39:56 to 00:40:24 UTC.
  const std::string rinex = fixture::V2Header(8) + MarkAt(2400.25, 1) + MarkAt(2423.5, 2);
  const std::vector<std::string> lines = Lines(RunDialog(gga, rinex, 1).output);
  ASSERT_EQ(lines.size(), 2u);
  for (const std::string& line : lines) {
    // 4552.65 is 45 degrees 52.65 minutes, the same latitude as the -45.8775 sought in the batch
    // records below.
    EXPECT_NE(line.find(",4552.65"), std::string::npos) << line;
    EXPECT_NE(line.find(",S,17030.006"), std::string::npos) << line;
    EXPECT_NE(line.find(",E,1,0,1.0,"), std::string::npos) << line;
  }
  const RunOutcome merged = RunBatch(gga, rinex);
  EXPECT_EQ(merged.summary.positioned, 2);
  // The GGA lines of the output are joined again and compared with those of the log, so a changed,
  // lost or reordered sentence fails.
  std::string copied;
  for (const std::string& line : Lines(merged.output)) {
    if (line.find("GGA") != std::string::npos) {
      copied += line;
    } else if (line.rfind("#MARKPOSA", 0) == 0) {
      EXPECT_NE(line.find("SOL_COMPUTED,SINGLE,-45.8775"), std::string::npos) << line;
      EXPECT_NE(line.find(",12,12,12,12,0,0,0,0*"), std::string::npos) << line;
    }
  }
  std::string expected;
  for (const std::string& line : Lines(gga)) {
    if (line.find("GGA") != std::string::npos && line.find('$') != std::string::npos) {
      expected += line;
    }
  }
  EXPECT_EQ(copied, expected);
}

// At 5 Hz a mark exactly on an epoch follows that epoch's line, however the fraction of its
// time rounds in the GGA text and in the RINEX one: the track then places it at its own point.
TEST(Positioner, MarksOnFractionalEpochsFollowTheirEpochLine) {
  constexpr int kEpochs = 1500;  // five minutes at 5 Hz
  const double start = 43200.0;
  std::string gga;
  std::string rinex = fixture::V2Header(8);
  for (int k = 0; k < kEpochs; ++k) {
    // Dividing k by 5 keeps the error of each time to its own rounding, where adding 0.2
    // repeatedly would let it grow over the track.
    const double t = start + k / 5.0;
    gga += fixture::GgaSentence(Straight(t, start));
    // Three epochs at either end get no mark, so 1500 - 6 = 1494 marks are expected.
    if (k > 2 && k < kEpochs - 3) rinex += MarkAt(t, k);
  }
  const std::vector<std::string> lines = Lines(RunBatch(gga, rinex).output);
  std::string lastGgaTime;
  int marks = 0;
  int misplaced = 0;
  for (const std::string& line : lines) {
    if (line.find("GGA") != std::string::npos) {
      // The time field starts after the seven characters of the talker, sentence name and comma.
      lastGgaTime = line.substr(7, line.find(',', 7) - 7);
    } else if (line.rfind("#MARKTIMEA", 0) == 0) {
      // Seconds of week after the ';' less 18 s of GPS time: the mark's UTC time of day.
      const double week = std::stod(line.substr(line.find(';') + 6));
      const double day = std::fmod(week - 18.0, 86400.0);
      // Rounding to whole hundredths before splitting keeps the seconds from printing as 60.00.
      // For 43200.2 s this gives 4320020, which splits into 12, 00 and 00.20.
      const int centis = static_cast<int>(std::llround(day * 100.0));
      const std::string expected = platform::Format("%02d%02d%05.2f", centis / 360000,
                                                    centis / 6000 % 60, (centis % 6000) / 100.0);
      ++marks;
      // A mark is in place when the last GGA sentence before it has the mark's own time; one epoch
      // early or late counts as misplaced.
      if (lastGgaTime != expected) ++misplaced;
    }
  }
  EXPECT_EQ(marks, kEpochs - 6);
  EXPECT_EQ(misplaced, 0);
}

TEST(Positioner, NoMarksCopiesTheTrackAndNoHeaderIsReported) {
  std::string gga = "$GPGSV,1,1,00*79\r\n" + Track(36000.0, 36002.0, 1.0, Straight, 36000.0);
  gga += "$GPGGA,broken,GGA";  // kept by the unparsed copy, without a line end
  const RunOutcome run = RunBatch(gga, fixture::V2Header(8));
  // The expected copy starts at the first GGA sentence, so the GSV line in front is dropped while
  // the broken GGA sentence at the end is kept as it stands.
  EXPECT_EQ(run.output, gga.substr(gga.find("$GPGGA")));
  EXPECT_TRUE(run.summary.headerFound);
  EXPECT_EQ(run.summary.marks, 0);
  // Giving the track as the RINEX input too makes a file without a header, which the summary must
  // tell apart from a file that merely has no marks.
  EXPECT_FALSE(RunBatch(gga, gga).summary.headerFound);
  EXPECT_EQ(RunDialog(gga, fixture::V2Header(8), 0).output, "");
}

}  // namespace
