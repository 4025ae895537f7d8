/*
 * Renders the dials, the altitude tape and the clock into off-screen cairo pictures and checks
 * chosen pixels, next to direct checks of the text and value-clamping helpers. Dial paints a black
 * ground and then calls one draw function, so a test can probe the returned picture by
 * coordinates. Probe points are derived from the same radius arithmetic as the pane, so a change
 * to margins or geometry has to be carried into InnerRadius. Several pictures are also saved under
 * a name that tells the value shown.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "stationdesk/views/PaneDrawing.h"
#include "stationdesk/views/WatchDials.h"
#include "tests/stationdesk/ViewPictureProbe.h"

namespace {

constexpr int kSide = 400;
const WatchDialSizes kSizes = WatchDialSizes::ForScale(0.5);  // margins 20
const Rgb kNeedle{99, 134, 158};

// The black paint comes first because cairo draws over what is there: the IsBlack and Neutral
// probes rely on untouched pixels being black.
template <class Draw>
ViewPicture Dial(Draw draw, double value, int width = kSide, int height = kSide) {
  return ViewPicture(width, height, [&](cairo_t* cr) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    draw(cr, width, height, value, kSizes);
  });
}

// Black, white or grey: no needle colour in it.
bool Neutral(Rgb c) {
  // Compares red and green with blue only; kNeedle fails it because its red is 59 below its blue.
  return std::abs(c.r - c.b) < 12 && std::abs(c.g - c.b) < 12;
}

// Inner dial radius r = R - R/6 with R = side/2 - margin.
int InnerRadius() {
  // With side 400 and margin 20, R is 180 and r is 180 - 30 = 150. It holds for the default pane
  // only, since it reads kSide.
  const int R = kSide / 2 - kSizes.headingMargin;
  return R - R / 6;
}

TEST(HeadingDialPicture, AWholeTurnMoreDrawsTheSamePicture) {
  ViewPicture ninety = Dial(DrawHeadingDial, 90);
  ninety.Save("heading_90");
  EXPECT_TRUE(ninety.SameAs(Dial(DrawHeadingDial, 450)));
  const int c = kSide / 2, r = InnerRadius();
  // 0.8 * 150 puts the probe 120 pixels from the centre. At 90 both sides must show needle colour,
  // as the needle reaches across the centre.
  const int at = static_cast<int>(0.8 * r);
  EXPECT_TRUE(Near(ninety.At(c + at, c), kNeedle));
  EXPECT_TRUE(Near(ninety.At(c - at, c), kNeedle));
  EXPECT_TRUE(Neutral(ninety.At(c, c - at)));  // black, or the grey of the tick there
  ViewPicture zero = Dial(DrawHeadingDial, 0);
  EXPECT_TRUE(Near(zero.At(c, c - at), kNeedle));
  EXPECT_TRUE(Neutral(zero.At(c + at, c)));
}

TEST(SpeedDialPicture, TheNeedleSweepsFromLowerLeftOverTheTopToLowerRight) {
  const int c = kSide / 2, r = InnerRadius();
  // The diagonal cases lie at half the radius: 75 * sin 45° is about 53, so speed 0 is probed 53
  // left of and 53 below the centre. Screen y grows downward, hence the positive dy.
  const double d = 0.5 * r * std::sin(M_PI / 4);
  struct Case {
    double speed;
    double dx, dy;
  };
  for (Case k : {Case{0, -d, d}, Case{140, 0, -0.5 * r}, Case{280, d, d}}) {
    ViewPicture picture = Dial(DrawSpeedDial, k.speed);
    picture.Save("speed_" + std::to_string(static_cast<int>(k.speed)));
    EXPECT_TRUE(
        Near(picture.At(c + static_cast<int>(k.dx), c + static_cast<int>(k.dy)), kNeedle, 12))
        << k.speed;
  }
}

// 280 itself still reads in plain units; 300 is divided by 1000 and gets five decimals instead of
// two.
TEST(SpeedDialText, AboveTheScaleTheValueIsInThousands) {
  struct Case {
    double speed;
    const char* number;
    const char* unit;
  };
  for (Case k : {Case{0, "0.00", " Km/h"}, Case{280, "280.00", " Km/h"},
                 Case{300, "0.30000", " Km/h * 1000"}}) {
    SpeedText text = FormatSpeed(k.speed);
    EXPECT_EQ(text.number, k.number);
    EXPECT_EQ(text.unit, k.unit);
  }
}

TEST(SpeedDialPicture, ASmallPaneStillDrawsTheRingAndNeedle) {
  ViewPicture picture = Dial(DrawSpeedDial, 140, 60, 60);  // R = 10, r = 9
  EXPECT_EQ(picture.Count([](Rgb c) { return c.r > 200 && c.g < 60 && c.b < 60; }),
            0);  // no red text
  EXPECT_GT(picture.Count([](Rgb c) { return Near(c, kNeedle, 12); }), 0);
}

// The first row of the long marks' white in the pane's middle column.
int FirstMarkRow(const ViewPicture& picture) {
  // Scans downward, so the topmost mark wins. If neither picture had a mark, both results would be
  // -1 and the difference 0, which the tape test rejects.
  for (int y = 0; y < picture.Height(); ++y)
    if (IsWhite(picture.At(picture.Width() / 2, y))) return y;
  return -1;
}

TEST(AltitudePicture, HalfAStepOfHeightMovesTheTapeHalfAStep) {
  ViewPicture zero = Dial(DrawAltitudeTape, 0);
  ViewPicture shifted = Dial(DrawAltitudeTape, 2.5);
  shifted.Save("altitude_2_5");
  // One step is 5 units of height and p pixels; 2.5 must move the marks down by p / 2, with one
  // pixel allowed for rounding.
  const double p = (kSide - 2.0 * kSizes.tapeMargin) / 8;
  EXPECT_NEAR(FirstMarkRow(shifted) - FirstMarkRow(zero), p / 2, 1.0);
}

// Truncation goes toward zero, so -23.5 gives -20, not -30. Labels fall by 5 per mark from the
// base at index 4: index -2 is six marks above, -20 + 30 = 10, and index 10 is six below, -50.
TEST(AltitudeLabels, TheTapeIsLabelledFromTheHeightTruncatedToTens) {
  EXPECT_EQ(AltitudeBase(123.4), 120);
  EXPECT_EQ(AltitudeBase(-23.5), -20);
  EXPECT_EQ(AltitudeLabel(-23.5, -2), "10");  // the top mark
  EXPECT_EQ(AltitudeLabel(-23.5, 10), "-50");
  EXPECT_EQ(AltitudeLabel(0, 4), "0");  // at the pointer
}

TEST(ClockPicture, HandsStandWhereTheTimeSays) {
  const int c = kSide / 2, r = InnerRadius();
  ViewPicture midnight = Dial(DrawClock, 0);
  midnight.Save("clock_000000");
  const int half = r / 2;
  EXPECT_FALSE(IsBlack(midnight.At(c, c - half)));
  // At midnight the hands all point up, so the other three directions must stay black.
  for (auto [dx, dy] : {std::pair{half, 0}, std::pair{-half, 0}, std::pair{0, half}})
    EXPECT_TRUE(IsBlack(midnight.At(c + dx, c + dy))) << dx << "," << dy;
  // The time is packed as hhmmss, so 30000 is 03:00:00, not 30000 seconds.
  ViewPicture three = Dial(DrawClock, 30000);
  three.Save("clock_030000");
  EXPECT_TRUE(Near(three.At(c + static_cast<int>(0.4 * r), c), kNeedle, 12));
  EXPECT_TRUE(IsBlack(three.At(c - half, c)));
}

TEST(ClockPicture, TheDigitalTimeIsRedInTheTopLeftCorner) {
  ViewPicture picture = Dial(DrawClock, 123456.78);
  int red = 0;
  // Left of and above every hour number.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) red += picture.At(x, y).r > 200 && picture.At(x, y).g < 60;
  EXPECT_GT(red, 20);
}

TEST(ClockText, ShowsWholeSeconds) {
  EXPECT_EQ(ClockText(123456.78), "12:34:56");
  EXPECT_EQ(ClockText(0), "00:00:00");
}

// The second argument is the old value. Infinity returns it rather than the range limit, while a
// finite 1e300 is clamped to 1e6.
TEST(PaneValues, NonFiniteValuesKeepTheOldOneAndOthersAreHeldInRange) {
  using pane_drawing::SaneValue;
  EXPECT_EQ(SaneValue(NAN, 12, kHeightRange.low, kHeightRange.high), 12);
  EXPECT_EQ(SaneValue(INFINITY, 5, kSpeedRange.low, kSpeedRange.high), 5);
  EXPECT_EQ(SaneValue(1e300, 0, kHeightRange.low, kHeightRange.high), 1e6);
  EXPECT_EQ(SaneValue(-3, 0, kUtcTimeRange.low, kUtcTimeRange.high), 0);
  EXPECT_EQ(SaneValue(123456.5, 0, kUtcTimeRange.low, kUtcTimeRange.high), 123456.5);
  // The clamped extremes draw without undefined conversions.
  Dial(DrawAltitudeTape, kHeightRange.high);
  Dial(DrawClock, kUtcTimeRange.high);
  Dial(DrawSpeedDial, kSpeedRange.high);
}

}  // namespace
