#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "stationdesk/views/TrajectoryModel.h"
#include "tests/stationdesk/ViewPictureProbe.h"

namespace {

constexpr int kWidth = 600, kHeight = 400;
const TrajectorySizes kSizes = TrajectorySizes::ForScale(0.5);

MapTrackData Fix(double lat, double lon, int quality = 4, double height = 50) {
  MapTrackData p;
  p.latitude = lat;
  p.longitude = lon;
  p.height = height;
  p.quality = quality;
  p.undulation = 10;
  return p;
}

ViewPicture Draw(TrajectoryModel& model) {
  return ViewPicture(kWidth, kHeight, [&](cairo_t* cr) {
    model.Draw(cr, kWidth, kHeight, PureTestColours(), kSizes);
  });
}

bool IsMarkerGreen(Rgb c) {
  return c.g > 240 && c.r < 20 && c.b < 20;
}

TEST(TrajectoryPicture, OnePointIsTheMarkerAtTheCentre) {
  TrajectoryModel model;
  model.AddPoint(Fix(30.5, 114.3), 0, 8);
  ViewPicture picture = Draw(model);
  picture.Save("trajectory_one_point");
  // Off the red cross, inside the disc of radius 8.
  EXPECT_TRUE(IsMarkerGreen(picture.At(kWidth / 2 + 4, kHeight / 2 + 4)));
  EXPECT_TRUE(IsMarkerGreen(picture.At(kWidth / 2 - 5, kHeight / 2 - 4)));
}

TEST(TrajectoryPicture, FilteredPointsAreHiddenButTheLastPointAlwaysShows) {
  for (bool metres : {false, true}) {
    TrajectoryModel model;
    if (metres) model.ToggleMetreMode();
    model.AddPoint(Fix(30.5, 114.3), 0, 8);
    model.AddPoint(Fix(30.5, 114.300002, 1), 0, 8);
    model.AddPoint(Fix(30.500002, 114.300002, 1), 0, 8);
    model.ToggleFilter(0);  // single hidden
    ViewPicture picture = Draw(model);
    picture.Save(metres ? "trajectory_filtered_metres" : "trajectory_filtered");
    // Only the visible point's small dot and the marker: the marker disc is larger.
    const int green = picture.Count(IsMarkerGreen);
    TrajectoryModel alone;
    if (metres) alone.ToggleMetreMode();
    alone.AddPoint(Fix(30.5, 114.3), 0, 8);
    alone.AddPoint(Fix(30.500002, 114.300002, 1), 0, 8);
    alone.ToggleFilter(0);
    EXPECT_EQ(green, Draw(alone).Count(IsMarkerGreen)) << metres;
  }
}

TEST(TrajectoryModel, AFilteredPointIsStoredButMovesNeitherExtentsNorOrigin) {
  TrajectoryModel model;
  model.ToggleFilter(0);
  model.AddPoint(Fix(10, 20, 1), 0, 8);
  EXPECT_FALSE(model.OriginSet());
  EXPECT_EQ(model.Track().size(), 1u);
  model.AddPoint(Fix(30, 40), 0, 8);
  EXPECT_DOUBLE_EQ(model.CentreLatitude(), 30);
  model.ToggleFilter(0);
  EXPECT_DOUBLE_EQ(model.CentreLatitude(), 20);
  EXPECT_DOUBLE_EQ(model.Origin().latitude, 30);
}

TEST(TrajectoryModel, TheTrackLimitErasesTheTrackAndDropsThePoint) {
  TrajectoryModel model;
  constexpr uint32_t kStart = 4000000000u;  // the 32-bit tick wraps in between
  model.AddPoint(Fix(30, 114), kStart, 8);
  EXPECT_TRUE(model.AddPoint(Fix(30, 114), kStart + 8 * 3600000u - 1, 8));
  model.Wheel(1);
  EXPECT_FALSE(model.AddPoint(Fix(30, 114), kStart + 8 * 3600000u, 8));
  EXPECT_TRUE(model.Track().empty());
  EXPECT_FALSE(model.OriginSet());
  EXPECT_EQ(model.XScale(), TrajectoryModel::kStartScale);
  // The largest limit in 64 bits: 240 h is far from any overflow.
  model.AddPoint(Fix(30, 114), 0, 240);
  EXPECT_TRUE(model.AddPoint(Fix(30, 114), 239u * 3600000u, 240));
}

TEST(TrajectoryModel, ZoomStaysBetweenItsBounds) {
  TrajectoryModel model;
  model.SetScales(9, 9);
  model.ZoomIn();
  EXPECT_EQ(model.XScale(), 9);
  model.SetScales(12, 12);
  model.ZoomOut();
  EXPECT_EQ(model.XScale(), 12);
  model.Wheel(-1);
  EXPECT_EQ(model.XScale(), 12);  // would be 10
  model.SetScales(500, 500);
  for (int i = 0; i < 400; ++i) model.Wheel(120);
  EXPECT_LE(model.XScale(), TrajectoryModel::kMaxScale);
  EXPECT_GT(model.XScale(), TrajectoryModel::kMaxScale * 9 / 10);
  for (int i = 0; i < 400; ++i) model.ZoomIn();
  EXPECT_LE(model.YScale(), TrajectoryModel::kMaxScale);
  model.AddPoint(Fix(30, 114), 0, 8);
  model.AddPoint(Fix(30.00001, 114.00001), 0, 8);
  Draw(model).Save("trajectory_max_zoom");
}

TEST(TrajectoryModel, TheMetreToggleRescalesUnlessAScaleIs500) {
  TrajectoryModel model;
  model.ToggleMetreMode();
  EXPECT_TRUE(model.MetreMode());
  EXPECT_EQ(model.XScale(), 500);
  model.ToggleMetreMode();
  model.SetScales(200, 200);
  model.ToggleMetreMode();  // 200 / 30 is not above 10: kept
  EXPECT_EQ(model.XScale(), 200);
  model.ToggleMetreMode();
  EXPECT_EQ(model.XScale(), 6000);
  model.SetUnit(60);
  model.ToggleMetreMode();
  EXPECT_EQ(model.XScale(), 3333);
}

TEST(TrajectoryModel, AMarkChosenAsCentreWithoutHeightTakesThePointsHeight) {
  TrajectoryModel model;
  std::array<TrajectoryMark, 4> marks{};
  marks[1] = {30.1, 114.1, 0, true};
  model.SetMarks(marks, 2);
  model.AddPoint(Fix(30, 114, 4, 77), 0, 8);
  EXPECT_DOUBLE_EQ(model.Origin().latitude, 30.1);
  EXPECT_DOUBLE_EQ(model.Origin().height, 77);
  marks[1].height = 100;
  model.SetMarks(marks, 2);
  model.Clear();
  model.AddPoint(Fix(30, 114, 4, 77), 0, 8);
  EXPECT_DOUBLE_EQ(model.Origin().height, 90);  // 100 less the undulation
}

// Offsets computed against one origin must not survive a new one.
TEST(TrajectoryModel, CachedOffsetsFollowTheCurrentOrigin) {
  std::array<TrajectoryMark, 4> marks{};
  marks[0] = {30.001, 114.001, 60, true};
  auto metreModel = [&] {
    auto model = std::make_unique<TrajectoryModel>();
    model->SetMarks(marks, 0);
    model->ToggleMetreMode();
    return model;
  };
  const MapTrackData hidden = Fix(30.002, 114.002, 1), first = Fix(30, 114), later = Fix(31, 115);

  auto model = metreModel();
  model->ToggleFilter(0);
  model->AddPoint(hidden, 0, 8);  // stored before any origin, drawn as the last point
  Draw(*model);
  model->AddPoint(first, 0, 8);
  model->ToggleFilter(0);
  Draw(*model);
  auto reference = metreModel();
  reference->AddPoint(first, 0, 8);
  reference->AddPoint(hidden, 0, 8);
  reference->AddPoint(first, 0, 8);
  Draw(*reference);
  EXPECT_DOUBLE_EQ(model->Track()[0].data.east, reference->Track()[1].data.east);
  EXPECT_DOUBLE_EQ(model->Track()[0].data.north, reference->Track()[1].data.north);
  EXPECT_GT(model->Track()[0].data.north, 200);

  model->Clear();  // the main menu's erase: the marks' offsets go with the old origin
  model->AddPoint(later, 0, 8);
  Draw(*model).Save("trajectory_metres_after_clear");
  auto fresh = metreModel();
  fresh->AddPoint(later, 0, 8);
  Draw(*fresh);
  EXPECT_EQ(model->MarkOffsets(0), fresh->MarkOffsets(0));
  EXPECT_LT(model->MarkOffsets(0)[1], -100000);
}

bool IsMarkRed(Rgb c) {
  return c.r > 240 && c.g < 20 && c.b < 20;
}

// A new centre choice moves a running track's origin: the offsets, the picture and the texts
// are those of a track that had the choice from its start.
TEST(TrajectoryPicture, ChoosingAMarkAsCentreRecentresTheTrack) {
  std::array<TrajectoryMark, 4> marks{};
  marks[0] = {30, 114.005, 0, true};  // about 482 m east of the first point
  auto metreModel = [&](int centre) {
    auto model = std::make_unique<TrajectoryModel>();
    model->SetUnit(60);  // 1000 m rings: 0.2 pixels per metre here
    model->ToggleMetreMode();
    model->SetMarks(marks, centre);
    model->AddPoint(Fix(30, 114, 4, 77), 0, 8);
    model->AddPoint(Fix(30.00001, 114, 4, 78), 0, 8);
    return model;
  };
  const int cx = kWidth / 2, cy = kHeight / 2;
  auto model = metreModel(0);
  ViewPicture before = Draw(*model);
  EXPECT_TRUE(IsMarkRed(before.At(cx + 96 + 3, cy - 20)));
  EXPECT_TRUE(IsMarkerGreen(before.At(cx + 4, cy + 4)));
  const double eastBefore = model->Track()[1].data.east;

  model->SetMarks(marks, 1);  // saved without recentring: nothing moves
  Draw(*model);
  EXPECT_DOUBLE_EQ(model->Track()[1].data.east, eastBefore);
  EXPECT_DOUBLE_EQ(model->Origin().longitude, 114);

  model->Recentre();
  ViewPicture after = Draw(*model);
  after.Save("trajectory_recentred_on_mark1");
  EXPECT_TRUE(IsMarkRed(after.At(cx + 3, cy - 20)));
  EXPECT_FALSE(IsMarkRed(after.At(cx + 96 + 3, cy - 20)));
  EXPECT_TRUE(IsMarkerGreen(after.At(cx - 96 + 4, cy + 4)));
  EXPECT_DOUBLE_EQ(model->Origin().height, 77);  // mark height 0: the first point's height
  EXPECT_NEAR(model->Track()[0].data.east, -482, 1);

  auto reference = metreModel(1);
  ViewPicture wanted = Draw(*reference);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_DOUBLE_EQ(model->Track()[i].data.east, reference->Track()[i].data.east);
    EXPECT_DOUBLE_EQ(model->Track()[i].data.north, reference->Track()[i].data.north);
    EXPECT_DOUBLE_EQ(model->Track()[i].data.up, reference->Track()[i].data.up);
  }
  EXPECT_TRUE(after.SameAs(wanted));

