#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "phototagger/ExiftoolScan.h"
#include "phototagger/GeotagRun.h"
#include "phototagger/PhototaggerSession.h"
#include "phototagger/PictureListing.h"
#include "phototagger/PpkResults.h"
#include "phototagger/ProcessChain.h"
#include "platform/Process.h"
#include "tests/common/TempFolder.h"
#include "tests/epochfit/GgaFixtureWriter.h"
#include "tests/epochfit/RinexFixtureWriter.h"
#include "tests/phototagger/MarkedRecording.h"

namespace {

std::string Fixture(const std::string& name) {
  return std::string(ZELMOR_FIXTURES) + "/phototagger/" + name;
}

class NoLabels : public IChainReport {
 public:
  void Label(const std::string&) override {}
};

class NoReport : public IGeotagReport {
 public:
  void InsertResult(int, const GeotagResultRow&) override {}
  void UpdateResult(int, const GeotagResultRow&) override {}
  void Progress(int, const std::string&) override {}
  void Message(const std::string& text) override { messages.push_back(text); }
  std::vector<std::string> messages;
};

// The whole chain on a real base and rover recording: Obsmill for both, the RTK engine through
// our adapter, Epochfit; then pairing and tagging with the picture tool, whose read-back must
// agree with result.ppk.
TEST(EndToEnd, RealRecordingsWithMarksTagTheirPictures) {
  const std::string rover = ReadFile(Fixture("gavlab_test2_rcvr2.dat"));
  const auto frames = fixture::FrameTimes(rover);
  ASSERT_GT(frames.size(), 100u);
  const uint16_t week = frames[frames.size() / 2].week;
  const double middle = frames[frames.size() / 2].milliseconds / 1000.0;
  const std::vector<double> marks = {middle + 0.3, middle + 10.6, middle + 30.2};

  TempFolder work;
  ChainInputs inputs;
  inputs.workingFolder = work.Path();
  inputs.baseFile = work.Write("base.dat", ReadFile(Fixture("gavlab_test2_rcvr1.dat")));
  inputs.roverFile = work.Write("rover.dat", fixture::WithEventMarks(rover, week, marks));
  NoLabels labels;
  const ChainOutcome chain =
      RunProcessChain(inputs, ChainPrograms::InFolder(ZELMOR_BIN_DIR), RtkOptionTexts{}, labels);
  ASSERT_TRUE(chain.ok) << chain.failure;

  std::ifstream ppk(work / "workingtemp/result.ppk");
  const std::vector<MarkRow> rows = ReadPpkResults(ppk);
  ASSERT_EQ(rows.size(), marks.size());

  // Pictures captured at the marks' times.
  const std::string tool = FindExiftool("/nonexistent");
  const std::string picture = ReadFile(Fixture("exifpy_Canon_40D_nogps.jpg"));
  for (std::size_t k = 0; k < rows.size(); ++k) {
    ASSERT_TRUE(rows[k].hasPosition) << k;
    const std::string path = work.Write("IMG_" + std::to_string(k) + ".jpg", picture);
    const auto set =
        platform::RunAndCapture({tool, "-q", "-overwrite_original",
                                 "-DateTimeOriginal=" + rows[k].utcTime.substr(0, 19), path});
    ASSERT_EQ(set.exitCode, 0);
  }
  const auto pictures = ListPictures(work.Path(), {});
  const GeotagCheck check = CheckGeotag(pictures, rows);
  ASSERT_EQ(check.result, 0);

  GeotagJob job;
  job.workingFolder = work.Path();
  job.toolPath = tool;
  job.tickedPictures = check.tickedPictures;
  for (std::size_t k = 0; k < rows.size(); ++k)
    job.pairs.push_back({pictures[k].FileName, rows[k]});
  std::filesystem::create_directory(work / "geotag");
  NoReport report;
  std::atomic<int> abort{0};
  ASSERT_EQ(RunGeotag(job, report, abort), GeotagEnd::Finished);

  constexpr double kMetresPerDegree = 111320.0;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const auto read =
        platform::RunAndCapture({tool, "-n", "-s3", "-GPSLatitude", "-GPSLongitude", "-GPSAltitude",
                                 work / ("geotag/" + pictures[k].FileName)});
    double latitude = 0, longitude = 0, altitude = 0;
    ASSERT_EQ(std::sscanf(read.output.c_str(), "%lf %lf %lf", &latitude, &longitude, &altitude), 3)
        << read.output;
    const double north = (latitude - std::atof(rows[k].latitude.c_str())) * kMetresPerDegree;
    const double east = (longitude - std::atof(rows[k].longitude.c_str())) * kMetresPerDegree *
                        std::cos(latitude * M_PI / 180.0);
    EXPECT_LT(std::hypot(north, east), 0.5) << k;
    EXPECT_NEAR(altitude, std::atof(rows[k].altitude.c_str()), 0.5) << k;
  }
}

