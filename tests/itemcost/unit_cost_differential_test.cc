// The unit cost model against a plain reference: every step written out as
// the formulas stand, three powers a middle period, nothing reused from one
// period or one call to the next. Both must give the same floats, bit for
// bit, for single calls and for the rows of tables.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "itemcost/unit_cost.h"

namespace quelbix {
namespace {

using L = long double;

// -------------------------------------------------------------------------
// The reference: the model step by step, each result stored as a float.

bool WholeFloat(float x) { return std::floor(x) == x; }

Reason ReferencePowerReason(L base, float exponent) {
  if (base < 0.0L && !WholeFloat(exponent)) return Reason::kNegativeBase;
  if (base == 0.0L && exponent < 0.0f) return Reason::kZeroUnits;
  return Reason::kNone;
}

// x stored as a float, or kOutOfRange where it does not fit.
Figure Keep(L x) {
  const float f = static_cast<float>(x);
  if (!std::isfinite(f)) return Figure::None(Reason::kOutOfRange);
  return Figure{f};
}

// The period count as the model has it, line for line; the rule itself is
// pinned by worked cases in unit_cost_test.cc
// (CountsPeriodsWithTheRemainderOnRoundedValues).
Figure ReferencePeriods(float N, float r) {
  const L whole_units = nearbyintl(N);
  const L whole_rate = nearbyintl(r);
  auto in_range = [](L x) { return x >= -2147483648.0L && x <= 2147483647.0L; };
  if (!in_range(whole_units) || !in_range(whole_rate)) return Figure::None(Reason::kBeyondWholeRange);
  if (whole_rate == 0.0L) return Figure::None(Reason::kRateRoundsToZero);
  const L quotient = static_cast<L>(N) / r;
  if (static_cast<std::int64_t>(whole_units) % static_cast<std::int64_t>(whole_rate) == 0)
    return Figure{static_cast<float>(quotient)};
  return Figure{static_cast<float>(floorl(quotient + 1.0L))};
}

Figure ReferenceDiscounted(const UnitCostInputs& in, float e, float i) {
  const float N = in.UnitsToProduce, r = in.ProductionRate;
  const Figure periods = ReferencePeriods(N, r);
  if (!periods.HasValue()) return periods;
  const float P = periods.value;
  float D = static_cast<float>(1.0L / (1.0L + i));
  if (Reason why = ReferencePowerReason(r, e); why != Reason::kNone) return Figure::None(why);
  const Figure first = Keep(powl(r, e) / (1.0L + i));
  if (!first.HasValue()) return first;
  float S = first.value;
  if (P >= 3.0f) {
    const float last = static_cast<float>(P - 1.0L);
    for (std::uint64_t count = 2; static_cast<L>(count) <= static_cast<L>(last); ++count) {
      const L k = static_cast<L>(count);
      S = static_cast<float>((powl(r * k, e) - powl((k - 1.0L) * r, e)) / powl(1.0L + i, k) + S);
      D = static_cast<float>(1.0L / powl(1.0L + i, k) + D);
      if (!std::isfinite(S)) return Figure::None(Reason::kOutOfRange);
    }
  }
  const L start = (P - 1.0L) * r;
  if (Reason why = ReferencePowerReason(N, e); why != Reason::kNone) return Figure::None(why);
  if (Reason why = ReferencePowerReason(start, e); why != Reason::kNone) return Figure::None(why);
  const Figure hours = Keep((powl(N, e) - powl(start, e)) / powl(1.0L + i, P) + S);
  if (!hours.HasValue()) return hours;
  S = hours.value;
  const Figure factors = Keep(1.0L / powl(1.0L + i, P) + D);
  if (!factors.HasValue()) return factors;
  D = factors.value;
  if (N == 0.0f) return Figure::None(Reason::kZeroUnits);
  return Keep((in.BurdenRatePercent / 100.0L + 1.0L) / (static_cast<L>(e) * N) * in.FirstUnitHours * in.LaborRate * S +
              in.MaterialCost * static_cast<L>(D) / P);
}

// The reference's exponent and unit cost.
struct Reference {
  Figure ProgressExponent;
  Figure UnitCost;
};

Reference ReferenceUnitCost(const UnitCostInputs& in) {
  Reference out;
  if (!(in.SlopeParameter > 0.0f)) {
    out.ProgressExponent = out.UnitCost = Figure::None(Reason::kSlopeNotPositive);
    return out;
  }
  out.ProgressExponent = Keep(logl(in.SlopeParameter) / logl(2.0L));
  if (!out.ProgressExponent.HasValue()) {
    out.UnitCost = out.ProgressExponent;
    return out;
  }
  const float n = out.ProgressExponent.value;
  const float e = static_cast<float>(n + 1.0L);
  const float i = static_cast<float>(in.InterestRatePercent / 100.0L);
  const float N = in.UnitsToProduce;
  if (e == 0.0f) {
    out.UnitCost = Figure::None(Reason::kSlopeIsHalf);
  } else if (e < 0.0f) {
    out.UnitCost = Figure::None(Reason::kSlopeBelowHalf);
  } else if (!(in.ProductionRate < N && in.InterestRatePercent > 0.0f)) {
    if (Reason why = ReferencePowerReason(N, n); why != Reason::kNone) {
      out.UnitCost = Figure::None(why);
    } else {
      out.UnitCost = Keep((in.BurdenRatePercent / 100.0L + 1.0L) * powl(N, n) * in.FirstUnitHours * in.LaborRate / e +
                          in.MaterialCost);
    }
  } else {
    out.UnitCost = ReferenceDiscounted(in, e, i);
  }
  return out;
}

// -------------------------------------------------------------------------
// Comparing, bit for bit.

std::string Describe(const UnitCostInputs& in) {
  char text[200];
  std::snprintf(text, sizeof text, "N=%.9g r=%.9g T1=%.9g PHI=%.9g LR=%.9g M=%.9g B=%.9g I=%.9g",
                static_cast<double>(in.UnitsToProduce), static_cast<double>(in.ProductionRate),
                static_cast<double>(in.FirstUnitHours), static_cast<double>(in.SlopeParameter),
                static_cast<double>(in.LaborRate), static_cast<double>(in.MaterialCost),
                static_cast<double>(in.BurdenRatePercent), static_cast<double>(in.InterestRatePercent));
  return text;
}

bool SameFigure(const Figure& a, const Figure& b) {
  return a.reason == b.reason && std::bit_cast<std::uint32_t>(a.value) == std::bit_cast<std::uint32_t>(b.value);
}

// Counts the failures, and shows the first few.
struct Differences {
  int count = 0;
  int compared = 0;