  // Back to the first point; with a mark height the centre height is it less the undulation.
  model->SetMarks(marks, 0);
  model->Recentre();
  Draw(*model);
  EXPECT_DOUBLE_EQ(model->Track()[1].data.east, eastBefore);
  marks[0].height = 100;
  model->SetMarks(marks, 1);
  model->Recentre();
  EXPECT_DOUBLE_EQ(model->Origin().height, 90);
}

TEST(TrajectoryModel, RecentringWithoutAnOriginWaitsForTheFirstVisiblePoint) {
  std::array<TrajectoryMark, 4> marks{};
  marks[2] = {30.2, 114.2, 0, true};
  TrajectoryModel model;
  model.ToggleFilter(2);  // fixed hidden: no origin yet
  model.AddPoint(Fix(30, 114), 0, 8);
  model.SetMarks(marks, 3);
  model.Recentre();
  EXPECT_FALSE(model.OriginSet());
  model.ToggleFilter(2);
  model.AddPoint(Fix(30.1, 114.1), 0, 8);
  EXPECT_TRUE(model.OriginSet());
  EXPECT_DOUBLE_EQ(model.Origin().latitude, 30.2);
}

TEST(TrajectoryModel, DragMovesTheViewCentreByRealFractions) {
  TrajectoryModel model;
  model.AddPoint(Fix(30, 114), 0, 8);
  model.ToggleDrag();
  model.Drag(100, 100, 150, 80);  // shorter than one grid unit, still a move
  EXPECT_NEAR(model.DragLongitude(), 114 - 50.0 / 500 / 36000, 1e-12);
  EXPECT_NEAR(model.DragLatitude(), 30 - 20.0 / 500 / 36000, 1e-12);
  Draw(model);
  model.ToggleDrag();
  EXPECT_FALSE(model.DragMode());
}

