/*
 * Works out what a user would type to take the item cost inputs from one set of working values to
 * another. ItemCostEntries walks the parameter table and picks the answers, TypedText spells each
 * number, and ItemCostKeys joins the entries for a terminal. WorkingValueNamed maps a name to the
 * member pointer by which the others identify a value.
 */
#include "support/item_cost_keys.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "itemcost/cost_parameters.h"

namespace quelbix::test {

std::vector<std::string> ItemCostEntries(const ItemCostSweep& sweep, const WorkingValues& typed,
                                         const WorkingValues& before) {
  std::vector<std::string> entries;
  // The list counts from 1, the table from 0. A swept value that is not in the table adds no
  // number.
  for (std::size_t number = 1; number <= kCostParameters.size(); ++number)
    if (kCostParameters[number - 1].entry.value == sweep.swept) entries.push_back(std::to_string(number));
  for (const CostParameter& parameter : kCostParameters) {
    const auto value = parameter.entry.value;
    if (value == sweep.swept) {
      entries.insert(entries.end(), sweep.limits.begin(), sweep.limits.end());
    } else if (before.*value == 0.0f) {
      // No "y" goes first here: a value of 0 is asked for directly, and an extra answer would
      // shift all the later ones.
      entries.push_back(TypedText(typed.*value));
    } else if (typed.*value == before.*value) {
      entries.emplace_back("n");
    } else {
      entries.emplace_back("y");
      entries.push_back(TypedText(typed.*value));
    }
  }
  return entries;
}

std::string ItemCostKeys(const ItemCostSweep& sweep, const WorkingValues& typed, const WorkingValues& before) {
  std::string keys;
  for (const std::string& entry : ItemCostEntries(sweep, typed, before)) keys += entry + "\r";
  return keys;
}

std::string TypedText(float value) {
  char text[64];
  // Without this branch 1200000 would come out of %g as "1.2e+06".
  if (value == std::nearbyint(value) && std::fabs(value) < 1e15f) {  // whole numbers as they are typed
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
    return text;
  }
  // Tries more digits until the text reads back equal: 0.125 fails as "0.1" and "0.12" and stops
  // at "0.125". Nine significant digits are enough for any finite float.
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    if (std::strtof(text, nullptr) == value) break;
  }
  std::string out = text;
  // "0.8" as a user types it: ".8" (the program shows it so too).
  if (out.starts_with("0.")) out.erase(0, 1);
  // The sign stays and the zero after it goes: "-0.5" becomes "-.5".
  if (out.starts_with("-0.")) out.erase(1, 1);
  return out;
}

std::optional<float WorkingValues::*> WorkingValueNamed(std::string_view name) {
  static constexpr std::pair<std::string_view, float WorkingValues::*> kNames[] = {
      {"FirstUnitHours", &WorkingValues::FirstUnitHours},
      {"SlopeParameter", &WorkingValues::SlopeParameter},
      {"ProgressExponent", &WorkingValues::ProgressExponent},
      {"UnitsToProduce", &WorkingValues::UnitsToProduce},
      {"ProductionRate", &WorkingValues::ProductionRate},
      {"LaborRate", &WorkingValues::LaborRate},
      {"MaterialCost", &WorkingValues::MaterialCost},
      {"BurdenRatePercent", &WorkingValues::BurdenRatePercent},
      {"InterestRatePercent", &WorkingValues::InterestRatePercent},
      {"PurchaseCost", &WorkingValues::PurchaseCost},
      {"UnitsDemanded", &WorkingValues::UnitsDemanded},
  };
  for (const auto& [n, value] : kNames)
    if (n == name) return value;
  return std::nullopt;
}

}  // namespace quelbix::test
