#include <gtest/gtest.h>

#include "shell/menu.h"
#include "support/dialogue.h"
#include "support/rows.h"

namespace quelbix {
namespace {

using namespace test;

// Row 20 of the menu with text from column 1 over the frame's left side.
std::string OverFrame(std::string text) {
  text.resize(76, ' ');
  return Line(text + "║");
}

TEST(F1Trap, PressWhileTypingTheChoiceIsActedUponAfterTheEntry) {
  Dialogue d;
  Screen prompt;
  d.Type("3").F1().Type("5").Enter().Snap(prompt).Enter("3");
  EXPECT_EQ(d.Run(), 0);
  // F1 never reaches the line.
  EXPECT_EQ(prompt.RowText(19), Line(" ║              " + kChoicePrompt + "35" + std::string(45, ' ') + "║"));
  EXPECT_EQ(prompt.RowText(20), OverFrame(kOptionsPrompt));
  EXPECT_EQ(prompt.CursorRow(), 20);
  EXPECT_EQ(prompt.CursorCol(), 1 + static_cast<int>(kOptionsPrompt.size()));  // right after the prompt
  // Option 3 ends the program like choice 5.
  for (int r = 1; r <= 24; ++r) EXPECT_EQ(d.Row(r), Line()) << r;
  EXPECT_TRUE(d.screen().KeyLineOn());
}

// Only F1 is caught: the other function keys, and Ctrl+A (the byte 1, as
// F1 is function key 1), reach the line, which ignores them.
TEST(F1Trap, OtherFunctionKeysAndControlKeysBringNoPrompt) {
  Dialogue d;
  Screen typed;
  d.Type("5");
  for (int n = 2; n <= 12; ++n) d.Press(Key::Function(n));
  d.Press(Key{KeyCode::kOther, 1}).Snap(typed).Enter();
  EXPECT_EQ(d.Run(), 0);  // choice 5, with no options prompt to answer
  EXPECT_EQ(typed.RowText(19), Line(" ║              " + kChoicePrompt + "5" + std::string(46, ' ') + "║"));
}

// The screen the program ends on: cleared, with the function-key line.
void ExpectTheEnd(const Dialogue& d) {
  for (int r = 1; r <= 24; ++r) EXPECT_EQ(d.Row(r), Line()) << r << d.Dump();
  EXPECT_EQ(d.Row(25), Line(kKeyLine));
}

TEST(F1Trap, ContinueCarriesOutTheTypedChoice) {
  Dialogue d;
  Screen prompt;
  d.Type("5").F1().Enter().Type("1").Snap(prompt).Enter();
  EXPECT_EQ(d.Run(), 0);
  EXPECT_EQ(prompt.RowText(19), Line(" ║              " + kChoicePrompt + "5" + std::string(46, ' ') + "║"));
  EXPECT_EQ(prompt.RowText(20), OverFrame(kOptionsPrompt + "1"));
  ExpectTheEnd(d);  // choice 5, carried out after the prompt
}

TEST(F1Trap, MainMenuDrawsTheMenuAgain) {
  Dialogue d;
  Screen menu;
  d.Type("5").F1().Enter().Enter("2").Snap(menu);
  EXPECT_EQ(d.Run(), std::nullopt);  // choice 5 was abandoned
  EXPECT_EQ(menu.RowText(19), Line(" ║              " + kChoicePrompt + std::string(47, ' ') + "║"));
  EXPECT_EQ(menu.RowText(20), Line(" ║" + std::string(74, ' ') + "║"));
  EXPECT_EQ(menu.CursorRow(), 19);
  EXPECT_EQ(menu.CursorCol(), 30);
  EXPECT_TRUE(d.console().trap().Armed());
}

TEST(F1Trap, AnswersOutOfRangeAskAgainAndBetweenWholeNumbersContinue) {
  for (const char* answer : {"1.5", "2.5"}) {
    Dialogue d;
    d.Type("5").F1().Enter().Enter("0").Enter("0.5").Enter("3.5").Enter("4").Enter("x").Enter(answer);
    EXPECT_EQ(d.Run(), 0) << answer;  // continued, then choice 5
  }
  Dialogue d;
  Screen screen;
  d.Type("5").F1().Enter().Enter("0").Enter("4").Enter("x").Snap(screen);
  d.Run();
  // Each answer's line end leaves the next prompt in column 1; the refused
  // "x" skips a line (the frame's bottom row) and scrolls the screen by one.
  EXPECT_EQ(screen.RowText(19), OverFrame(kOptionsPrompt + "0"));
  EXPECT_EQ(screen.RowText(20), OverFrame(kOptionsPrompt + "4"));
  EXPECT_EQ(screen.RowText(21), OverFrame(kOptionsPrompt + "x"));
  std::string bottom = " ╚";
  for (int i = 0; i < 74; ++i) bottom += "═";
  EXPECT_EQ(screen.RowText(22), Line(bottom + "╝"));
  EXPECT_EQ(screen.RowText(23), Line(kRedoFromStart));
  EXPECT_EQ(screen.RowText(24), Line(kOptionsPrompt));
}

TEST(F1Trap, SeveralPressesBringOnePrompt) {
  Dialogue d;
  Screen screen;
  d.Type("5").F1().F1().F1().Enter().F1().F1().Snap(screen).Enter("1");
  EXPECT_EQ(d.Run(), 0);
  EXPECT_EQ(screen.RowText(20), OverFrame(kOptionsPrompt));
  EXPECT_EQ(screen.RowText(21), Line(" ║" + std::string(74, ' ') + "║"));
}

TEST(F1Trap, PressDuringThePromptDoesNothing) {
  Dialogue d;
  Screen prompt;
  d.Type("5").F1().Enter().Type("1").F1().Snap(prompt).Enter();
  EXPECT_EQ(d.Run(), 0);
  // The press reaches neither the line nor a second prompt.
  EXPECT_EQ(prompt.RowText(20), OverFrame(kOptionsPrompt + "1"));
  EXPECT_EQ(prompt.RowText(21), Line(" ║" + std::string(74, ' ') + "║"));
  EXPECT_EQ(prompt.CursorRow(), 20);
  EXPECT_EQ(prompt.CursorCol(), 2 + static_cast<int>(kOptionsPrompt.size()));  // right after the "1"
  ExpectTheEnd(d);
}

TEST(F1Trap, AbandoningManyTimesLeavesNothingBehind) {
  Dialogue d;
  for (int i = 0; i < 2000; ++i) d.Type("4").F1().Enter().Enter("2");
  Screen menu;
  d.Snap(menu).Enter("5");
  EXPECT_EQ(d.Run(), 0);
  EXPECT_EQ(menu.RowText(19), Line(" ║              " + kChoicePrompt + std::string(47, ' ') + "║"));
}

// A long computation polls between its steps; a press caught by the keyboard
// layer in the middle of it brings the prompt at the next poll.
TEST(F1Trap, BusyStepIsInterruptedBetweenRounds) {
  for (const char* answer : {"1", "2"}) {
    Dialogue d;
    Session& s = d.session();
    long rounds = 0;
    bool abandoned = false;
    d.Then([&] {
       ArmF1Trap(s);
       s.console().MoveCursor(3, 1);
       s.console().WriteText("working", false);
       try {
         for (long i = 0; i < 1000000; ++i) {
           PollF1Trap(s);
           if (i == 500000) s.console().trap().Catch();  // the keyboard thread sees F1
           ++rounds;
         }
       } catch (const ReturnToMainMenu&) {
         abandoned = true;
       }
     })
        .Enter(answer);
    d.Run();
    EXPECT_EQ(d.Row(3), OverFrame(std::string("working") + kOptionsPrompt + answer)) << answer;
    if (std::string(answer) == "1") {
      EXPECT_EQ(rounds, 1000000);
    } else {
      EXPECT_TRUE(abandoned);
      EXPECT_EQ(rounds, 500001);
    }
  }
}

// After Ctrl+C the trap no longer takes F1: pressed at "Hit any key to
// return to system" it is that key, and the program ends, also when a press
// was pending as the line was broken off.
TEST(F1Trap, F1AtHitAnyKeyEndsTheProgram) {
  for (bool pending : {false, true}) {
    SCOPED_TRACE(pending ? "F1 pending" : "no F1 pending");
    Dialogue d;
    Screen waiting;
    d.Type("4");
    if (pending) d.F1();
    d.Press(KeyCode::kCtrlC).Snap(waiting).F1();
    EXPECT_EQ(d.Run(), kBreakExitStatus);
    EXPECT_EQ(waiting.RowText(20), OverFrame(kHitAnyKey));
  }
}

TEST(F1Trap, PressBeforeTheMenuArmsTheTrapIsIgnoredByTheFirstEntry) {
  Dialogue d;
  Screen before_exit;
  d.PressAtStart(Key::Function(1)).Type("5").Then([&] { before_exit = d.screen(); }).Enter();
  EXPECT_EQ(d.Run(), 0);  // no options prompt: choice 5 ends the program
  EXPECT_EQ(before_exit.RowText(19), Line(" ║              " + kChoicePrompt + "5" + std::string(46, ' ') + "║"));
}

}  // namespace
}  // namespace quelbix
