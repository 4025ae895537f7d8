/*
 * Turns small settings texts into values and compares each field. A test writes zelmor.ini into
 * the fixture's folder, then runs LoadAppSettings for the general settings or ReadMapSettings for
 * the map ones on that path; both readers can share one written file. ScanColour is tested by
 * itself, without a file. The cases pin three separate outcomes: a key that is missing, a value
 * that reads, and a value that does not read and so falls back to its default.
 */
#include "stationdesk/core/AppSettings.h"

#include "stationdesk/views/MapSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/common/TempFolder.h"

namespace {

// Each test gets its own data folder, so the OUTPUT default is known and nothing leaks out.
class AppSettingsTest : public ::testing::Test {
 protected:
  // setenv copies the text, so the string behind c_str() need not outlive the call. The last
  // argument, 1, replaces a value the environment already holds.
  void SetUp() override { ::setenv("ZELMOR_DATA", data.Path().c_str(), 1); }
  // The environment belongs to the whole process, so a variable left set would point later tests
  // at a folder that is gone.
  void TearDown() override { ::unsetenv("ZELMOR_DATA"); }

  // Uses one fixed file name, so a loop that calls this again relies on the new text replacing the
  // old one.
  AppSettings LoadWith(const std::string& text) {
    data.Write("zelmor.ini", text);
    return LoadAppSettings(data.File("zelmor.ini"));
  }
  // Same path as LoadWith, which is why a test may load the general settings first and then read
  // the map keys from the file left behind.
  MapSettings MapWith(const std::string& text) {
    data.Write("zelmor.ini", text);
    return ReadMapSettings(data.File("zelmor.ini"));
  }

  // As a member it is built before SetUp and destroyed after TearDown, so the folder exists for as
  // long as ZELMOR_DATA names it.
  TempFolder data;
};

// Takes the channels as 0..255 and compares them as fractions, for example 0xC8 = 200 as 200 /
// 255.0. Alpha is already a fraction and is compared as given.
void ExpectColour(const ColourRgba& c, int r, int g, int b, double alpha, const std::string& what) {
  EXPECT_DOUBLE_EQ(c.red, r / 255.0) << what;
  EXPECT_DOUBLE_EQ(c.green, g / 255.0) << what;
  EXPECT_DOUBLE_EQ(c.blue, b / 255.0) << what;
  EXPECT_DOUBLE_EQ(c.alpha, alpha) << what;
}

}  // namespace

TEST_F(AppSettingsTest, WithoutASettingsFileTheDefaultsApplyAndNothingIsWritten) {
  const std::string path = data.File("zelmor.ini");
  const AppSettings s = LoadAppSettings(path);
  EXPECT_EQ(s.outputLimit, 50000);
  EXPECT_EQ(s.trajectoryLimit, 8);
  EXPECT_EQ(s.fileLimit, 8);
  EXPECT_EQ(s.outputType, 9);
  EXPECT_EQ(s.outputFolder, data.Path() + "/");
  EXPECT_FALSE(s.downloadFolder.has_value());
  const MapSettings map = ReadMapSettings(path);
  EXPECT_FALSE(map.chinaDomain);
  EXPECT_FALSE(map.disableBd09);
  EXPECT_EQ(map.gcj02Mode, Gcj02Auto);
  // Checked after both readers have run, so neither of them may create the file.
  EXPECT_FALSE(std::filesystem::exists(path));

  // Index order is what the views rely on: satellite backgrounds, labels, trajectory qualities.
  const int expected[kColourCount][3] = {
      {0xFD, 0x00, 0xFA}, {0x00, 0x83, 0x22}, {0xC8, 0x88, 0x34}, {0x3F, 0x48, 0xCC},
      {0xFF, 0xF2, 0x00}, {0xC0, 0xC0, 0xC0}, {0xC0, 0xC0, 0xC0}, {0xC0, 0xC0, 0xC0},
      {0xC0, 0xC0, 0xC0}, {0xC0, 0xC0, 0xC0}, {0xED, 0x1C, 0x24}, {0x3F, 0x48, 0xCC},
      {0x22, 0xB1, 0x4C}, {0xFF, 0xF2, 0x00}, {0xFF, 0xFF, 0xFF},
  };
  // Indexes 0 to 4 are the backgrounds with alpha 0.8; 5 to 14 are opaque. If kColourCount grows
  // without a new row above, the added rows are zero and the test expects black there.
  for (int i = 0; i < kColourCount; ++i)
    ExpectColour(s.colours[i], expected[i][0], expected[i][1], expected[i][2], i < 5 ? 0.8 : 1.0,
                 "colour " + std::to_string(i));
}

