#include "makebuy/make_buy_model.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <ostream>
#include <vector>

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

// With a slope above 1 the average cost of making rises with the quantity:
// below the breakeven making is the cheaper option.
TEST(MakeBuyModel, ASlopeAboveOneMakesManufacturingTheCheaperOptionBelowTheBreakeven) {
  const MakeBuyResult rising = CompareMakeAndBuy(MakeBuyInputs{3000, 100, 1.1f, 10, 50, 100, 20});
  EXPECT_FLOAT_EQ(rising.TotalManufacturingCost.value, 54088.87f);
  EXPECT_EQ(rising.TotalPurchasingCost.value, 60000.0f);
  EXPECT_EQ(rising.BreakevenQuantity.value, 43.0f);
  EXPECT_EQ(rising.CheaperBelowBreakeven, MakeBuyOption::kManufacture);
  EXPECT_EQ(CompareMakeAndBuy(Reference()).CheaperBelowBreakeven, MakeBuyOption::kPurchase);
}

// The option the conclusion names for a demand, as the user reads it: below
// or above the breakeven quantity, or the one that is always better where
// there is no breakeven point; none at the breakeven itself or without a
// conclusion.
std::optional<MakeBuyOption> NamedOption(const MakeBuyInputs& in, const MakeBuyResult& r) {
  const MakeBuyOption other = r.CheaperBelowBreakeven == MakeBuyOption::kPurchase ? MakeBuyOption::kManufacture
                                                                                 : MakeBuyOption::kPurchase;
  if (!r.BreakevenQuantity.HasValue()) return std::nullopt;
  if (r.BreakevenQuantity.value == 0.0f) {
    if (!r.FirstUnitCost.HasValue()) return std::nullopt;
    return r.FirstUnitCost.value < in.PurchaseCost ? MakeBuyOption::kManufacture : MakeBuyOption::kPurchase;
  }
  if (in.UnitsDemanded < r.BreakevenQuantity.value) return r.CheaperBelowBreakeven;
  if (in.UnitsDemanded > r.BreakevenQuantity.value) return other;
  return std::nullopt;
}

const char* Name(MakeBuyOption option) { return option == MakeBuyOption::kPurchase ? "PURCHASE" : "MANUFACTURE"; }

