/*
 * Plays scripted keys against the main menu and compares the resulting screen rows, cursor and
 * colours with expected ones. A Dialogue gathers the keys first and Run then plays them, giving
 * the exit status, or nullopt when the script runs out while the program still waits for input.
 * Snap marks a point in the script, so its Screen is filled during Run and must not be read
 * earlier. Expected rows come from kMenu, Framed and Line.
 */
#include "shell/menu.h"

#include <gtest/gtest.h>

#include "support/dialogue.h"
#include "support/rows.h"

namespace quelbix {
namespace {

using namespace test;

// The corners stand in columns 2 and 77, with 74 line characters between them. Those are appended
// one by one because "═" takes several bytes in UTF-8, which std::string(74, c) cannot repeat.
// Both borders must stay defined above kMenu, whose initialization reads them.
const std::string kTop = " ╔" + [] { std::string s; for (int i = 0; i < 74; ++i) s += "═"; return s; }() + "╗";
const std::string kBottom = " ╚" + [] { std::string s; for (int i = 0; i < 74; ++i) s += "═"; return s; }() + "╝";

// A row inside the frame: "║" in columns 2 and 77, `text` from column `col`.
std::string Framed(int col = 0, std::string text = "") {
  // The inner part starts at screen column 3, so column 17 is offset 14. The replacement counts
  // bytes: text needs one byte per column and must end by column 76, or the right border would
  // shift.
  std::string inner(74, ' ');
  if (col > 0) inner.replace(static_cast<std::size_t>(col - 3), text.size(), text);
  return Line(" ║" + inner + "║");
}

// Row r of the screen is element r - 1. Row 19 holds the prompt with no answer typed after it.
const std::string kMenu[25] = {
    Line(),
    Line(kTop),
    Framed(),
    Framed(),
    Framed(30, kTitle),
    Framed(),
    Framed(17, kFunctions),
    Framed(),
    Framed(17, std::string(kCalculations[0].menu_line)),
    Framed(),
    Framed(17, std::string(kCalculations[1].menu_line)),
    Framed(),
    Framed(17, std::string(kCalculations[2].menu_line)),
    Framed(),
    Framed(17, std::string(kCalculations[3].menu_line)),
    Framed(),
    Framed(17, "5. " + kExitProgram),
    Framed(),
    Framed(17, kChoicePrompt),
    Framed(),
    Framed(),
    Framed(),
    Line(kBottom),
    Line(),
    Line(),
};

// With except_row left at 0 no row is skipped, as rows count from 1. Tests that leave an answer on
// row 19 skip that row and check it themselves.
void ExpectMenu(const Dialogue& d, int except_row = 0) {
  for (int r = 1; r <= 25; ++r)
    if (r != except_row) {
      EXPECT_EQ(d.Row(r), kMenu[r - 1]) << "row " << r << d.Dump();
    }
}

TEST(MainMenu, StartShowsTheFramedMenuWithItsColours) {
  Dialogue d;
  d.Run();
  ExpectMenu(d);
  EXPECT_EQ(d.CursorRow(), 19);
  EXPECT_EQ(d.CursorCol(), 30);
  EXPECT_EQ(d.RowColours(2), Colours({{kWhite, 1}, {kLightGreen, 76}, {kWhite, 3}}));
  EXPECT_EQ(d.RowColours(3), Colours({{kWhite, 1}, {kLightGreen, 1}, {kWhite, 74}, {kLightGreen, 1}, {kWhite, 3}}));
  // The runs add up to the 80 columns: 27 blanks fill columns 3 to 29, and the 19 characters of
  // the title start at column 30.
  EXPECT_EQ(d.RowColours(5), Colours({{kWhite, 1}, {kLightGreen, 1}, {kWhite, 27}, {kLightRed, 19}, {kWhite, 28}, {kLightGreen, 1}, {kWhite, 3}}));
  EXPECT_EQ(d.RowColours(9), Colours({{kWhite, 1}, {kLightGreen, 1}, {kWhite, 74}, {kLightGreen, 1}, {kWhite, 3}}));
  EXPECT_EQ(d.RowColours(23), Colours({{kWhite, 1}, {kLightGreen, 76}, {kWhite, 3}}));
  EXPECT_FALSE(d.screen().KeyLineOn());
}

TEST(MainMenu, ChoiceFiveClearsTheScreenShowsTheKeyLineAndExitsWithZero) {
  Dialogue d;
  d.Enter("5");
  EXPECT_EQ(d.Run(), 0);
  for (int r = 1; r <= 24; ++r) EXPECT_EQ(d.Row(r), Line()) << r;
  EXPECT_EQ(d.Row(25), Line(kKeyLine));
}

// Ctrl+T at the menu shows the key line; the calculation's cleared screen
// keeps it, text and colours, as the menu showed it.
TEST(MainMenu, TheKeyLineShownByCtrlTStaysOnTheNextClearedScreen) {
  Dialogue d;
  Screen menu;
  d.Press(KeyCode::kCtrlT).Snap(menu).Enter("2");
  d.Run();
  EXPECT_EQ(menu.RowText(25), Line(kKeyLine));
  EXPECT_EQ(d.Row(2), LineAt(25, "Calculation of Direct Labor Hours")) << d.Dump();
  EXPECT_EQ(d.Row(25), menu.RowText(25));
  EXPECT_EQ(d.RowColours(25), test::RowColours(menu, 25));
}

TEST(MainMenu, ChoiceJustBelowFiveIsFive) {
  Dialogue d;
  // Near 5, single-precision values lie about 4.8E-07 apart, so 4.99999999 rounds to exactly 5.
  d.Enter("4.99999999");
  EXPECT_EQ(d.Run(), 0);
}

TEST(MainMenu, OutOfRangeChoicesAskAgainAtTheSamePlaceKeepingOldCharacters) {
  // The first entry is itself out of range, so the second is typed over it: "-1" leaves
  // "-1345678", and an empty answer leaves "12345678".
  for (const char* answer : {"0", "6", "-1", ""}) {
    Dialogue d;
    d.Enter("12345678").Enter(answer);
    EXPECT_EQ(d.Run(), std::nullopt);
    // The prompt is written over itself; the rest of the earlier answer stays.
    std::string typed = std::string(answer) + std::string("12345678").substr(std::string(answer).size());
    EXPECT_EQ(d.Row(19), Framed(17, kChoicePrompt + typed)) << answer;
    EXPECT_EQ(d.CursorRow(), 19);
    EXPECT_EQ(d.CursorCol(), 30);
    ExpectMenu(d, 19);
  }
}

TEST(MainMenu, ChoicesBetweenTheWholeNumbersRunNothing) {
  Dialogue d;
  Screen after;
  // 2.5 is within the range, so it is not asked again over the old answer; the menu is back with
  // row 19 free of typed text.
  d.Enter("2.5").Snap(after).Enter("5");
  EXPECT_EQ(d.Run(), 0);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(after.RowText(r), kMenu[r - 1]) << r;
}

TEST(MainMenu, ChoicesAreReadAsNumbers) {
  for (const char* answer : {" 3", "3e0", "3 ", "+3"}) {
    Dialogue d;
    Screen first;
    d.Enter(answer).Snap(first);
    d.Run();
    EXPECT_EQ(first.RowText(2), test::LineAt(15, "Item Cost Calculation and Sensitivity Analysis")) << answer;
  }
}

TEST(MainMenu, NotANumberIsRedoneBelowTheEntry) {
  Dialogue d;
  Screen redo;
  d.Enter("abc").Snap(redo).Enter("1,2");
  d.Run();
  EXPECT_EQ(redo.RowText(19), Framed(17, kChoicePrompt + "abc"));
  EXPECT_EQ(redo.RowText(20), Framed());
  // The message and the new prompt start in column 1 and cover the frame's left side; 15 + 61 and
  // 13 + 63 characters both reach column 76, so the right side in 77 survives.
  EXPECT_EQ(redo.RowText(21), Line(kRedoFromStart + std::string(61, ' ') + "║"));
  EXPECT_EQ(redo.RowText(22), Line(kChoicePrompt + std::string(63, ' ') + "║"));
  EXPECT_EQ(redo.CursorRow(), 22);
  EXPECT_EQ(redo.CursorCol(), 14);
  // "1,2" is two numbers for one value: refused again, lower down, and the
  // message scrolls the screen by one row.
  EXPECT_EQ(d.Row(21), Line(kChoicePrompt + "1,2" + std::string(60, ' ') + "║"));
  EXPECT_EQ(d.Row(22), Line(kBottom));
  EXPECT_EQ(d.Row(23), Line(kRedoFromStart));
  EXPECT_EQ(d.Row(24), Line(kChoicePrompt));
  EXPECT_EQ(d.CursorRow(), 24);
  EXPECT_EQ(d.CursorCol(), 14);
}

TEST(MainMenu, AfterARedoAnOutOfRangeChoiceGoesBackToRow19) {
  Dialogue d;
  // The redo prompt stands on row 22, but refusing 9 is the menu's own doing, and the menu asks at
  // its fixed place.
  d.Enter("abc").Enter("9");
  d.Run();
  EXPECT_EQ(d.CursorRow(), 19);
  EXPECT_EQ(d.CursorCol(), 30);
}

TEST(MainMenu, OverflowIsReportedBeforeRedo) {
  Dialogue d;
  // 1E39 exceeds the largest float, about 3.4E+38. The extra message pushes the new prompt down to
  // row 23, where it covers the first 13 columns of the bottom border and leaves 63 line
  // characters before the corner.
  d.Enter("1E39");
  d.Run();
  EXPECT_EQ(d.Row(21), Line(kOverflow + std::string(68, ' ') + "║"));
  EXPECT_EQ(d.Row(22), Line(kRedoFromStart + std::string(61, ' ') + "║"));
  std::string rule;
  for (int i = 0; i < 63; ++i) rule += "═";
  EXPECT_EQ(d.Row(23), Line(kChoicePrompt + rule + "╝"));
}

// The menu knows no calculation: it offers and runs the table it is given,
// and comes back after the one chosen.
TEST(MainMenu, OffersAndRunsTheTableItIsGiven) {
  // Static, so that the lambdas can set it without a capture. It keeps its value if the test is
  // repeated in one process, hence the reset before the run.
  static int ran = 0;
  static constexpr Calculation kTable[] = {
      {"1. First", [](Session&) { ran = 1; }},
      {"2. Second", [](Session&) { ran = 2; }},
      {"3. Third", [](Session& s) { ran = 3; s.console().WriteText("third ran", true); s.ReadText("> "); }},
      {"4. Fourth", [](Session&) { ran = 4; }},
  };
  ran = 0;
  Dialogue d{Calculations(kTable)};
  Screen menu, third;
  // The second snapshot falls while the third entry waits in ReadText; the empty Enter then lets
  // it return to the menu.
  d.Snap(menu).Enter("3").Snap(third).Enter();
  d.Run();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(menu.RowText(9 + 2 * i), Framed(17, kTable[i].menu_line.data()));
  EXPECT_EQ(menu.RowText(17), Framed(17, "5. " + kExitProgram));
  EXPECT_EQ(ran, 3);
  std::string written = "third ran";  // below the choice, over the frame's left side
  written.resize(76, ' ');
  // The frame's right side is still there, so the menu does not clear the screen before running a
  // calculation.
  EXPECT_EQ(third.RowText(21), Line(written + "║")) << DumpScreen(third);
  EXPECT_EQ(d.Row(19), Framed(17, kChoicePrompt));  // the menu again
}

}  // namespace
}  // namespace quelbix