TEST_F(AppSettingsTest, ReadsEveryKeyOfAWrittenFile) {
  // The section and key names come in mixed case and the lines end in CR LF, so names must match
  // regardless of case and the CR must not stay in the value.
  const AppSettings s = LoadWith(
      "[options]\r\n"
      "output=/srv/recordings/\r\n"
      "OUTPUT_TYPE=31\r\n"
      "DL=/srv/downloads\r\n"
      "OUTPUTLIMIT=1000\r\n"
      "TRACLIMIT=2\r\n"
      "FILELIMIT=24\r\n"
      "[ENVIROMENT]\r\n"
      "GOOGLEURL=maps.googleapis.com\r\n"
      "BAIDUOPT=TRUE\r\n"
      "GCJ02OPT=1\r\n"
      "COLOR_GPS_BG=#102030\r\n"
      "color_tj_other=#0a0B0c\r\n");
  EXPECT_EQ(s.outputFolder, "/srv/recordings/");
  EXPECT_EQ(s.outputType, 31);
  EXPECT_EQ(s.downloadFolder, "/srv/downloads");
  EXPECT_EQ(s.outputLimit, 1000);
  EXPECT_EQ(s.trajectoryLimit, 2);
  EXPECT_EQ(s.fileLimit, 24);
  const MapSettings map = ReadMapSettings(data.File("zelmor.ini"));
  EXPECT_FALSE(map.chinaDomain);
  EXPECT_TRUE(map.disableBd09);
  EXPECT_EQ(map.gcj02Mode, Gcj02Never);
  ExpectColour(s.colours[0], 0x10, 0x20, 0x30, 0.8, "written background");
  ExpectColour(s.colours[14], 0x0A, 0x0B, 0x0C, 1.0, "written trajectory colour");
  // COLOR_GLO_BG is not in the text, so its neighbour's written value must not disturb this
  // default.
  ExpectColour(s.colours[1], 0x00, 0x83, 0x22, 0.8, "default beside written ones");
}

TEST_F(AppSettingsTest, MapKeysFollowTheirValues) {
  struct Case {
    const char* googleUrl;
    bool chinaDomain;
  };
  // The whole host is compared, ignoring case: a longer name that merely begins with
  // maps.google.cn does not count.
  const Case maps[] = {
      {"MAPS.GOOGLE.CN", true},
      {"maps.google.cn", true},
      {"maps.googleapis.com", false},
      {"maps.google.cn.example", false},
      {"", false},
  };
  for (const Case& c : maps)
    EXPECT_EQ(MapWith(std::string("[ENVIROMENT]\nGOOGLEURL=") + c.googleUrl + "\n").chinaDomain,
              c.chinaDomain)
        << c.googleUrl;

  // The value is matched as text, not as a number: "01" is not "1" and gives Gcj02Always. A
  // present but empty value gives Gcj02Always too, while a missing key gives Gcj02Auto.
  const std::pair<const char*, Gcj02Mode> gcj02[] = {{"0", Gcj02Auto},    {"1", Gcj02Never},
                                                     {"2", Gcj02Always},  {"abc", Gcj02Always},
                                                     {"01", Gcj02Always}, {"", Gcj02Always}};
  for (const auto& [value, mode] : gcj02)
    EXPECT_EQ(MapWith(std::string("[ENVIROMENT]\nGCJ02OPT=") + value + "\n").gcj02Mode, mode)
        << value;

  // The word true counts in any letter case; other usual forms of yes, such as 1, leave the option
  // off.
  const std::pair<const char*, bool> baidu[] = {
      {"true", true}, {"True", true}, {"1", false}, {"yes", false}};
  for (const auto& [value, on] : baidu)
    EXPECT_EQ(MapWith(std::string("[ENVIROMENT]\nBAIDUOPT=") + value + "\n").disableBd09, on)
        << value;
}

TEST_F(AppSettingsTest, AnEmptyDownloadFolderCountsAsNotChosen) {
  // The key is present here, yet the result equals that of a missing key, so callers have one
  // state to test for.
  EXPECT_FALSE(LoadWith("[OPTIONS]\nDL=\n").downloadFolder.has_value());
}

