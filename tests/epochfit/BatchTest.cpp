#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "epochfit/EpochfitBatch.h"
#include "platform/Process.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/GnssHelpers.h"
#include "tests/common/TempFolder.h"
#include "tests/epochfit/GgaFixtureWriter.h"
#include "tests/epochfit/RinexFixtureWriter.h"

namespace {

// Runs the program as Phototagger does, with no display at all; what it says is kept.
platform::ProcessResult RunEpochfitSaying(const std::string& listPath) {
  platform::Environment environment = platform::Environment::Current();
  environment.Unset("DISPLAY");
  environment.Unset("WAYLAND_DISPLAY");
  const platform::ProcessResult result = platform::RunAndCaptureAll(
      {std::string(ZELMOR_BIN_DIR) + "/epochfit", listPath}, environment);
  EXPECT_TRUE(result.started) << result.error;
  return result;
}

int RunEpochfit(const std::string& listPath) {
  return RunEpochfitSaying(listPath).exitCode;
}

std::string Quoted(const std::string& path) {
  return "\"" + path + "\"\r\n";
}

class Batch : public testing::Test {
 protected:
  void SetUp() override {
    for (int k = 0; k <= 5; ++k) {
      gga_ += fixture::GgaSentence(
          {36000.0 + k, 22.5 + 1e-4 * k, 113.25 + 2e-4 * k, 50.0 + 0.1 * k, 4, 10 + k, 0.5 * k});
    }
    // Marks at UTC 10:00:01.5 and 10:00:03.25 of 2017-06-12 (GPS time 18 s later).
    rinex_ = fixture::V2Header(8) + fixture::V2EventEpoch({2017, 6, 12, 10, 0, 19.5}, 1) +
             fixture::V2EventEpoch({2017, 6, 12, 10, 0, 21.25}, 2);
    roverPath_ = folder_.Write("rover.17o", rinex_);
    ggaPath_ = folder_.Write("result.nmea", gga_);
    outputPath_ = folder_.File("result.ppk");
  }

  // Phototagger's list file: rover, base with a position, navigation files, results, options.
  std::string ListFile() const {
    return Quoted(roverPath_) + "\"" + folder_.File("base.17o") +
           "\" 22.50000000 113.25000000 50.00000000\r\n" + Quoted(folder_.File("rover.17n")) +
           Quoted(ggaPath_) + Quoted(outputPath_) + "[set]\r\n37\r\n2\r\n3\r\n0\r\n1\r\n";
  }

  TempFolder folder_;
  std::string gga_;
  std::string rinex_;
  std::string roverPath_;
  std::string ggaPath_;
  std::string outputPath_;
};

TEST_F(Batch, PhototaggersListFileGivesTheMergedResult) {
  ASSERT_EQ(RunEpochfit(folder_.Write("config.ini", ListFile())), 0);
  const std::string result = ReadFile(outputPath_);
  std::istringstream lines(result);
  std::vector<std::string> kinds;
  std::string line;
  while (std::getline(lines, line)) {
    if (line[0] == '#') {
      const size_t star = line.find('*');
      ASSERT_NE(star, std::string::npos);
      EXPECT_EQ(line.substr(star + 1),
                platform::Format("%08X\r", Crc32(std::string_view(line).substr(1, star - 1))));
      kinds.push_back(line.substr(0, line.find(',')));
    } else {
      kinds.push_back("GGA");
    }
  }
  const std::vector<std::string> expected = {"GGA", "GGA",       "#MARKPOSA",  "#MARKTIMEA", "GGA",
                                             "GGA", "#MARKPOSA", "#MARKTIMEA", "GGA",        "GGA"};
  EXPECT_EQ(kinds, expected);
  EXPECT_NE(result.find(";SOL_COMPUTED,NARROW_INT,22.50015000000,113.25030000000,52.1500,"),
            std::string::npos);
  EXPECT_NE(result.find(";1953,122421.250000,0,0,-18,VALID*"), std::string::npos);
}

TEST_F(Batch, ExitCodes) {
  const std::string nmea = Quoted(ggaPath_);
  const std::string ppk = Quoted(outputPath_);
  const struct {
    const char* what;
    std::string list;
    int exitCode;
  } cases[] = {
      {"observation file not first", nmea + Quoted(roverPath_) + ppk, 1},
      {"no observation file", nmea + ppk, 1},
      // A track is known by what it holds, whatever its extension.
      {"upper-case extension", Quoted(roverPath_) + Quoted(folder_.Write("track.NMEA", gga_)) + ppk,
       0},
      {"another extension", Quoted(roverPath_) + Quoted(folder_.Write("track.gga", gga_)) + ppk, 0},
      {"no GGA track", Quoted(roverPath_) + Quoted(folder_.Write("notes.txt", "notes")) + ppk, 1},
      {"missing GGA file", Quoted(roverPath_) + Quoted(folder_.File("none.nmea")) + ppk, 1},
      {"GGA file without GGA",
       Quoted(roverPath_) + Quoted(folder_.Write("empty.nmea", "$GPGSV\n")) + ppk, 1},
      {"missing RINEX file", Quoted(folder_.File("none.17o")) + nmea + ppk, 1},
      {"RINEX file without header", Quoted(folder_.Write("bad.17o", gga_)) + nmea + ppk, 1},
      {"output in a missing folder",
       Quoted(roverPath_) + nmea + Quoted(folder_.File("no/result.ppk")), 1},
      {"over-long path", Quoted(roverPath_) + nmea + Quoted(std::string(5000, 'a') + ".ppk"), 1},
      {"LF line ends", "\"" + roverPath_ + "\"\n\"" + ggaPath_ + "\"\n\"" + outputPath_ + "\"", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunEpochfit(folder_.Write("list.ini", c.list)), c.exitCode) << c.what;
  }
  EXPECT_EQ(RunEpochfit(folder_.File("missing.ini")), 1);
}

// A GGA file named as the output would be emptied before it is read.
TEST_F(Batch, OutputThatIsAnInputIsRefused) {
  const std::string linked = folder_.File("result.ppk");
  ASSERT_EQ(symlink(ggaPath_.c_str(), linked.c_str()), 0);
  EXPECT_EQ(RunBatch(ggaPath_, roverPath_, linked), 1);
  EXPECT_EQ(ReadFile(ggaPath_), gga_);
}

TEST_F(Batch, NoMarksStillCopiesTheTrack) {
  folder_.Write("rover.17o", fixture::V2Header(8));
  ASSERT_EQ(RunBatch(ggaPath_, roverPath_, outputPath_), 0);
  EXPECT_EQ(ReadFile(outputPath_), gga_);
}

// The real RINEX 2 recording under a converter's name and the track under its sentence's name
// are taken by what they hold; a list that lacks one says which.
TEST_F(Batch, FilesAreTakenByWhatTheyHold) {
  const std::string rover = folder_.Write(
      "rover.obs", ReadFile(std::string(ZELMOR_FIXTURES) + "/phototagger/georinex_14601736.18o"));
  const std::string track = folder_.Write("track.gga", gga_);
  const platform::ProcessResult run = RunEpochfitSaying(
      folder_.Write("list.ini", Quoted(rover) + Quoted(track) + Quoted(outputPath_)));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReadFile(outputPath_), gga_);  // no marks: the track copied

