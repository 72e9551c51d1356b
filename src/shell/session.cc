#include "shell/session.h"

#include "shell/number_format.h"

namespace quelbix {

Session::Session(Console& c) : console(c) {
  console.SetPollHook([this] { PollF1Trap(*this); });
}

void ArmF1Trap(Session& s) { s.console.trap().Arm(); }

void DisarmF1Trap(Session& s) { s.console.trap().Disarm(); }

void RunOptionsPrompt(Session& s) {
  DisarmF1Trap(s);
  float OptionChoice = 0.0f;
  do {
    OptionChoice = s.console.ReadNumber("Options: 1.Continue, 2.Main Menu, 3.Exit > ");
  } while (OptionChoice < 1.0f || OptionChoice > 3.0f);
  if (OptionChoice == 2.0f) throw ReturnToMainMenu{};
  if (OptionChoice == 3.0f) ExitProgram(s);
  ArmF1Trap(s);
}

void ExitProgram(Session& s) {
  DisarmF1Trap(s);
  s.console.StartEnding();
  s.console.ClearScreen();
  s.console.SetKeyLine(true);
  s.console.Flush();
  throw ProgramExit{0};
}

std::string CutNumberText(float value, int cut) {
  std::string text = NumberText(value);
  if (static_cast<int>(text.size()) > cut) text.resize(static_cast<std::size_t>(cut));
  return text;
}

bool KeepOrChange(Session& s, float& value, std::string_view label, int cut,
                  std::string_view change_prompt, std::string_view entry_prompt,
                  const std::function<void()>& before_new_entry) {
  Console& con = s.console;
  if (value != 0.0f) {
    con.WriteText(label, false);
    con.WriteText(CutNumberText(value, cut), false);
    std::string answer = con.ReadText(change_prompt);
    PollF1Trap(s);
    if (answer == "n" || answer == "N") return false;
    if (before_new_entry) before_new_entry();
  }
  value = con.ReadNumber(entry_prompt);
  PollF1Trap(s);
  return true;
}

void WriteHeading(Console& con, int row, int col, std::string_view heading) {
  con.MoveCursor(row, col);
  con.SetForeground(10);
  con.WriteText(heading, true);
  con.MoveCursor(row + 1, col);
  con.WriteText(std::string(heading.size(), '-'), true);
  con.SetForeground(7);
}

bool AskTryAnother(Session& s, int empty_lines) {
  for (;;) {
    for (int i = 0; i < empty_lines; ++i) s.console.WriteEmptyLine();
    const YesNo answer = YesNoAnswer(s.console.ReadText("Try another set of data (Y/N) > "));
    PollF1Trap(s);
    if (answer != YesNo::kNeither) return answer == YesNo::kYes;
  }
}

YesNo YesNoAnswer(std::string_view answer) {
  if (answer == "Y" || answer == "y") return YesNo::kYes;
  if (answer == "N" || answer == "n") return YesNo::kNo;
  return YesNo::kNeither;
}

}  // namespace quelbix