TEST(TrajectoryGrid, FormatDmsLabelsAndMajorLines) {
  struct Case {
    int64_t value;
    int units;
    const char* text;
    bool major;
  };
  const Case cases[] = {
      {10 * 36000 + 5 * 600 + 349, 36000,
       "10\xC2\xB0"
       "05'34.9\"",
       false},
      {350, 36000,
       "0\xC2\xB0"
       "00'35.0\"",
       true},
      {-(3600 + 5), 3600,
       "-1\xC2\xB0"
       "00'05\"",
       true},
      {3600 + 7, 3600,
       "1\xC2\xB0"
       "00'07\"",
       false},
      {125, 60,
       "2\xC2\xB0"
       "05'",
       true},
      {125, 1234, "", false},
  };
  for (const Case& c : cases) {
    DmsLabel label = FormatDms(c.value, c.units);
    EXPECT_EQ(label.text, c.text) << c.value;
    EXPECT_EQ(label.major, c.major) << c.value;
  }
}

}  // namespace

namespace {

struct Box {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  void Add(int x, int y) {
    left = std::min(left, x), top = std::min(top, y);
    right = std::max(right, x), bottom = std::max(bottom, y);
  }
  bool Meets(const Box& o) const {
    return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
  }
};

}  // namespace

// The statistics and the scale (yellow, left) and the position (red, right) on panes of the
// widths a 1280- and a 1920-wide main window give: side by side where they fit, else the left
// ones below the position; never over each other. (Metre mode: only the texts are red or yellow
// in the upper part.)
TEST(TrajectoryPicture, TheLeftTextsGoBelowThePositionWhenTheyWouldMeetIt) {
  const TrajectorySizes sizes = TrajectorySizes::ForScale(0.4);
  for (int width : {280, 420, 900}) {
    const int height = 380;
    TrajectoryModel model;
    model.ToggleMetreMode();
    model.AddPoint(Fix(34.440108, 132.414782, 4, 203.7), 0, 8);
    model.AddPoint(Fix(34.440109, 132.414781, 5, 203.6), 0, 8);
    ViewPicture picture(width, height, [&](cairo_t* cr) {
      model.Draw(cr, width, height, PureTestColours(), sizes);
    });
    picture.Save("trajectory_texts_" + std::to_string(width));
    Box red, yellow;
    for (int y = 0; y < height / 2 - 20; ++y)
      for (int x = 0; x < width; ++x) {
        const Rgb c = picture.At(x, y);
        if (c.r > 200 && c.g < 60 && c.b < 60) red.Add(x, y);
        if (c.r > 200 && c.g > 200 && c.b < 60) yellow.Add(x, y);
      }
    ASSERT_GE(red.right, 0) << width;
    ASSERT_GE(yellow.right, 0) << width;
    EXPECT_FALSE(red.Meets(yellow)) << width;
    const bool sideBySide = yellow.top < red.bottom;
    EXPECT_EQ(sideBySide, width > 280) << width;
  }
}

