// The map document's calls to the page: what is drawn for each position, in which datum, and
// what a page still loading or a missing page does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/TextFormat.h"
#include "stationdesk/views/ChinaRegion.h"
#include "stationdesk/views/CtestDoc.h"
#include "stationdesk/views/MapOffsets.h"
#include "stationdesk/views/MapSettings.h"
#include "tests/stationdesk/FakeScriptHost.h"

namespace {

using Call = FakeScriptHost::Call;

// Feeds positions to a CtestDoc whose page is a FakeScriptHost, then compares the recorded calls
// by function name and text arguments. Loaded() sets the kind, the bridge's document and
// pageLoaded together; tests then drop pageLoaded alone to imitate a page still on its way. The
// offset mode is shared beyond one fixture, so tests set the mode their numbers depend on and the
// destructor puts it back. The track and the calls are checked side by side, because a point can
// be stored without being drawn.
MapTrackData Fix(double latitude, double longitude, int quality) {
  MapTrackData record;
  record.latitude = latitude;
  record.longitude = longitude;
  record.quality = quality;
  return record;
}

class MapDocumentTest : public ::testing::Test {
 protected:
  MapDocumentTest() {
    CreateChinaRegion();
    host.answerAtOnce = true;
  }
  // The mode outlives the fixture, so a test that chose Gcj02Never would otherwise change the
  // positions expected by the next one.
  ~MapDocumentTest() override { SetGcj02Mode(Gcj02Auto); }

  // A page of this kind has finished loading.
  void Loaded(MapKind kind) {
    doc.kind = kind;
    doc.page.SetDocument(&host);
    doc.pageLoaded = true;
  }

  // Declared before doc, which is built from it and sees later changes: the datum test flips
  // disableBd09 between cases.
  MapSettings options;
  CtestDoc doc{options};
  FakeScriptHost host;
};

TEST_F(MapDocumentTest, TheFirstPointCentresAndLaterOnesAddDotsButNoRepeats) {
  Loaded(MapGoogle);
  // Without an offset the expected texts are simply the input numbers, six decimals for the
  // centring call and twelve for dots.
  SetGcj02Mode(Gcj02Never);
  doc.AddTrackPoint(Fix(34.44, 132.41, 2));
  doc.AddTrackPoint(Fix(34.44001, 132.41001, 4));
  doc.AddTrackPoint(Fix(34.44001, 132.41001, 4));  // the receiver held its fix
  doc.AddTrackPoint(Fix(34.44001, 132.41001, 5));  // same place, other quality
  // Repeats are judged against the previous point only, so returning to the first position is
  // stored again: five fixes in, four kept.
  doc.AddTrackPoint(Fix(34.44, 132.41, 2));        // back at the start
  EXPECT_EQ(host.Calls(),
            (std::vector<Call>{{"fitTheCurrent", {"132.410000", "34.440000"}},
                               {"addDot", {"132.410010000000", "34.440010000000", "4"}},
                               {"addDot", {"132.410010000000", "34.440010000000", "5"}},
                               {"addDot", {"132.410000000000", "34.440000000000", "2"}}}));
  EXPECT_EQ(doc.track.size(), 4u);
  EXPECT_FALSE(doc.fitPending);
}

TEST_F(MapDocumentTest, EachPageKindGetsItsDatum) {
  SetGcj02Mode(Gcj02Auto);
  const double lat = 39.9, lon = 116.4;
  double gcjLat = 0, gcjLon = 0, bdLon = 0, bdLat = 0;
  WgsToGcj02(lat, lon, gcjLat, gcjLon);
  // Despite its name this takes the unshifted position and does the GCJ-02 step itself; its
  // results come longitude first, unlike those of WgsToGcj02.
  Gcj02ToBd09(false, lat, lon, bdLon, bdLat);
  struct Case {
    MapKind kind;
    bool skipBd09;
    double pageLon, pageLat;
  };
  const Case cases[] = {
      {MapGoogle, false, gcjLon, gcjLat},
      {MapBaidu, false, bdLon, bdLat},
      {MapBaidu, true, gcjLon, gcjLat},
      {MapNone, false, lon, lat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind * 10 + c.skipBd09);
    // The host gathers calls across cases, so it is emptied to leave just this case's two.
    host.scripts.clear();
    options.disableBd09 = c.skipBd09;
    Loaded(c.kind);
    // AddDot takes longitude first and MarkSelectPoint latitude first, yet both must reach the
    // page as longitude, latitude.
    doc.AddDot(lon, lat, 4);
    doc.MarkSelectPoint(lat, lon, 7);
    std::string pageLon = platform::Format("%.12f", c.pageLon);
    std::string pageLat = platform::Format("%.12f", c.pageLat);
    EXPECT_EQ(host.Calls(), (std::vector<Call>{{"addDot", {pageLon, pageLat, "4"}},
                                               {"markSelectPoint", {pageLon, pageLat, "7"}}}));
  }
}

TEST_F(MapDocumentTest, MarksEndWithANegativeIdAndNeedNoLoadedPage) {
  EXPECT_FALSE(doc.MarkSelectPoint(39.9, 116.4, 1));  // no page yet: the bridge says so
  EXPECT_EQ(doc.page.LastError(), "JSCall Error:\nCannot GetScript");
  Loaded(MapGoogle);
  doc.pageLoaded = false;  // the next page is loading; the bridge still has the last one
  // A negative id ends the marking: the position is ignored and finishMarkPos goes out without
  // arguments, even with pageLoaded false.
  EXPECT_TRUE(doc.MarkSelectPoint(0, 0, -1));
  EXPECT_EQ(host.Calls(), (std::vector<Call>{{"finishMarkPos", {}}}));
}

TEST_F(MapDocumentTest, ClearingWhileAPageLoadsKeepsTheTrack) {
  Loaded(MapBaidu);
  doc.AddTrackPoint(Fix(39.9, 116.4, 1));
  doc.AddTrackPoint(Fix(39.91, 116.41, 1));
  doc.pageLoaded = false;
  EXPECT_FALSE(doc.ClearDots());
  EXPECT_EQ(doc.track.size(), 2u);
  doc.pageLoaded = true;
  EXPECT_TRUE(doc.ClearDots());
  EXPECT_TRUE(doc.track.empty());
  EXPECT_EQ(host.Calls().back(), (Call{"clearDot", {}}));

  // On the start page the track empties, but there is no map to clear.
  Loaded(MapNone);
  doc.track.push_back(Fix(1, 2, 1));
  // The host still holds the calls of the earlier Baidu page, so the count is compared instead of
  // expecting none.
  std::size_t calls = host.scripts.size();
  EXPECT_FALSE(doc.ClearDots());
  EXPECT_TRUE(doc.track.empty());
  EXPECT_EQ(host.scripts.size(), calls);
}

TEST_F(MapDocumentTest, PointsBeforeTheNewPageHasLoadedAreKeptButNotDrawn) {
  doc.AddTrackPoint(Fix(39.9, 116.4, 1));
  EXPECT_TRUE(host.scripts.empty());
  EXPECT_TRUE(doc.fitPending);
  Loaded(MapGoogle);
  doc.AddTrackPoint(Fix(39.91, 116.41, 1));
  // The stored first point is not sent afterwards; the second one centres the page because the fit
  // was still pending.
  ASSERT_EQ(host.Calls().size(), 1u);
  EXPECT_EQ(host.Calls()[0].function, "fitTheCurrent");
  EXPECT_EQ(doc.track.size(), 2u);
}

}  // namespace
