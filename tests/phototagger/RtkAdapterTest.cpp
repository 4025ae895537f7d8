#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "phototagger/RtkAdapter.h"
#include "platform/Process.h"
#include "tests/common/TempFolder.h"

namespace {

const char* const kList =
    "\"/w/rover.13o\"\r\n\"/w/base.13o\" 32.60548139 -85.48563167 "
    "184.27000000\r\n\"/w/rover.13n\"\r\n"
    "\"/w/workingtemp/result.nmea\"\r\n\"/w/workingtemp/"
    "result.ppk\"\r\n[set]\r\nnavsys=33\r\nnfreq=1\r\n"
    "gpsmodear=2\r\nglomodear=0\r\nbdsmodear=1\r\n";

TEST(RtkAdapter, ListFileOptionsBecomeTheEngineOptions) {
  std::istringstream input(kList);
  const auto list = ReadAdapterList(input);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->rover, "/w/rover.13o");
  EXPECT_EQ(list->base, "/w/base.13o");
  ASSERT_TRUE(list->basePosition);
  EXPECT_DOUBLE_EQ(list->basePosition->longitude, -85.48563167);
  EXPECT_EQ(list->navigation, std::vector<std::string>{"/w/rover.13n"});
  EXPECT_EQ(list->trackPath, "/w/workingtemp/result.nmea");
  std::string problem;
  const auto options = BuildEngineOptions(*list, problem);
  ASSERT_TRUE(options) << problem;
  for (const char* line :
       {"pos1-posmode       =kinematic\n", "pos1-navsys        =33\n", "pos1-frequency     =l1\n",
        "pos2-armode        =instantaneous\n", "pos2-gloarmode     =off\n",
        "pos2-bdsarmode     =on\n", "ant2-postype       =llh\n",
        "ant2-pos2          =-85.485631670\n", "out-solformat      =nmea\n"})
    EXPECT_NE(options->find(line), std::string::npos) << line;
  EXPECT_EQ(BuildEngineArguments("rnx2rtkp", "/w/o.conf", "/w/out.nmea", *list),
            (std::vector<std::string>{"rnx2rtkp", "-k", "/w/o.conf", "-o", "/w/out.nmea",
                                      "/w/rover.13o", "/w/base.13o", "/w/rover.13n"}));

  AdapterList bad = *list;
  bad.settings["gpsmodear"] = "7";
  EXPECT_FALSE(BuildEngineOptions(bad, problem));
  EXPECT_EQ(problem, "Unknown RTK option gpsmodear=7");
  bad.settings["navsys"] = "0";
  EXPECT_FALSE(BuildEngineOptions(bad, problem));
}

TEST(RtkAdapter, TrackKeepsGgaAndRmcSentencesWithTheirTimesAsGp) {
  const std::string nul(
      "$GPGGA,160444.00,3236.3288838,N,08529.1379005,W,4,07,1.0,213.3\0 "
      "67,M,-29.097,M,0.0,0000*00\r\n",
      92);
  const std::string engine =
      "$GNRMC,160442.00,A,3236.33,N,08529.13,W,0.0,0.0,091013,,,A*00\r\n"
      "$GNGGA,160442.00,3236.3288838,N,08529.1379005,W,4,07,1.0,213.367,M,-29.097,M,0.0,0000*00\r\n"
      "$GPRMC,,V,,,,,,,,,,N*00\r\n"
      "$GPGGA,,,,,,,,,,,,,,*56\r\n"
      "$GPGGA,160443.00,,,,,0,00,,,M,,M,,*00\n" +
      nul + "$GPGGA,160445.00,3236.32\x01,N,08529.1379005,W,4,07,1.0,1,M,1,M,0.0,0000*00\r\n";
  const std::string gga =
      "$GPGGA,160442.00,3236.3288838,N,08529.1379005,W,4,07,1.0,213.367,M,-29.097,M,0.0,0000*"
      "75\r\n";
  int kept = 0;
  EXPECT_EQ(PlotTrackFromEngineOutput(engine, kept),
            "$GPRMC,160442.00,A,3236.33,N,08529.13,W,0.0,0.0,091013,,,A*43\r\n" + gga);
  EXPECT_EQ(kept, 1);
  kept = 0;
  EXPECT_EQ(GgaTrackFromEngineOutput(engine, kept), gga);
  EXPECT_EQ(kept, 1);
}

TEST(RtkAdapter, WithoutAnEngineItSaysSoAndFails) {
  TempFolder folder;
  const std::string list = folder.Write("config.ini", kList);
  const auto result =
      platform::RunAndCapture({std::string(ZELMOR_BIN_DIR) + "/rtklib2.4.3", list}, [] {
        platform::Environment environment = platform::Environment::Current();
        environment.Set("PATH", "/nonexistent");
        return environment;
      }());
  ASSERT_TRUE(result.started);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output,
            "No RTK post-processor installed: rnx2rtkp was not found (Debian package rtklib)\r");
}

}  // namespace
