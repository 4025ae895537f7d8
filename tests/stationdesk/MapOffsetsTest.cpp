// Reference values from a separate implementation of the published GCJ-02 and BD-09 series;
// region points are cities well inside or outside the outline, away from its edges.
#include <gtest/gtest.h>

#include <cmath>

#include "stationdesk/views/ChinaRegion.h"
#include "stationdesk/views/MapOffsets.h"

namespace {

// Compares the coordinate shifts with a table of reference values, then checks when a shift
// applies at all. The fixture creates the region used by the automatic mode and resets the shared
// mode after each test. Calls without a mode argument use that shared mode, while the longer
// WgsToGcj02 form is given its mode and region directly. The table has twelve decimals, so a
// tolerance of 1e-9 degrees, about 0.1 mm on the ground, allows rounding but hardly a different
// formula.
constexpr double kTight = 1e-9;  // degrees

struct ShiftCase {
  const char* where;
  double lat, lon;
  double gcjLat, gcjLon;
  // Longitude first here, in the order in which Gcj02ToBd09 returns its results.
  double bdLon, bdLat;
};

// Both shifted pairs start from the same unshifted lat and lon. Beijing's longitude goes from
// 116.4 to 116.40624 in GCJ-02 and to 116.41263 in BD-09.
const ShiftCase kShifts[] = {
    {"Beijing", 39.9, 116.4, 39.901403529849, 116.406242784911, 116.412628029282, 39.907733781649},
    {"Shanghai", 31.2304, 121.4737, 31.228457737577, 121.478223059277, 121.484781468503,
     31.234310593690},
    {"Hong Kong", 22.3, 114.2, 22.297200168503, 114.204886088470, 114.211385535441,
     22.303105957768},
    {"Paris", 48.85, 2.35, 48.848474424196, 2.366612858503, 2.373139127844, 48.854481747602},
    {"Sydney", -33.8688, 151.2093, -33.865924617028, 151.207645074882, 151.214219566512,
     -33.859502582759},
};

class MapOffsets : public ::testing::Test {
 protected:
  void SetUp() override { CreateChinaRegion(); }
  void TearDown() override { SetGcj02Mode(Gcj02Auto); }
};

TEST_F(MapOffsets, AlwaysShiftsAnyPointByTheSeries) {
  SetGcj02Mode(Gcj02Always);
  for (const ShiftCase& c : kShifts) {
    SCOPED_TRACE(c.where);
    double lat = 0, lon = 0;
    WgsToGcj02(c.lat, c.lon, lat, lon);
    EXPECT_NEAR(lat, c.gcjLat, kTight);
    EXPECT_NEAR(lon, c.gcjLon, kTight);
  }
}

TEST_F(MapOffsets, NeverShiftsAndAutoShiftsOnlyInsideTheRegion) {
  struct Case {
    const char* where;
    double lat, lon;
    bool shiftedInAuto;
  };
  const Case cases[] = {
      {"Beijing", 39.9, 116.4, true},
      {"Hong Kong (inside under even-odd)", 22.3, 114.2, true},
      {"Taipei (inside under even-odd)", 25.03, 121.56, true},
      {"Paris (outside the box)", 48.85, 2.35, false},
      {"Seoul (box, not region)", 37.56, 126.97, false},
      {"Ulaanbaatar (box, not region)", 47.9, 106.9, false},
      {"Hanoi (box, not region)", 21.03, 105.85, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    double lat = 0, lon = 0;
    SetGcj02Mode(Gcj02Never);
    WgsToGcj02(c.lat, c.lon, lat, lon);
    // Exact comparison is meant: without a shift the input must come back unchanged, not merely
    // close. The automatic check below relies on the same, as any difference counts as a shift.
    EXPECT_EQ(lat, c.lat);
    EXPECT_EQ(lon, c.lon);
    SetGcj02Mode(Gcj02Auto);
    WgsToGcj02(c.lat, c.lon, lat, lon);
    EXPECT_EQ(lat != c.lat || lon != c.lon, c.shiftedInAuto);
  }
}

TEST_F(MapOffsets, BeijingMovesAFewHundredMetres) {
  double lat = 0, lon = 0;
  WgsToGcj02(39.9, 116.4, lat, lon);
  double north = (lat - 39.9) * 111320.0;
  double east = (lon - 116.4) * 111320.0 * std::cos(39.9 * M_PI / 180);
  // With the table's Beijing values this is about 156 m north and 533 m east, so 556 m in all. The
  // cosine shortens a degree of longitude to its length at this latitude.
  double metres = std::hypot(north, east);
  EXPECT_GT(metres, 300);
  EXPECT_LT(metres, 900);
}

TEST_F(MapOffsets, BoxLimitsCountAsInsideWithoutARegion) {
  // No region: the box alone decides; its limits belong to it.
  const double lat = 30;
  // These are the western and eastern limits themselves; the second loop steps 0.0001 degrees
  // beyond each and expects the longitude untouched.
  for (double lon : {72.004, 137.8347}) {
    double outLat = 0, outLon = 0;
    WgsToGcj02(Gcj02Auto, nullptr, lat, lon, outLat, outLon);
    EXPECT_NE(outLon, lon) << lon;
  }
  for (double lon : {72.0039, 137.8348}) {
    double outLat = 0, outLon = 0;
    WgsToGcj02(Gcj02Auto, nullptr, lat, lon, outLat, outLon);
    EXPECT_EQ(outLon, lon) << lon;
  }
}

TEST_F(MapOffsets, Bd09StepWithAndWithoutTheSkipFlag) {
  // Paris and Sydney lie outside the region, so their table rows hold only when every point is
  // shifted.
  SetGcj02Mode(Gcj02Always);
  for (const ShiftCase& c : kShifts) {
    SCOPED_TRACE(c.where);
    double lon = 0, lat = 0;
    Gcj02ToBd09(false, c.lat, c.lon, lon, lat);
    EXPECT_NEAR(lon, c.bdLon, kTight);
    EXPECT_NEAR(lat, c.bdLat, kTight);
    // The flag leaves out just the BD-09 step: the result is the GCJ-02 position, still longitude
    // first.
    Gcj02ToBd09(true, c.lat, c.lon, lon, lat);
    EXPECT_NEAR(lon, c.gcjLon, kTight);
    EXPECT_NEAR(lat, c.gcjLat, kTight);
  }
}

TEST_F(MapOffsets, ModeTexts) {
  EXPECT_EQ(Gcj02ModeFromText("0"), Gcj02Auto);
  EXPECT_EQ(Gcj02ModeFromText("1"), Gcj02Never);
  // Only the exact texts "0" and "1" select the other modes. A leading zero, a leading space or an
  // empty text all end up as Gcj02Always.
  for (const char* other : {"2", "01", "", "auto", " 0"})
    EXPECT_EQ(Gcj02ModeFromText(other), Gcj02Always) << other;
}

TEST(ChinaRegionTest, EvenOddOnIntegerPoints) {
  ChinaRegion region;
  struct Case {
    // Hundredths of a degree, longitude in x and latitude in y: 116.40, 39.90 becomes 11640, 3990.
    int x, y;
    bool inside;
  };
  const Case cases[] = {
      {11640, 3990, true},   // Beijing
      {11420, 2230, true},   // Hong Kong
      {12100, 2500, true},   // Taiwan
      {8700, 4300, true},    // Urumqi
      {11000, 2000, true},   // Hainan
      {235, 4885, false},    // Paris
      {12697, 3756, false},  // Seoul
      {10690, 4790, false},  // Ulaanbaatar
      {12900, 3700, false},  // the sea east of Korea
      {-11640, -3990, false},
  };
  for (const Case& c : cases) EXPECT_EQ(region.Contains(c.x, c.y), c.inside) << c.x << "," << c.y;
}

}  // namespace
