/*
 * Checks how noisy position fixes are averaged into one point, and the receiver commands and texts
 * built from positions. Fixes makes repeatable samples around a known place, ComputeAverage
 * reduces them, and ExpectNearTruth compares the result with that place. PositionAverager is taken
 * through whole runs: arm, add fixes until complete, start the worker that delivers the average,
 * join, arm again. The remaining tests compare row placement, command strings, refusals and
 * display texts with exact expected values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <random>
#include <vector>

#include "stationdesk/config/PositionAverage.h"
#include "stationdesk/config/PositionAverager.h"
#include "stationdesk/config/StoredPositionCommands.h"
#include "stationdesk/core/ReceiverState.h"

namespace {

constexpr double kLat = 22.5, kLon = 113.25, kHeight = 50, kUndulation = -5;
constexpr double kMetresPerDegree = 111320;

// Fixes scattered around one point by sigma metres per axis; every outlierEvery-th one 40 m off.
std::vector<PositionSample> Fixes(size_t count, double sigma, size_t outlierEvery = 0,
                                  unsigned seed = 7) {
  // The fixed seed gives equal samples for equal arguments, so the tolerances below do not depend
  // on luck from run to run.
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0, sigma);
  std::vector<PositionSample> samples(count);
  for (size_t i = 0; i < count; ++i) {
    double east = noise(rng), north = noise(rng), up = noise(rng);
    // Zero means no outliers and has to be tested first, since a remainder by zero is undefined.
    // With 10, samples 9, 19, 29 and so on move 40 m east.
    if (outlierEvery && i % outlierEvery == outlierEvery - 1) east += 40;
    samples[i].latitude = kLat + north / kMetresPerDegree;
    // A degree of longitude shrinks with the cosine of the latitude: at 22.5 degrees it is about
    // 102,850 m, not 111,320 m.
    samples[i].longitude = kLon + east / (kMetresPerDegree * std::cos(kLat * M_PI / 180));
    samples[i].height = kHeight + up;
    samples[i].undulation = kUndulation;
  }
  return samples;
}

// The limit holds per axis, not for the distance in space. Longitude uses the unscaled degree, so
// 0.3 m here allows about 0.28 m east or west.
void ExpectNearTruth(const AveragedPosition& p, double metres) {
  EXPECT_NEAR(p.latitude, kLat, metres / kMetresPerDegree);
  EXPECT_NEAR(p.longitude, kLon, metres / kMetresPerDegree);
  EXPECT_NEAR(p.height, kHeight, metres);
}

}  // namespace

TEST(PositionAverage, BothPathsGiveTheHeightAboveTheGeoid) {
  std::vector<PositionSample> close = Fixes(3000, 0.5);
  // The 3 m limit is six sigma, so no window is needed, and the mean of 3000 fixes has a standard
  // error near 0.01 m. An undulation of -5 m taken off twice would miss both height tolerances by
  // far.
  AveragedPosition direct = ComputeAverage(close, 3);
  EXPECT_FALSE(direct.windowed);
  ExpectNearTruth(direct, 0.05);

  // The same kind of data through the window: no geoid undulation taken off a second time.
  std::vector<PositionSample> spread = Fixes(3000, 0.5);
  // A limit of 0.2 m, below the 0.5 m sigma, leaves many fixes outside it and so forces the
  // windowed path.
  AveragedPosition windowed = ComputeAverage(spread, 0.2);
  EXPECT_TRUE(windowed.windowed);
  ExpectNearTruth(windowed, 0.3);
}

TEST(PositionAverage, WindowResistsOutliers) {
  std::vector<PositionSample> samples = Fixes(1000, 0.3, 10);
  // 100 of the 1000 fixes lie 40 m east, which would pull a plain mean 4 m off, well past the 0.3
  // m allowed below.
  AveragedPosition result = ComputeAverage(samples, 3);
  ASSERT_TRUE(result.windowed);
  ExpectNearTruth(result, 0.3);
  EXPECT_GT(result.centres, 1u);
  EXPECT_LT(result.centres, 1000u - 100u + 1u);  // outliers farther than 3 m add no centre
}

TEST(PositionAverage, HundredSamplesGiveTheMiddlePairByDistance) {
  std::vector<PositionSample> samples = Fixes(100, 2);
  AveragedPosition result = ComputeAverage(samples, 1);
  ASSERT_TRUE(result.windowed);
  EXPECT_EQ(result.centres, 1u);
  // ComputeAverage leaves squaredDistance filled in the vector it was given, so this copy has to
  // be taken after the call.
  std::vector<PositionSample> sorted = samples;
  std::sort(sorted.begin(), sorted.end(),
            [](const auto& a, const auto& b) { return a.squaredDistance < b.squaredDistance; });
  // With 100 samples the middle pair by distance is the 50th and 51st, at indexes 49 and 50.
  EXPECT_DOUBLE_EQ(result.latitude, (sorted[49].latitude + sorted[50].latitude) / 2);
  EXPECT_DOUBLE_EQ(result.height, (sorted[49].height + sorted[50].height) / 2);
}

TEST(PositionAverage, IdenticalFixReplacesTheOldestInPlace) {
  std::vector<PositionSample> samples = Fixes(100, 2);
  samples[0].latitude = kLat;  // near the mean, so within the limit
  samples[0].longitude = kLon;
  samples[0].height = kHeight;
  samples.push_back(samples[0]);  // same distance as the oldest window sample
  AveragedPosition result = ComputeAverage(samples, 1);
  // One centre comes from the first 100 samples and one from the 101st, although it equals the
  // sample it replaces.
  EXPECT_EQ(result.centres, 2u);
}

TEST(PositionAverager, ArmingStartsAFreshRunAndWaitsForTheWorker) {
  PositionAverager averager;
  ASSERT_TRUE(averager.Arm(100, 3));
  averager.ResetFixCounter();
  std::vector<PositionSample> fixes = Fixes(120, 0.5);
  for (int i = 0; i < PositionAverager::kIgnoredFixes; ++i)
    EXPECT_EQ(averager.AddFix(0, 0, 0, 0), PositionAverager::FixOutcome::Ignored);
  // The count of 60 shows that the ignored fixes were not stored.
  for (size_t i = 0; i < 60; ++i)
    averager.AddFix(fixes[i].latitude, fixes[i].longitude, fixes[i].height, kUndulation);
  EXPECT_EQ(averager.SampleCount(), 60u);

  // A new run drops what an abandoned one left.
  averager.Stop();
  ASSERT_TRUE(averager.Arm(100, 3));
  EXPECT_EQ(averager.SampleCount(), 0u);
  PositionAverager::FixOutcome last{};
  // ResetFixCounter is not called for this run, so no fixes are skipped and the 100th completes
  // it.
  for (size_t i = 0; i < 100; ++i)
    last = averager.AddFix(fixes[i].latitude, fixes[i].longitude, fixes[i].height, kUndulation);
  EXPECT_EQ(last, PositionAverager::FixOutcome::Complete);
  EXPECT_FALSE(averager.Armed());

  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<AveragedPosition> delivered;
  // The callback hands over its result and then blocks, which holds the worker in a known running
  // state for the checks that follow. It captures the promises by reference, so they must outlive
  // the worker.
  ASSERT_TRUE(averager.StartWorker([&](const AveragedPosition& p) {
    delivered.set_value(p);
    released.wait();
  }));
  AveragedPosition result = delivered.get_future().get();
  EXPECT_FALSE(averager.Arm(100, 3));  // the worker still runs
  EXPECT_EQ(averager.AddFix(kLat, kLon, kHeight, kUndulation),
            PositionAverager::FixOutcome::NotArmed);
  // The release must come before Join, or Join would wait for a callback that never returns.
  release.set_value();
  averager.Join();
  EXPECT_FALSE(averager.WorkerRunning());
  ExpectNearTruth(result, 0.3);
  EXPECT_EQ(averager.SampleCount(), 0u);
  EXPECT_TRUE(averager.Arm(100, 3));
}

TEST(StoredPositions, RowsStayInIdOrderAndARepeatStartsAgain) {
  struct Case {
    std::vector<int> ids;
    int n;
    bool clear;
    size_t position;
  };
  // The position is the number of smaller ids: 2 goes to index 1 in {1, 5, 7}. An id already
  // present asks for a clear and index 0.
  const Case cases[] = {{{}, 1, false, 0},
                        {{1, 2}, 3, false, 2},
                        {{1, 5}, 2, false, 1},
                        {{1, 5, 7}, 2, false, 1},
                        {{1, 5, 7}, 5, true, 0}};
  for (const Case& c : cases) {
    RowPlacement p = PlaceFixedPositionRow(c.ids, c.n);
    EXPECT_EQ(p.clearFirst, c.clear) << c.n;
    EXPECT_EQ(p.position, c.position) << c.n;
  }
}

TEST(StoredPositions, Commands) {
  EXPECT_EQ(BuildRangeCommand(true, 30, " 0.01 ").text,
            "posave on 0.01\r\nfixposrange 30 0\r\nsaveconfig\r\n");
  EXPECT_EQ(BuildRangeCommand(true, 30, "0.00001").refusal,
            "MaxTimeOut by hour must be inputed. Try input 0.01");
  EXPECT_EQ(BuildRangeCommand(true, 30, "0.01\r\nfreset").refusal,
            "The input must not hold line breaks or control characters.");
  // The receiver's own time-out, left as its reply showed it, goes out as it holds it.
  EXPECT_EQ(BuildRangeCommand(true, 30, "0.0000", false).text,
            "posave on 0.0000\r\nfixposrange 30 0\r\nsaveconfig\r\n");
  // Turning the value check off does not admit line breaks, which would end the first command and
  // send freset as a second one.
  EXPECT_EQ(BuildRangeCommand(true, 30, "0.01\r\nfreset", false).refusal,
            "The input must not hold line breaks or control characters.");
  EXPECT_EQ(BuildRangeCommand(false, 0, "").text,
            "posave off\r\nfixposrange 0 0\r\nsaveconfig\r\n");
  // Two digits before the point are minutes: -3030.5 is 30 degrees 30.5 minutes south, and 30.5 /
  // 60 = 0.508333.
  EXPECT_EQ(BuildAddPositionCommand(AngleForm::DegreesMinutes, "-3030.5", "11315", "12").text,
            "addfixpos -30.508333333333 113.250000000000 12\r\nlistfixpos\r\n");
  // The sign stands on a zero degree field and must still reach the result, giving -0.5 and not
  // 0.5.
  EXPECT_EQ(
      BuildAddPositionCommand(AngleForm::DegreesMinutesSeconds, "-0,30,0", "113,15,0", "12").text,
      "addfixpos -0.500000000000 113.250000000000 12\r\nlistfixpos\r\n");
  EXPECT_EQ(BuildAddPositionCommand(AngleForm::Degrees, "22.5", " ", "12").refusal,
            "Please input the value");
  EXPECT_EQ(PosaveText(PosaveRecord{1, 0.01f, 0, 0, 1}), "0.0100 RTK");
  EXPECT_EQ(PosaveText(PosaveRecord{1, 2, 1.5f, 3, 0}), "2.0000 1.5000 3.0000");
}

TEST(PositionAverage, ResultTexts) {
  AveragedPosition p{-0.5, 113.25, 12.3456, false, 0};
  EXPECT_EQ(AveragedPositionText(0, p), "-0.500000000000 113.250000000000 12.346");
  EXPECT_EQ(AveragedPositionText(1, p), "-30.000000000000 11315.000000000000 12.346");
  // The literals are split because a hex escape takes in all hex digits after it: \xB0 followed
  // directly by 30 would be read as one number.
  EXPECT_EQ(AveragedPositionText(2, p),
            "-0\xC2\xB0"
            "30\xE2\x80\x99"
            "0.00000\" 113\xC2\xB0"
            "15\xE2\x80\x99"
            "0.00000\" 12.346");
  EXPECT_EQ(FixPositionCommand(p), "fix position -0.500000000000 113.250000000000 12.346\r\n");
}
