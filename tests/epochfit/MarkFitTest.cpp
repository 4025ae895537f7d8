/*
 * Checks the position FitMark gives a mark from a window of track epochs, and the epochs CGgaTrack
 * reads from GGA sentences. The fit tests build their windows by hand and compare the outcome with
 * a value found another way: the polynomial the epochs were sampled from, a separate solution by
 * determinants, or simple interpolation. Others take the cases where a plain fit breaks down, such
 * as repeated times, a mark on an epoch, gaps and the date line. The last test runs a shared table
 * of sentences through the track reader.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <vector>

#include "epochfit/CGgaTrack.h"
#include "epochfit/MarkFit.h"
#include "stationdesk/core/gnss/GnssHelpers.h"
#include "tests/common/GgaCases.h"

namespace {

// 1e-9 degree of latitude is about 0.1 mm on the ground, so the two tolerances ask for the same
// accuracy.
constexpr double kDegrees = 1e-9;
constexpr double kMetres = 1e-4;

EpochRecord Epoch(double time, double lat, double lon, double height, int quality = 4,
                  int satellites = 12, double age = 1.0) {
  EpochRecord e;
  e.trackTime = time;
  e.latitude = lat;
  e.longitude = lon;
  e.height = height;
  e.solutionClass = quality;
  e.satellites = satellites;
  e.age = age;
  return e;
}

// The weighted quadratic (or linear) fit solved apart from the code under test: normal
// equations in long double by Cramer's rule.
long double Determinant3(const std::array<std::array<long double, 3>, 3>& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Time is counted from the mark, so the polynomial's constant term is the value at the mark and
// the other two coefficients need not be solved. It needs at least three distinct epoch times, or
// the determinant is zero, and a mark on none of them, or the weight divides by zero.
double IndependentFit(const std::vector<EpochRecord>& epochs, double mark,
                      double EpochRecord::*value) {
  std::array<std::array<long double, 3>, 3> n{};
  std::array<long double, 3> b{};
  for (const EpochRecord& e : epochs) {
    const long double dt = mark - e.trackTime;
    // Weight falls with distance from the mark and is three times higher for quality 4. With the
    // mark at 11.3, a quality 4 epoch at 11.0 weighs 1 / (10 * 0.3) = 1/3 and a quality 5 epoch at
    // 12.0 weighs 1 / (30 * 0.7) = 1/21.
    const long double w = 1.0L / std::fabs((e.solutionClass == 4 ? 10.0L : 30.0L) * dt);
    const long double row[3] = {dt * dt, dt, 1.0L};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        n[i][j] += w * row[i] * row[j];
      }
      b[i] += w * row[i] * (e.*value);
    }
  }
  // Cramer's rule for the third unknown, the constant term: its column is replaced by the
  // right-hand side, and the ratio of the two determinants is the value.
  auto replaced = n;
  for (int i = 0; i < 3; ++i) {
    replaced[i][2] = b[i];
  }
  return static_cast<double>(Determinant3(replaced) / Determinant3(n));
}

double Quadratic(double t, double a, double b, double c) {
  return a * t * t + b * t + c;
}

TEST(MarkFit, ExactPolynomialsThroughThreeAndTwoEpochs) {
  // Quadratic in time: the fit at the mark is the polynomial's value there, whatever the weights.
  std::vector<EpochRecord> window;
  // Three epochs fix a quadratic exactly. The middle one gets quality 5 so that the weights differ
  // and would show if they changed the result.
  for (double t : {36000.0, 36001.0, 36002.0}) {
    window.push_back(Epoch(t, Quadratic(t - 36000.0, 1e-6, 2e-5, 22.5),
                           Quadratic(t - 36000.0, -3e-6, 1e-5, 113.25),
                           Quadratic(t - 36000.0, 0.05, -0.7, 50.0), t == 36001.0 ? 5 : 4));
  }
  const double mark = 36000.4;
  FitOutcome fit = FitMark(window, mark);
  ASSERT_TRUE(fit.computed);
  EXPECT_NEAR(fit.latitude, Quadratic(0.4, 1e-6, 2e-5, 22.5), kDegrees);
  EXPECT_NEAR(fit.longitude, Quadratic(0.4, -3e-6, 1e-5, 113.25), kDegrees);
  // 0.05 * 0.16 - 0.7 * 0.4 + 50 = 49.728.
  EXPECT_NEAR(fit.height, Quadratic(0.4, 0.05, -0.7, 50.0), kMetres);
  EXPECT_EQ(fit.solutionClass, kNarrowInt);

  // Linear through two epochs.
  std::vector<EpochRecord> two = {Epoch(100.0, 10.0, 20.0, 5.0, 1),
                                  Epoch(101.0, 10.001, 20.002, 7.0, 1)};
  fit = FitMark(two, 100.25);
  ASSERT_TRUE(fit.computed);
  // The mark is a quarter of the way along: 10 + 0.25 * 0.001 = 10.00025, and the height is 5 +
  // 0.25 * 2 = 5.5.
  EXPECT_NEAR(fit.latitude, 10.00025, kDegrees);
  EXPECT_NEAR(fit.longitude, 20.0005, kDegrees);
  EXPECT_NEAR(fit.height, 5.5, kMetres);
  EXPECT_EQ(fit.solutionClass, kSingle);
}

// With more epochs than the three coefficients the curve no longer passes through each point, so
// the weights decide the result. No mark falls on an epoch time, which IndependentFit could not
// handle.
TEST(MarkFit, WeightedFitsOfFourAndFiveEpochsMatchAnIndependentSolution) {
  const struct {
    std::vector<double> times;
    std::vector<int> qualities;
    double mark;
  } cases[] = {
      {{10.0, 11.0, 12.0, 13.0}, {4, 4, 5, 4}, 11.3},
      {{10.0, 11.0, 12.0, 13.0, 14.0}, {4, 5, 4, 1, 4}, 12.7},
      {{10.0, 10.2, 10.4, 10.6, 10.8}, {5, 5, 4, 5, 5}, 10.45},
  };
  for (const auto& c : cases) {
    std::vector<EpochRecord> window;
    for (size_t i = 0; i < c.times.size(); ++i) {
      const double t = c.times[i];
      // Not a polynomial, so the weights matter.
      window.push_back(Epoch(t, 22.5 + 1e-5 * std::sin(t), 113.25 + 2e-5 * std::cos(t),
                             50.0 + 0.3 * std::sin(2 * t), c.qualities[i]));
    }
    const FitOutcome fit = FitMark(window, c.mark);
    ASSERT_TRUE(fit.computed);
    EXPECT_NEAR(fit.latitude, IndependentFit(window, c.mark, &EpochRecord::latitude), kDegrees);
    EXPECT_NEAR(fit.longitude, IndependentFit(window, c.mark, &EpochRecord::longitude), kDegrees);
    EXPECT_NEAR(fit.height, IndependentFit(window, c.mark, &EpochRecord::height), kMetres);
  }
}

// The class is the one most epochs of the window have: three 1s outvote two 4s. The satellite
// count comes from the middle epoch instead.
TEST(MarkFit, SolutionClassAndMiddleEpoch) {
  const struct {
    std::vector<int> qualities;
    int expected;
  } cases[] = {
      {{4, 4}, kNarrowInt},       {{4, 5}, kNarrowInt},  // a tie goes to the later class
      {{1, 1, 1, 4, 4}, kSingle}, {{2, 5, 2}, kPsrDiff},
      {{6, 6, 6}, kSingle},  // no counted quality
  };
  for (const auto& c : cases) {
    std::vector<EpochRecord> window;
    for (size_t i = 0; i < c.qualities.size(); ++i) {
      window.push_back(
          Epoch(100.0 + i, 30.0, 40.0, 1.0, c.qualities[i], static_cast<int>(10 + i), 0.5 * i));
    }
    const FitOutcome fit = FitMark(window, 100.5);
    ASSERT_TRUE(fit.computed);
    EXPECT_EQ(fit.solutionClass, c.expected);
    // Epoch i has 10 + i satellites, so the count tells which epoch was used: index 1 of two or
    // three epochs gives 11, index 2 of five gives 12.
    EXPECT_EQ(fit.satellites, static_cast<int>(10 + c.qualities.size() / 2));
  }
}

// Two epochs at one time (a GPGGA and a GNGGA of the same epoch, or times rounded to tenths)
// used to make the normal matrix singular, or nearly, and give positions far off.
TEST(MarkFit, DuplicateEpochsAreOneEpoch) {
  std::vector<EpochRecord> linear = {Epoch(100.0, 22.0, 113.0, 10.0, 1),
                                     Epoch(100.0, 22.0, 113.0, 10.0, 4),
                                     Epoch(101.0, 23.0, 114.0, 12.0, 4)};
  // With the two copies at 100.0 merged, a line through two epochs remains and the mark is
  // halfway: 22.5, 113.5 and 11.0.
  FitOutcome fit = FitMark(linear, 100.5);
  ASSERT_TRUE(fit.computed);
  EXPECT_NEAR(fit.latitude, 22.5, kDegrees);
  EXPECT_NEAR(fit.longitude, 113.5, kDegrees);
  EXPECT_NEAR(fit.height, 11.0, kMetres);
  EXPECT_EQ(fit.solutionClass, kNarrowInt);  // the fixed copy was kept

  std::vector<EpochRecord> quadratic = {
      Epoch(99.0, 21.0, 113.0, 9.0), Epoch(100.0, 22.0, 113.0, 10.0),
      Epoch(100.0004, 22.0, 113.0, 10.0), Epoch(101.0, 23.0, 113.0, 12.0)};
  fit = FitMark(quadratic, 100.5);
  ASSERT_TRUE(fit.computed);
  // Epochs 0.4 ms apart also count as one, and the time kept matters: with 100.0004 in place of
  // 100.0 the latitude would come out about 0.0003 too low, far outside this tolerance.
  EXPECT_NEAR(fit.latitude, 22.5, 1e-6);
}

TEST(MarkFit, MarkOnAnEpochTakesThatEpoch) {
  std::vector<EpochRecord> window = {Epoch(99.0, 21.0, 113.0, 9.0, 4),
                                     Epoch(100.0, 22.0, 114.0, 10.0, 5, 7, 2.5),
                                     Epoch(101.0, 23.0, 115.0, 12.0, 4)};
  // The weight is one over the distance to the mark, which has no finite value at offset 0. Within
  // half a microsecond the epoch itself is expected as the answer.
  for (double offset : {0.0, 5e-7, -5e-7}) {
    const FitOutcome fit = FitMark(window, 100.0 + offset);
    ASSERT_TRUE(fit.computed);
    EXPECT_TRUE(std::isfinite(fit.latitude));
    EXPECT_NEAR(fit.latitude, 22.0, 1e-6);
    EXPECT_NEAR(fit.longitude, 114.0, 1e-6);
    // The epoch's own class, 5, is reported although its two neighbours of class 4 are the
    // majority.
    EXPECT_EQ(fit.solutionClass, kNarrowFloat);
  }
  EXPECT_EQ(FitMark(window, 100.0).satellites, 7);
  EXPECT_EQ(FitMark(window, 100.0).age, 2.5);
  // Very near but not on the epoch the fit is still sound.
  const FitOutcome near = FitMark(window, 100.0 + 1e-5);
  // Latitude rises one degree a second, so 1e-5 s adds 1e-5 degree. The tolerance is a thousand
  // times smaller, so merely returning the epoch's 22.0 would fail.
  EXPECT_NEAR(near.latitude, 22.0 + 1e-5, 1e-8);
}

TEST(MarkFit, MarksAwayFromTheTrackGetNoPosition) {
  const std::vector<EpochRecord> gap = {Epoch(98.0, 1, 1, 1), Epoch(99.0, 1, 1, 1),
                                        Epoch(100.0, 1, 1, 1), Epoch(400.0, 2, 2, 2)};
  // Where quality 0 stands beside usable epochs, the epoch at 100.0 does not count, so the track
  // starts at 101.0 and the mark at 100.5 lies before it. An empty window must also give no
  // position.
  const struct {
    std::vector<EpochRecord> window;
    double mark;
  } cases[] = {
      {gap, 250.0},                                                   // inside a gap in the track
      {{Epoch(100.0, 1, 1, 1), Epoch(101.0, 1, 1, 1)}, 98.5},         // before the first epoch
      {{Epoch(100.0, 1, 1, 1), Epoch(101.0, 1, 1, 1)}, 101.5},        // after the last epoch
      {{Epoch(100.0, 1, 1, 1, 0), Epoch(101.0, 1, 1, 1, 0)}, 100.5},  // only quality 0
      {{Epoch(100.0, 1, 1, 1, 0), Epoch(101.0, 1, 1, 1), Epoch(102.0, 1, 1, 1)}, 100.5},
      {{}, 100.0},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(FitMark(c.window, c.mark).computed) << c.mark;
  }
  // The far epochs before a gap take no part in the fit after it.
  const std::vector<EpochRecord> afterGap = {Epoch(100.0, 50, 50, 50), Epoch(400.0, 2, 2, 2),
                                             Epoch(401.0, 3, 3, 4)};
  // Only the epochs at 400 and 401 may count, giving 2.5; the 50 degrees at 100.0 would pull the
  // fit far off.
  const FitOutcome fit = FitMark(afterGap, 400.5);
  ASSERT_TRUE(fit.computed);
  EXPECT_NEAR(fit.latitude, 2.5, kDegrees);
  // A slow track keeps its marks.
  const FitOutcome slow =
      FitMark({Epoch(0.0, 1, 1, 1), Epoch(15.0, 2, 2, 2), Epoch(30.0, 3, 3, 3)}, 20.0);
  ASSERT_TRUE(slow.computed);
  // Epochs 15 s apart are still a continuous track, unlike the 300 s gap above. The latitude rises
  // one degree in 15 s, so at 20 s it is 2.3333.
  EXPECT_NEAR(slow.latitude, 1.0 + 20.0 / 15.0, kDegrees);
}

TEST(MarkFit, WindowsAcrossTheEquatorAndTheDateLine) {
  std::vector<EpochRecord> equator = {Epoch(0.0, -0.00002, 10.0, 1.0), Epoch(1.0, 0.0, 10.0, 1.0),
                                      Epoch(2.0, 0.00002, 10.0, 1.0)};
  FitOutcome fit = FitMark(equator, 0.25);
  ASSERT_TRUE(fit.computed);
  EXPECT_NEAR(fit.latitude, -0.000015, kDegrees);

  // On an unbroken scale the longitudes are 179.99998, 180 and 180.00002. At 1.5 s the fit gives
  // 180.00001, which has to come back as -179.99999. A fit of the signed values would meet a jump
  // of 360 degrees.
  std::vector<EpochRecord> dateLine = {Epoch(0.0, 10.0, 179.99998, 1.0),
                                       Epoch(1.0, 10.0, -180.0, 1.0),
                                       Epoch(2.0, 10.0, -179.99998, 1.0)};
  fit = FitMark(dateLine, 1.5);
  ASSERT_TRUE(fit.computed);
  EXPECT_NEAR(fit.longitude, -179.99999, kDegrees);
  fit = FitMark(dateLine, 0.5);
  EXPECT_NEAR(fit.longitude, 179.99999, kDegrees);
}

// Epochfit's track reads the table every program that reads GGA runs: a line with an angle off
// the globe is no epoch, so no mark is fitted through it.
TEST(GgaTrack, TakesTheLibraryReadersPositionOrNoEpoch) {
  for (const gga_cases::Case& c : gga_cases::Table()) {
    SCOPED_TRACE(gga_cases::Describe(c));
    std::istringstream file(gga_cases::Sentence(c));
    CGgaTrack track(file, 36000.0);
    const CGgaTrack::Line* line = track.Peek(0);
    ASSERT_NE(line, nullptr);
    // The line itself is kept even when it yields no epoch. This has to be an ASSERT, since the
    // epoch is dereferenced below whenever the table gives a position.
    ASSERT_EQ(line->epoch.has_value(), c.northDegrees.has_value());
    if (!c.northDegrees) continue;
    EXPECT_NEAR(line->epoch->latitude, *c.northDegrees, kDegrees);
    EXPECT_NEAR(line->epoch->longitude, c.eastDegrees, kDegrees);
    EXPECT_EQ(line->epoch->solutionClass, 4);
  }
}

}  // namespace
