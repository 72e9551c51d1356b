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
  if (Reason why = ReferencePowerReason(start, e); why != Reason::kNone)
    return Figure::None(why == Reason::kZeroUnits ? Reason::kLastPeriodAtZero : why);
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

UnitCostResult ReferenceUnitCost(const UnitCostInputs& in) {
  UnitCostResult out;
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

  void Check(const UnitCostInputs& in, const UnitCostResult& got) {
    ++compared;
    const UnitCostResult want = ReferenceUnitCost(in);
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
  int Periods() { return Chance(0.97) ? Int(1, 60) : Int(100, 3000); }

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
    const UnitCostResult want = ReferenceUnitCost(c.in);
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
      Inputs(-5, -10, 1000, 0.25f, 10, 50, 100, 10),        // the last period starts at 0, e = -1
      Inputs(-50, -10, 1000, 0.25f, 10, 50, 100, 10),       // negative rate, whole e, middle periods
      Inputs(100, 0.4f, 1000, 0.8f, 10, 50, 100, 10),       // the rate rounds to 0
      Inputs(3e9f, 25, 1000, 0.8f, 10, 50, 100, 10),        // beyond the whole range
      Inputs(2e9f, 1e9f, 1, 1e30f, 1, 0, 0, 10),            // the first period beyond the float range
      Inputs(2e8f, 1e7f, 1000, 16, 10, 50, 100, 0.001f),    // a middle period beyond it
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

TEST(UnitCostDifferential, LongRowsGiveTheReferencesFloats) {
  Differences d;
  d.Check(Inputs(100000, 1, 100, 0.8f, 10, 5, 50, 0.001f), ComputeUnitCost(Inputs(100000, 1, 100, 0.8f, 10, 5, 50, 0.001f)));
  // Not a whole number of periods: 99999.5 / 0.7 (the rate rounds to 1).
  const UnitCostInputs odd = Inputs(99999.5f, 0.7f, 1000, 0.85f, 10, 50, 100, 0.5f);
  d.Check(odd, ComputeUnitCost(odd));
  EXPECT_EQ(d.count, 0);
}

}  // namespace
}  // namespace quelbix
