/*
 * Drives a PhototaggerSession with small files written into temporary folders and compares what it
 * keeps and what it reports. A choice of a recording gives a false result when it is taken and a
 * message when it is refused, so the tests read both from the same return value. Accepted
 * recordings, the navigation files found beside a rover and the typed base position come together
 * in PrepareRun, which yields the inputs of a run or fills the problem text. Navigation files are
 * looked up when the rover is chosen, so a test that adds files afterwards chooses the rover
 * again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "phototagger/PhototaggerSession.h"
#include "tests/common/RinexFirstLines.h"
#include "tests/common/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// A refusal must change nothing: the rover and its navigation files are replaced together or not
// at all, else a run could pair one recording with another's navigation data.
TEST(Session, ARefusedRinexRoverLeavesThePreviousChoiceWhole) {
  TempFolder folder;
  PhototaggerSession session("/programs");
  const std::string first = folder.Write("a.19o", fixture::kObservationLine);
  const std::string g = folder.Write("a.19g", fixture::kGlonassNavigationLine);
  ASSERT_FALSE(session.ChooseRover(first));
  EXPECT_TRUE(session.RoverIsRinex());
  EXPECT_EQ(session.NavigationG(), g);
  EXPECT_EQ(session.NavigationN(), "");

  TempFolder alone;
  // The name fits a navigation file but the content does not, so this rover is refused as if
  // nothing lay beside it.
  alone.Write("x.19n", "not navigation data");
  EXPECT_EQ(session.ChooseRover(alone.Write("x.19o", fixture::kObservationLine)),
            "Can't ppk because no *.*n/.*.*g/*.*c file!");
  EXPECT_EQ(session.RoverFile(), first);
  EXPECT_EQ(session.NavigationG(), g);  // the rover and its navigation file stay together

  // A rover that is not RINEX needs no navigation file beside it, and it clears the one of the
  // rover before; a.19g still lies in this folder.
  ASSERT_FALSE(session.ChooseRover(folder.Write("rover.dat", "r")));
  EXPECT_FALSE(session.RoverIsRinex());
  EXPECT_EQ(session.NavigationG(), "");

  // The base's RINEX flag follows the latest choice in both directions.
  ASSERT_FALSE(session.ChooseBase(folder.Write("base.19O", fixture::kObservationLine)));
  EXPECT_TRUE(session.BaseIsRinex());
  ASSERT_FALSE(session.ChooseBase(folder.Write("base.dat", "b")));
  EXPECT_FALSE(session.BaseIsRinex());
}

// The line break ends the header line as in a whole file; the first test passes the same line
// without one and is accepted too.
const std::string kObservationLine = std::string(fixture::kObservationLine) + "\n";

// A first line of RINEX observation data makes a recording RINEX whatever its name; a name
// like RINEX's does not make anything else RINEX.
TEST(Session, RinexByItsFirstLineWhateverItsName) {
  TempFolder folder;
  struct Case {
    const char* name;
    std::string content;
    bool rinex;
  };
  // The last case breaks off after 36 characters. The label that marks a RINEX first line starts
  // at column 61, so the words OBSERVATION DATA alone do not make the file RINEX.
  const Case cases[] = {
      {"ACOR00ESP_R_20213550000_01D_30S_MO.rnx", kObservationLine, true},
      {"copy.dat", kObservationLine, true},
      {"base.obs", kObservationLine, true},
      {"ROVER.13O", kObservationLine, true},
      {"base.19O", "o", false},
      {"nav.rnx", fixture::kMixedNavigationLine, false},
      {"short.rnx", "     3.03           OBSERVATION DATA", false},
  };
  for (const Case& c : cases) {
    const std::string path = folder.Write(c.name, c.content);
    EXPECT_EQ(IsRinexBase(path), c.rinex) << c.name;
    EXPECT_EQ(IsRinexRover(path), c.rinex) << c.name;
  }
}

// Beside a rover of a RINEX 3 long name its navigation files are found by their long names:
// the same first 23 characters, any duration; mixed or GPS for "n", GLONASS "g", BeiDou "c".
TEST(Session, ARinexThreeRoverFindsItsNavigationByTheLongNames) {
  TempFolder folder;
  PhototaggerSession session("/programs");
  const std::string rover =
      folder.Write("CEDA00USA_R_20182100000_23H_15S_MO.rnx", kObservationLine);
  EXPECT_EQ(session.ChooseRover(rover), "Can't ppk because no *.*n/.*.*g/*.*c file!");
  // None of these three fills a slot: the first differs within the 23 shared characters (day 211,
  // not 210), the second is of another system, the third has a further extension. Their texts are
  // no navigation header either.
  folder.Write("CEDA00USA_R_20182110000_01D_MN.rnx", "another day");
  folder.Write("CEDA00USA_R_20182100000_01D_EN.rnx", "Galileo alone");
  folder.Write("CEDA00USA_R_20182100000_01D_GN.rnx.gz", "compressed");
  const std::string gps =
      folder.Write("CEDA00USA_R_20182100000_01H_GN.rnx", fixture::kGpsNavigationLine);
  const std::string glonass =
      folder.Write("CEDA00USA_R_20182100000_01D_RN.rnx", fixture::kGlonassNavigationLine);
  // The same rover that was refused above is taken now, because the folder is searched anew. The
  // GPS file covers one hour and the rover 23, which does not matter for the match.
  ASSERT_FALSE(session.ChooseRover(rover));
  EXPECT_TRUE(session.RoverIsRinex());
  EXPECT_EQ(session.NavigationN(), gps);
  EXPECT_EQ(session.NavigationG(), glonass);
  std::string problem;
  // The BeiDou file is read from the prepared inputs. The empty braces stand for a base position
  // that is not used, so nothing typed is checked here.
  EXPECT_EQ(session.PrepareRun({}, problem)->navigationC, "");
  const std::string mixed =
      folder.Write("CEDA00USA_R_20182100000_01D_MN.rnx", fixture::kMixedNavigationLine);
  const std::string beidou =
      folder.Write("CEDA00USA_R_20182100000_01D_CN.rnx", fixture::kBeiDouNavigationLine);
  // On this choice the mixed file takes the "n" slot that the GPS file held before.
  ASSERT_FALSE(session.ChooseRover(rover));
  EXPECT_EQ(session.NavigationN(), mixed);
  EXPECT_EQ(session.PrepareRun({}, problem)->navigationC, beidou);
}

std::string PhototaggerFixture(const std::string& name) {
  return ReadFile(std::string(ZELMOR_FIXTURES) + "/phototagger/" + name);
}

// The real RINEX 2 pair under the names archives and converters give it: its navigation file is
// found by what it holds, whatever the case or the extension, and a file named as one that
// holds something else is passed over.
TEST(Session, ARinexRoverFindsItsNavigationByWhatItHolds) {
  const std::string observations = PhototaggerFixture("georinex_14601736.18o");
  const std::string navigation = PhototaggerFixture("georinex_14601736.18n");
  // In the last two pairs the navigation file does not share the rover's whole name, so the
  // content has to decide.
  const struct {
    const char* rover;
    const char* navigation;
  } pairs[] = {{"ROVER.18O", "ROVER.18N"},
               {"rover.obs", "rover.nav"},
               {"rover.18o", "brdc2100.18n"},
               {"CEDA00USA_R_20182100000_23H_15S_MO.rnx", "CEDA00USA.nav"}};
  for (const auto& pair : pairs) {
    // Each pair gets its own folder, so that the navigation file of one pair cannot be found for
    // the next.
    TempFolder folder;
    PhototaggerSession session("/programs");
    const std::string rover = folder.Write(pair.rover, observations);
    // This decoy stays in the folder for both choices: it must neither satisfy the first nor be
    // taken in place of the real file in the second.
    folder.Write("rover.19n", "not navigation data");
    EXPECT_EQ(session.ChooseRover(rover), "Can't ppk because no *.*n/.*.*g/*.*c file!")
        << pair.rover;
    const std::string found = folder.Write(pair.navigation, navigation);
    ASSERT_FALSE(session.ChooseRover(rover)) << pair.rover;
    EXPECT_TRUE(session.RoverIsRinex());
    EXPECT_EQ(session.NavigationN(), found) << pair.rover;
    EXPECT_EQ(session.NavigationG(), "");
  }
}

// Of several navigation files the rover's own name comes first, then the others by name; a
// file of a system the rover did not observe serves no slot.
TEST(Session, TheRoversOwnNavigationFileComesFirstAndOfItsSystems) {
  TempFolder folder;
  PhototaggerSession session("/programs");
  const std::string navigation = PhototaggerFixture("georinex_14601736.18n");
  // This name sorts before Rover.NAV and holds the same data, so order by name alone would pick
  // it. The own name also has to match across case, Rover against rover.
  folder.Write("aaaa2100.18n", navigation);
  const std::string own = folder.Write("Rover.NAV", navigation);
  const std::string rover = folder.Write("rover.obs", PhototaggerFixture("georinex_14601736.18o"));
  ASSERT_FALSE(session.ChooseRover(rover));
  EXPECT_EQ(session.NavigationN(), own);

  TempFolder gpsOnly;
  const std::string gpsRover = gpsOnly.Write(
      "gps.obs",
      "     2.11           OBSERVATION DATA    G (GPS)             RINEX VERSION / TYPE\n");
  // The file carries the rover's own name, yet it holds GLONASS data and the rover's header names
  // GPS alone, so the choice is refused. Once the mixed file is there it fills "n", and "g" stays
  // empty although gps.nav still exists.
  gpsOnly.Write("gps.nav", fixture::kGlonassNavigationLine);
  EXPECT_EQ(session.ChooseRover(gpsRover), "Can't ppk because no *.*n/.*.*g/*.*c file!");
  const std::string mixed = gpsOnly.Write("mixed.rnx", fixture::kMixedNavigationLine);
  ASSERT_FALSE(session.ChooseRover(gpsRover));
  EXPECT_EQ(session.NavigationN(), mixed);
  EXPECT_EQ(session.NavigationG(), "");
}

TEST(Session, RunTakesTheRecordingsTheEditsShowCheckedAsAPick) {
  TempFolder folder;
  PhototaggerSession session("/programs");
  const std::string picked = folder.Write("picked.dat", "b");
  const std::string typed = folder.Write("typed.dat", "b");
  ASSERT_FALSE(session.ChooseBase(picked));
  // The first argument is the base and the second the rover. An empty rover text is no error and
  // leaves the rover unset.
  ASSERT_FALSE(session.TakeShownRecordings(typed, ""));
  EXPECT_EQ(session.BaseFile(), typed);
  EXPECT_EQ(session.RoverFile(), "");
  // A path that cannot be read is refused with its name, and the base taken before stays.
  EXPECT_EQ(session.TakeShownRecordings(folder.File("gone.dat"), ""),
            "Cannot read the file " + folder.File("gone.dat"));
  EXPECT_EQ(session.BaseFile(), typed);
  EXPECT_EQ(session.TakeShownRecordings(typed, folder.Write("y.19o", fixture::kObservationLine)),
            "Can't ppk because no *.*n/.*.*g/*.*c file!");
}

TEST(Session, TheTypedBasePositionIsCheckedInItsForm) {
  PhototaggerSession session("/programs");
  session.SetWorkingFolder("/w");
  std::string problem;
  // Three parts are needed in this form and the latitude has two.
  TypedBasePosition typed{true, AngleForm::DegreesMinutesSeconds, "22,30", "113,15,0", "50"};
  EXPECT_FALSE(session.PrepareRun(typed, problem));
  EXPECT_EQ(problem, "The lat value must be XXX,XX,XX");
  // The latitude is still malformed, but the message is the one for a blank value: blanks are
  // looked for before the form is checked, and a lone space counts as blank.
  typed.height = " ";
  EXPECT_FALSE(session.PrepareRun(typed, problem));
  EXPECT_EQ(problem, "Please input the lat/lon/height value");
  // Checked before the chain starts: the engine would get inf or nan, or a place off the earth.
  typed = {true, AngleForm::Degrees, "95", "113", "50"};
  EXPECT_FALSE(session.PrepareRun(typed, problem));
  EXPECT_EQ(problem, "The lat value must lie from -90 to 90");
  typed = {true, AngleForm::Degrees, "22.5", "113", "nan"};
  EXPECT_FALSE(session.PrepareRun(typed, problem));
  EXPECT_EQ(problem, "The height value must be a number");
  // Degrees and minutes are written together: 2230.5 is 22 degrees and 30.5 minutes, 22 + 30.5 /
  // 60 = 22.508333. The minus applies to the whole angle, not to the degrees alone.
  typed = {true, AngleForm::DegreesMinutes, "-2230.5", "11315", "50"};
  const auto inputs = session.PrepareRun(typed, problem);
  ASSERT_TRUE(inputs);
  EXPECT_NEAR(inputs->basePosition.latitude, -22.508333333, 1e-9);
  EXPECT_EQ(inputs->workingFolder, "/w");
  // With the typed position switched off its fields are not checked, so an empty latitude does not
  // stop the run.
  typed.use = false;
  typed.latitude = "";
  EXPECT_FALSE(session.PrepareRun(typed, problem)->useBasePosition);
}

TEST(Session, HemisphereTextsAndNumbersAreReadWhole) {
  // The second argument is the letter that makes the angle negative. It matches in either case,
  // and another letter such as E leaves the value positive.
  EXPECT_EQ(HemisphereDegrees("S22.5", 'S'), -22.5);
  EXPECT_EQ(HemisphereDegrees("w113.25", 'W'), -113.25);
  EXPECT_EQ(HemisphereDegrees("E113.25", 'W'), 113.25);
  // A letter without a number, a number that is not finite and text left over after the number are
  // each refused.
  for (const char* bad : {"", "N", "Nnan", "Ninf", "N22.5x"})
    EXPECT_FALSE(HemisphereDegrees(bad, 'S')) << bad;
}

// The plotter the session finds is the one beside the program, else the one on the PATH: a test
// chooses what it finds by its own folders.
TEST(Session, ThePlotterBesideTheProgramThenOnThePath) {
  TempFolder programs;
  TempFolder path;
  const char* saved = std::getenv("PATH");
  // The value is copied before PATH changes, since the pointer from getenv may not outlive a
  // setenv. The checks below are EXPECT, not ASSERT: a failed ASSERT would leave the test before
  // PATH is put back for the tests after it.
  const std::string restore = saved ? saved : "";
  ::setenv("PATH", path.Path().c_str(), 1);
  PhototaggerSession session(programs.Path());
  // Both folders are still empty. The same session finds the files written later, so the search is
  // repeated on each call.
  EXPECT_EQ(session.FindPlotter(), "");
  const std::string onPath = path.Write("rtkplot_qt", "#!/bin/sh\n");
  fs::permissions(onPath, fs::perms::owner_all);
  EXPECT_EQ(session.FindPlotter(), onPath);
  // The plotter on the PATH is still there; the one beside the program wins over it.
  const std::string beside = programs.Write("rtkplot", "#!/bin/sh\n");
  fs::permissions(beside, fs::perms::owner_all);
  EXPECT_EQ(session.FindPlotter(), beside);
  ::setenv("PATH", restore.c_str(), 1);

  // No track has been written into this folder, so the problem names the path where it was
  // expected.
  session.SetWorkingFolder(programs.Path());
  EXPECT_EQ(session.ViewPlotProblem(),
            "Files(" + session.TrackPath() + ") for Interpolation is not found");
}

}  // namespace
