// Writes the text of the sensitivity table that scripts/figures.sh has the
// program print (units from 1 to 100000 in steps of 1, then 10, 100, .8,
// 10, 5, 50 and 0: undiscounted), as plain lines, from the cleared screen to
// the "Try another" prompt, so that `cat` can show the same text. Built by
// the target table_text (make figures), not by a plain build.
#include <cstdio>
#include <string>

#include "itemcost/unit_cost.h"
#include "shell/number_format.h"
#include "shell/texts.h"

int main() {
  using namespace quelbix;
  UnitCostInputs v{.ProductionRate = 10, .FirstUnitHours = 100, .SlopeParameter = 0.8f, .LaborRate = 10,
                   .MaterialCost = 5, .BurdenRatePercent = 50, .InterestRatePercent = 0};
  std::string out = "\n" + std::string(texts::kResults) + "\n--------\n\n";
  for (float units = 1; units <= 100000.0f; units = units + 1.0f) {
    v.UnitsToProduce = units;
    const Figure cost = ComputeUnitCost(v);
    out += "Number of units = " + PictureText("########", units) + "          Unit cost = " +
           PictureText("#####.##", cost.value) + "\n";
  }
  out += "\n" + std::string(texts::kTryAnother);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
