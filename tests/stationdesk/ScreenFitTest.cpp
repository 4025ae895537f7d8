#include <gtest/gtest.h>

#include <string>

#include "stationdesk/core/app/ScreenFit.h"

namespace {

const ScreenRect kWork{0, 0, 1280, 800};

// Two panes side by side in the bottom dock between the side columns (as Stationdesk docks
// them), one pane in each side column, the clock floating.
std::string Layout(int bottom, int left, int right, const std::string& clockFloat) {
  return "layout2|name=view;state=768;dir=5;layer=0;row=0;pos=0;minw=-1;minh=-1;floatx=-1;"
         "floaty=-1;floatw=-1;floath=-1"
         "|name=output;state=4198396;dir=3;layer=0;row=0;pos=0;minw=200;minh=120;floatx=-1;"
         "floaty=-1;floatw=-1;floath=-1"
         "|name=trajectory;state=4198396;dir=3;layer=0;row=0;pos=1;minw=120;minh=120;floatx=-1;"
         "floaty=-1;floatw=-1;floath=-1"
         "|name=skyplot;state=4198396;dir=4;layer=1;row=0;pos=0;minw=120;minh=120;floatx=-1;"
         "floaty=-1;floatw=-1;floath=-1"
         "|name=heading;state=4198396;dir=2;layer=1;row=0;pos=0;minw=120;minh=120;floatx=-1;"
         "floaty=-1;floatw=-1;floath=-1"
         "|name=clock;state=4198397;dir=2;layer=1;row=0;pos=1;minw=120;minh=120;" +
         clockFloat + "|dock_size(5,0,0)=22|dock_size(3,0,0)=" + std::to_string(bottom) +
         "|dock_size(4,1,0)=" + std::to_string(left) +
         "|dock_size(2,1,0)=" + std::to_string(right) + "|";
}

}  // namespace

TEST(ScreenFit, KeptInsideMovesAndShrinksOnlyAsMuchAsItTakes) {
  struct Case {
    ScreenRect rect, expected;
  };
  for (Case c : {Case{{100, 100, 300, 200}, {100, 100, 300, 200}},
                 Case{{1100, 700, 300, 200}, {980, 600, 300, 200}},
                 Case{{-50, -20, 300, 200}, {0, 0, 300, 200}},
                 Case{{10, 10, 1600, 1000}, {0, 0, 1280, 800}}})
    EXPECT_EQ(KeptInside(c.rect, kWork), c.expected) << c.rect.x << "," << c.rect.y;
  // A work area that a panel at the top shortens.
  EXPECT_EQ(KeptInside({0, 0, 500, 900}, {0, 32, 1366, 736}), (ScreenRect{0, 32, 500, 736}));
}

// kWork is 1280 x 800; the other window is 400 wide, the one placed 300 x 200, never above 50.
TEST(ScreenFit, BesideOfStaysClearOfTheOtherWindowWhereTheAreaHasRoom) {
  struct Case {
    ScreenRect other;
    std::optional<ScreenRect> expected;
  };
  for (Case c : {Case{{100, 60, 400, 500}, ScreenRect{500, 60, 300, 200}},    // on its right
                 Case{{800, 60, 400, 500}, ScreenRect{500, 60, 300, 200}},    // no room right: left
                 Case{{100, 0, 400, 500}, ScreenRect{500, 50, 300, 200}},     // not over the bars
                 Case{{100, 700, 400, 500}, ScreenRect{500, 600, 300, 200}},  // kept on the screen
                 Case{{200, 60, 1000, 500}, std::nullopt}})                   // no room either side
    EXPECT_EQ(BesideOf(c.other, 300, 200, 50, kWork), c.expected) << c.other.x << "," << c.other.y;
}

TEST(ScreenFit, TheMainWindowTakesItsWishOrTheWholeWorkArea) {
  EXPECT_EQ(CentredIn(1280, 860, {0, 0, 1920, 1080}), (ScreenRect{320, 110, 1280, 860}));
  EXPECT_EQ(CentredIn(1280, 860, {0, 0, 1280, 800}), (ScreenRect{0, 0, 1280, 800}));
  EXPECT_EQ(CentredIn(1280, 860, {0, 27, 1366, 741}), (ScreenRect{43, 27, 1280, 741}));
}

TEST(ScreenFit, ALayoutThatFitsIsKept) {
  const std::string layout = Layout(400, 384, 302, "floatx=900;floaty=500;floatw=300;floath=300");
  EXPECT_EQ(FittedLayout(layout, 1280, 658, 200, kWork), layout);
}

TEST(ScreenFit, DocksTooBigForTheFrameShrinkInProportionAndFloatingPanesComeOnScreen) {
  const std::string fitted = FittedLayout(
      Layout(700, 700, 650, "floatx=1600;floaty=950;floatw=320;floath=320"), 1280, 658, 200, kWork);
  // Across: the middle keeps what the two bottom panes need side by side, 200 + 120 and their
  // margins (360); the columns share the rest, 920, as 700 to 650.
  // Down: the console leaves the map 200 of 658.
  EXPECT_EQ(fitted, Layout(458, 477, 442, "floatx=960;floaty=480;floatw=320;floath=320"));
}