  void Check(const UnitCostInputs& in, const Figure& UnitCost) {
    ++compared;
    const Reference got{ProgressExponentOf(in.SlopeParameter), UnitCost};
    const Reference want = ReferenceUnitCost(in);
    if (SameFigure(got.UnitCost, want.UnitCost) && SameFigure(got.ProgressExponent, want.ProgressExponent)) return;
    if (++count <= 5)
      ADD_FAILURE() << Describe(in) << "\n  unit cost " << std::hexfloat << got.UnitCost.value << " (reason "
                    << static_cast<int>(got.UnitCost.reason) << "), reference " << want.UnitCost.value << " (reason "
                    << static_cast<int>(want.UnitCost.reason) << ")\n  exponent " << got.ProgressExponent.value
                    << ", reference " << want.ProgressExponent.value;
  }
};

UnitCostInputs Inputs(float N, float r, float T1, float PHI, float LR, float M, float B, float I) {
  return {N, r, T1, PHI, LR, M, B, I};
}

// -------------------------------------------------------------------------
// Random inputs.

class Draw {
 public:
  explicit Draw(std::uint64_t seed) : gen_(seed) {}

  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(gen_); }
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen_); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(gen_); }
  float Whole(int lo, int hi) { return static_cast<float>(Int(lo, hi)); }

  // Inputs of the discounted form, mostly, with `periods` about the number
  // of periods; now and then a value outside the everyday range.
  UnitCostInputs Discounted(int periods) {
    const float r = Chance(0.7) ? Whole(1, 500) : Uniform(0.5f, 300.0f);
    const float P = static_cast<float>(periods);
    float N = Chance(0.6) ? r * P : Uniform(r, r * P + r);
    if (Chance(0.3)) N = std::round(N);
    float PHI = Uniform(0.6f, 1.0f);
    if (Chance(0.1)) PHI = Chance(0.5) ? 1.0f : 0.5f;
    if (Chance(0.05)) PHI = Uniform(0.2f, 0.5f);
    if (Chance(0.05)) PHI = Uniform(1.0f, 2.0f);
    float I = Chance(0.5) ? Uniform(0.001f, 20.0f) : Whole(1, 15);
    if (Chance(0.05)) I = Chance(0.5) ? 0.0f : -Uniform(0.0f, 5.0f);
    UnitCostInputs in = Inputs(N, r, Uniform(1, 5000), PHI, Uniform(1, 100), Uniform(0, 500), Uniform(0, 300), I);
    if (Chance(0.03)) in.UnitsToProduce = -in.UnitsToProduce;
    if (Chance(0.03)) in.ProductionRate = -in.ProductionRate;
    if (Chance(0.02)) in.ProductionRate = Uniform(-0.5f, 0.5f);
    return in;
  }

  // A small number of periods, mostly; now and then some thousands.
  int Periods() { return Chance(0.98) ? Int(1, 60) : Int(100, 2000); }

 private:
  std::mt19937_64 gen_;
};

