#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "phototagger/ExiftoolScan.h"
#include "phototagger/PictureListing.h"
#include "phototagger/ScanJson.h"
#include "tests/common/TempFolder.h"
#include "tests/phototagger/JpegBuilder.h"

namespace {

std::string Fixture(const std::string& name) {
  return std::string(ZELMOR_FIXTURES) + "/phototagger/" + name;
}

TEST(ScanJson, RecordsKeepEveryCharacterOfTheirTexts) {
  const auto records =
      ParseScanJson(R"([{"FileName": "b=c.jpg", "DateTimeOriginal": "2019:01:02 03:04:05"},
    {"FileName": "n\nl \"q\" \u00e9.JPG", "GPSAltitude": 12.5, "List": [1, {"x": 2}], "Empty": {}}])");
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 2u);
  EXPECT_EQ((*records)[0].at("FileName"), "b=c.jpg");
  EXPECT_EQ((*records)[1].at("FileName"), "n\nl \"q\" \xC3\xA9.JPG");
  EXPECT_EQ((*records)[1].at("GPSAltitude"), "12.5");
  EXPECT_EQ(ParseScanJson("")->size(), 0u);  // the tool prints nothing for an empty folder
  // A lone surrogate would become invalid UTF-8 in a name: such a text is no JSON.
  for (const char* bad : {"[{", "[{\"a\":}]", "{}", "[{\"a\":\"b\"}] x", "[{\"a\":\"\\q\"}]",
                          "[{\"FileName\":\"a\\ud800.jpg\"}]", "[{\"a\":\"\\udc00\"}]", "[1]"})
    EXPECT_FALSE(ParseScanJson(bad)) << bad;
}

TEST(ExiftoolScan, ToolTextsAreStoredInTheListForms) {
  EXPECT_EQ(ToolCoordinateText("22 deg 30' 30.00000000\" N"), "N22.5083333");
  EXPECT_EQ(ToolCoordinateText("113 deg 15' 0.00000000\" W"), "W113.2500000");
  EXPECT_EQ(ToolCoordinateText("-"), "");
  // No "Ninf": a value that is no angle is no tag.
  for (const char* bad :
       {"22 deg 30' inf\" N", "22 deg 30' nan\" N", "22 deg 30' 1e400\" S", "200 deg 0' 0\" E",
        "89 deg 99' 0.00000000\" N", "22 deg 30' 60.00000000\" N", "91 deg 0' 0.00000000\" S",
        "22 deg 30' 0.00000000\" X", "22 deg 30' 0.00000000\" N extra"})
    EXPECT_EQ(ToolCoordinateText(bad), "") << bad;
  PictureTagMap tags;
  ASSERT_TRUE(ParseScanOutput(R"([{"FileName":"a.jpg","DateTimeOriginal":"-","GPSVersionID":"-",
      "GPSLatitude":"-","GPSLongitude":"-","GPSAltitude":"-"},
      {"FileName":"b.nef","DateTimeOriginal":"2020:01:01 00:00:00","GPSAltitude":"12.3 m Above Sea Level"},
      {"FileName":"c.jpg","GPSAltitude":"12.3 m Below Sea Level"},
      {"FileName":"d.jpg","GPSAltitude":"high"}])",
                              tags));
  ASSERT_EQ(tags.size(), 4u);
  EXPECT_EQ(tags["c.jpg"].altitude, "-12.3000");  // below the sea, not above it
  EXPECT_EQ(tags["d.jpg"].altitude, "");
  EXPECT_EQ(tags["a.jpg"].captureTime, "");
  EXPECT_EQ(tags["a.jpg"].latitude, "");
  EXPECT_EQ(tags["b.nef"].captureTime, "2020:01:01 00:00:00");
  EXPECT_EQ(tags["b.nef"].altitude, "12.3000");
}

// The real tool on a folder whose names hold '=' and a line break: each keeps its own record.
TEST(ExiftoolScan, RealToolScanKeysEveryPictureByItsWholeName) {
  TempFolder folder;
  const std::string picture = ReadFile(Fixture("exifpy_gps_DSCN0010.jpg"));
  folder.Write("b=c.jpg", picture);
  folder.Write("line\nbreak.jpg", picture);
  folder.Write("canon.JPG", ReadFile(Fixture("exifpy_Canon_40D_nogps.jpg")));
  folder.Write("notes.txt", "x");
  const std::string tool = FindExiftool("/nonexistent");
  ASSERT_FALSE(tool.empty());
  const ScanOutcome scan = RunPictureScan(tool, folder.Path());
  ASSERT_TRUE(scan.ok) << scan.failure;
  ASSERT_EQ(scan.tags.size(), 3u);
  EXPECT_EQ(scan.tags.at("b=c.jpg").captureTime, "2008:10:22 16:28:39");
  EXPECT_EQ(scan.tags.at("b=c.jpg").latitude, "N43.4674483");
  EXPECT_EQ(scan.tags.at("line\nbreak.jpg").longitude, "E11.8851267");
  EXPECT_EQ(scan.tags.at("canon.JPG").gpsVersion, "2.2.0.0");

  EXPECT_EQ(RunPictureScan("/nonexistent/exiftool", folder.Path()).failure,
            "Failed to start exiftool");
}