// Over slopes from .6 to 1.3, 1 itself among them, prices on both sides of
// the materials and demands from 2 to 5000 (and on either side of each
// breakeven), the option named for the demand shown is the one whose total
// is lower (at a tie either will do), and one is named wherever the demand
// is not the breakeven itself.
TEST(MakeBuyModel, TheOptionNamedForTheDemandHasTheLowerTotal) {
  const float slopes[] = {0.6f,  0.65f, 0.7f,  0.75f, 0.8f,  0.85f, 0.9f,  0.95f, 0.99f,
                          1.0f,  1.01f, 1.05f, 1.1f,  1.15f, 1.2f,  1.25f, 1.3f};
  // First-unit hours, labor rate, materials and burden: labor well above the
  // materials, and labor far below them.
  struct Costs {
    float hours, rate, materials, burden;
    std::vector<float> prices;
  };
  const Costs costs[] = {
      {100, 10, 50, 100, {20, 50, 60, 500, 1500, 2050, 2100, 3000, 10000}},
      {1, 10, 50, 0, {40, 50, 52, 58, 59.5f, 60, 61, 100, 1000}},
  };
  const float demands[] = {2, 3, 5, 10, 20, 43, 100, 250, 1000, 2500, 5000};
  int named = 0;
  int compared = 0;
  for (const Costs& c : costs) {
    for (float price : c.prices) {
      for (float slope : slopes) {
        MakeBuyInputs in{price, c.hours, slope, c.rate, c.materials, c.burden, 0};
        std::vector<float> tried(std::begin(demands), std::end(demands));
        const MakeBuyResult unknown = CompareMakeAndBuy(in);
        if (unknown.BreakevenQuantity.HasValue() && unknown.BreakevenQuantity.value >= 3.0f &&
            unknown.BreakevenQuantity.value <= 4999.0f) {
          for (float step : {-1.0f, 1.0f}) tried.push_back(unknown.BreakevenQuantity.value + step);
        }
        for (float demand : tried) {
          in.UnitsDemanded = demand;
          const MakeBuyResult r = CompareMakeAndBuy(in);
          ++compared;
          ASSERT_TRUE(r.TotalManufacturingCost.HasValue() && r.TotalPurchasingCost.HasValue());
          const std::optional<MakeBuyOption> option = NamedOption(in, r);
          if (!option) {
            // Only the breakeven itself names no option, and a breakeven
            // beyond the range of numbers (at slopes close to 1).
            EXPECT_TRUE(r.BreakevenQuantity.reason == Why::kOutOfRange || demand == r.BreakevenQuantity.value)
                << "slope " << slope << ", price " << price << ", demand " << demand << ": no option named";
            continue;
          }
          ++named;
          const float make = r.TotalManufacturingCost.value;
          const float buy = r.TotalPurchasingCost.value;
          if (make == buy) continue;
          EXPECT_EQ(*option, make < buy ? MakeBuyOption::kManufacture : MakeBuyOption::kPurchase)
              << "slope " << slope << ", price " << price << ", materials " << c.materials << ", demand " << demand
              << ": " << Name(*option) << " named, totals " << make << " and " << buy << ", breakeven "
              << r.BreakevenQuantity.value;
        }
      }
    }
  }
  // Nearly every comparison has a conclusion to check.
  EXPECT_GT(named, compared * 9 / 10) << named << " of " << compared;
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
      // No learning: no breakeven point, the first unit's cost decides.
      {"slope 1, P > M", {100, 10, 1, 10, 20, 50, 100}, {170}, {17000}, {10000}, {0}},
      {"slope 1, P < M", {15, 10, 1, 10, 20, 50, 100}, {170}, {17000}, {1500}, {0}},
      {"slope 1, hours 0", {100, 0, 1, 10, 20, 50, 100}, {20}, {2000}, {10000}, {0}},
      {"slope .5", {100, 10, 0.5f, 10, 20, 50, 100}, {170}, No(Why::kSlopeIsHalf), {10000}, No(Why::kSlopeIsHalf)},
      {"slope .5, one unit, P < M", {15, 10, 0.5f, 10, 20, 50, 1}, {170}, {170}, {15}, {0}},
      // Below .5 the hours counted from 0 have no value: the formulas alone
      // would give $9,887.15 for 200 units, less than their $50 of
      // materials each.
      {"slope .4", {100, 10, 0.4f, 10, 50, 100, 200}, {250}, No(Why::kSlopeBelowHalf), {20000},
       No(Why::kSlopeBelowHalf)},
      {"slope .4999999", {100, 10, 0.4999999f, 10, 50, 100, 200}, {250}, No(Why::kSlopeBelowHalf), {20000},
       No(Why::kSlopeBelowHalf)},
      {"slope .4, one unit, P < M", {15, 10, 0.4f, 10, 20, 50, 1}, {170}, {170}, {15}, {0}},
      {"slope .4, hours -10", {100, -10, 0.4f, 10, 20, 50, 100}, {-130}, No(Why::kSlopeBelowHalf), {10000},
       No(Why::kSlopeBelowHalf)},
      {"hours 0", {100, 0, 0.8f, 10, 20, 50, 100}, {20}, {2000}, {10000}, No(Why::kLaborCostZero)},
      {"rate 0", {100, 10, 0.8f, 0, 20, 50, 100}, {20}, {2000}, {10000}, No(Why::kLaborCostZero)},
      {"burden -100", {100, 10, 0.8f, 10, 20, -100, 100}, {20}, {2000}, {10000}, No(Why::kLaborCostZero)},
      {"hours 0, P < M", {15, 0, 0.8f, 10, 20, 50, 100}, {20}, {2000}, {1500}, {0}},
      {"demand -100", {100, 10, 0.8f, 10, 20, 50, -100}, {170}, No(Why::kDemandNegative), {-10000}, {24}},
      // A whole exponent (PHI 2, n = 1) raises a negative demand as usual:
      // ((1.5 x -2) x 10 x 10) / 2 + 20 = -130 per unit.
      {"demand -2, slope 2", {15, 10, 2, 10, 20, 50, -2}, {170}, {260}, {-30}, {0}},
      {"hours -10", {100, -10, 0.8f, 10, 20, 50, 100}, {-130}, {-3022.955f}, {10000}, No(Why::kLaborCostNegative)},
      {"hours -10, slope 2", {100, -10, 2, 10, 20, 50, 0}, {-130}, {}, {}, No(Why::kLaborCostNegative)},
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
