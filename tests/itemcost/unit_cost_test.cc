#include "itemcost/unit_cost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <future>
#include <thread>
#include <vector>

#include "itemcost/example_values.h"
#include "itemcost/middle_periods.h"
#include "shell/number_format.h"
#include "support/dialogue.h"

namespace quelbix {
namespace {

using namespace test;

struct Inputs {
  float N, r, T1, PHI, LR, M, B, I;
};

UnitCostInputs With(const Inputs& in) { return {in.N, in.r, in.T1, in.PHI, in.LR, in.M, in.B, in.I}; }

// The printed figure: the unit cost to two decimals.
std::string TwoDecimals(float x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(x));
  return text;
}

TEST(UnitCost, BothFormsGiveTheWorkedFigures) {
  struct Case {
    Inputs in;
    float exact;         // NaN when only the printed figure is known
    const char* shown;
  };
  const Case cases[] = {
      // Undiscounted: n = 0, e = 1; still undiscounted with I = 10 since r = N.
      {{10, 10, 100, 1, 10, 5, 50, 0}, 1505.0f, "1505.00"},
      {{10, 10, 100, 1, 10, 5, 50, 10}, 1505.0f, "1505.00"},
      // Discounted, two periods and no middle one.
      {{10, 5, 100, 1, 10, 5, 0, 10}, 872.1074f, "872.11"},
      {{100, 25, 1000, 0.8f, 10, 50, 100, 0}, NAN, "6747.27"},
      {{100, 25, 1000, 0.8f, 10, 50, 100, 10}, NAN, "5521.01"},
      {{100, 30, 1000, 0.8f, 10, 50, 100, 10}, NAN, "5640.37"},
      {{100, 50, 1000, 0.8f, 10, 50, 100, 10}, NAN, "5924.26"},
  };
  for (const Case& c : cases) {
    const Figure got = ComputeUnitCost(With(c.in));
    ASSERT_TRUE(got.HasValue()) << c.shown;
    EXPECT_EQ(TwoDecimals(got.value), c.shown);
    if (!std::isnan(c.exact)) {
      EXPECT_NEAR(got.value, c.exact, 1e-4f) << c.shown;
    }
  }
}

// The exponent the model works with, and the dialogue keeps.
TEST(UnitCost, TheProgressExponentOfTheSlope) {
  Figure n = ProgressExponentOf(0.8f);
  ASSERT_TRUE(n.HasValue());
  EXPECT_EQ(NumberText(n.value), "-.3219281");
  EXPECT_EQ(n.value, -0x1.49a784p-2f);  // log2(0.8f), not the float nearest -0.3219281
  EXPECT_EQ(ProgressExponentOf(1.0f).value, 0.0f);
  // Also where the unit cost itself has no value.
  EXPECT_EQ(ProgressExponentOf(0.5f).value, -1.0f);
  EXPECT_EQ(ComputeUnitCost(With({100, 25, 1000, 0.5f, 10, 50, 100, 10})).reason, Reason::kSlopeIsHalf);
}

// Worked by hand, apart from the rule's copy in the differential test's
// reference (ReferencePeriods), so that a fault cannot hide in both.
TEST(UnitCost, CountsPeriodsWithTheRemainderOnRoundedValues) {
  struct Case {
    float N, r, P;
  };
  const Case cases[] = {
      {100, 25, 4}, {100, 30, 4}, {100, 50, 2},
      // 10 and 5 divide evenly, so P is the unrounded quotient.
      {10.4f, 4.9f, 2.1224489f},
      // Halves go to the even number, for the units and for the rate:
      // 10.5 -> 10 and 11.5 -> 12 divide by 2; 2.5 -> 2 divides 10, 3.5 -> 4
      // does not; 4.5 -> 4 divides 12; 1.5 -> 2 does not divide 9.
      {10.5f, 2, 5.25f}, {11.5f, 2, 5.75f},
      {10, 2.5f, 4}, {10, 3.5f, 3}, {12, 4.5f, 2.6666667f}, {9, 1.5f, 7},
      // Below 0 the same rule: -100 by 25 divides evenly; -10 by 3 does not,
      // and floor(-10 / 3 + 1) is -3.
      {-100, 25, -4}, {-10, 3, -3},
      // The largest float below 2^31 still rounds into the 32-bit range.
      {2147483520.0f, 1, 2147483520.0f},
  };
  for (const Case& c : cases) {
    const Figure got = CountPeriods(c.N, c.r);
    EXPECT_TRUE(got.HasValue()) << c.N << " at " << c.r;
    EXPECT_EQ(got.value, c.P) << c.N << " at " << c.r;
  }
  struct Refused {
    float N, r;
    Reason why;
  };
  const Refused refused[] = {
      {100, 0.4f, Reason::kRateRoundsToZero}, {100, -0.5f, Reason::kRateRoundsToZero},
      {2147483648.0f, 1, Reason::kBeyondWholeRange}, {100, -2147483904.0f, Reason::kBeyondWholeRange},
      {3e9f, 0.4f, Reason::kBeyondWholeRange},  // the range is looked at first
  };
  for (const Refused& c : refused) {
    const Figure got = CountPeriods(c.N, c.r);
    EXPECT_FALSE(got.HasValue()) << c.N << " at " << c.r;
    EXPECT_EQ(got.reason, c.why) << c.N << " at " << c.r;
  }
}

// Discounted unit costs worked out apart from the program, by
// tests/itemcost/worked_unit_costs.py: every step with 60 significant
// digits, every stored value (n, e, i, P, D and S at each period, the cost)
// rounded to the nearest float before the next step reads it. The script
// also shows that a value kept wider than a float at any one of those
// stores gives another float in at least one of the cases.
TEST(UnitCost, DiscountedCostsAreTheFloatsOfTheWorkedFigures) {
  struct Case {
    Inputs in;
    float cost;
    const char* shown;
  };
  const Case cases[] = {
      // 10.5 units at 2 a period: 10.5 rounds to the even 10, which 2
      // divides, so P = 5.25: periods 1 to 5 of 2 units each, the last from
      // 8.5 to 10.5 units discounted by 1.1^5.25. With PHI = 1 the hours of a
      // period are its units times T1, so S = 2 * (1/1.1 + 1/1.1^2 + 1/1.1^3
      // + 1/1.1^4 + 1/1.1^5.25) = 7.552, D = 3.776, and the cost is
      // 100 * 10 / 10.5 * S + 5 * D / 5.25 = 722.87.
      {{10.5f, 2, 100, 1, 10, 5, 0, 10}, 0x1.696edep+9f, "  722.87"},
      // 50 periods at 30 %: a cost whose last place is 1/128, so that the
      // stored interest fraction shows in the cents. It is 54858.01171875; a
      // fraction kept wider than a float gives 54858.015625, shown as .02.
      {{100, 2, 60000, 0.8f, 10, 52, 100, 30}, 0x1.ac9406p+15f, "54858.01"},
      // A wider interest fraction, exponent or period sum S changes the float.
      {{100, 2.5f, 1000, 0.9f, 10, 52, 100, 12}, 0x1.68edc8p+11f, " 2887.43"},
      // A wider factor sum D or period count P (20 / 4.9) changes it.
      {{20, 4.9f, 100, 0.8f, 10, 52, 100, 7}, 0x1.f50e0ep+9f, " 1002.11"},
      // A wider interest fraction, progress exponent or S changes it.
      {{20, 2, 100, 0.7f, 10, 52, 100, 10}, 0x1.4d1534p+9f, "  666.17"},
  };
  for (const Case& c : cases) {
    const Figure got = ComputeUnitCost(With(c.in));
    ASSERT_TRUE(got.HasValue()) << c.shown;
    EXPECT_EQ(got.value, c.cost) << std::hexfloat << got.value << " for " << c.shown;
    EXPECT_EQ(PictureText("#####.##", got.value), c.shown);
  }
}

// P = 10.4 / 4.9 = 2.1224489: no middle period; the last one runs from
// (P - 1) x 4.9 = 5.5 to 10.4 units and is discounted by 1.1^2.1224489. With
// PHI = 1 its hours are its units times T1: S = 4.9 / 1.1 + 4.9 /
// 1.1^2.1224489 = 8.457146, and the cost is 100 x 10 / 10.4 x S = 813.1871
// (worked with 200-bit arithmetic, each stored step rounded to a float).
TEST(UnitCost, NonWholePeriodsUseTheLastPeriodAsItStands) {
  const Figure got = ComputeUnitCost(With({10.4f, 4.9f, 100, 1, 10, 0, 0, 10}));
  ASSERT_TRUE(got.HasValue());
  EXPECT_EQ(got.value, 0x1.9697f4p+9f) << std::hexfloat << got.value;
}

// Counts the rounds of the middle-period loop.
struct RoundCounter : LoopCheckpoint {
  void Pass() override { ++rounds; }
  std::uint64_t rounds = 0;
};

// The middle periods are 2 to P - 1, each one round of the loop: none where
// P < 3, and up to the last whole number below P where P is not whole.
TEST(UnitCost, EveryMiddlePeriodIsOneRoundOfTheLoop) {
  struct Case {
    float N, r;
    std::uint64_t rounds;
  };
  const Case cases[] = {
      {2, 1, 0},    // P = 2: periods 1 and 2, the last
      {3, 1, 1},    // P = 3: period 2
      {4, 1, 2},    // P = 4: periods 2 and 3
      {5.5f, 1, 3}, // 6 units by 1: P = 5.5, periods 2, 3 and 4
      {7, 2, 2},    // 7 units by 2: P = 4, periods 2 and 3
  };
  for (const Case& c : cases) {
    RoundCounter counter;
    const Figure UnitCost = ComputeUnitCost(With({c.N, c.r, 100, 0.8f, 10, 5, 50, 10}), &counter);
    EXPECT_TRUE(UnitCost.HasValue()) << c.N << " by " << c.r;
    EXPECT_EQ(counter.rounds, c.rounds) << c.N << " by " << c.r;
  }
}

// Stops when asked.
TEST(UnitCost, MiddlePeriodCounterStopsWhenAsked) {
  int rounds = 0;
  EXPECT_FALSE(ForEachMiddlePeriod(100.0f, [&](long double) { return ++rounds < 3; }));
  EXPECT_EQ(rounds, 3);
}

// The counter by itself: through the model, 2^24 periods take seconds.
TEST(UnitCost, MiddlePeriodCounterGoesOnPastTwoToThe24) {
  // A float counter stops at 16777216, where adding 1 no longer changes it,
  // and never reaches 16777218.
  const float last = 16777218.0f;
  std::uint64_t rounds = 0;
  long double previous = 1, highest = 0;
  bool steps_of_one = true;
  ForEachMiddlePeriod(last, [&](long double k) {
    steps_of_one = steps_of_one && k == previous + 1;
    previous = highest = k;
    ++rounds;
    return true;
  });
  EXPECT_TRUE(steps_of_one);
  EXPECT_EQ(highest, 16777218.0L);
  EXPECT_EQ(rounds, 16777217u);
}

// The middle periods of a long row poll in every round: F1 pressed from the
// keyboard's thread while they run brings the options prompt at the next
// poll, long before the loop would end, and option 2 abandons the row.
TEST(UnitCost, F1FromAnotherThreadStopsTheMiddlePeriodsLongBeforeTheyEnd) {
  Dialogue d;
  Session& s = d.session();
  // 200,000 periods, two polls in every round of the loop; the press comes at
  // the 1000th poll of the computation, some 500 rounds in.
  constexpr long kPressAt = 1000;
  std::promise<void> go, pressed;
  std::future<void> go_signal = go.get_future();
  std::future<void> press_done = pressed.get_future();
  std::thread keyboard([&] {
    go_signal.wait();
    s.console().trap().Catch();
    pressed.set_value();
  });
  bool press_asked = false, returned = false, abandoned = false;
  long start = 0, prompt_at = 0;
  d.AtPoll(kPressAt, [&] {
     press_asked = true;
     go.set_value();
     press_done.wait();  // the loop goes on once the press has landed
   })
      .Then([&] {
        const WorkingValues v = test::DiscountedExample();
        const UnitCostInputs in{200000, 1, v.FirstUnitHours, v.SlopeParameter, v.LaborRate, v.MaterialCost,
                                v.BurdenRatePercent, 1};
        ArmF1Trap(s);
        start = d.polls();
        try {
          ComputeUnitCost(in, &s);
          returned = true;
        } catch (const ReturnToMainMenu&) {
          abandoned = true;
        }
      })
      .Then([&] { prompt_at = d.polls(); })
      .Enter("2");
  d.Run();
  if (!press_asked) go.set_value();
  keyboard.join();
  EXPECT_TRUE(abandoned);
  EXPECT_FALSE(returned) << "the row ran to its end";
  EXPECT_EQ(prompt_at - start, kPressAt) << "the prompt came at another poll";
}

TEST(UnitCost, InputsWithoutAValueGiveTheirStatus) {
  using S = Reason;
  struct Case {
    Inputs in;
    S status;
  };
  const Case cases[] = {
      {{100, 25, 1000, 0, 10, 50, 100, 10}, S::kSlopeNotPositive},
      {{100, 25, 1000, -0.8f, 10, 50, 100, 10}, S::kSlopeNotPositive},
      {{100, 25, 1000, 0.5f, 10, 50, 100, 10}, S::kSlopeIsHalf},
      {{100, 25, 1000, 0.5f, 10, 50, 100, 0}, S::kSlopeIsHalf},
      // Below .5 the hours counted from 0 have no value, in both forms
      // (the formulas alone would give a unit cost of -32.30 at .3).
      {{10, 10, 100, 0.3f, 10, 5, 50, 0}, S::kSlopeBelowHalf},
      {{100, 25, 1000, 0.4999999f, 10, 50, 100, 0}, S::kSlopeBelowHalf},
      {{100, 25, 1000, 0.25f, 10, 50, 100, 10}, S::kSlopeBelowHalf},
      {{-5, -10, 1000, 0.25f, 10, 50, 100, 10}, S::kSlopeBelowHalf},
      // Undiscounted: 0^n with n < 0; with PHI = 1 (n = 0) it has a value.
      {{0, 25, 1000, 0.8f, 10, 50, 100, 10}, S::kZeroUnits},
      {{-100, 25, 1000, 0.8f, 10, 50, 100, 0}, S::kNegativeBase},
      // Discounted: a negative rate to the power e.
      {{100, -25, 1000, 0.8f, 10, 50, 100, 10}, S::kNegativeBase},
      {{100, 0.5f, 1000, 0.8f, 10, 50, 100, 10}, S::kRateRoundsToZero},
      {{100, 0.4f, 1000, 0.8f, 10, 50, 100, 10}, S::kRateRoundsToZero},
      {{3e9f, 25, 1000, 0.8f, 10, 50, 100, 10}, S::kBeyondWholeRange},
      {{100, -3e9f, 1000, 1, 10, 50, 100, 10}, S::kBeyondWholeRange},
      {{100, 25, 3e38f, 0.8f, 1e10f, 50, 100, 0}, S::kOutOfRange},
      {{100, 25, 3e38f, 0.8f, 1e10f, 50, 100, 10}, S::kOutOfRange},
      // Powers beyond the float range in the first period.
      {{2e9f, 1e9f, 1, 1e30f, 1, 0, 0, 10}, S::kOutOfRange},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ComputeUnitCost(With(c.in)).reason, c.status)
        << c.in.N << " " << c.in.r << " " << c.in.PHI << " " << c.in.I;
  }
}

TEST(UnitCost, NegativeBasesWithWholeExponentsAndZeroUnitsAtSlopeOneHaveValues) {
  const Figure zero = ComputeUnitCost(With({0, 25, 1000, 1, 10, 50, 100, 0}));
  EXPECT_TRUE(zero.HasValue());
  EXPECT_EQ(zero.value, 20050.0f);  // 2 * 0^0 * 1000 * 10 / 1 + 50
  EXPECT_EQ(ComputeUnitCost(With({-100, 25, 1000, 1, 10, 50, 100, 0})).value, 20050.0f);
}

TEST(UnitCost, ASlopeWithoutALogarithmGivesNoExponent) {
  EXPECT_EQ(ProgressExponentOf(-1).reason, Reason::kSlopeNotPositive);
  EXPECT_EQ(ComputeUnitCost(With({100, 25, 1000, -1, 10, 50, 100, 10})).reason, Reason::kSlopeNotPositive);
}

}  // namespace
}  // namespace quelbix
