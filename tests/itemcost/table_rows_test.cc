// The rows of a sensitivity table: their unit costs worked out ahead by a
// thread of their own, against the model row by row.
#include "itemcost/table_rows.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <vector>

#include "itemcost/example_values.h"

namespace quelbix {
namespace {

// Counts its passes; after `leave_at` of them (0: never) it throws, as the
// options' "Main Menu" does.
class CountingCheckpoint : public LoopCheckpoint {
 public:
  struct Left {};
  explicit CountingCheckpoint(long leave_at = 0) : leave_at_(leave_at) {}
  void Pass() override {
    if (++passes == leave_at_) throw Left{};
  }
  long passes = 0;

 private:
  long leave_at_;
};

const CostParameter& Swept(float WorkingValues::*value) {
  for (const CostParameter& p : kCostParameters)
    if (p.entry.value == value) return p;
  return kCostParameters[0];
}

// The model's cost of each row, one call a row, no memo.
std::vector<Figure> RowByRow(const WorkingValues& start, const SweepSetting& sweep) {
  std::vector<Figure> costs;
  WorkingValues v = start;
  for (SweptValues rows(sweep); rows.HasRow(); rows.Advance()) {
    v.*sweep.swept->entry.value = rows.value();
    costs.push_back(ComputeUnitCost({v.UnitsToProduce, v.ProductionRate, v.FirstUnitHours, v.SlopeParameter,
                                     v.LaborRate, v.MaterialCost, v.BurdenRatePercent, v.InterestRatePercent}));
  }
  return costs;
}

// Every row's cost bit for bit as the model gives it alone, in order, with
// no thread, with the thread from the first row, and from a row in the
// middle; tables of rows with and without long loops, and of rows without
// a result.
TEST(UnitCostsAhead, EveryRowIsTheModelsOwnInOrderWhereverTheThreadTakesOver) {
  WorkingValues discounted = test::DiscountedExample();
  discounted.ProductionRate = 1;
  const SweepSetting units{&Swept(&WorkingValues::UnitsToProduce), 100, 5100, 100};
  const SweepSetting slopes{&Swept(&WorkingValues::SlopeParameter), 0.3f, 1.2f, 0.001f};
  const SweepSetting rates{&Swept(&WorkingValues::ProductionRate), 0.001f, 3, 0.001f};
  struct Case {
    WorkingValues start;
    SweepSetting sweep;
  };
  for (const Case& c : {Case{discounted, units}, Case{test::DiscountedExample(), slopes},
                        Case{test::DiscountedExample(), rates}}) {
    const std::vector<Figure> expected = RowByRow(c.start, c.sweep);
    for (std::uint64_t in_line : {std::uint64_t{0}, std::uint64_t{7}, std::uint64_t{100000}}) {
      SCOPED_TRACE(c.sweep.swept->row_label);
      SCOPED_TRACE(in_line);
      UnitCostsAhead ahead(c.start, c.sweep, in_line);
      CountingCheckpoint waiting;
      for (std::size_t row = 0; row < expected.size(); ++row) {
        const Figure got = ahead.Next(waiting);
        ASSERT_EQ(got.reason, expected[row].reason) << row;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(got.value), std::bit_cast<std::uint32_t>(expected[row].value)) << row;
      }
    }
  }
}

// A row of 3*10^7 periods (half a minute) on the thread: the caller's
// checkpoint is passed all the while it waits, and leaving through it stops
// the row's computation at once, also after the thread has run ahead.
TEST(UnitCostsAhead, LeavingWhileALongRowIsWorkedOutStopsIt) {
  WorkingValues v = test::DiscountedExample();
  v.ProductionRate = 1;
  v.InterestRatePercent = 0.001f;
  const SweepSetting units{&Swept(&WorkingValues::UnitsToProduce), 30000000, 30000002, 2};
  for (long leave_at : {1L, 100L, 100000L}) {
    SCOPED_TRACE(leave_at);
    const auto start = std::chrono::steady_clock::now();
    bool left = false;
    {
      UnitCostsAhead ahead(v, units, 0);
      CountingCheckpoint waiting(leave_at);
      try {
        ahead.Next(waiting);
      } catch (const CountingCheckpoint::Left&) {
        left = true;
      }
      EXPECT_EQ(waiting.passes, leave_at);
    }
    EXPECT_TRUE(left);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "the row was computed to its end";
  }
}

}  // namespace
}  // namespace quelbix