// -------------------------------------------------------------------------

TEST(UnitCostDifferential, TheWorkedFiguresAreTheReferencesFigures) {
  struct Case {
    UnitCostInputs in;
    const char* shown;
  };
  const Case cases[] = {
      {Inputs(10, 10, 100, 1, 10, 5, 50, 0), "1505.00"},
      {Inputs(10, 10, 100, 1, 10, 5, 50, 10), "1505.00"},
      {Inputs(10, 5, 100, 1, 10, 5, 0, 10), "872.11"},
      {Inputs(100, 25, 1000, 0.8f, 10, 50, 100, 0), "6747.27"},
      {Inputs(100, 25, 1000, 0.8f, 10, 50, 100, 10), "5521.01"},
      {Inputs(100, 30, 1000, 0.8f, 10, 50, 100, 10), "5640.37"},
      {Inputs(100, 50, 1000, 0.8f, 10, 50, 100, 10), "5924.26"},
      {Inputs(200, 25, 1000, 0.8f, 10, 50, 100, 10), "3868.68"},
      {Inputs(300, 25, 1000, 0.8f, 10, 50, 100, 10), "3004.76"},
      {Inputs(10, 10, 100, 0.8f, 10, 5, 50, 0), "1059.11"},
      {Inputs(10, 10, 100, 0.999f, 10, 5, 50, 0), "1502.18"},
      // 10.4 / 4.9 periods: no middle period, the last one from (P - 1) r.
      {Inputs(10.4f, 4.9f, 100, 1, 10, 0, 0, 10), nullptr},
  };
  Differences d;
  for (const Case& c : cases) {
    const Reference want = ReferenceUnitCost(c.in);
    ASSERT_TRUE(want.UnitCost.HasValue()) << Describe(c.in);
    if (c.shown != nullptr) {
      char text[32];
      std::snprintf(text, sizeof text, "%.2f", static_cast<double>(want.UnitCost.value));
      EXPECT_EQ(std::string(text), c.shown) << Describe(c.in);
    }
    d.Check(c.in, ComputeUnitCost(c.in));
  }
  EXPECT_EQ(d.count, 0);
}

