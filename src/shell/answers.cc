#include "shell/answers.h"

#include "shell/number_format.h"

namespace quelbix {
namespace {

constexpr std::string_view kChangeQuestion = "<== Change it? (Y/N) > ";

// The first `cut` characters of the number text of `value` (all of it if
// shorter).
std::string KeptValueText(float value, int cut) {
  std::string text = NumberText(value);
  if (static_cast<int>(text.size()) > cut) text.resize(static_cast<std::size_t>(cut));
  return text;
}

enum class YesNo { kYes, kNo, kNeither };

YesNo YesNoAnswer(std::string_view answer) {
  if (answer == "Y" || answer == "y") return YesNo::kYes;
  if (answer == "N" || answer == "n") return YesNo::kNo;
  return YesNo::kNeither;
}

}  // namespace

std::string ChangePrompt(const Entry& entry) {
  const auto blanks = static_cast<std::size_t>(entry.arrow_column - 1 - static_cast<int>(entry.label.size()) - entry.cut);
  return std::string(blanks, ' ') + std::string(kChangeQuestion);
}

void KeepOrChange(Session& s, const Entry& entry) {
  Console& con = s.console();
  const float kept = s.values().*entry.value;
  if (kept != 0.0f) {
    con.WriteText(entry.label, false);
    con.WriteText(KeptValueText(kept, entry.cut), false);
    const std::string answer = s.ReadText(ChangePrompt(entry));
    if (answer == "n" || answer == "N") return;
    if (entry.cleared_for_new_value) {
      con.ClearScreen();
      con.WriteEmptyLine();
    }
  }
  s.EnterValue(entry.value, entry.entry_prompt);
}

bool AskTryAnother(Session& s, int empty_lines) {
  for (;;) {
    for (int i = 0; i < empty_lines; ++i) s.console().WriteEmptyLine();
    const YesNo answer = YesNoAnswer(s.ReadText("Try another set of data (Y/N) > "));
    if (answer != YesNo::kNeither) return answer == YesNo::kYes;
  }
}

}  // namespace quelbix
