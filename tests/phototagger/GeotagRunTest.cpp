/*
 * Runs RunGeotag on copies of real pictures in a temporary folder and checks what it leaves
 * behind: the tagged copies in geotag, the lines of ppk.txt, the reported rows and messages, and
 * the end value. The fixture prepares a job of three pictures with marks; each test changes that
 * job, its files or the abort flag before running it. A recording report keeps what the run
 * announces, and the picture tool reads tags back from copies on disk, so reported values and
 * written values are checked separately.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "phototagger/CExifReader.h"
#include "phototagger/ExiftoolScan.h"
#include "phototagger/GeotagRun.h"
#include "platform/Process.h"
#include "tests/common/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Keeps rows by position, so a test sees the state left after inserts and later updates, while
// messages pile up in order. A test that runs the job more than once has to clear the messages or
// replace the whole report in between.
class RecordingReport : public IGeotagReport {
 public:
  // The index may be at most the current row count, since the row goes in before that position.
  // The hook runs after the insertion and gets the new count, still inside the run, which lets a
  // test act midway.
  void InsertResult(int index, const GeotagResultRow& row) override {
    rows.insert(rows.begin() + index, row);
    if (onInsert) onInsert(static_cast<int>(rows.size()));
  }
  // Replaces a row already inserted; the index is not checked, so an update ahead of its insert
  // would write outside the vector.
  void UpdateResult(int index, const GeotagResultRow& row) override { rows[index] = row; }
  void Progress(int percent, const std::string& counts) override {
    lastPercent = percent;
    lastCounts = counts;
  }
  void Message(const std::string& text) override { messages.push_back(text); }

  std::vector<GeotagResultRow> rows;
  std::vector<std::string> messages;
  // Starts at -1 so that a run that never reported progress differs from one that reported 0
  // percent.
  int lastPercent = -1;
  std::string lastCounts;
  std::function<void(int)> onInsert;
};

// The position is given twice and both forms must agree: S22 30 30 is -(22 + 30/60 + 30/3600) =
// -22.50833333, and W0 30 0 is -0.5. hasPosition keeps its default here.
MarkRow Mark(const std::string& latitudeText, const std::string& longitudeText,
             const std::string& latitude, const std::string& longitude, const std::string& altitude,
             const std::string& type) {
  MarkRow row;
  row.utcTime = "2019:05:06 02:00:00.000";
  row.latitudeText = latitudeText;
  row.longitudeText = longitudeText;
  row.latitude = latitude;
  row.longitude = longitude;
  row.altitude = altitude;
  row.posType = type;
  return row;
}

class GeotagRunTest : public testing::Test {
 protected:
  // The geotag folder has to exist before the run, which otherwise fails at creating ppk.txt.
  void SetUp() override {
    fs::create_directory(folder_ / "geotag");
    const std::string picture =
        ReadFile(std::string(ZELMOR_FIXTURES) + "/phototagger/exifpy_Canon_40D_nogps.jpg");
    job_.workingFolder = folder_.Path();
    job_.toolPath = FindExiftool("/nonexistent");
    for (int k = 0; k < 3; ++k) {
      const std::string name = "p" + std::to_string(k) + ".jpg";
      folder_.Write(name, picture);
      // The longitude has 0 whole degrees, so its west sign would be lost if it were taken from
      // the degrees alone. The third mark is FLOAT to give the counts two kinds to tell apart.
      job_.pairs.push_back({name, Mark("S22 30 30.000000", "W0 30 0.000000", "-22.50833333", "-0.5",
                                       "-12.3450", k == 2 ? "FLOAT" : "FIX")});
    }
    // Kept equal to the number of pairs; a test that shortens the pairs sets this too.
    job_.tickedPictures = 3;
  }

  TempFolder folder_;
  GeotagJob job_;
  RecordingReport report_;
  std::atomic<int> abort_{0};
};

// Tagged copies read back by our reader and by the picture tool itself; a negative height lands
// below sea level, not above it.
TEST_F(GeotagRunTest, CopiesAreTaggedAndListed) {
  // With the offset the height is -12.345 + 1.5 = -10.845, still negative, so the sign and the sea
  // level reference are both put to the test.
  job_.heightOffset = 1.5;
  job_.replaceCaptureTime = true;
  ASSERT_EQ(RunGeotag(job_, report_, abort_), GeotagEnd::Finished);
  EXPECT_EQ(report_.messages, std::vector<std::string>{
                                  "Finished! You can check the GeoTagged pictures and ppk.txt in " +
                                  folder_.File("geotag")});
  ASSERT_EQ(report_.rows.size(), 3u);
  // The rows show a hemisphere letter and eight decimals, whereas ppk.txt below holds signed
  // numbers, with -0.5 as short as the mark gave it.
  EXPECT_EQ(report_.rows[0].latitude, "S22.50833333");
  EXPECT_EQ(report_.rows[0].longitude, "W0.50000000");
  EXPECT_EQ(report_.rows[0].altitude, "-10.845000");
  EXPECT_EQ(report_.rows[0].captureTime, "2019:05:06 02:00:00");
  EXPECT_EQ(report_.rows[2].type, "FLOAT");
  EXPECT_EQ(report_.lastPercent, 100);
  EXPECT_EQ(report_.lastCounts, "(3/3) Fixed: 2, Float: 1, Single: 0, Other: 0");
  EXPECT_EQ(folder_.Read("geotag/ppk.txt"),
            "p0.jpg\t-22.50833333\t-0.5\t-10.845\tFIX\r\n"
            "p1.jpg\t-22.50833333\t-0.5\t-10.845\tFIX\r\n"
            "p2.jpg\t-22.50833333\t-0.5\t-10.845\tFLOAT\r\n");
  // The picture tool keeps a backup under this suffix unless told to overwrite; none may remain
  // beside the copies.
  EXPECT_FALSE(fs::exists(folder_ / "geotag/p0.jpg_original"));
  EXPECT_EQ(folder_.Read("p0.jpg"),
            ReadFile(std::string(ZELMOR_FIXTURES) + "/phototagger/exifpy_Canon_40D_nogps.jpg"));

  const auto tool =
      platform::RunAndCapture({job_.toolPath, "-n", "-s3", "-GPSLatitude", "-GPSLongitude",
                               "-GPSAltitude", "-GPSAltitudeRef", folder_ / "geotag/p1.jpg"});
  double latitude = 0, longitude = 0, altitude = 0;
  int ref = -1;
  ASSERT_EQ(
      std::sscanf(tool.output.c_str(), "%lf %lf %lf %d", &latitude, &longitude, &altitude, &ref), 4)
      << tool.output;
  EXPECT_NEAR(latitude, -22.50833333, 1e-7);
  EXPECT_NEAR(longitude, -0.5, 1e-7);
  EXPECT_NEAR(altitude, -10.845, 1e-6);  // the tool signs it by the reference
  EXPECT_EQ(ref, 1);
}

// One tool process tags every picture; a name its argument file cannot carry (a line break) is
// tagged by a process of its own, and a picture the tool refuses ends the run as before.
TEST_F(GeotagRunTest, OneToolForTheRunWithItsOwnProcessForANameItCannotCarry) {
  const std::string picture = folder_.Read("p0.jpg");
  folder_.Write("line\nbreak.jpg", picture);
  job_.pairs[1].picture = "line\nbreak.jpg";
  ASSERT_EQ(RunGeotag(job_, report_, abort_), GeotagEnd::Finished);
  ASSERT_EQ(report_.rows.size(), 3u);
  EXPECT_EQ(report_.rows[1].latitude, "S22.50833333");
  // The picture after the odd name is tagged too, so the run's shared tool still works once the
  // separate process is done.
  EXPECT_EQ(report_.rows[2].latitude, "S22.50833333");

  // A file of no picture format, and a real picture cut short in its header: the message names
  // the picture and gives the tool's reason, by the run's tool and by a process of its own.
  std::string bad;
  for (int k = 1; k <= 100; ++k) bad.push_back(static_cast<char>(k));
  const std::string cut =
      ReadFile(std::string(ZELMOR_FIXTURES) + "/phototagger/exifpy_gps_DSCN0010.jpg")
          .substr(0, 3000);
  struct Case {
    std::string bytes;
    bool ownProcess;
    const char* message;
  };
  // p2.jpg is the last pair, so two rows come before the failure and the refused picture gets
  // none. The successful run above had already made geotag/p2.jpg, so its absence shows that not
  // even an older copy survives a failure.
  for (const Case& c : {Case{bad, false, "Failed to tag file p2.jpg: Not a valid JPG"},
                        Case{cut, false, "Failed to tag file p2.jpg: Corrupted JPEG image"},
                        Case{cut, true, "Failed to tag file p2.jpg: Corrupted JPEG image"}}) {
    folder_.Write("p2.jpg", c.bytes);
    job_.toolPerPicture = c.ownProcess;
    report_ = RecordingReport{};
    EXPECT_EQ(RunGeotag(job_, report_, abort_), GeotagEnd::Failed);
    EXPECT_EQ(report_.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(report_.rows.size(), 2u);
    EXPECT_FALSE(fs::exists(folder_ / "geotag/p2.jpg"));
  }
}

// A real picture with a GPS fix of its own (2008, with its time stamps, satellites and datum),
// given an image direction and a +03:00 offset: its tagged copy describes the mark's fix alone,
// and with the mark's UTC time as capture time its offset says UTC. The original stays as it was.
TEST_F(GeotagRunTest, ACopyDescribesTheMarksFixAndUtcTimeAlone) {
  const std::string original = folder_.Write(
      "p0.jpg", ReadFile(std::string(ZELMOR_FIXTURES) + "/phototagger/exifpy_gps_DSCN0010.jpg"));
  ASSERT_EQ(
      platform::RunAndCapture({job_.toolPath, "-q", "-overwrite_original", "-GPSImgDirection=123.4",
                               "-GPSImgDirectionRef=T", "-OffsetTime=+03:00",
                               "-OffsetTimeOriginal=+03:00", "-SubSecTimeOriginal=24", original})
          .exitCode,
      0);
  // Read after the extra tags are written, so the later comparison is with the picture as the run
  // received it.
  const std::string before = folder_.Read("p0.jpg");
  job_.pairs.resize(1);
  job_.pairs[0].mark.utcTime = "2013:10:09 16:04:44.250";
  job_.tickedPictures = 1;
  job_.replaceCaptureTime = true;
  ASSERT_EQ(RunGeotag(job_, report_, abort_), GeotagEnd::Finished);
  EXPECT_EQ(folder_.Read("p0.jpg"), before);

  const auto read = platform::RunAndCapture({job_.toolPath, "-a", "-s", "-n", "-GPS:all",
                                             "-SubSecDateTimeOriginal", "-OffsetTime",
                                             "-OffsetTimeOriginal", folder_ / "geotag/p0.jpg"});
  ASSERT_EQ(read.exitCode, 0) << read.output;
  std::map<std::string, std::string> tags;
  std::istringstream lines(read.output);
  // Each line is a padded tag name, a colon, a space and the value. Cutting at the first colon
  // keeps values that contain colons whole, such as 16:04:44.25.
  for (std::string line; std::getline(lines, line);) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    tags[line.substr(0, line.find(' '))] = line.substr(colon + 2);
  }
  for (const char* gone : {"GPSImgDirection", "GPSImgDirectionRef", "GPSSatellites", "GPSMapDatum"})
    EXPECT_EQ(tags.count(gone), 0u) << gone << " " << tags[gone];
  EXPECT_EQ(tags["GPSDateStamp"], "2013:10:09");
  EXPECT_EQ(tags["GPSTimeStamp"], "16:04:44.25");
  // Asked for by its GPS group, the latitude comes without a sign, so the hemisphere is checked
  // through its reference tag.
  EXPECT_NEAR(std::atof(tags["GPSLatitude"].c_str()), 22.50833333, 1e-7);
  EXPECT_EQ(tags["GPSLatitudeRef"], "S");
  EXPECT_EQ(tags["GPSAltitudeRef"], "1");
  EXPECT_EQ(tags["SubSecDateTimeOriginal"], "2013:10:09 16:04:44.250+00:00");
  EXPECT_EQ(tags["OffsetTimeOriginal"], "+00:00");
  EXPECT_EQ(tags["OffsetTime"], "+03:00");  // the modify time's own, which stays local
}

// The untagged picture still takes a row, which keeps later rows in line with their pairs. It is
// left out of the tagged count, hence 2/3, yet the progress ends at 100.
TEST_F(GeotagRunTest, AMarkWithoutPositionKeepsItsPictureUntagged) {
  job_.pairs[1].mark = MarkRow{};
  job_.pairs[1].mark.hasPosition = false;
  job_.pairs[1].mark.posType = "NONE";
  ASSERT_EQ(RunGeotag(job_, report_, abort_), GeotagEnd::Finished);
  EXPECT_FALSE(fs::exists(folder_ / "geotag/p1.jpg"));
  ASSERT_EQ(report_.rows.size(), 3u);
  EXPECT_EQ(report_.rows[1].type, "NONE");
  EXPECT_EQ(report_.rows[1].latitude, "");
  EXPECT_EQ(report_.rows[2].fileName, "p2.jpg");  // the later picture keeps its own mark
  EXPECT_EQ(report_.lastCounts, "(2/3) Fixed: 1, Float: 1, Single: 0, Other: 0");
  EXPECT_EQ(report_.lastPercent, 100);
}

// The flag is raised from within the run, as the second row is inserted. That picture is still
// completed, giving two lines in ppk.txt, and the third is not begun. The run sets the flag back
// to 0, so a following run would not stop at once.
TEST_F(GeotagRunTest, InterruptStopsAfterTheCurrentPicture) {
  report_.onInsert = [&](int rows) {
    if (rows == 2) abort_ = 1;
  };
  EXPECT_EQ(RunGeotag(job_, report_, abort_), GeotagEnd::Interrupted);
  EXPECT_EQ(report_.rows.size(), 2u);
  EXPECT_TRUE(report_.messages.empty());  // no "Finished!"
  EXPECT_EQ(abort_, 0);
  EXPECT_FALSE(fs::exists(folder_ / "geotag/p2.jpg"));
  const std::string table = folder_.Read("geotag/ppk.txt");
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 2);
}

// Covers three separate failures, each with its own message: a tool that starts but ends at once,
// a tool that cannot be started, and a ppk.txt that cannot be created.
TEST_F(GeotagRunTest, AFailingToolEndsTheRunWithoutSuccess) {
  job_.toolPath = folder_.Write("failing-tool", "#!/bin/sh\nexit 1\n");
  fs::permissions(job_.toolPath, fs::perms::owner_all);
  EXPECT_EQ(RunGeotag(job_, report_, abort_), GeotagEnd::Failed);
  EXPECT_EQ(report_.messages,
            std::vector<std::string>{"Failed to tag file p0.jpg: the picture tool ended"});
  EXPECT_EQ(folder_.Read("geotag/ppk.txt"), "");  // no line for the untagged picture
  EXPECT_FALSE(fs::exists(folder_ / "geotag/p0.jpg"));

  job_.toolPath = folder_ / "missing-tool";
  report_.messages.clear();
  EXPECT_EQ(RunGeotag(job_, report_, abort_), GeotagEnd::Failed);
  EXPECT_EQ(report_.messages, std::vector<std::string>{"Failed to start exiftool"});

  // The tool path is still the missing one, yet the only message is about ppk.txt: the table is
  // opened before the tool is started.
  fs::remove_all(folder_ / "geotag");
  report_.messages.clear();
  EXPECT_EQ(RunGeotag(job_, report_, abort_), GeotagEnd::Failed);
  EXPECT_EQ(report_.messages,
            std::vector<std::string>{
                "Failed to Create ppk.txt File.Please check the working directory."});
}

}  // namespace