// The real RINEX 3 pair under its long names, as a reference network gives it: base and rover
// count as RINEX by their first line and go straight to the list file, never to Obsmill; the
// rover's navigation file is found by its long name; Epochfit takes the long-named rover as its
// RINEX file and places its mark. The engine is a stand-in that writes a track over the rover's
// minutes: the station's few satellites give the real one no fix.
TEST(EndToEnd, RinexThreeLongNamesGoStraightToTheEngineAndEpochfit) {
  TempFolder work;
  TempFolder programs;
  std::filesystem::create_directory(work / "base");
  std::filesystem::create_directory(work / "rover");
  const std::string observations = ReadFile(Fixture("CEDA00USA_R_20182100000_23H_15S_MO.rnx"));
  const std::string base = work.Write("base/CEDA00USA_R_20182100000_23H_15S_MO.rnx", observations);
  // A mark at 00:02:37.5 GPS time, between the epochs of 00:02:30 and 00:02:45.
  const std::size_t after = observations.find("> 2018 07 29 00 02 45");
  ASSERT_NE(after, std::string::npos);
  const std::string rover = work.Write("rover/CEDA00USA_R_20182100000_23H_15S_MO.rnx",
                                       observations.substr(0, after) +
                                           fixture::V3EventEpoch({2018, 7, 29, 0, 2, 37.5}, 1) +
                                           observations.substr(after));
  const std::string navigation =
      work.Write("rover/CEDA00USA_R_20182100000_01D_MN.rnx",
                 ReadFile(Fixture("CEDA00USA_R_20182100000_01D_MN.rnx")));

  PhototaggerSession session(programs.Path());
  session.SetWorkingFolder(work.Path());
  ASSERT_FALSE(session.ChooseBase(base));
  ASSERT_FALSE(session.ChooseRover(rover));
  std::string problem;
  const auto inputs = session.PrepareRun({}, problem);
  ASSERT_TRUE(inputs) << problem;

  std::string track;  // UTC, 18 s behind the GPS times, once a second
  for (double t = 0; t <= 360; t += 1)
    track += fixture::GgaSentence({t, 38.6 + 1e-6 * t, -121.5 + 2e-6 * t, 20.0});
  programs.Write("track", track);
  ChainPrograms chain;
  chain.obsmill = programs.File("no-obsmill");  // never needed
  chain.postProcessor = programs.Write(
      "rtk", "#!/bin/sh\ncp " + programs.File("track") +
                 " \"$(dirname \"$1\")/result.nmea\"\nprintf 'Program finished\\r'\n");
  std::filesystem::permissions(chain.postProcessor, std::filesystem::perms::owner_all);
  chain.epochfit = std::string(ZELMOR_BIN_DIR) + "/epochfit";
  NoLabels labels;
  const ChainOutcome outcome = RunProcessChain(*inputs, chain, RtkOptionTexts{}, labels);
  ASSERT_TRUE(outcome.ok) << outcome.failure;
  const std::string list = work.Read("workingtemp/config.ini");
  const std::string expected =
      "\"" + rover + "\"\r\n\"" + base + "\"\r\n\"" + navigation + "\"\r\n";
  EXPECT_EQ(list.substr(0, expected.size()), expected);
  std::ifstream ppk(work / "workingtemp/result.ppk");
  const std::vector<MarkRow> marks = ReadPpkResults(ppk);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].utcTime, "2018:07:29 00:02:19.500");
  EXPECT_TRUE(marks[0].hasPosition);

  // A recording Obsmill cannot convert: its own reason is shown.
  ChainInputs junk = *inputs;
  junk.baseIsRinex = false;
  junk.baseFile = work.Write("junk.dat", std::string(4000, '\x55'));
  chain.obsmill = std::string(ZELMOR_BIN_DIR) + "/obsmill";
  EXPECT_EQ(RunProcessChain(junk, chain, RtkOptionTexts{}, labels).failure,
            "Failed to Rinex convert: No observation epoch with a known GPS week.");
}

// The real RINEX 2 pair under an archive's upper-case names, with a mark added between its
// first two epochs: the rover counts as RINEX by its first line, its navigation file is found by
// what it holds, and the real engine and Epochfit place the mark on the station (one receiver
// as base and rover).
TEST(EndToEnd, AnUpperCaseRinexTwoPairRunsThroughTheEngineAndEpochfit) {
  TempFolder work;
  TempFolder programs;
  const std::string observations = ReadFile(Fixture("georinex_14601736.18o"));
  const std::size_t second = observations.find(" 18  6 22  6 17 45.0000000  0");
  ASSERT_NE(second, std::string::npos);
  const std::string base = work.Write("BASE.18O", observations);
  const std::string rover =
      work.Write("ROVER.18O", observations.substr(0, second) +
                                  fixture::V2EventEpoch({2018, 6, 22, 6, 17, 37.5}, 1) +
                                  observations.substr(second));
  const std::string navigation =
      work.Write("ROVER.18N", ReadFile(Fixture("georinex_14601736.18n")));

  PhototaggerSession session(programs.Path());
  session.SetWorkingFolder(work.Path());
  ASSERT_FALSE(session.ChooseBase(base));
  ASSERT_FALSE(session.ChooseRover(rover));
  EXPECT_TRUE(session.BaseIsRinex());
  EXPECT_EQ(session.NavigationN(), navigation);
  std::string problem;
  const auto inputs = session.PrepareRun({}, problem);
  ASSERT_TRUE(inputs) << problem;
  ChainPrograms chain = ChainPrograms::InFolder(ZELMOR_BIN_DIR);
  NoLabels labels;
  const ChainOutcome outcome = RunProcessChain(*inputs, chain, RtkOptionTexts{}, labels);
  ASSERT_TRUE(outcome.ok) << outcome.failure;
  std::ifstream ppk(work / "workingtemp/result.ppk");
  const std::vector<MarkRow> marks = ReadPpkResults(ppk);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_TRUE(marks[0].hasPosition);
  EXPECT_EQ(marks[0].utcTime, "2018:06:22 06:17:19.500");
  EXPECT_NEAR(std::atof(marks[0].latitude.c_str()), -33.78, 0.05) << marks[0].latitude;
}

}  // namespace
