/*
 * Checks the text, limit, marker image and corner box helpers behind the panes without opening a
 * window. Several tests loop over a table of inputs and expected results and stream the input on
 * failure, so that the failing row can be told. The marker tests write real PNG files into a
 * TempFolder, read them back through ReadPixels and compare them with pixel words built by Opaque.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <filesystem>

#include "stationdesk/core/TrackLimits.h"
#include "stationdesk/views/CornerBoxes.h"
#include "stationdesk/views/MarkerImages.h"
#include "stationdesk/views/PositionSummaryText.h"
#include "tests/common/TempFolder.h"

namespace {

// Finds a row by its label, so a test does not depend on the row's position. An absent label gives
// "?", which differs from the empty value a present row may have.
std::string Row(const NmeaSolution& s, const std::string& label) {
  for (const auto& row : PositionSummaryRows(s))
    if (label == row.label) return row.value;
  return "?";
}

TEST(PositionSummary, TimesAreRoundedToTheMillisecond) {
  struct Case {
    double time;
    const char* text;
  };
  // The number reads as hhmmss.sss. 123459.9996 rounds up to 60 seconds, which must carry into the
  // minute: 12:35:00.000, not 12:34:60.000. Zero and negative times give no text.
  for (Case c : {Case{123456.78, "12:34:56.780"}, Case{123456.99, "12:34:56.990"},
                 Case{123459.9996, "12:35:00.000"}, Case{0, ""}, Case{-1, ""}}) {
    EXPECT_EQ(SummaryTime(c.time), c.text) << c.time;
  }
}

TEST(PositionSummary, DatesAnglesAndHeights) {
  // The number reads as ddmmyy, so a day below 10 loses its leading zero: 91226 is day 9, month
  // 12, year 26.
  EXPECT_EQ(SummaryDate(91226), "2026/12/9");
  EXPECT_EQ(SummaryDate(161226), "2026/12/16");
  EXPECT_EQ(SummaryDate(0), "0");
  // The number reads as degrees * 100 plus minutes: 3412.5 is 34 degrees and 12.5 minutes, and the
  // half minute becomes 30 seconds. The sign goes on the degrees.
  EXPECT_EQ(SummaryAngle(-3412.5),
            "-34\xC2\xB0"
            "12\xE2\x80\xB2"
            "30.00000\xE2\x80\xB3");
  EXPECT_EQ(SummaryAngle(11430.0),
            "114\xC2\xB0"
            "30\xE2\x80\xB2"
            "0.00000\xE2\x80\xB3");
  NmeaSolution s;
  s.altitude = 30;
  s.undulation = -12.5;
  // The row holds the altitude and the signed undulation side by side, not their sum.
  EXPECT_EQ(Row(s, "Ellipsoidal Height"), "30.000000 -12.500000");
  s.undulation = 12.5;
  EXPECT_EQ(Row(s, "Ellipsoidal Height"), "30.000000 +12.500000");
}

TEST(PositionSummary, RowsInScreenOrderWithPlainNumbers) {
  NmeaSolution s;
  s.differentialAge = 3;
  s.speed = 18.52;
  s.quality = 4;
  auto rows = PositionSummaryRows(s);
  EXPECT_STREQ(rows.front().label, "Status");
  EXPECT_STREQ(rows.back().label, "Quality Indicator");
  EXPECT_EQ(Row(s, "Diff. Age"), "3.000000");
  EXPECT_EQ(Row(s, "Ground Speed"), "18.520000");
  EXPECT_EQ(Row(s, "Time(UTC)"), "");
  EXPECT_EQ(Row(s, "Quality Indicator"), "4");
}

TEST(TrackLimits, OutOfRangeOrUnreadableLimitsFallBackToTheirDefault) {
  struct Case {
    const char* text;
    int track;
    int output;
  };
  // A value out of range is replaced by the default, not by the nearest bound: 241 gives 8 for the
  // track, yet is kept for the output, whose range is wider. Trailing text is ignored, so " 12x"
  // counts as 12.
  for (Case c : {Case{"8", 8, 8}, Case{"240", 240, 240}, Case{"241", 8, 241},
                 Case{"60000", 8, 60000}, Case{"10000001", 8, 50000}, Case{"0", 8, 50000},
                 Case{"-5", 8, 50000}, Case{"abc", 8, 50000}, Case{" 12x", 12, 12},
                 Case{"99999999999999999999999", 8, 50000}, Case{"+7", 7, 7}}) {
    EXPECT_EQ(ClampedLimit(c.text, kTrackLimitRange), c.track) << c.text;
    EXPECT_EQ(ClampedLimit(c.text, kOutputLimitRange), c.output) << c.text;
  }
  EXPECT_EQ(LeadingLimit("abc"), 0);
  // A number too long for an integer must still come out large; if it wrapped, it could land
  // inside the valid range.
  EXPECT_GT(LeadingLimit("99999999999999999999999"), 240);
}

// Returns the pixels of a 2 x 2 image row by row. A file that cannot be read or has another size
// leaves zeros, which equal no opaque colour, so the caller's comparison fails.
std::array<uint32_t, 4> ReadPixels(const std::string& path) {
  cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
  std::array<uint32_t, 4> pixels{};
  if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS &&
      cairo_image_surface_get_width(image) == 2 && cairo_image_surface_get_height(image) == 2) {
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int i = 0; i < 4; ++i) std::memcpy(&pixels[i], data + (i / 2) * stride + (i % 2) * 4, 4);
  }
  cairo_surface_destroy(image);
  return pixels;
}

uint32_t Opaque(int r, int g, int b) {
  return 0xFF000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
         static_cast<uint32_t>(b);
}

TEST(MarkerImages, EveryQualityGetsItsTrajectoryColour) {
  TempFolder temp;
  ColourTable colours{};
  colours[10] = {1, 0, 0, 1};
  colours[11] = {0, 1, 0, 1};
  colours[12] = {0, 0, 1, 1};
  colours[13] = {1, 1, 0, 1};
  colours[14] = {1, 1, 1, 1};
  const std::string folder = temp / "map";
  ASSERT_TRUE(WriteTrackMarkerImages(colours, folder));
  // Qualities 1, 2, 4 and 5 take table entries 10, 11, 12 and 13; the other six share entry 14.
  const uint32_t want[10] = {Opaque(255, 255, 255), Opaque(255, 0, 0),     Opaque(0, 255, 0),
                             Opaque(255, 255, 255), Opaque(0, 0, 255),     Opaque(255, 255, 0),
                             Opaque(255, 255, 255), Opaque(255, 255, 255), Opaque(255, 255, 255),
                             Opaque(255, 255, 255)};
  for (int q = 0; q < 10; ++q)
    for (uint32_t pixel : ReadPixels(folder + "/st" + std::to_string(q) + ".png"))
      EXPECT_EQ(pixel, want[q]) << q;
}

TEST(MarkerImages, StartUpMakesOnlyTheMissingOnes) {
  TempFolder temp;
  ColourTable colours{};
  for (auto& c : colours) c = {1, 0, 0, 1};
  ASSERT_TRUE(WriteTrackMarkerImages(colours, temp.Path()));
  std::filesystem::remove(temp / "st3.png");
  // The new colour shows which files were written again: the removed st3 turns blue, while st4
  // keeps its red.
  for (auto& c : colours) c = {0, 0, 1, 1};
  ASSERT_TRUE(EnsureTrackMarkerImages(colours, temp.Path()));
  EXPECT_EQ(ReadPixels(temp / "st3.png")[0], Opaque(0, 0, 255));
  EXPECT_EQ(ReadPixels(temp / "st4.png")[0], Opaque(255, 0, 0));
}

TEST(MarkerImages, AnUnwritableFolderIsReported) {
  TempFolder temp;
  {
    // The inner scope closes the stream, so the file is in place before the write is tried.
    std::ofstream blocker(temp / "map");  // a file where the folder should be
  }
  EXPECT_FALSE(WriteTrackMarkerImages(ColourTable{}, temp / "map"));
}

}  // namespace

namespace {

TEST(CornerBoxes, HitsFollowTheBoxEdges) {
  constexpr int kHeight = 300;
  struct Case {
    int x, y, box;
  };
  // With a height of 300, the first box reaches x = 25 and the second covers x = 29 to 54, edges
  // included; 26 to 28 is a gap. At y = 275 the first box is still hit, but x = 40 misses, so the
  // second box's top edge lies lower.
  for (Case c : {Case{25, kHeight - 25, 1}, Case{0, kHeight, 1}, Case{26, kHeight - 1, 0},
                 Case{28, kHeight - 5, 0}, Case{29, kHeight - 5, 2}, Case{54, kHeight - 1, 2},
                 Case{55, kHeight - 5, 0}, Case{40, kHeight - 25, 0}, Case{10, kHeight - 26, 0}}) {
    EXPECT_EQ(HitCornerBox(c.x, c.y, kHeight), c.box) << c.x << "," << c.y;
  }
}

TEST(CornerBoxes, ATickedBoxSendsTheUnlogCommand) {
  std::atomic<bool> arrives{false};
  // The box points at the flag, so the command follows its value at the time of the call, and the
  // flag must outlive the box.
  CornerBox box{&arrives, "log gpgsv ontime 1\r\n", "unlog gpgsv\r\n"};
  EXPECT_EQ(CornerBoxCommand(box), "log gpgsv ontime 1\r\n");
  arrives = true;
  EXPECT_EQ(CornerBoxCommand(box), "unlog gpgsv\r\n");
}

}  // namespace