TEST(UnitCostDifferential, InputsWithoutAValueGiveTheReferencesReasons) {
  const UnitCostInputs cases[] = {
      Inputs(100, 25, 1000, 0, 10, 50, 100, 10),            // no logarithm
      Inputs(100, 25, 1000, 0.5f, 10, 50, 100, 10),         // e = 0
      Inputs(0, 25, 1000, 0.8f, 10, 50, 100, 10),           // 0^n, undiscounted
      Inputs(100, -25, 1000, 0.8f, 10, 50, 100, 10),        // a negative rate to a power not whole
      Inputs(100, 25, 1000, 0.25f, 10, 50, 100, 10),        // e < 0
      Inputs(-5, -10, 1000, 0.25f, 10, 50, 100, 10),        // that, before the last period at 0
      Inputs(100, 0.4f, 1000, 0.8f, 10, 50, 100, 10),       // the rate rounds to 0
      Inputs(3e9f, 25, 1000, 0.8f, 10, 50, 100, 10),        // beyond the whole range
      Inputs(2e9f, 1e9f, 1, 1e30f, 1, 0, 0, 10),            // the first period beyond the float range
      Inputs(2e8f, 1e7f, 1000, 16, 10, 50, 100, 0.001f),    // a middle period beyond it
      Inputs(60000004, 1e7f, 1000, 16, 10, 50, 100, 0.001f),  // that, and a last period of 4 units
      Inputs(100, 25, 3e38f, 0.8f, 1e10f, 50, 100, 10),     // the unit cost beyond it
      Inputs(5, -10, 1000, 1, 10, 50, 100, 10),             // no period at all: P = 0
  };
  Differences d;
  for (const UnitCostInputs& in : cases) d.Check(in, ComputeUnitCost(in));
  EXPECT_EQ(d.count, 0);
}

TEST(UnitCostDifferential, RandomInputsGiveTheReferencesFloats) {
  Draw draw(20260101);
  Differences d;
  for (int t = 0; t < 4000; ++t) {
    const UnitCostInputs in = draw.Discounted(draw.Periods());
    d.Check(in, ComputeUnitCost(in));
  }
  EXPECT_EQ(d.count, 0) << "of " << d.compared;
}

// -------------------------------------------------------------------------
// Tables: the rows of one sweep in order, one memo for all of them.

// The swept values of a table's rows: from the lower limit up to the upper
// one, the step added and the sum stored as a float each time. (A swept
// slope is moved onto whole thousandths as well; as every slope row has
// sums of its own, that changes nothing here.)
std::vector<float> SweptValues(float lower, float upper, float step) {
  std::vector<float> out;
  for (float v = lower; v <= upper && out.size() < 40; v = static_cast<float>(static_cast<L>(v) + step)) {
    out.push_back(v);
    if (!(step > 0.0f)) break;
  }
  return out;
}

// The checkpoint of a row's middle periods: counts the rounds, and raises
// at round `raise_at` (0: never), as "Main Menu" in the options does.
struct Abandoned {};
class RoundCounter : public LoopCheckpoint {
 public:
  explicit RoundCounter(std::uint64_t raise = 0) : raise_at(raise) {}
  void Pass() override {
    ++rounds;
    if (rounds == raise_at) throw Abandoned{};
  }
  std::uint64_t rounds = 0;
  std::uint64_t raise_at = 0;
};

struct Table {
  UnitCostInputs base;
  float UnitCostInputs::*swept;
  float lower, upper, step;
};

// Every row of `t` with one memo, against the reference. A row that
// `abandon` picks is left at a round of its loop and then computed again,
// with the memo as the abandoned row left it. The rounds each row passed.
std::vector<std::uint64_t> RunTable(const Table& t, Differences& d, Draw* abandon = nullptr) {
  PeriodSumsMemo memo;
  std::vector<std::uint64_t> rounds;
  for (float v : SweptValues(t.lower, t.upper, t.step)) {
    UnitCostInputs in = t.base;
    in.*t.swept = v;
    RoundCounter counter;
    if (abandon != nullptr && abandon->Chance(0.2)) {
      counter.raise_at = static_cast<std::uint64_t>(abandon->Int(1, 200));
      try {
        ComputeUnitCost(in, &counter, &memo);
      } catch (const Abandoned&) {
      }
      counter = RoundCounter{};
    }
    d.Check(in, ComputeUnitCost(in, &counter, &memo));
    rounds.push_back(counter.rounds);
  }
  return rounds;
}

