#include "makebuy/make_buy_model.h"

#include <gtest/gtest.h>

#include <ostream>

namespace quelbix {
namespace {

using Why = Reason;

// P 100, T1 10, PHI .8, R 10, M 20, B 50, N 100.
MakeBuyInputs Reference() { return MakeBuyInputs{100.0f, 10.0f, 0.8f, 10.0f, 20.0f, 50.0f, 100.0f}; }

TEST(MakeBuyModel, ReferenceDemandGivesBothTotalsAndARoundedBreakeven) {
  const MakeBuyResult r = CompareMakeAndBuy(Reference());
  EXPECT_FLOAT_EQ(r.ProgressExponent.value, -0.3219281f);
  EXPECT_EQ(ExponentPlusOneOf(r.ProgressExponent.value), 0x1.5b2c3ep-1f);  // 1 + log2(.8f), .6780719
  EXPECT_EQ(r.FirstUnitCost.value, 170.0f);
  EXPECT_TRUE(r.DemandKnown);
  EXPECT_FLOAT_EQ(r.AverageUnitCost.value, 70.22955f);
  EXPECT_FLOAT_EQ(r.TotalManufacturingCost.value, 7022.955f);
  EXPECT_EQ(r.TotalPurchasingCost.value, 10000.0f);
  EXPECT_EQ(r.BreakevenQuantity.value, 24.0f);  // 23.557 before rounding
  for (const Figure* f : {&r.ProgressExponent, &r.FirstUnitCost, &r.AverageUnitCost,
                                 &r.TotalManufacturingCost, &r.TotalPurchasingCost, &r.BreakevenQuantity})
    EXPECT_TRUE(f->HasValue());
}

TEST(MakeBuyModel, ADemandOfOneCostsTheFirstUnitAndAnUnknownDemandHasNoTotals) {
  MakeBuyInputs in = Reference();
  in.UnitsDemanded = 1.0f;
  MakeBuyResult r = CompareMakeAndBuy(in);
  EXPECT_EQ(r.AverageUnitCost.value, 170.0f);
  EXPECT_EQ(r.TotalManufacturingCost.value, 170.0f);
  EXPECT_EQ(r.TotalPurchasingCost.value, 100.0f);
  EXPECT_EQ(r.BreakevenQuantity.value, 24.0f);

  in.UnitsDemanded = 0.0f;
  r = CompareMakeAndBuy(in);
  EXPECT_FALSE(r.DemandKnown);
  EXPECT_EQ(r.BreakevenQuantity.value, 24.0f);
  EXPECT_TRUE(r.BreakevenQuantity.HasValue());
}

// With PHI 2 (n = 1, n + 1 = 2), T1 1, R 4, B 0 and M 1 the breakeven before
// rounding is exactly (P - 1) / 2.
TEST(MakeBuyModel, BreakevenHalvesRoundUp) {
  struct Case {
    float purchase;
    float breakeven;
  };
  const Case cases[] = {
      {6.0f, 3.0f},   // 2.5
      {2.0f, 1.0f},   // .5
      {1.98f, 0.0f},  // .49
      {1.0f, 0.0f},   // P = M: no power taken
      {0.5f, 0.0f},   // P < M
  };
  for (const Case& c : cases) {
    const MakeBuyResult r = CompareMakeAndBuy(MakeBuyInputs{c.purchase, 1.0f, 2.0f, 4.0f, 1.0f, 0.0f, 0.0f});
    EXPECT_TRUE(r.BreakevenQuantity.HasValue()) << c.purchase;
    EXPECT_EQ(r.BreakevenQuantity.value, c.breakeven) << c.purchase;
  }
}

// A figure as expected: a value, or the reason why it has none.
struct Expected {
  float value = 0.0f;
  Why why = Why::kNone;
};
Expected No(Why why) { return Expected{0.0f, why}; }

void ExpectFigure(const Figure& f, const Expected& e, const char* what, const char* name) {
  EXPECT_EQ(f.reason, e.why) << name << ": " << what;
  if (e.why == Why::kNone) {
    EXPECT_FLOAT_EQ(f.value, e.value) << name << ": " << what;
  } else {
    EXPECT_EQ(f.value, 0.0f) << name << ": " << what;
  }
}

TEST(MakeBuyModel, InputsWithoutAValueLeaveTheOtherFiguresComputed) {
  struct Case {
    const char* name;
    MakeBuyInputs in;
    Expected first, manufacturing, purchasing, breakeven;
  };
  const Case cases[] = {
      {"slope 0", {100, 10, 0, 10, 20, 50, 100}, {170}, No(Why::kSlopeNotPositive), {10000}, No(Why::kSlopeNotPositive)},
      {"slope -.8", {100, 10, -0.8f, 10, 20, 50, 100}, {170}, No(Why::kSlopeNotPositive), {10000},
       No(Why::kSlopeNotPositive)},
      {"slope -.8, P < M", {15, 10, -0.8f, 10, 20, 50, 100}, {170}, No(Why::kSlopeNotPositive), {1500}, {0}},
      {"slope -.8, one unit", {100, 10, -0.8f, 10, 20, 50, 1}, {170}, {170}, {100}, No(Why::kSlopeNotPositive)},
      {"slope 1, P > M", {100, 10, 1, 10, 20, 50, 100}, {170}, {17000}, {10000}, No(Why::kSlopeIsOne)},
      {"slope 1, P < M", {15, 10, 1, 10, 20, 50, 100}, {170}, {17000}, {1500}, {0}},
      {"slope .5", {100, 10, 0.5f, 10, 20, 50, 100}, {170}, No(Why::kSlopeIsHalf), {10000}, No(Why::kSlopeIsHalf)},
      {"slope .5, one unit, P < M", {15, 10, 0.5f, 10, 20, 50, 1}, {170}, {170}, {15}, {0}},
      {"hours 0", {100, 0, 0.8f, 10, 20, 50, 100}, {20}, {2000}, {10000}, No(Why::kLaborCostZero)},
      {"rate 0", {100, 10, 0.8f, 0, 20, 50, 100}, {20}, {2000}, {10000}, No(Why::kLaborCostZero)},
      {"burden -100", {100, 10, 0.8f, 10, 20, -100, 100}, {20}, {2000}, {10000}, No(Why::kLaborCostZero)},
      {"hours 0, P < M", {15, 0, 0.8f, 10, 20, 50, 100}, {20}, {2000}, {1500}, {0}},
      {"demand -100", {100, 10, 0.8f, 10, 20, 50, -100}, {170}, No(Why::kDemandNegative), {-10000}, {24}},
      // A whole exponent (PHI 2, n = 1) raises a negative demand as usual:
      // ((1.5 x -2) x 10 x 10) / 2 + 20 = -130 per unit.
      {"demand -2, slope 2", {15, 10, 2, 10, 20, 50, -2}, {170}, {260}, {-30}, {0}},
      {"hours -10", {100, -10, 0.8f, 10, 20, 50, 100}, {-130}, {-3022.955f}, {10000}, No(Why::kLaborCostNegative)},
      {"slope .4", {100, 10, 0.4f, 10, 20, 50, 0}, {170}, {}, {}, No(Why::kSlopeBelowHalf)},
      {"price 3e38", {3e38f, 10, 0.8f, 10, 20, 50, 100}, {170}, {7022.955f}, No(Why::kOutOfRange), {0}},
      {"hours and rate 3e38", {100, 3e38f, 0.8f, 3e38f, 20, 50, 1}, No(Why::kOutOfRange), No(Why::kOutOfRange), {100},
       No(Why::kOutOfRange)},
      {"slope 3e38, demand 1e30", {15, 10, 3e38f, 10, 20, 50, 1e30f}, {170}, No(Why::kOutOfRange),
       {1.5e31f}, {0}},
  };
  for (const Case& c : cases) {
    const MakeBuyResult r = CompareMakeAndBuy(c.in);
    ExpectFigure(r.FirstUnitCost, c.first, "first unit cost", c.name);
    if (r.DemandKnown) {
      ExpectFigure(r.TotalManufacturingCost, c.manufacturing, "manufacturing", c.name);
      ExpectFigure(r.TotalPurchasingCost, c.purchasing, "purchasing", c.name);
    }
    ExpectFigure(r.BreakevenQuantity, c.breakeven, "breakeven", c.name);
  }
}

}  // namespace
}  // namespace quelbix
