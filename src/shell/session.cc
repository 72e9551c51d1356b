/*
 * Reads a calculation's entries through the console and polls for F1 after each. The options
 * prompt runs inside whichever poll finds the press. Choosing the menu or the exit there unwinds
 * the calculation by exception.
 */
#include "shell/session.h"

#include "shell/texts.h"

namespace quelbix {

Session::Session(Console& c) : console_(c) {
  // The hook holds this session's address, so the console must not poll once the session is gone.
  console_.SetPollHook([this] { PollF1Trap(*this); });
}

float Session::ReadNumber(std::string_view prompt) {
  const float value = console_.ReadNumber(prompt);
  Checkpoint();
  return value;
}

std::string Session::ReadText(std::string_view prompt) {
  std::string text = console_.ReadText(prompt);
  Checkpoint();
  return text;
}

std::pair<float, float> Session::ReadTwoNumbers(std::string_view prompt) {
  const auto values = console_.ReadTwoNumbers(prompt);
  Checkpoint();
  return values;
}

void Session::EnterValue(float WorkingValues::*field, std::string_view prompt) {
  Store(field, console_.ReadNumber(prompt));
}

bool Session::EnterValue(float WorkingValues::*field, std::string_view prompt, bool (*accepts)(float)) {
  const float value = console_.ReadNumber(prompt);
  if (!accepts(value)) {
    Checkpoint();
    return false;
  }
  Store(field, value);
  return true;
}

void Session::Store(float WorkingValues::*field, float value) {
  values_.*field = value;
  Checkpoint();
}

void ArmF1Trap(Session& s) { s.console().trap().Arm(); }

void DisarmF1Trap(Session& s) { s.console().trap().Disarm(); }

void RunOptionsPrompt(Session& s) {
  // Disarmed before the read, whose own poll could otherwise open this prompt inside itself.
  DisarmF1Trap(s);
  float OptionChoice = 0.0f;
  do {
    OptionChoice = s.console().ReadNumber(texts::kOptionsPrompt);
  } while (OptionChoice < 1.0f || OptionChoice > 3.0f);
  // An entry of 2.5 is in range but equals neither 2 nor 3, so it continues like 1.
  if (OptionChoice == 2.0f) throw ReturnToMainMenu{};
  if (OptionChoice == 3.0f) ExitProgram(s);
  ArmF1Trap(s);
}

void ExitProgram(Session& s) {
  Console& con = s.console();
  DisarmF1Trap(s);
  // Comes before the clear, so that the cleared screen is already drawn in the ending colours.
  con.StartEnding();
  con.ClearScreen();
  con.SetKeyLine(true);
  con.Flush();
  throw ProgramExit{0};
}

}  // namespace quelbix
