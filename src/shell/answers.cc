#include "shell/answers.h"

#include <algorithm>

#include "shell/domain_messages.h"
#include "shell/number_format.h"
#include "shell/texts.h"

namespace quelbix {
namespace {

constexpr std::string_view kChangeQuestion = texts::kChangeIt;

// The first `cut` characters of the number text of `value` where they drop
// only digits after the decimal point and keep one of its digits that is not
// 0 (" 123.4567" gives " 123.4"); otherwise, or when it is no longer, the
// whole text: a cut that dropped the exponent or a digit before the point
// would offer a different number (" 1.234" for " 1.234568E+07", " 12345"
// for " 1234567"), and one that kept none of its digits would offer 0
// (" .0000" for " .0000012").
std::string KeptValueText(float value, int cut) {
  const std::string text = NumberText(value);
  const auto width = static_cast<std::size_t>(cut);
  if (text.size() <= width) return text;
  const std::size_t point = text.find('.');
  if (text.find('E') != std::string::npos || point == std::string::npos || width < point) return text;
  const std::string shown = text.substr(0, width);
  if (shown.find_first_of("123456789") == std::string::npos) return text;
  return shown;
}

enum class YesNo { kYes, kNo, kNeither };

YesNo YesNoAnswer(std::string_view answer) {
  if (answer == "Y" || answer == "y") return YesNo::kYes;
  if (answer == "N" || answer == "n") return YesNo::kNo;
  return YesNo::kNeither;
}

}  // namespace

std::string ChangePrompt(const Entry& entry, std::size_t shown_width) {
  const int blanks = entry.arrow_column - 1 - static_cast<int>(entry.label.size()) - static_cast<int>(shown_width);
  return std::string(static_cast<std::size_t>(std::max(blanks, 1)), ' ') + std::string(kChangeQuestion);
}

void KeepOrChange(Session& s, const Entry& entry) {
  Console& con = s.console();
  const float kept = s.values().*entry.value;
  if (kept != 0.0f) {
    con.WriteText(entry.label, false);
    const std::string shown = KeptValueText(kept, entry.cut);
    con.WriteText(shown, false);
    const std::string answer = s.ReadText(ChangePrompt(entry, std::max(shown.size(), static_cast<std::size_t>(entry.cut))));
    if (answer == "n" || answer == "N") return;
    if (entry.cleared_for_new_value) {
      con.ClearScreen();
      con.WriteEmptyLine();
    }
  }
  if (entry.rule.accepts == nullptr) {
    s.EnterValue(entry.value, entry.entry_prompt);
    return;
  }
  while (!s.EnterValue(entry.value, entry.entry_prompt, entry.rule.accepts))
    con.WriteText(RefusalLine(entry.rule.wanted), true);
}

bool AskTryAnother(Session& s, int empty_lines) {
  for (;;) {
    for (int i = 0; i < empty_lines; ++i) s.console().WriteEmptyLine();
    const YesNo answer = YesNoAnswer(s.ReadText(texts::kTryAnother));
    if (answer != YesNo::kNeither) return answer == YesNo::kYes;
  }
}

}  // namespace quelbix
