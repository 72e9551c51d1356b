// The answers of one pass through the item cost calculation's input screen,
// built from the program's own table of cost parameters (kCostParameters):
// a parameter more, one fewer or another order changes them with the table,
// and a test, benchmark or script that only passes through the dialogue
// needs no edit. (The tests of the dialogue itself type its keys one by one,
// as the screen shows them.)
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/working_values.h"

namespace quelbix::test {

// The swept parameter, by its working value, and the entries typed after
// its heading: the lower and upper limits and, where they differ, the step
// (or more, where the dialogue asks again).
struct ItemCostSweep {
  float WorkingValues::*swept;
  std::vector<std::string> limits;
};

// The entries, each ended by Enter: the swept parameter's number on the
// list, then, in the table's order, its limits or an answer for each other
// parameter: the value in `typed` where `before` (the working values as the
// pass begins) holds 0, so that it is asked at once; otherwise "n" where
// `typed` keeps it, "y" and the new value where it does not.
std::vector<std::string> ItemCostEntries(const ItemCostSweep& sweep, const WorkingValues& typed,
                                         const WorkingValues& before = {});

// The same as one string of keys for a terminal, "\r" after each entry.
std::string ItemCostKeys(const ItemCostSweep& sweep, const WorkingValues& typed, const WorkingValues& before = {});

// The shortest text that reads back as `value` exactly (".8" for 0.8f).
std::string TypedText(float value);

// The working value named as in WorkingValues ("UnitsToProduce"), for the
// scripts that name the values they type; nullopt for another name.
std::optional<float WorkingValues::*> WorkingValueNamed(std::string_view name);

}  // namespace quelbix::test