TEST(ScanColour, CountsWhatDoesNotScanAsZero) {
  struct Case {
    const char* text;
    int r, g, b;
  };
  const Case cases[] = {
      {"#FD00FA", 0xFD, 0x00, 0xFA},
      {"#fd00fa", 0xFD, 0x00, 0xFA},
      {"#FD00FA99", 0xFD, 0x00, 0xFA},  // anything after the third part is ignored
      {"#FFF", 0xFF, 0x0F, 0x00},       // as "%2X" reads it: FF, F, then nothing
      {"#12345", 0x12, 0x34, 0x05},
      {"#12G456", 0x12, 0x00, 0x00},  // the first part that does not scan ends the scan
      {"#-10000", 0x00, 0x00, 0x00},  // no signs: a colour part stays within 0..255
      {"FD00FA", 0x00, 0x00, 0x00},
      {"red", 0x00, 0x00, 0x00},
      {"", 0x00, 0x00, 0x00},
  };
  for (const Case& c : cases) ExpectColour(ScanColour(c.text, 0.8), c.r, c.g, c.b, 0.8, c.text);
}

// A hand-edited value that does not read is named, and its default is used in its place.
TEST_F(AppSettingsTest, AValueThatDoesNotReadIsNamedAndItsDefaultKept) {
  struct Case {
    const char* line;
    int outputType;
    const char* note;
  };
  // The accepted range is 0 to 31, so the rows sit on both sides of each end; 99999999999 also
  // exceeds a 32-bit int. A null note means the value reads and nothing is reported.
  const Case cases[] = {
      {"OUTPUT_TYPE=abc", 9, "zelmor.ini: OUTPUT_TYPE=abc does not read; 9 is used\r\n"},
      {"OUTPUT_TYPE=-1", 9, "zelmor.ini: OUTPUT_TYPE=-1 does not read; 9 is used\r\n"},
      {"OUTPUT_TYPE=99999999999", 9,
       "zelmor.ini: OUTPUT_TYPE=99999999999 does not read; 9 is used\r\n"},
      {"OUTPUT_TYPE=32", 9, "zelmor.ini: OUTPUT_TYPE=32 does not read; 9 is used\r\n"},
      {"OUTPUT_TYPE=0", 0, nullptr},
      {"OUTPUT_TYPE=31", 31, nullptr},
  };
  for (const Case& c : cases) {
    const AppSettings s = LoadWith(std::string("[OPTIONS]\n") + c.line + "\n");
    EXPECT_EQ(s.outputType, c.outputType) << c.line;
    if (c.note)
      EXPECT_EQ(s.unreadable, (std::vector<std::string>{c.note})) << c.line;
    else
      EXPECT_TRUE(s.unreadable.empty()) << c.line;
  }

  // The keys are written in another order than their indexes, and the notes must come back by
  // index: 0, 1, 4, 12. COLOR_GLO_BG has two digits too many; ScanColour would ignore them, but
  // the loader refuses the value. Since its default is the same colour, the note alone shows that.
  const AppSettings s = LoadWith(
      "[ENVIROMENT]\nCOLOR_GPS_BG=#GG00FA\nCOLOR_TJ_FIX=green\nCOLOR_QZSS_BG=#FF\n"
      "COLOR_GLO_BG=#00832299\nCOLOR_TJ_DGPS=#0a0B0c\n");
  ExpectColour(s.colours[0], 0xFD, 0x00, 0xFA, 0.8, "COLOR_GPS_BG");
  ExpectColour(s.colours[12], 0x22, 0xB1, 0x4C, 1.0, "COLOR_TJ_FIX");
  ExpectColour(s.colours[4], 0xFF, 0xF2, 0x00, 0.8, "COLOR_QZSS_BG");
  ExpectColour(s.colours[1], 0x00, 0x83, 0x22, 0.8, "COLOR_GLO_BG");
  ExpectColour(s.colours[11], 0x0A, 0x0B, 0x0C, 1.0, "COLOR_TJ_DGPS");
  EXPECT_EQ(s.unreadable,
            (std::vector<std::string>{
                "zelmor.ini: COLOR_GPS_BG=#GG00FA does not read; #FD00FA is used\r\n",
                "zelmor.ini: COLOR_GLO_BG=#00832299 does not read; #008322 is used\r\n",
                "zelmor.ini: COLOR_QZSS_BG=#FF does not read; #FFF200 is used\r\n",
                "zelmor.ini: COLOR_TJ_FIX=green does not read; #22B14C is used\r\n"}));
}

TEST_F(AppSettingsTest, LimitsOutsideWhatThePreferencesAcceptTakeTheirDefaults) {
  // Zero and negative limits are refused, and the 20-digit number does not fit even 64 bits, so it
  // must not wrap into a usable limit.
  const AppSettings s = LoadWith(
      "[OPTIONS]\r\n"
      "OUTPUTLIMIT=-3\r\n"
      "TRACLIMIT=0\r\n"
      "FILELIMIT=99999999999999999999\r\n");
  EXPECT_EQ(s.outputLimit, 50000);
  EXPECT_EQ(s.trajectoryLimit, 8);
  EXPECT_EQ(s.fileLimit, 8);
}
