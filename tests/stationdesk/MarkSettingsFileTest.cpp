// The trajectory marks in the settings file: what the "Mark Setting" dialog reads at the start and
// stores on OK, and when it asks the pane to recentre.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <tuple>

#include "platform/Profile.h"
#include "stationdesk/config/MarkSettingsFile.h"
#include "tests/common/TempFolder.h"

namespace {

class MarkSettingsFileTest : public ::testing::Test {
 protected:
  void WriteSettings(const std::string& text) { std::ofstream(path) << text; }
  std::string Key(const char* section, const char* key) {
    return platform::GetPrivateProfileString(section, key, "<none>", 260, path);
  }

  TempFolder temp;
  std::string path = temp / "zelmor.ini";
};

TEST_F(MarkSettingsFileTest, TheStartReadsTextsFlagsAndTheCentreAsStored) {
  WriteSettings(
      "[MARKS1]\nLAT=30.5\nLNG=114.25\nHEIGHT=61.5\nENABLE=TRUE\n"
      "[MARKS2]\nLAT=-0.5\nENABLE=true\n"
      "[MARKS4]\nLNG=2.35abc\nHEIGHT=\nENABLE=FALSE\n"
      "[CENTERPOINT]\nTYPE=4\n");
  MarkSettingsFile file(path);
  MarkForm form = file.Load();
  EXPECT_EQ(form.rows[0].latitude, "30.5");
  EXPECT_EQ(form.rows[0].height, "61.5");
  EXPECT_TRUE(form.rows[0].enabled);
  EXPECT_DOUBLE_EQ(file.Marks()[0].latitude, 30.5);
  EXPECT_DOUBLE_EQ(file.Marks()[0].longitude, 114.25);
  EXPECT_DOUBLE_EQ(file.Marks()[0].height, 61.5);
  EXPECT_TRUE(file.Marks()[0].enabled);
  // Only "TRUE" as written enables a mark.
  EXPECT_FALSE(form.rows[1].enabled);
  EXPECT_FALSE(file.Marks()[1].enabled);
  EXPECT_DOUBLE_EQ(file.Marks()[1].latitude, -0.5);
  EXPECT_EQ(form.rows[1].longitude, "");
  // A text that is not one number leaves the stored value, as an empty one does: never its
  // leading digits.
  EXPECT_DOUBLE_EQ(file.Marks()[3].longitude, 0);
  EXPECT_DOUBLE_EQ(file.Marks()[3].height, 0);
  EXPECT_EQ(form.unreadable, std::vector<std::string>{"MARKS4 LNG=2.35abc"});
  EXPECT_EQ(form.centre, 4);
  EXPECT_EQ(file.CentreType(), 4);
}

TEST_F(MarkSettingsFileTest, OnlyTheDigitsZeroToFourChooseACentre) {
  struct Case {
    const char* stored;
    int radio;
    int type;
  };
  const Case cases[] = {{"0", 0, 0},   {"3", 3, 3},   {"5", -1, 0},
                        {"04", -1, 0}, {"-1", -1, 0}, {"x", -1, 0}};
  for (const Case& c : cases) {
    WriteSettings(std::string("[CENTERPOINT]\nTYPE=") + c.stored + "\n");
    MarkSettingsFile file(path);
    EXPECT_EQ(file.Load().centre, c.radio) << c.stored;
    EXPECT_EQ(file.CentreType(), c.type) << c.stored;
  }
  WriteSettings("");
  MarkSettingsFile file(path);
  EXPECT_EQ(file.Load().centre, 0);  // no key: the first point
}

TEST_F(MarkSettingsFileTest, OkStoresTheTypedTextsAndReportsACentreChange) {
  WriteSettings("[CENTERPOINT]\nTYPE=4\n[MARKS4]\nLAT=1\nLNG=2\n");
  MarkSettingsFile file(path);
  MarkForm form = file.Load();
  form.rows[0] = {" 30.25 ", "114.5", "70", true};
  form.centre = 1;
  MarkSaveResult result = file.Save(form);
  EXPECT_TRUE(result.centreChanged);
  EXPECT_FALSE(result.positionMissing);
  EXPECT_TRUE(result.written);
  EXPECT_EQ(file.CentreType(), 1);
  EXPECT_EQ(Key("CENTERPOINT", "TYPE"), "1");
  EXPECT_EQ(Key("MARKS1", "LAT"), "30.25");  // stored as typed; the reader drops the blanks
  EXPECT_EQ(Key("MARKS1", "ENABLE"), "TRUE");
  EXPECT_EQ(Key("MARKS2", "ENABLE"), "FALSE");
  EXPECT_DOUBLE_EQ(file.Marks()[0].latitude, 30.25);
  EXPECT_DOUBLE_EQ(file.Marks()[0].height, 70);
  EXPECT_TRUE(file.Marks()[0].enabled);

  // The same choice again leaves the pane's offsets alone.
  EXPECT_FALSE(file.Save(form).centreChanged);
  form.centre = 0;
  EXPECT_TRUE(file.Save(form).centreChanged);
  EXPECT_EQ(Key("CENTERPOINT", "TYPE"), "0");
}

TEST_F(MarkSettingsFileTest, AChosenMarkWithoutLongitudeKeepsTheCentreButStoresTheOthers) {
  WriteSettings("[CENTERPOINT]\nTYPE=1\n[MARKS1]\nLAT=30\nLNG=114\n[MARKS2]\nLNG=113\n");
  MarkSettingsFile file(path);
  MarkForm form = file.Load();
  form.rows[1] = {"22.5", "  ", "", true};
  form.rows[2] = {"10", "20", "5", false};
  form.centre = 2;
  MarkSaveResult result = file.Save(form);
  EXPECT_TRUE(result.positionMissing);
  EXPECT_FALSE(result.centreChanged);
  EXPECT_EQ(file.CentreType(), 1);
  EXPECT_EQ(Key("CENTERPOINT", "TYPE"), "1");
  EXPECT_EQ(Key("MARKS3", "LAT"), "10");
  EXPECT_EQ(Key("MARKS2", "LAT"), "22.5");
  // An empty text leaves the stored longitude, in the file and in the mark.
  EXPECT_EQ(Key("MARKS2", "LNG"), "113");
  EXPECT_DOUBLE_EQ(file.Marks()[1].longitude, 113);
}

// A coordinate beyond its range, typed or stored, is no coordinate: the centre stays.
TEST_F(MarkSettingsFileTest, ACoordinateOutOfRangeIsRefusedWhereItIsTypedOrRead) {
  WriteSettings("[CENTERPOINT]\nTYPE=1\n[MARKS1]\nLAT=30\nLNG=114\n[MARKS3]\nLAT=1e300\nLNG=nan\n");
  MarkSettingsFile file(path);
  MarkForm form = file.Load();
  EXPECT_DOUBLE_EQ(file.Marks()[2].latitude, 0);
  EXPECT_DOUBLE_EQ(file.Marks()[2].longitude, 0);
  EXPECT_EQ(form.unreadable, (std::vector<std::string>{"MARKS3 LAT=1e300", "MARKS3 LNG=nan"}));
  for (auto [latitude, longitude] :
       {std::pair{"30", "1e105"}, std::pair{"-90.5", "114"}, std::pair{"inf", "114"}}) {
    form.rows[1] = {latitude, longitude, "", true};
    form.centre = 2;
    MarkSaveResult result = file.Save(form);
    EXPECT_TRUE(result.positionMissing) << latitude << " " << longitude;
    EXPECT_EQ(file.CentreType(), 1);
    EXPECT_LE(std::fabs(file.Marks()[1].latitude), 90);
    EXPECT_LE(std::fabs(file.Marks()[1].longitude), 180);
  }
  EXPECT_EQ(Key("MARKS2", "LAT"), "30");
  // A text that is no number is no coordinate and no height: never 0 or its leading digits.
  for (auto [latitude, longitude, height] :
       {std::tuple{"abc", "114", ""}, std::tuple{"30", "114.5 E", ""},
        std::tuple{"30,5", "114", ""}, std::tuple{"30", "114", "8 m"}}) {
    form.rows[1] = {latitude, longitude, height, true};
    form.centre = 2;
    MarkSaveResult result = file.Save(form);
    EXPECT_TRUE(result.positionMissing) << latitude << " " << longitude << " " << height;
    EXPECT_EQ(file.CentreType(), std::string(height).empty() ? 1 : 2);
    EXPECT_EQ(file.Marks()[1].height, 0);
  }
  EXPECT_EQ(Key("MARKS2", "LAT"), "30");
  EXPECT_EQ(Key("MARKS2", "LNG"), "114");
  EXPECT_EQ(Key("MARKS2", "HEIGHT"), "");
  form.rows[1] = {"-90", "180", "", true};
  form.rows[2] = {"", "", "", false};
  EXPECT_FALSE(file.Save(form).positionMissing);
  EXPECT_EQ(file.CentreType(), 2);
}

// The height is cleared on every OK; an emptied height must not come back at the next start.
TEST_F(MarkSettingsFileTest, AnEmptiedHeightStaysEmptyAfterARestart) {
  WriteSettings("[MARKS1]\nLAT=30\nLNG=114\nHEIGHT=80\n");
  MarkSettingsFile file(path);
  MarkForm form = file.Load();
  EXPECT_DOUBLE_EQ(file.Marks()[0].height, 80);
  form.rows[0].height = "";
  file.Save(form);
  EXPECT_DOUBLE_EQ(file.Marks()[0].height, 0);
  MarkSettingsFile restarted(path);
  restarted.Load();
  EXPECT_DOUBLE_EQ(restarted.Marks()[0].height, 0);
  EXPECT_DOUBLE_EQ(restarted.Marks()[0].latitude, 30);
}

TEST_F(MarkSettingsFileTest, AFileThatCannotBeWrittenIsReported) {
  MarkSettingsFile file(temp / "missing-folder/zelmor.ini");
  MarkForm form = file.Load();
  form.rows[0] = {"30", "114", "", true};
  form.centre = 1;
  EXPECT_FALSE(file.Save(form).written);
}

}  // namespace
