/*
 * Draws the sky plot and the signal strength chart into pictures in memory and tests the colour of
 * single pixels, at places worked out from the same sizes the drawing is given. Satellites go from
 * Entry into a paged Table, are copied into the plot state or the chart rows with a time stamp,
 * and are then drawn with plain test colours that are easy to tell apart. Other tests leave the
 * pixels alone and check the stored rows, their limits and their changed flags.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "stationdesk/views/SignalStrengthRows.h"
#include "stationdesk/views/SkyPlotState.h"
#include "tests/stationdesk/ViewPictureProbe.h"

namespace {

// The defaults give a satellite a valid place in the sky, so a test that wants none must reset
// elevation and azimuth afterwards.
SatelliteEntry Entry(int number, double elevation = 45, double azimuth = 0,
                     std::array<double, 6> signal = {}) {
  SatelliteEntry e;
  e.number = number;
  e.elevation = elevation;
  e.azimuth = azimuth;
  e.signal = signal;
  return e;
}

// Cuts the entries into pages as a receiver would send them: six entries make a page of four and a
// page of two, and an empty list makes no page. perPage must be above zero, or the loop would not
// advance.
SatelliteTable Table(const std::vector<SatelliteEntry>& entries, size_t perPage = 4) {
  SatelliteTable table;
  table.complete = true;
  for (size_t at = 0; at < entries.size(); at += perPage) {
    SatellitePage page;
    for (size_t i = at; i < std::min(entries.size(), at + perPage); ++i)
      page.entries.push_back(entries[i]);
    // Counts what the page really holds, as the last page may be part full.
    page.filled = static_cast<int>(page.entries.size());
    table.pages.push_back(page);
  }
  return table;
}

constexpr int kSide = 400;
const SkyPlotSizes kSky = SkyPlotSizes::ForScale(0.5);  // margin 20, disc radius 16

struct SkyRig {
  SkyPlotState state;
  ColourTable colours = PureTestColours();
  // Radius of the plot for the default side, 200 - 20 = 180. It does not follow a different side
  // passed to Draw.
  int R() const { return kSide / 2 - kSky.margin; }
  ViewPicture Draw(int side = kSide) const {
    return ViewPicture(side, side,
                       [&](cairo_t* cr) { DrawSkyPlot(cr, side, side, state, colours, kSky); });
  }
};

// The disc's brightest part is up and left of its centre.
bool DiscAt(const ViewPicture& p, double x, double y) {
  const int d = kSky.discRadius;
  // For a disc centred on 200,200 this reads the pixel at 192,192, about 11 pixels from the centre
  // and so well within the radius of 16.
  return IsGreen(p.At(static_cast<int>(x) - d / 2, static_cast<int>(y) - d / 2));
}

TEST(SkyPlotPicture, SatellitesStandAtTheirElevationAndAzimuth) {
  SkyRig rig;
  // Elevation sets the distance from the centre: 90 is the centre, 0 the rim, and 30 lies at (90 -
  // 30) / 90 = 2/3 of the radius. Azimuth turns clockwise from the top, so 90 is right and 180 is
  // down.
  SatelliteTable table = Table({Entry(3, 90, 0), Entry(7, 0, 90), Entry(9, 30, 180)});
  rig.state.CopySatelliteTable(SystemGps, &table, 1000);
  ViewPicture picture = rig.Draw();
  picture.Save("sky_positions");
  const int c = kSide / 2;
  EXPECT_TRUE(DiscAt(picture, c, c));
  EXPECT_TRUE(DiscAt(picture, c + rig.R(), c));
  EXPECT_TRUE(DiscAt(picture, c, c + rig.R() * 2.0 / 3));
  // Nothing stands at the left rim, so a plot mirrored from left to right would fail here.
  EXPECT_FALSE(DiscAt(picture, c - rig.R(), c));
}

// Sent without elevation and azimuth, a satellite has no place on the plot (its bar stays).
TEST(SkyPlotPicture, ASatelliteWithoutAPositionIsNotDrawn) {
  SkyRig rig;
  SatelliteEntry unplaced = Entry(5);
  unplaced.elevation.reset();
  unplaced.azimuth.reset();
  SatelliteTable table = Table({unplaced});
  rig.state.CopySatelliteTable(SystemGps, &table, 1000);
  EXPECT_EQ(rig.Draw().Count(IsGreen), 0);
  // Zero and zero is a real place, the top of the rim, and must not be taken for a missing
  // position.
  unplaced.elevation = 0;
  unplaced.azimuth = 0;
  // The table holds copies of its entries, so it is built again after the change.
  table = Table({unplaced});
  rig.state.CopySatelliteTable(SystemGps, &table, 1000);
  EXPECT_GT(rig.Draw().Count(IsGreen), 0);
}

TEST(SkyPlotPicture, NumbersOutsideEverySystemAreNotDrawn) {
  SkyRig rig;
  // Eight numbers fill two pages, and the count covers the whole picture, so a disc drawn at any
  // place would be found.
  SatelliteTable table = Table(
      {Entry(33), Entry(64), Entry(97), Entry(160), Entry(224), Entry(249), Entry(0), Entry(-4)});
  rig.state.CopySatelliteTable(SystemGps, &table, 1000);
  ViewPicture picture = rig.Draw();
  EXPECT_EQ(picture.Count(IsGreen), 0);
  EXPECT_EQ(picture.Count(IsBlue), 0);
}

TEST(SkyPlotPicture, ACopyMoreThanTwoSecondsOlderThanTheNewestFades) {
  SkyRig rig;
  SatelliteTable gps = Table({Entry(5, 90, 0)});
  SatelliteTable glonass = Table({Entry(70, 0, 90)});
  rig.state.CopySatelliteTable(SystemGps, &gps, 1000);
  rig.state.CopySatelliteTable(SystemGlonass, &glonass, 3000);
  const int c = kSide / 2;
  EXPECT_TRUE(DiscAt(rig.Draw(), c, c));  // exactly 2000 ms: still drawn
  // Only the second copy gets a new stamp; the first is now 2001 ms behind it and drops out,
  // though nothing was done to it.
  rig.state.CopySatelliteTable(SystemGlonass, &glonass, 3001);
  ViewPicture picture = rig.Draw();
  EXPECT_FALSE(DiscAt(picture, c, c));
  EXPECT_TRUE(DiscAt(picture, c + rig.R(), c));
}

TEST(SkyPlotPicture, APaneTooSmallForTheGridStillShowsSatellites) {
  SkyRig rig;
  SatelliteTable table = Table({Entry(5, 90, 0)});
  rig.state.CopySatelliteTable(SystemGps, &table, 1000);
  // With no radius left, the satellite is drawn at the centre and the white grid is left out.
  ViewPicture picture = rig.Draw(2 * kSky.margin);  // R = 0
  EXPECT_EQ(picture.Count(IsWhite), 0);
  EXPECT_GT(picture.Count(IsGreen), 0);
}

TEST(SkyPlotState, ANullTableEmptiesItsCopyAndTheFlagFollowsTheSource) {
  SkyPlotState state;
  EXPECT_TRUE(state.AnyChanged());  // the first paint draws
  SatelliteTable table = Table({Entry(5)});
  table.complete = false;
  // All five copies must be fed an incomplete table, since one flag still set from the start would
  // keep AnyChanged true.
  for (int s = 0; s < 5; ++s) state.CopySatelliteTable(s, &table, 10);
  EXPECT_FALSE(state.AnyChanged());
  state.CopySatelliteTable(SystemGps, nullptr, 20);
  EXPECT_TRUE(state.Copies()[0].entries.empty());
  // The null table still leaves its time stamp on the emptied copy.
  EXPECT_EQ(state.Copies()[0].stamp, 20u);
}

// Signal strength chart ------------------------------------------------------------------------

constexpr int kWidth = 600, kChart = 300;
const SignalStrengthSizes kSnr = SignalStrengthSizes::ForScale(0.5);  // 5/5/5/15

ViewPicture DrawChart(const SignalStrengthRows& rows, const ColourTable& colours) {
  return ViewPicture(kWidth, kChart, [&](cairo_t* cr) {
    DrawSignalStrength(cr, kWidth, kChart, rows, colours, kSnr);
  });
}

// Repeats the chart's layout so that the tests can find its bars; a change to the drawing's layout
// has to be made here too. Rows and columns count from 1, and a bar starts a quarter column left
// of its column position.
struct ChartGeometry {
  int rowHeight, plotHeight, colWidth;
  int Baseline(int a) const { return a * rowHeight - kSnr.bottomMargin; }
  int Left(int column) const { return colWidth * column + kSnr.leftMargin - colWidth / 4; }
};

ChartGeometry Geometry(int rows, int maxCount) {
  ChartGeometry g;
  g.rowHeight = kChart / rows;
  g.plotHeight = g.rowHeight - kSnr.topMargin - kSnr.bottomMargin;
  // Half a column is added to the count before dividing, and the result is cut to whole pixels:
  // two satellites give 590 / 2.5 = 236.
  g.colWidth = static_cast<int>((kWidth - kSnr.rightMargin - kSnr.leftMargin) / (maxCount + 0.5));
  return g;
}

TEST(SignalStrengthPicture, SixtyFillsThePlotHeightExactly) {
  SignalStrengthRows rows;
  rows.CopyGsvRow(SystemGps, Table({Entry(4, 0, 0, {60})}), 5000);
  ViewPicture picture = DrawChart(rows, PureTestColours());
  picture.Save("snr_sixty");
  ChartGeometry g = Geometry(1, 1);
  // One row of 300 less margins of 5 and 15 leaves 280, so the bar reaches from 284 up to 5. The
  // checks take its top and bottom pixels and the one just above it.
  const int x = g.Left(1) + 2, top = g.Baseline(1) - g.plotHeight;
  EXPECT_TRUE(IsGreen(picture.At(x, top)));
  EXPECT_TRUE(IsGreen(picture.At(x, g.Baseline(1) - 1)));
  EXPECT_FALSE(IsGreen(picture.At(x, top - 1)));
}

TEST(SignalStrengthPicture, OnlyTheSystemsWithSatellitesGetRowsInSystemOrder) {
  SignalStrengthRows rows;
  ColourTable colours = PureTestColours();
  colours[SystemGalileo] = {0, 0, 1, 1};
  // Stored before GPS on purpose: the row order must come from the system, not from the order of
  // the calls.
  rows.CopyGsvRow(SystemGalileo, Table({Entry(251, 0, 0, {30})}), 5000);
  rows.CopyGsvRow(SystemGps, Table({Entry(2, 0, 0, {30}), Entry(8, 0, 0, {30})}), 5000);
  ViewPicture picture = DrawChart(rows, colours);
  picture.Save("snr_gps_galileo");
  ChartGeometry g = Geometry(2, 2);
  // A value of 30 fills half the plot height, so a quarter of it lies in the middle of the bar.
  const int halfBar = g.plotHeight / 4;  // 30 is half the scale
  EXPECT_TRUE(IsGreen(picture.At(g.Left(1) + 2, g.Baseline(1) - halfBar)));
  EXPECT_TRUE(IsGreen(picture.At(g.Left(2) + 2, g.Baseline(1) - halfBar)));
  EXPECT_TRUE(IsBlue(picture.At(g.Left(1) + 2, g.Baseline(2) - halfBar)));
  // The columns are sized for the longer row, which leaves the second column of the Galileo row
  // empty.
  EXPECT_FALSE(IsBlue(picture.At(g.Left(2) + 2, g.Baseline(2) - halfBar)));
}

// Twenty satellites in a narrow pane, and eighteen in the pane of a 1280-wide main window: each
// label keeps to its own column, with a gap of a quarter column (at least 3 pixels) before the
// next one.
TEST(SignalStrengthPicture, LabelsOfAFullRowDoNotRunIntoEachOther) {
  for (auto [kNarrow, kSatellites] : {std::pair{300, 20}, std::pair{373, 18}}) {
    std::vector<SatelliteEntry> entries;
    // Adding 12 gives the numbers 13 to 32, so every label has two digits and all are valid for
    // GPS.
    for (int n = 1; n <= kSatellites; ++n) entries.push_back(Entry(n + 12, 0, 0, {40}));
    SignalStrengthRows rows;
    rows.CopyGsvRow(SystemGps, Table(entries), 5000);
    ViewPicture picture(kNarrow, kChart, [&](cairo_t* cr) {
      DrawSignalStrength(cr, kNarrow, kChart, rows, PureTestColours(), kSnr);
    });
    picture.Save("snr_narrow_labels_" + std::to_string(kNarrow));
    const int colWidth =
        static_cast<int>((kNarrow - kSnr.rightMargin - kSnr.leftMargin) / (kSatellites + 0.5));
    const int baseline = kChart - kSnr.bottomMargin;
    auto left = [&](int column) { return colWidth * column + kSnr.leftMargin - colWidth / 4; };
    // The narrow pane has columns of 14 pixels, where the minimum of 3 applies; the wider one has
    // 19, which gives 4.
    const int gap = std::max(3, colWidth / 4);
    int labelPixels = 0;
    for (int column = 1; column <= kSatellites; ++column) {
      for (int y = baseline + 1; y < kChart; ++y) {
        for (int x = left(column); x < left(column + 1) - gap; ++x)
          labelPixels += IsBlue(picture.At(x, y));
        for (int x = left(column + 1) - gap; x < left(column + 1); ++x)
          EXPECT_FALSE(IsBlue(picture.At(x, y)))
              << kNarrow << ": " << column << " " << x << "," << y;
      }
    }
    // Without this, a chart with no labels at all would pass the gap checks.
    EXPECT_GT(labelPixels, kSatellites * 10) << kNarrow;
  }
}

TEST(SignalStrengthPicture, RangeSlotsSplitTheirBarPosition) {
  SignalStrengthRows rows;
  rows.Reset(SignalStrengthRows::RangeMode, 100);
  rows.StoreSignal(SystemGps, 5, 0, 40);
  rows.StoreSignal(SystemGps, 5, 1, 40);
  rows.StoreSignal(SystemGps, 5, 4, 20);
  rows.MarkAllChanged();
  ViewPicture picture = DrawChart(rows, PureTestColours());
  picture.Save("snr_range_split");
  ChartGeometry g = Geometry(1, 1);
  // The bar is half a column wide and is split into thirds, w being one third. Slot 0 takes the
  // first, slots 1 and 4 share the second as halves, and slot 2 has the last.
  const double w = 2 * (g.colWidth / 4) / 3.0;
  const int y = g.Baseline(1) - g.plotHeight / 2;  // 30: above slot 4's 20, below 40
  auto at = [&](double k) { return picture.At(static_cast<int>(g.Left(1) + k * w), y); };
  EXPECT_TRUE(IsGreen(at(0.5)));
  EXPECT_TRUE(IsGreen(at(1.25)));   // slot 1, left half
  EXPECT_FALSE(IsGreen(at(1.75)));  // slot 4 is lower
  // Close to the baseline the same half is green, which shows that slot 4 is drawn and merely low.
  EXPECT_TRUE(IsGreen(picture.At(static_cast<int>(g.Left(1) + 1.75 * w), g.Baseline(1) - 2)));
  EXPECT_FALSE(IsGreen(at(2.5)));  // slot 2 empty
}

TEST(SignalStrengthRows, AGsvRowHoldsAtMost32SortedSatellitesAndNoDroppedOnes) {
  // Zeros at both ends and 40 descending numbers test the dropping, the sorting and the limit at
  // once.
  std::vector<SatelliteEntry> entries{Entry(0)};
  for (int n = 40; n >= 1; --n) entries.push_back(Entry(n));
  entries.push_back(Entry(0));
  SignalStrengthRows rows;
  rows.CopyGsvRow(SystemGps, Table(entries), 5000);
  const auto& stored = rows.Rows()[SystemGps].entries;
  ASSERT_EQ(stored.size(), SignalStrengthRows::kCapacity);
  EXPECT_TRUE(std::is_sorted(stored.begin(), stored.end(),
                             [](const auto& a, const auto& b) { return a.number < b.number; }));
  // The row is sorted, so a first number above zero means that no zero was stored.
  EXPECT_GT(stored.front().number, 0);
  // The drawing reads only what is stored.
  DrawChart(rows, PureTestColours()).Save("snr_full_row");
}

TEST(SignalStrengthRows, GsvIsIgnoredForTwoSecondsAfterARangeReset) {
  struct Case {
    uint32_t after;
    bool replaced;
  };
  for (Case c : {Case{1500, false}, Case{1999, false}, Case{2500, true}}) {
    SignalStrengthRows rows;
    rows.Reset(SignalStrengthRows::RangeMode, 10000);
    rows.StoreSignal(SystemGps, 9, 0, 44);
    rows.MarkAllChanged();
    rows.CopyGsvRow(SystemGps, Table({Entry(3, 0, 0, {35})}), 10000 + c.after);
    EXPECT_EQ(rows.Rows()[SystemGps].entries.front().number == 3, c.replaced) << c.after;
    EXPECT_EQ(rows.CurrentMode() == SignalStrengthRows::GsvMode, c.replaced) << c.after;
    // A refused copy must leave satellite 9 and the range mode in place, with the changed flag
    // reading false even though everything was marked just before.
    EXPECT_EQ(rows.AnyChanged(), c.replaced) << c.after;
  }
}

TEST(SignalStrengthRows, RangeObservationsFillSlotsAndAFullRowTakesNoMore) {
  SignalStrengthRows rows;
  rows.Reset(SignalStrengthRows::RangeMode, 0);
  // Filled from 32 down to 1, yet the row is expected in ascending order.
  for (int n = 32; n >= 1; --n) rows.StoreSignal(SystemGps, n, 0, 40);
  // The row is full by now, but satellite 7 already has an entry, so a further slot is still
  // accepted. Number 33 would need a new entry and is refused.
  rows.StoreSignal(SystemGps, 7, 3, 33);
  rows.StoreSignal(SystemGps, 33, 0, 40);
  rows.StoreSignal(SystemGps, 7, 9, 40);  // no such slot
  const auto& stored = rows.Rows()[SystemGps].entries;
  ASSERT_EQ(stored.size(), 32u);
  EXPECT_EQ(stored.front().number, 1);
  EXPECT_EQ(stored.back().number, 32);
  // Index 6 holds satellite 7, because the sorted numbers start at 1.
  EXPECT_EQ(stored[6].signal[3], 33);
}

}  // namespace

// Five systems in the chart of a 1024x768 screen: each y figure stands apart from its
// neighbours, within a row and from one row to the next.
TEST(SignalStrengthPicture, TheYFiguresOfFiveRowsDoNotTouch) {
  const SignalStrengthSizes sizes = SignalStrengthSizes::ForScale(768 / 2000.0);
  const int width = 300, height = 200;
  SignalStrengthRows rows;
  rows.Reset(SignalStrengthRows::RangeMode, 100);
  // The numbers are chosen so that each lies in the range of its own system.
  for (auto [system, satellite] :
       {std::pair{SystemGps, 5}, std::pair{SystemGlonass, 70}, std::pair{SystemBeidou, 170},
        std::pair{SystemGalileo, 255}, std::pair{SystemQzss, 501}})
    rows.StoreSignal(system, satellite, 0, 40);
  rows.MarkAllChanged();
  ViewPicture picture(width, height, [&](cairo_t* cr) {
    DrawSignalStrength(cr, width, height, rows, PureTestColours(), sizes);
  });
  picture.Save("snr_five_rows_figures");
  // The runs of rows that hold figure ink, in the figures' column.
  std::vector<int> runs;
  int run = 0;
  for (int y = 0; y < height; ++y) {
    bool ink = false;
    for (int x = sizes.leftMargin; x < sizes.leftMargin + 14; ++x) {
      const Rgb c = picture.At(x, y);
      // The figures are red; the wide limits also accept the paler pixels at their edges.
      ink = ink || (c.r > 150 && c.g < 80 && c.b < 80);
    }
    if (ink) {
      ++run;
    } else if (run > 0) {
      // Stores the finished run and sets the counter back to zero in one step.
      runs.push_back(std::exchange(run, 0));
    }
  }
  // A run that reaches the bottom edge has no blank row after it to close it.
  if (run > 0) runs.push_back(run);
  ASSERT_GE(runs.size(), 15u);  // at least three figures in each of the five rows
  // Two figures that touch would form one taller run, which this limit of 9 pixels catches.
  for (int r : runs) EXPECT_LE(r, 9) << "two figures run into each other";
}
