// The calculations' arithmetic on any finite inputs the entries can give:
// every figure either has a finite value or says why it has none (and is
// then 0), so that nothing not finite can reach a working value or the
// screen, never a crash or undefined behaviour.
//
// Input: the first byte picks the model; then the numbers, each either one
// byte < 0x80 picking a value from a table of awkward ones, or a byte >=
// 0x80 followed by the four bytes of a float (not finite: the table again).
#include <fuzzer/FuzzedDataProvider.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "itemcost/unit_cost.h"
#include "makebuy/make_buy_model.h"
#include "progress/progress_model.h"

namespace quelbix {
namespace {

[[noreturn]] void Fail(const char* what, const std::vector<float>& inputs) {
  std::fprintf(stderr, "models_fuzz: %s\ninputs:", what);
  for (float x : inputs) std::fprintf(stderr, " %.9g", static_cast<double>(x));
  std::fprintf(stderr, "\n");
  std::abort();
}

constexpr float kAwkward[] = {0.0f,   -0.0f,   1.0f,    -1.0f,   0.5f,     2.0f,    0.8f,     1.0e-45f,
                              -1.0e-45f, 1.17549435e-38f, FLT_MAX, -FLT_MAX, 1.0e30f, -1.0e30f, 1.0e-30f,
                              0.49999997f, 0.50000006f, 0.99999994f, 1.00000012f, 100.0f, 10.0f, 25.0f,
                              1000.0f, 1.0e7f,   16777216.0f, 16777217.0f, 2147483520.0f, 2147483648.0f,
                              -2147483648.0f, 0.4999f, 3.0f, 1.5f, -0.5f, 1.0e-7f, 65504.0f, 0.001f};
constexpr std::size_t kAwkwardCount = sizeof kAwkward / sizeof kAwkward[0];

float TakeFloat(FuzzedDataProvider& in, std::vector<float>& taken) {
  std::uint8_t pick = in.ConsumeIntegral<std::uint8_t>();
  float x = kAwkward[pick % kAwkwardCount];
  if (pick >= 0x80) {
    std::uint32_t bits = in.ConsumeIntegral<std::uint32_t>();
    float raw;
    std::memcpy(&raw, &bits, sizeof raw);
    if (std::isfinite(raw)) x = raw;
  }
  taken.push_back(x);
  return x;
}

void CheckFigure(const Figure& f, const char* name, const std::vector<float>& inputs) {
  if (f.HasValue() && !std::isfinite(f.value)) Fail(name, inputs);
  if (!f.HasValue() && f.value != 0.0f) Fail("a figure without a value is not 0", inputs);
}

// The same reason and the same float, bit for bit.
bool SameFigure(const Figure& a, const Figure& b) {
  return a.reason == b.reason && std::memcmp(&a.value, &b.value, sizeof a.value) == 0;
}

void MakeOrBuy(FuzzedDataProvider& in) {
  std::vector<float> t;
  MakeBuyInputs m;
  m.PurchaseCost = TakeFloat(in, t);
  m.FirstUnitHours = TakeFloat(in, t);
  m.SlopeParameter = TakeFloat(in, t);
  m.LaborRate = TakeFloat(in, t);
  m.MaterialCost = TakeFloat(in, t);
  m.BurdenRatePercent = TakeFloat(in, t);
  m.UnitsDemanded = TakeFloat(in, t);
  MakeBuyResult r = CompareMakeAndBuy(m);
  CheckFigure(r.ProgressExponent, "make-or-buy: exponent not finite", t);
  CheckFigure(r.FirstUnitCost, "make-or-buy: first unit cost not finite", t);
  CheckFigure(r.AverageUnitCost, "make-or-buy: average unit cost not finite", t);
  CheckFigure(r.TotalManufacturingCost, "make-or-buy: total manufacturing cost not finite", t);
  CheckFigure(r.TotalPurchasingCost, "make-or-buy: total purchasing cost not finite", t);
  CheckFigure(r.BreakevenQuantity, "make-or-buy: breakeven quantity not finite", t);
  if (r.BreakevenQuantity.HasValue() && r.BreakevenQuantity.value != std::nearbyint(r.BreakevenQuantity.value))
    Fail("make-or-buy: breakeven quantity not a whole number", t);
}

void FitPoints(FuzzedDataProvider& in) {
  std::vector<float> t;
  const int count = 2 + in.ConsumeIntegralInRange<int>(0, kMaxDataPoints - 2);
  std::vector<float> units, hours;
  while (static_cast<int>(units.size()) < count && in.remaining_bytes() > 0) {
    float u = TakeFloat(in, t), h = TakeFloat(in, t);
    if (CheckDataPoint(u, h) != DataPointFault::kNone) continue;  // refused at entry
    units.push_back(u);
    hours.push_back(h);
  }
  if (static_cast<int>(units.size()) < count) return;
  const Result<MpfFit> result = FitMpf(units, hours, static_cast<float>(count));
  if (!result.HasValue()) return;
  const MpfFit& fit = result.value;
  if (!std::isfinite(fit.ProgressExponent) || !std::isfinite(fit.FirstUnitHours) || !std::isfinite(fit.SlopeParameter))
    Fail("fit: a fitted value not finite", t);
}

void LaborHoursOf(FuzzedDataProvider& in) {
  std::vector<float> t;
  float slope = TakeFloat(in, t), first = TakeFloat(in, t), unit = TakeFloat(in, t);
  const Figure n = ProgressExponentOf(slope);
  CheckFigure(n, "labor hours: exponent not finite", t);
  if (!n.HasValue()) return;
  if (!(unit >= 1.0f)) return;  // the unit number loop stops below 1
  const Result<LaborHours> r = ComputeLaborHours(unit, first, n.value);
  if (!r.HasValue()) return;
  const LaborHours& h = r.value;
  if (!std::isfinite(h.UnitLaborHours) || !std::isfinite(h.CumulativeHours) ||
      !std::isfinite(h.CumulativeAverageHours))
    Fail("labor hours: a result not finite", t);
}

// Long period loops are the benchmark's business, not the fuzzer's.
bool LongLoop(const UnitCostInputs& v, const std::vector<float>& t) {
  const Figure periods = CountPeriods(v.UnitsToProduce, v.ProductionRate);
  CheckFigure(periods, "unit cost: period count not finite", t);
  return periods.HasValue() && periods.value > 20000.0f && v.ProductionRate < v.UnitsToProduce &&
         v.InterestRatePercent > 0.0f;
}

void UnitCost(FuzzedDataProvider& in) {
  std::vector<float> t;
  UnitCostInputs v;
  v.UnitsToProduce = TakeFloat(in, t);
  v.ProductionRate = TakeFloat(in, t);
  v.FirstUnitHours = TakeFloat(in, t);
  v.SlopeParameter = TakeFloat(in, t);
  v.LaborRate = TakeFloat(in, t);
  v.MaterialCost = TakeFloat(in, t);
  v.BurdenRatePercent = TakeFloat(in, t);
  v.InterestRatePercent = TakeFloat(in, t);
  TakeFloat(in, t);  // an earlier exponent: the model no longer reads one
  if (LongLoop(v, t)) return;
  const Figure UnitCost = ComputeUnitCost(v);
  CheckFigure(UnitCost, "unit cost: not finite", t);
  CheckFigure(ProgressExponentOf(v.SlopeParameter), "unit cost: exponent not finite", t);

  // The same row after an earlier row of a table, one parameter apart,
  // through the table's memo of period sums: the very same floats.
  static constexpr float UnitCostInputs::*kSwept[] = {
      &UnitCostInputs::UnitsToProduce, &UnitCostInputs::ProductionRate, &UnitCostInputs::FirstUnitHours,
      &UnitCostInputs::SlopeParameter, &UnitCostInputs::LaborRate,      &UnitCostInputs::MaterialCost,
      &UnitCostInputs::BurdenRatePercent, &UnitCostInputs::InterestRatePercent};
  UnitCostInputs earlier = v;
  earlier.*kSwept[in.ConsumeIntegral<std::uint8_t>() % std::size(kSwept)] = TakeFloat(in, t);
  if (LongLoop(earlier, t)) return;
  PeriodSumsMemo memo;
  ComputeUnitCost(earlier, nullptr, &memo);
  if (!SameFigure(ComputeUnitCost(v, nullptr, &memo), UnitCost))
    Fail("unit cost: another result after an earlier row", t);
}

}  // namespace
}  // namespace quelbix

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quelbix;
  FuzzedDataProvider in(data, size);
  switch (in.ConsumeIntegral<std::uint8_t>() % 4) {
    case 0: MakeOrBuy(in); break;
    case 1: FitPoints(in); break;
    case 2: LaborHoursOf(in); break;
    case 3: UnitCost(in); break;
  }
  return 0;
}
