#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "phototagger/RtkAdapter.h"
#include "phototagger/RtkOptions.h"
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
  // An option that is not one whole number is no choice, never its leading digits.
  bad.settings = list->settings;
  bad.settings["navsys"] = "37x";
  EXPECT_FALSE(BuildEngineOptions(bad, problem));
  EXPECT_EQ(problem, "No satellite system chosen (navsys=37x)");
  EXPECT_EQ(RtkOptionNumber("5abc"), std::nullopt);
  EXPECT_EQ(RtkOptionNumber("-1"), -1);  // the dialog's own "no choice"
  EXPECT_EQ(UnreadableRtkOptions({"5abc", "2", "-1", "", "x"}),
            (std::vector<std::string>{"NAVSYS=5abc", "BDSDEAR=x"}));
  EXPECT_EQ(RtkOptionNumber("5"), 5);
}

// The base line's position is three plain numbers with the angles on the globe; any other text
// there makes the list unusable, never a run without the position it names.
TEST(RtkAdapter, ABasePositionThatIsNoneRefusesTheList) {
  const std::string line = "\"/w/base.13o\" 32.60548139 -85.48563167 184.27000000\r\n";
  for (const char* position :
       {" 37.54 -85.48 187.3 9", " 37.54 -85.48", " 97.54 -85.48 187.3", " 37.54 -185.48 187.3",
        " nan -85.48 187.3", " 37.54 -85.48 1e3", " 37.54,-85.48,187.3"}) {
    std::string text = kList;
    text.replace(text.find(line), line.size(), std::string("\"/w/base.13o\"") + position + "\r\n");
    std::istringstream input(text);
    EXPECT_FALSE(ReadAdapterList(input)) << position;
  }
}

TEST(RtkAdapter, TrackKeepsGgaAndRmcSentencesWithTheirTimesAsGp) {
  const std::string nul(
      "$GPGGA,160444.00,3236.3288838,N,08529.1379005,W,4,07,1.0,213.3\0 "
      "67,M,-29.097,M,0.0,0000*00\r\n",
      92);
  const std::string engine =
      "$GNRMC,160442.00,A,3236.33,N,08529.13,W,0.0,0.0,091013,,,A*00\r\n"
      // A sentence cut short by the next one on its line: the whole one is kept.
      "$GNGGA,160441.00,3236.32$GNGGA,160442.00,3236.3288838,N,08529.1379005,W,4,07,1.0,213.367,"
      "M,-29.097,M,0.0,0000*00\r\n"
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
}

// The packaged engine itself reads the options file the adapter writes: a value it does not know
// it only warns about, and then it computes with its own default instead of the user's choice.
// Three runs give every code of every option at least once, one of them with a typed base.
TEST(RtkAdapter, TheEngineTakesEveryOptionValueWritten) {
  const std::string fixtures = std::string(ZELMOR_FIXTURES) + "/phototagger/georinex_14601736.18";
  const struct {
    const char* settings;
    const char* basePosition;
  } runs[] = {
      {"navsys=1\r\nnfreq=1\r\ngpsmodear=1\r\nglomodear=0\r\nbdsmodear=0\r\n", ""},
      {"navsys=37\r\nnfreq=2\r\ngpsmodear=2\r\nglomodear=1\r\nbdsmodear=1\r\n",
       " -33.78427000 151.12994000 60.0000"},
      {"navsys=33\r\nnfreq=2\r\ngpsmodear=3\r\nglomodear=0\r\nbdsmodear=1\r\n", ""},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.settings);
    TempFolder folder;
    const std::string list = folder.Write(
        "config.ini", "\"" + fixtures + "o\"\r\n\"" + fixtures + "o\"" + run.basePosition +
                          "\r\n\"" + fixtures + "n\"\r\n\"" + folder / "result.nmea" + "\"\r\n\"" +
                          folder / "result.ppk" + "\"\r\n[set]\r\n" + run.settings);
    const auto result =
        platform::RunAndCapture({std::string(ZELMOR_BIN_DIR) + "/rtklib2.4.3", list});
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output.find("invalid"), std::string::npos) << result.output;
    EXPECT_NE(folder.Read("result.nmea").find("$GPGGA,"), std::string::npos);
  }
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
            "No RTK post-processor installed: rnx2rtkp was not found (Debian package rtklib)\r\n");
}

}  // namespace