float UnitCostInputs::*const kSwept[] = {
    &UnitCostInputs::UnitsToProduce, &UnitCostInputs::ProductionRate, &UnitCostInputs::FirstUnitHours,
    &UnitCostInputs::SlopeParameter, &UnitCostInputs::LaborRate,      &UnitCostInputs::MaterialCost,
    &UnitCostInputs::BurdenRatePercent, &UnitCostInputs::InterestRatePercent,
};

TEST(UnitCostDifferential, RandomTablesOfEveryParameterGiveTheReferencesFloats) {
  Draw draw(20260214);
  Differences d;
  for (std::size_t p = 0; p < 8; ++p) {
    for (int t = 0; t < 60; ++t) {
      const UnitCostInputs base = draw.Discounted(draw.Int(1, 40));
      const float lower = base.*kSwept[p];
      const int rows = draw.Int(2, 12);
      float step;
      switch (p) {
        case 0: step = draw.Chance(0.5) ? base.ProductionRate * draw.Whole(1, 8) : draw.Uniform(0.5f, 300.0f); break;
        case 1: step = draw.Chance(0.5) ? draw.Whole(1, 10) : draw.Uniform(0.1f, 20.0f); break;
        case 3: step = draw.Chance(0.5) ? 0.01f : draw.Uniform(0.001f, 0.05f); break;
        case 7: step = draw.Uniform(0.01f, 3.0f); break;
        default: step = draw.Uniform(0.1f, 100.0f); break;
      }
      const float upper = static_cast<float>(lower + step * (rows - 1.0L));
      RunTable({base, kSwept[p], lower, upper, step}, d, &draw);
    }
  }
  EXPECT_EQ(d.count, 0) << "of " << d.compared;
  EXPECT_GT(d.compared, 2000);
}

TEST(UnitCostDifferential, LongTablesGiveTheReferencesFloats) {
  Differences d;
  // Units at 1 a period up to 100,000 periods; labor rates at 28,570.7
  // periods, not a whole number (the rate 0.7 rounds to 1, which divides).
  RunTable({Inputs(0, 1, 100, 0.8f, 10, 5, 50, 0.001f), &UnitCostInputs::UnitsToProduce, 20000, 100000, 80000}, d);
  RunTable({Inputs(19999.5f, 0.7f, 1000, 0.85f, 0, 50, 100, 0.5f), &UnitCostInputs::LaborRate, 10, 30, 10}, d);
  EXPECT_EQ(d.count, 0);
}

