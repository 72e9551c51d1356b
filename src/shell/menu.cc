/*
 * Draws the main menu, reads a choice and runs the calculation it names, over and over. Each pass
 * starts from a cleared screen, and the exit's number, the rows and the accepted range follow from
 * the size of the calculations span. The loop has no exit of its own: it is left by an exception
 * other than ReturnToMainMenu, such as ProgramExit.
 */
#include "shell/menu.h"

#include <string>

#include "shell/texts.h"

namespace quelbix {
namespace {

constexpr int kFrameColour = kLightGreen;
constexpr int kTitleColour = kLightRed;
constexpr int kTextColour = kWhite;

// The choices: one a calculation, from row 9 on every other row, then the
// exit, then the prompt for the choice two rows below it.
constexpr int kFirstChoiceRow = 9;
constexpr int kChoiceColumn = 17;
constexpr int kExitChoice = static_cast<int>(Calculations::extent) + 1;
// With four calculations the exit is choice 5 on row 9 + 2 * 4 = 17, and the prompt stands on row
// 19.
constexpr int kExitRow = kFirstChoiceRow + 2 * (kExitChoice - 1);
constexpr int kPromptRow = kExitRow + 2;
static_assert(kPromptRow < 23, "the choices fit inside the frame");

void FrameCharacter(Console& con, int row, int col, char cp437, bool end_line = false) {
  con.MoveCursor(row, col);
  con.WriteText(std::string_view(&cp437, 1), end_line);
}

void DrawFrame(Console& con) {
  con.SetForeground(kFrameColour);
  FrameCharacter(con, 2, 2, '\xC9');
  for (int c = 3; c <= 76; ++c) {
    FrameCharacter(con, 2, c, '\xCD');
    FrameCharacter(con, 23, c, '\xCD');
  }
  for (int r = 3; r <= 22; ++r) {
    FrameCharacter(con, r, 2, '\xBA');
    FrameCharacter(con, r, 77, '\xBA');
  }
  FrameCharacter(con, 2, 77, '\xBB');
  FrameCharacter(con, 23, 2, '\xC8');
  FrameCharacter(con, 23, 77, '\xBC', true);
}

void MenuPass(Session& s, Calculations calculations) {
  Console& con = s.console();
  con.ClearScreen();
  // Comes after the clear, since the next ClearScreen uses up the mark.
  con.LeaveScreenOutOfScrollback();
  DrawFrame(con);
  con.MoveCursor(5, 30);
  con.SetForeground(kTitleColour);
  con.WriteText(texts::kTitle, true);
  con.WriteEmptyLine();
  con.SetForeground(kTextColour);
  s.Checkpoint();
  ArmF1Trap(s);
  con.MoveCursor(7, kChoiceColumn);
  con.WriteText(texts::kFunctions, true);
  int row = kFirstChoiceRow;
  for (const Calculation& calculation : calculations) {
    con.MoveCursor(row, kChoiceColumn);
    con.WriteText(calculation.menu_line, true);
    row += 2;
  }
  con.MoveCursor(kExitRow, kChoiceColumn);
  con.WriteText(std::to_string(kExitChoice) + ". " + std::string(texts::kExitProgram), true);

  float MenuChoice = 0.0f;
  do {
    // Set again on each round, because a finished entry leaves the cursor on a later line; an
    // empty entry reads as 0 and is asked again.
    con.MoveCursor(kPromptRow, kChoiceColumn);
    MenuChoice = s.ReadNumber(texts::kChoicePrompt);
  } while (MenuChoice < 1.0f || MenuChoice > static_cast<float>(kExitChoice));
  con.WriteEmptyLine();

  // Exact comparisons: 2.5 runs nothing and the menu is drawn again.
  for (std::size_t choice = 1; choice <= calculations.size(); ++choice)
    if (MenuChoice == static_cast<float>(choice)) calculations[choice - 1].run(s);
  s.Checkpoint();
  if (MenuChoice == static_cast<float>(kExitChoice)) ExitProgram(s);
}

}  // namespace

void RunMainMenu(Session& s, Calculations calculations) {
  // Outside the loop, so a key line turned on with Ctrl+T is not switched off by the next pass.
  s.console().SetKeyLine(false);
  for (;;) {
    try {
      MenuPass(s, calculations);
    } catch (const ReturnToMainMenu&) {
      // Abandoned through the F1 options: a new pass from a cleared screen.
    }
  }
}

}  // namespace quelbix