  const platform::ProcessResult refused = RunEpochfitSaying(folder_.Write(
      "list.ini",
      Quoted(rover) + Quoted(folder_.Write("notes.txt", "notes")) + Quoted(outputPath_)));
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.output.find("names no GGA track"), std::string::npos) << refused.output;
}

// A track of another time (another recording, another day) positions no mark: the run says so,
// with both spans, in the batch and in the dialog's words alike.
TEST_F(Batch, NoMarkWithinTheTracksTimeIsSaid) {
  std::string lateTrack;
  for (int k = 0; k <= 5; ++k)
    lateTrack += fixture::GgaSentence({50400.0 + k, 22.5, 113.25, 50.0, 4, 10, 0.5});
  const std::string track = folder_.Write("late.nmea", lateTrack);
  const platform::ProcessResult run = RunEpochfitSaying(
      folder_.Write("list.ini", Quoted(roverPath_) + Quoted(track) + Quoted(outputPath_)));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.output.find("epochfit: No event mark lies within the GGA track's time: the track "
                            "runs from 14:00:00 to 14:00:05, the 2 marks run from 10:00:01 to "
                            "10:00:03 (UTC)."),
            std::string::npos)
      << run.output;
  // A track that holds the marks says nothing.
  EXPECT_EQ(RunEpochfitSaying(folder_.Write("config.ini", ListFile())).output, "");
}

TEST(ListFile, CountedLinesAndPaths) {
  const struct {
    const char* text;
    int assignments;
    const char* rinex;
    const char* gga;
    const char* output;
  } cases[] = {
      {"\"a.o\"\n\"b.nmea\"\n\"c.ppk\"\n", 3, "a.o", "b.nmea", "c.ppk"},
      {"\"a.o\"\r\n\"b.nmea\"\r\n\"c.ppk\"\r\n", 3, "a.o", "b.nmea", "c.ppk"},
      {"\"abo\"\n", 1, "abo", "", ""},              // 6 characters with the line end: counted
      {"\"ab\"\n\"x.ppk\"\n", 1, "", "", "x.ppk"},  // 5 are not
      {"\"a.o\" 1.0 2.0\n", 0, "", "", ""},  // a position after the quote loses its last character
      {"\"a.o\"\n\"b.nmea\"\n\"b2.nmea\"\n", 3, "a.o", "b2.nmea", ""},
      {"[set]\n\"a.o\"\n", 1, "a.o", "", ""},
      {"\"a1.tx\"\n\"a2.tx\"\n\"a3.tx\"\n\"a4.tx\"\n\"a5.tx\"\n\"a6.tx\"\n\"a7.tx\"\n\"x.nmea\"\n",
       0, "", "", ""},
      {"\"a.o\"\n\"b.abcdefghijnmea\"\n", 1, "a.o", "", ""},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    const ListFileAssignments files = ReadListFile(in);
    EXPECT_EQ(files.assignments, c.assignments) << c.text;
    EXPECT_EQ(files.rinexPath, c.rinex) << c.text;
    EXPECT_EQ(files.ggaPath, c.gga) << c.text;
    EXPECT_EQ(files.outputPath, c.output) << c.text;
  }
}

}  // namespace