TEST(UnitCostDifferential, TablesComputeOnlyThePeriodsNoEarlierRowHas) {
  const UnitCostInputs base = Inputs(1000, 10, 1000, 0.8f, 10, 50, 100, 5);  // periods 2 to 99 are middle ones
  Differences d;
  const std::vector<std::uint64_t> none_new = {98, 0, 0, 0};
  EXPECT_EQ(RunTable({base, &UnitCostInputs::FirstUnitHours, 100, 400, 100}, d), none_new);
  EXPECT_EQ(RunTable({base, &UnitCostInputs::LaborRate, 10, 40, 10}, d), none_new);
  EXPECT_EQ(RunTable({base, &UnitCostInputs::MaterialCost, 0, 30, 10}, d), none_new);
  EXPECT_EQ(RunTable({base, &UnitCostInputs::BurdenRatePercent, 0, 150, 50}, d), none_new);
  // Each row of units adds its own periods: 100 to 199, then 200 to 299.
  EXPECT_EQ(RunTable({base, &UnitCostInputs::UnitsToProduce, 1000, 3000, 1000}, d),
            (std::vector<std::uint64_t>{98, 100, 100}));
  // 1005 units: 101 periods, the last of 5 units; the middle ones as for 1000.
  EXPECT_EQ(RunTable({base, &UnitCostInputs::UnitsToProduce, 1000, 1010, 5}, d), (std::vector<std::uint64_t>{98, 1, 0}));
  // Every other parameter changes the sums themselves.
  EXPECT_EQ(RunTable({base, &UnitCostInputs::SlopeParameter, 0.8f, 0.82f, 0.01f}, d),
            (std::vector<std::uint64_t>{98, 98, 98}));
  EXPECT_EQ(RunTable({base, &UnitCostInputs::InterestRatePercent, 5, 7, 1}, d), (std::vector<std::uint64_t>{98, 98, 98}));
  EXPECT_EQ(RunTable({base, &UnitCostInputs::ProductionRate, 10, 10.5f, 0.25f}, d),
            (std::vector<std::uint64_t>{98, 95, 93}));
  EXPECT_EQ(d.count, 0);
}

TEST(UnitCostDifferential, ARowLeftInItsLoopLeavesNoPartOfItsSumsForTheNext) {
  const UnitCostInputs base = Inputs(1000, 10, 1000, 0.8f, 10, 50, 100, 5);
  PeriodSumsMemo memo;
  Differences d;
  RoundCounter counter;
  d.Check(base, ComputeUnitCost(base, &counter, &memo));  // periods 2 to 99

  // 2000 units, left at the 50th of the periods 100 to 199: the next call
  // takes up where the complete row stopped, not where this one did.
  UnitCostInputs more = base;
  more.UnitsToProduce = 2000;
  counter = RoundCounter(50);
  EXPECT_THROW(ComputeUnitCost(more, &counter, &memo), Abandoned);
  counter = RoundCounter{};
  d.Check(more, ComputeUnitCost(more, &counter, &memo));
  EXPECT_EQ(counter.rounds, 100u);

  // Another labor rate, left in the first round of the first row for its
  // sums, and a sweep of labor rates after it.
  PeriodSumsMemo fresh;
  counter = RoundCounter(1);
  EXPECT_THROW(ComputeUnitCost(more, &counter, &fresh), Abandoned);
  for (float rate : {20.0f, 30.0f}) {
    more.LaborRate = rate;
    counter = RoundCounter{};
    d.Check(more, ComputeUnitCost(more, &counter, &fresh));
    EXPECT_EQ(counter.rounds, rate == 20.0f ? 198u : 0u);
  }
  EXPECT_EQ(d.count, 0);
}

TEST(UnitCostDifferential, TablesWhoseSumsGoBeyondTheRangeGiveTheReferencesReasons) {
  // e = 5 and 10,000,000 units a period: S leaves the float range in the
  // middle periods, from the sixth on.
  const UnitCostInputs base = Inputs(2e8f, 1e7f, 1000, 16, 10, 50, 100, 0.001f);
  Differences d;
  const std::vector<std::uint64_t> rounds =
      RunTable({base, &UnitCostInputs::UnitsToProduce, 3e7f, 1e8f, 1e7f}, d);
  EXPECT_EQ(rounds, (std::vector<std::uint64_t>{1, 1, 1, 1, 1, 0, 0, 0}));
  EXPECT_EQ(RunTable({base, &UnitCostInputs::LaborRate, 10, 30, 10}, d), (std::vector<std::uint64_t>{5, 0, 0}));
  // The last period, of 4 units, would keep S within the range.
  UnitCostInputs short_last = base;
  short_last.UnitsToProduce = 60000004;
  EXPECT_EQ(RunTable({short_last, &UnitCostInputs::MaterialCost, 0, 10, 10}, d), (std::vector<std::uint64_t>{5, 0}));
  EXPECT_EQ(d.count, 0);
}

}  // namespace
}  // namespace quelbix
