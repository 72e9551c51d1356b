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

// The first pass as the dialogue makes it, then the fit.
MpfFit Fit(const std::vector<Point>& points) {
  std::vector<float> units, hours;
  float SumLogUnits = 0.0f, SumLogHours = 0.0f;
  for (const Point& p : points) {
    units.push_back(p.unit);
    hours.push_back(p.hours);
    SumLogUnits = AddLogarithm(p.unit, SumLogUnits);
    SumLogHours = AddLogarithm(p.hours, SumLogHours);
  }
  return FitMpf(units, hours, static_cast<float>(points.size()), SumLogUnits, SumLogHours);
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
    const MpfFit fit = Fit(c.points);
    ASSERT_EQ(fit.status, MpfFitStatus::kFitted);
    EXPECT_NEAR(fit.FirstUnitHours, c.first_unit, c.first_unit * 1e-6f);
    EXPECT_NEAR(fit.SlopeParameter, c.slope, 1e-6f);
    EXPECT_NEAR(fit.ProgressExponent, std::log2(c.slope), 1e-6f);
  }
}

// An F1 press acted upon inside the fit would leave the working values
// short of results the dialogue has already formed but not yet stored.
TEST(MpfFitModel, PausesInEachRoundOfTheSecondPassAndBeforeTheFitOnly) {
  const std::vector<float> units{1, 2, 4}, hours{100, 80, 64};
  float SumLogUnits = 0.0f, SumLogHours = 0.0f;
  for (std::size_t i = 0; i < units.size(); ++i) {
    SumLogUnits = AddLogarithm(units[i], SumLogUnits);
    SumLogHours = AddLogarithm(hours[i], SumLogHours);
  }
  int pauses = 0;
  const MpfFit fit = FitMpf(units, hours, 3.0f, SumLogUnits, SumLogHours, [&pauses] { ++pauses; });
  EXPECT_EQ(fit.status, MpfFitStatus::kFitted);
  EXPECT_EQ(pauses, 3 + 1);
}

TEST(MpfFitModel, SetsWithoutAFitSayWhy) {
  struct Case {
    std::vector<Point> points;
    MpfFitStatus status;
  };
  const Case cases[] = {
      {{{1, 5}, {1, 7}}, MpfFitStatus::kUnitsAllEqual},          // the square sum is exactly 0
      {{{3, 5}, {3, 7}, {3, 9}}, MpfFitStatus::kUnitsAllEqual},  // almost 0 through rounding
      {{{1, 1e-30f}, {2, 1e30f}}, MpfFitStatus::kOutOfRange},    // PHI = 2^199
      {{{0.001f, 1e-30f}, {0.002f, 1e30f}}, MpfFitStatus::kOutOfRange},  // T1 = e^1304
  };
  for (const Case& c : cases) EXPECT_EQ(Fit(c.points).status, c.status) << c.points[0].unit;
  EXPECT_EQ(NoFitReason(MpfFitStatus::kUnitsAllEqual), "the unit numbers are all equal");
}

TEST(LaborHoursModel, NoExponentForASlopeOfZeroOrBelow) {
  EXPECT_FALSE(ExponentOfSlope(0.0f));
  EXPECT_FALSE(ExponentOfSlope(-0.8f));
  EXPECT_EQ(ExponentOfSlope(0.5f), -1.0f);
  EXPECT_EQ(ExponentOfSlope(1.0f), 0.0f);
  EXPECT_EQ(ExponentOfSlope(2.0f), 1.0f);
}

// n + 1 is then about 1.8e-7: the powers almost cancel, and the cumulative
// hours approach T1 ln((X + .5) / .5), the integral of T1 / u.
TEST(LaborHoursModel, SlopeJustAboveHalfStillHasResults) {
  const LaborHours r = ComputeLaborHours(2.0f, 100.0f, *ExponentOfSlope(0.5000001f));
  ASSERT_EQ(r.status, LaborHoursStatus::kComputed);
  EXPECT_NEAR(r.CumulativeHours, 100.0 * std::log(5.0), 1e-3);
  EXPECT_NEAR(r.CumulativeAverageHours, 50.0 * std::log(5.0), 1e-3);
}

TEST(LaborHoursModel, UnitNumbersWithoutResultsSayWhy) {
  struct Case {
    float unit, first_unit, slope;
    LaborHoursStatus status;
  };
  const Case cases[] = {
      {1.0f, 100.0f, 0.5f, LaborHoursStatus::kSlopeIsHalf},
      {1e6f, 100.0f, 0.5f, LaborHoursStatus::kSlopeIsHalf},
      {1.0f, 3.4e38f, 0.8f, LaborHoursStatus::kOutOfRange},  // cumulative 1.02 T1
      {2.0f, 3e38f, 1.0f, LaborHoursStatus::kOutOfRange},    // cumulative 2 T1
      {1e30f, 1.0f, 4.0f, LaborHoursStatus::kOutOfRange},    // unit hours 1e60
      {3e38f, 0.0f, 2e38f, LaborHoursStatus::kOutOfRange},   // beyond long double too: inf x 0
      {1.0f, 3e38f, 0.8f, LaborHoursStatus::kComputed},
  };
  for (const Case& c : cases) {
    const LaborHours r = ComputeLaborHours(c.unit, c.first_unit, *ExponentOfSlope(c.slope));
    EXPECT_EQ(r.status, c.status) << c.unit << " " << c.first_unit << " " << c.slope;
  }
}

}  // namespace
}  // namespace quelbix
