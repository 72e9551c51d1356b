#include "progress/progress_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace quelbix {
namespace {

struct Point {
  float unit;
  float hours;
};

Result<MpfFit> Fit(const std::vector<Point>& points) {
  std::vector<float> units, hours;
  for (const Point& p : points) {
    units.push_back(p.unit);
    hours.push_back(p.hours);
  }
  return FitMpf(units, hours, static_cast<float>(points.size()));
}

TEST(MpfFitModel, CountsTakenAreTheWholeNumbersFromTwoToAHundred) {
  for (float count : {2.0f, 3.0f, 100.0f}) EXPECT_TRUE(IsTakenCount(count)) << count;
  for (float count : {1.0f, 0.0f, -1.0f, 1.999f, 2.5f, 99.5f, 101.0f, 1e30f}) EXPECT_FALSE(IsTakenCount(count)) << count;
}

TEST(MpfFitModel, DataPointsNeedBothValuesAboveZero) {
  EXPECT_EQ(CheckDataPoint(0.001f, 0.001f), DataPointFault::kNone);
  EXPECT_EQ(CheckDataPoint(0.0f, 5.0f), DataPointFault::kUnitNotPositive);
  EXPECT_EQ(CheckDataPoint(-3.0f, 5.0f), DataPointFault::kUnitNotPositive);
  EXPECT_EQ(CheckDataPoint(4.0f, -0.0f), DataPointFault::kHoursNotPositive);
  EXPECT_EQ(CheckDataPoint(-1.0f, 0.0f), DataPointFault::kBothNotPositive);
}

// A line through exact points on T1 x^n gives back T1 and PHI = 2^n.
TEST(MpfFitModel, ExactPointsGiveBackTheirLine) {
  struct Case {
    std::vector<Point> points;
    float first_unit, slope;
  };
  const Case cases[] = {
      {{{1, 10}, {2, 8}}, 10.0f, 0.8f},
      {{{1, 100}, {2, 80}, {4, 64}, {8, 51.2f}}, 100.0f, 0.8f},
      {{{8, 51.2f}, {1, 100}, {4, 64}, {2, 80}}, 100.0f, 0.8f},  // any order
      {{{2, 90}, {4, 81}}, 100.0f, 0.9f},
  };
  for (const Case& c : cases) {
    const Result<MpfFit> fit = Fit(c.points);
    ASSERT_TRUE(fit.HasValue());
    EXPECT_NEAR(fit.value.FirstUnitHours, c.first_unit, c.first_unit * 1e-6f);
    EXPECT_NEAR(fit.value.SlopeParameter, c.slope, 1e-6f);
    EXPECT_NEAR(fit.value.ProgressExponent, std::log2(c.slope), 1e-6f);
  }
}

TEST(MpfFitModel, SetsWithoutAFitSayWhy) {
  struct Case {
    std::vector<Point> points;
    Reason why;
  };
  const Case cases[] = {
      {{{1, 5}, {1, 7}}, Reason::kUnitsAllEqual},                   // the square sum is exactly 0
      {{{3, 5}, {3, 7}, {3, 9}}, Reason::kUnitsAllEqual},           // almost 0 through rounding
      {{{1, 1e-30f}, {2, 1e30f}}, Reason::kOutOfRange},             // PHI = 2^199
      {{{0.001f, 1e-30f}, {0.002f, 1e30f}}, Reason::kOutOfRange},  // T1 = e^1304
  };
  for (const Case& c : cases) EXPECT_EQ(Fit(c.points).reason, c.why) << c.points[0].unit;
}

TEST(LaborHoursModel, NoExponentForASlopeOfZeroOrBelow) {
  EXPECT_EQ(ProgressExponentOf(0.0f).reason, Reason::kSlopeNotPositive);
  EXPECT_EQ(ProgressExponentOf(-0.8f).reason, Reason::kSlopeNotPositive);
  EXPECT_EQ(ProgressExponentOf(0.5f).value, -1.0f);
  EXPECT_EQ(ProgressExponentOf(1.0f).value, 0.0f);
  EXPECT_EQ(ProgressExponentOf(2.0f).value, 1.0f);
}

// n + 1 is then about 1.8e-7: the powers almost cancel, and the cumulative
// hours approach T1 ln((X + .5) / .5), the integral of T1 / u.
TEST(LaborHoursModel, SlopeJustAboveHalfStillHasResults) {
  const Result<LaborHours> r = ComputeLaborHours(2.0f, 100.0f, ProgressExponentOf(0.5000001f).value);
  ASSERT_TRUE(r.HasValue());
  EXPECT_NEAR(r.value.CumulativeHours, 100.0 * std::log(5.0), 1e-3);
  EXPECT_NEAR(r.value.CumulativeAverageHours, 50.0 * std::log(5.0), 1e-3);
}

// At .5 (n = -1, n + 1 = 0) the formula divides 0 by 0: the cumulative hours
// are its limit, T1 ln((X + .5) / .5), and the average that over X, each
// worked out apart from the program and rounded to a float.
TEST(LaborHoursModel, SlopeOfHalfGivesTheLimitOfTheFormula) {
  struct Case {
    float unit, first_unit;
    float unit_hours, cumulative, average;
  };
  const Case cases[] = {
      {10.0f, 12.0f, 1.2f, 36.5342674f, 3.65342689f},
      {3.0f, 100.0f, 33.3333321f, 194.591019f, 64.8636703f},
      {1.0f, 100.0f, 100.0f, 109.861229f, 109.861229f},
      {1e6f, 100.0f, 9.99999975e-05f, 1450.86584f, 0.00145086588f},
  };
  EXPECT_EQ(ExponentPlusOneOf(ProgressExponentOf(0.5f).value), 0.0f);  // the case at the limit
  for (const Case& c : cases) {
    const Result<LaborHours> r = ComputeLaborHours(c.unit, c.first_unit, ProgressExponentOf(0.5f).value);
    ASSERT_TRUE(r.HasValue()) << c.unit;
    EXPECT_EQ(r.value.UnitLaborHours, c.unit_hours) << c.unit;
    EXPECT_EQ(r.value.CumulativeHours, c.cumulative) << c.unit;
    EXPECT_EQ(r.value.CumulativeAverageHours, c.average) << c.unit;
  }
  // The formula itself comes close to the limit just above .5.
  const Result<LaborHours> near = ComputeLaborHours(10.0f, 12.0f, ProgressExponentOf(0.5000001f).value);
  ASSERT_TRUE(near.HasValue());
  EXPECT_NEAR(near.value.CumulativeHours, 36.5342674f, 1e-3);
}

TEST(LaborHoursModel, UnitNumbersWithoutResultsSayWhy) {
  struct Case {
    float unit, first_unit, slope;
    Reason why;
  };
  const Case cases[] = {
      {3e38f, 1e38f, 0.5f, Reason::kOutOfRange},   // at .5 too: cumulative 1e38 ln(6e38)
      {1.0f, 3.4e38f, 0.8f, Reason::kOutOfRange},  // cumulative 1.02 T1
      {2.0f, 3e38f, 1.0f, Reason::kOutOfRange},    // cumulative 2 T1
      {1e30f, 1.0f, 4.0f, Reason::kOutOfRange},    // unit hours 1e60
      {3e38f, 0.0f, 2e38f, Reason::kOutOfRange},   // beyond long double too: inf x 0
      {1.0f, 3e38f, 0.8f, Reason::kNone},
  };
  for (const Case& c : cases) {
    const Result<LaborHours> r = ComputeLaborHours(c.unit, c.first_unit, ProgressExponentOf(c.slope).value);
    EXPECT_EQ(r.reason, c.why) << c.unit << " " << c.first_unit << " " << c.slope;
  }
}

}  // namespace
}  // namespace quelbix
