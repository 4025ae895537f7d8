// One GGA or RMC sentence has one answer in every program that reads it: Stationdesk's solution,
// Epochfit's track, Phototagger's track on the map and the track its RTK adapter writes.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <sstream>
#include <string>

#include "epochfit/CGgaTrack.h"
#include "phototagger/RtkAdapter.h"
#include "phototagger/TrajectoryCalls.h"
#include "stationdesk/core/SatelliteTable.h"
#include "stationdesk/core/link/NmeaParsers.h"

namespace {

std::string WithChecksum(const std::string& body) {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X", sum);
  return "$" + body + tail;
}

// GPGGA with these fields in place of time, quality, satellites, height and separation.
std::string Gga(const char* time, const char* quality, const char* satellites, const char* height,
                const char* separation) {
  return WithChecksum(std::string("GPGGA,") + time + ",4807.0380,N,01131.0000,E," + quality + "," +
                      satellites + ",0.9," + height + ",M," + separation + ",M,1.0,0000");
}

struct GgaCase {
  const char* name;
  std::string sentence;
  bool fix;  // whether every program takes its position
};

class OneGgaAnswer : public ::testing::TestWithParam<GgaCase> {};

// A fix reaches the map, the track and averaging only from a GGA taken with a position.
bool StationdeskTakesAFix(const std::string& sentence, NmeaSolution& solution) {
  const bool taken = ParseNmeaPosition(solution, sentence, nullptr) == NmeaGga;
  return taken && solution.latitude != 0 && solution.longitude != 0;
}

bool EpochfitTakesAFix(const std::string& sentence) {
  std::istringstream file(sentence + "\r\n");
  CGgaTrack track(file, 0.0);
  const CGgaTrack::Line* line = track.Peek(0);
  return line && line->epoch.has_value();
}

bool PhototaggerDrawsAPoint(const std::string& sentence) {
  std::istringstream file(sentence + "\r\n");
  const std::atomic<bool> cancel{false};
  auto sameDatum = [](double latitude, double longitude, double& outLatitude,
                      double& outLongitude) {
    outLatitude = latitude;
    outLongitude = longitude;
  };
  return SendTrajectory(file, sameDatum, cancel, [](const TrajectoryCall&) { return true; });
}

bool AdapterKeepsIt(const std::string& sentence) {
  int kept = 0;
  PlotTrackFromEngineOutput(sentence + "\r\n", kept);
  return kept == 1;
}

TEST_P(OneGgaAnswer, EveryProgramGivesTheSameAnswer) {
  const GgaCase& c = GetParam();
  NmeaSolution solution;
  solution.latitude = 1;  // a previous fix that a refused sentence must not leave standing
  solution.longitude = 1;
  solution.quality = 4;
  solution.altitude = 99;
  EXPECT_EQ(StationdeskTakesAFix(c.sentence, solution), c.fix) << "Stationdesk";
  if (c.fix) {
    EXPECT_EQ(solution.quality, 4);
    EXPECT_DOUBLE_EQ(solution.altitude, 545.4);
    EXPECT_DOUBLE_EQ(solution.undulation, 46.9);
  } else if (solution.time != 0) {
    EXPECT_EQ(solution.quality, 0) << "Stationdesk: a sentence taken without its fix";
  }
  EXPECT_EQ(EpochfitTakesAFix(c.sentence), c.fix) << "Epochfit";
  EXPECT_EQ(PhototaggerDrawsAPoint(c.sentence), c.fix) << "Phototagger's track";
  EXPECT_EQ(AdapterKeepsIt(c.sentence), c.fix) << "Phototagger's RTK adapter";
}

INSTANTIATE_TEST_SUITE_P(
    Sentences, OneGgaAnswer,
    ::testing::Values(
        GgaCase{"Whole", Gga("123519.00", "4", "08", "545.4", "46.9"), true},
        GgaCase{"NoSatelliteCount", Gga("123519.00", "4", "", "545.4", "46.9"), true},
        GgaCase{"QualityWithALetter", Gga("123519.00", "4x", "08", "545.4", "46.9"), false},
        GgaCase{"EmptyQuality", Gga("123519.00", "", "08", "545.4", "46.9"), false},
        GgaCase{"EmptyHeight", Gga("123519.00", "4", "08", "", "46.9"), false},
        GgaCase{"HeightWithAnExponent", Gga("123519.00", "4", "08", "1e3", "46.9"), false},
        GgaCase{"HeightWithLetters", Gga("123519.00", "4", "08", "10.0abc", "46.9"), false},
        GgaCase{"EmptySeparation", Gga("123519.00", "4", "08", "545.4", ""), false},
        GgaCase{"SatellitesWithALetter", Gga("123519.00", "4", "8s", "545.4", "46.9"), false},
        GgaCase{"HourPastTheDay", Gga("256199.00", "4", "08", "545.4", "46.9"), false}),
    [](const auto& info) { return std::string(info.param.name); });

// A time that is no time of day leaves Stationdesk's clock as it was: "26:02:39" is never shown.
TEST(OneGgaAnswer, AnHourPastTheDayIsNoTime) {
  NmeaSolution solution;
  solution.time = 120000.0;
  EXPECT_EQ(ParseNmeaPosition(solution, Gga("256199.00", "4", "08", "545.4", "46.9"), nullptr),
            NmeaGgaRejected);
  EXPECT_DOUBLE_EQ(solution.time, 120000.0);
  EXPECT_EQ(ParseNmeaPosition(solution, Gga("235960.50", "1", "08", "545.4", "46.9"), nullptr),
            NmeaGga);
  EXPECT_DOUBLE_EQ(solution.time, 235960.5);
}

// RMC's date: Stationdesk shows it and the adapter dates the track by it; a day that is not in
// the calendar is no date in both.
TEST(OneGgaAnswer, RmcDateIsADayOfTheCalendarOrNone) {
  struct Case {
    const char* date;
    int shown;  // Stationdesk's record: ddmmyy, 0 for none
  };
  for (Case c : {Case{"230394", 230394}, Case{"290224", 290224}, Case{"320299", 0},
                 Case{"290223", 0}, Case{"311299", 311299}, Case{"311199", 0}, Case{"310499", 0},
                 Case{"001299", 0}, Case{"01129", 0}, Case{"", 0}}) {
    const std::string rmc = WithChecksum(
        std::string("GPRMC,123519.00,A,4807.0380,N,01131.0000,E,0.5,54.7,") + c.date + ",,,A");
    NmeaSolution solution;
    solution.date = 10101;
    EXPECT_EQ(ParseNmeaPosition(solution, rmc, nullptr), NmeaRmc) << c.date;
    EXPECT_EQ(solution.date, c.shown) << c.date;
    int kept = 0;
    const std::string track = PlotTrackFromEngineOutput(rmc + "\r\n", kept);
    EXPECT_EQ(!track.empty(), c.shown != 0) << c.date;
  }
}

}  // namespace
