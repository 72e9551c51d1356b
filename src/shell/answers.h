// The two ways the calculations read an answer: a working value offered for
// change, and the strict yes/no of "Try another set of data (Y/N) > ".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "shell/session.h"
#include "shell/working_values.h"

namespace quelbix {

// What a new value must be, where not every number will do: a value
// `accepts` refuses is not stored, the line asking for `wanted` ("Please
// enter a demand of 0 or above.") is written, and the entry is asked again.
struct EntryRule {
  bool (*accepts)(float) = nullptr;  // none: every number is taken
  std::string_view wanted;
};

// One working value as an entry screen asks for it.
struct Entry {
  float WorkingValues::*value;
  std::string_view label;         // before the kept value
  int cut;                        // characters of its number text shown
  int arrow_column;               // where the question's "<==" stands after a value of `cut` characters
  std::string_view entry_prompt;  // for a new value
  // A new value is typed on a cleared screen, below one empty line.
  bool cleared_for_new_value = false;
  EntryRule rule{};
};

// The question for the first unit's hours, as every calculation that takes
// them asks it: before a kept value and for a new one.
inline constexpr std::string_view kFirstUnitHoursQuestion = "Direct labor hours for the first unit = ";

// The question after a kept value `shown_width` characters wide (its cut, or
// more where the whole text is shown): blanks up to the arrow column, one at
// least, then the question itself. A whole text wider than the cut thus
// keeps the question in its column and on the line, where there is room.
std::string ChangePrompt(const Entry& entry, std::size_t shown_width);

// Whether the question's arrow stands after the label and a full cut.
constexpr bool ArrowFits(const Entry& entry) {
  return entry.arrow_column > static_cast<int>(entry.label.size()) + entry.cut;
}

// A value of 0 is asked for at once with the entry prompt. Any other is shown
// (its label and the first `cut` characters of its number text) and offered
// for change; only "n" or "N" keeps it, every other answer asks for a new
// value (again after a refusal, as the entry's rule says).
void KeepOrChange(Session& s, const Entry& entry);

// "Try another set of data (Y/N) > " after `empty_lines` empty lines, asked
// again after as many until the answer is "Y", "y", "N" or "n". True for
// yes.
bool AskTryAnother(Session& s, int empty_lines);

}  // namespace quelbix
