// Writes the text of the sensitivity table that scripts/figures.sh has the
// program print (units from 1 to N in steps of 1, then 10, 100, .8, 10, 5,
// 50 and 0: undiscounted), as plain lines, from the cleared screen to the
// "Try another" prompt, so that `cat` can show the same text. N is the
// argument (100000 without one). Built by the target table_text (make
// figures), not by a plain build.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "itemcost/unit_cost.h"
#include "shell/number_format.h"
#include "shell/texts.h"

int main(int argc, char** argv) {
  using namespace quelbix;
  UnitCostInputs v{.ProductionRate = 10, .FirstUnitHours = 100, .SlopeParameter = 0.8f, .LaborRate = 10,
                   .MaterialCost = 5, .BurdenRatePercent = 50, .InterestRatePercent = 0};
  const float rows = argc > 1 ? std::strtof(argv[1], nullptr) : 100000.0f;
  std::string out = "\n" + std::string(texts::kResults) + "\n--------\n\n";
  for (float units = 1; units <= rows; units = units + 1.0f) {
    v.UnitsToProduce = units;
    const Figure cost = ComputeUnitCost(v);
    out += "Number of units = " + PictureText("########", units) + "          Unit cost = " +
           PictureText("#####.##", cost.value) + "\n";
  }
  out += "\n" + std::string(texts::kTryAnother);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