// One file the tool cannot read leaves the others listed and is named, with the tool's reason.
TEST(ExiftoolScan, AnUnreadableFileBesideGoodPicturesIsNamedAndLeftOut) {
  TempFolder folder;
  folder.Write("good.jpg", ReadFile(Fixture("exifpy_Canon_40D_nogps.jpg")));
  std::string bytes;  // 100 bytes of no known format
  for (int k = 1; k <= 100; ++k) bytes.push_back(static_cast<char>(k));
  folder.Write("bad.jpg", bytes);
  const ScanOutcome scan = RunPictureScan(FindExiftool("/nonexistent"), folder.Path());
  ASSERT_TRUE(scan.ok) << scan.failure;
  EXPECT_EQ(scan.tags.count("good.jpg"), 1u);
  EXPECT_EQ(scan.tags.count("bad.jpg"), 0u);
  ASSERT_EQ(scan.unreadable.size(), 1u);
  EXPECT_EQ(UnreadablePicturesText(scan.unreadable),
            "These files could not be read and are not listed:\nbad.jpg (File format error)");
  const auto items = ListPictures(folder.Path(), scan.tags, scan.unreadable);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].FileName, "good.jpg");
  // Output that cannot be read at all still fails the scan.
  EXPECT_EQ(RunPictureScan(FindExiftool("/nonexistent"), folder.File("gone")).failure,
            "Failed to exec exiftool.");
}

// A PNG named .jpg is read by the tool, but no JPEG tag can be written into it: it is listed
// with the reason and without a capture time, after the pictures.
TEST(ExiftoolScan, AFileThatIsNoJpegByItsContentIsListedWithTheReason) {
  TempFolder folder;
  folder.Write("a_renamed.jpg", fixture::TinyPng());
  folder.Write("good.jpg", ReadFile(Fixture("exifpy_Canon_40D_nogps.jpg")));
  const ScanOutcome scan = RunPictureScan(FindExiftool("/nonexistent"), folder.Path());
  ASSERT_TRUE(scan.ok) << scan.failure;
  EXPECT_EQ(scan.tags.at("a_renamed.jpg").fileType, "PNG");
  const auto items = ListPictures(folder.Path(), scan.tags, scan.unreadable);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].FileName, "good.jpg");
  EXPECT_EQ(items[0].problem, "");
  EXPECT_EQ(items[1].FileName, "a_renamed.jpg");
  EXPECT_EQ(items[1].problem, "Not a JPEG (PNG)");
  EXPECT_EQ(items[1].CaptureTime, "");
  // Without the tool's word the content alone tells.
  EXPECT_EQ(ListPictures(folder.Path(), {})[1].problem, "Not a JPEG");
}

TEST(ExiftoolScan, TheToolBesideTheProgramComesFirst) {
  TempFolder folder;
  const std::string beside = folder.Write("exiftool", "#!/bin/sh\n");
  std::filesystem::permissions(beside, std::filesystem::perms::owner_all);
  EXPECT_EQ(FindExiftool(folder.Path()), beside);
  EXPECT_EQ(FindExiftool("/nonexistent"), "/usr/bin/exiftool");
}

TEST(PictureListing, PicturesInCaptureOrderThenByName) {
  TempFolder folder;
  fixture::JpegSpec late;
  late.dateTime = "2019:05:06 10:00:09";
  fixture::JpegSpec early;
  early.dateTime = "2019:05:06 10:00:01";
  fixture::JpegSpec none;
  none.dateTime = "";
  fixture::WriteFile(folder / "IMG.JPG", fixture::BuildJpeg(late));
  fixture::WriteFile(folder / "b.Jpg", fixture::BuildJpeg(early));
  fixture::WriteFile(folder / "a.jpg", fixture::BuildJpeg(early));
  fixture::WriteFile(folder / "c.jpg", fixture::BuildJpeg(none));
  fixture::WriteFile(folder / "raw.nef", "not a jpeg");
  for (const char* skipped : {"c.jpeg", "d.tiff", "side.xmp", ".hidden.jpg"})
    fixture::WriteFile(folder / skipped, "x");
  std::filesystem::create_directory(folder / "sub.jpg");

  PictureTagMap tags;
  tags["raw.nef"].captureTime = "2019:05:06 10:00:05";
  tags["c.jpg"].captureTime = "2000:01:01 00:00:00";  // used only when the reader has none
  const auto items = ListPictures(folder.Path(), tags);
  std::vector<std::string> names;
  for (const auto& item : items) names.push_back(item.FileName + "@" + item.CaptureTime);
  EXPECT_EQ(names,
            (std::vector<std::string>{"c.jpg@2000:01:01 00:00:00", "a.jpg@2019:05:06 10:00:01",
                                      "b.Jpg@2019:05:06 10:00:01", "raw.nef@2019:05:06 10:00:05",
                                      "IMG.JPG@2019:05:06 10:00:09"}));
  tags.clear();
  const auto untimed = ListPictures(folder.Path(), tags);
  EXPECT_EQ(untimed.back().FileName, "raw.nef");  // no time from either source: listed last
  EXPECT_EQ(untimed[untimed.size() - 2].FileName, "c.jpg");
  // Without a capture time a picture has no place among the marks: it says so and is unticked.
  EXPECT_EQ(untimed.back().problem, "No capture time");
  EXPECT_EQ(items[1].problem, "");
  EXPECT_EQ(untimed.front().CreateTime.size(), 19u);
}

}  // namespace