// On the narrow pane of a 1024x768 screen every figure is drawn whole: none is cut at an edge.
// On an RTK track whose last point lies under the statistics the marker hides none of them.
TEST(TrajectoryPicture, FiguresFitANarrowPaneAndStayReadableOverTheMarker) {
  const TrajectorySizes sizes = TrajectorySizes::ForScale(768 / 2000.0);
  for (int width : {160, 220}) {
    const int height = 300;
    TrajectoryModel model;
    model.AddPoint(Fix(34.440108, 132.414782, 4, 203.7), 0, 8);
    model.AddPoint(Fix(34.441108, 132.415782, 5, 203.6), 0, 8);
    ViewPicture picture(width, height, [&](cairo_t* cr) {
      model.Draw(cr, width, height, PureTestColours(), sizes);
    });
    picture.Save("trajectory_narrow_" + std::to_string(width));
    Box red, yellow;
    for (int y = 0; y < height / 3; ++y)
      for (int x = 0; x < width; ++x) {
        const Rgb c = picture.At(x, y);
        if (c.r > 200 && c.g < 60 && c.b < 60) red.Add(x, y);
        if (c.r > 200 && c.g > 200 && c.b < 60) yellow.Add(x, y);
      }
    ASSERT_GE(red.right, 0) << width;
    ASSERT_GE(yellow.right, 0) << width;
    EXPECT_GT(red.left, 0) << width << ": the position is cut at the left edge";
    EXPECT_LT(yellow.right, width - 1) << width << ": the statistics are cut at the right edge";
  }

  // A pane so low that the marker at its centre lies under the scale figures: no green of the
  // marker shows between their letters.
  TrajectoryModel model;
  model.AddPoint(Fix(34.440108, 132.415782, 4, 203.7), 0, 8);
  const int width = 400, height = 60;
  ViewPicture picture(
      width, height, [&](cairo_t* cr) { model.Draw(cr, width, height, PureTestColours(), sizes); });
  picture.Save("trajectory_marker_under_figures");
  int yellow = 0, greenBesideYellow = 0;
  for (int y = 1; y + 1 < height; ++y)
    for (int x = 1; x + 1 < width; ++x) {
      const Rgb c = picture.At(x, y);
      if (!(c.r > 200 && c.g > 200 && c.b < 60)) continue;
      ++yellow;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (IsMarkerGreen(picture.At(x + dx, y + dy))) ++greenBesideYellow;
    }
  ASSERT_GT(yellow, 0);
  EXPECT_EQ(greenBesideYellow, 0);
}
