/*
 * Checks how the console edits, echoes and ends a single typed entry. Keys are queued first, then
 * a read call consumes them, and the returned text, the screen, the cursor and the count of beeps
 * are compared. ReadLineAt places the prompt at a row and column, "> " unless another is given,
 * and its scripts leave out the closing Enter; tests that call ReadNumber directly queue their
 * own. Rows 1 to 24 scroll, while row 25 belongs to the key line.
 */
#include <gtest/gtest.h>

#include "shell/console.h"
#include "support/dialogue.h"
#include "support/rows.h"

namespace quelbix {
namespace {

using namespace test;

// One entry by itself: the harness's console, its lines read with
// ReadLineAt.
class ReadEntryTest : public ::testing::Test, public Dialogue {};

TEST_F(ReadEntryTest, EditingKeys) {
  struct Case {
    const char* name;
    std::function<void(Dialogue&)> keys;
    const char* text;
  };
  using K = KeyCode;
  // Tab stops count from the start of the entry and not from the screen's edge: "ab" gets 6 blanks
  // although the prompt has shifted it by two columns, and 8 characters get 8 more. Backspace at
  // the start removes the character under the cursor, as Delete would. For the word keys ";"
  // separates words just as a blank does.
  const Case cases[] = {
      {"overwrite", [](auto& t) { t.Type("abc").Press(K::kHome).Type("x"); }, "xbc"},
      {"insert", [](auto& t) { t.Type("abc").Press(K::kHome).Press(K::kInsert).Type("xy"); }, "xyabc"},
      {"moving ends insert", [](auto& t) { t.Type("abc").Press(K::kHome).Press(K::kInsert).Press(K::kRight).Type("x"); }, "axc"},
      {"backspace", [](auto& t) { t.Type("abc").Press(K::kBackspace).Type("d"); }, "abd"},
      {"backspace at start", [](auto& t) { t.Type("abc").Press(K::kHome).Press(K::kBackspace); }, "bc"},
      {"delete", [](auto& t) { t.Type("abc").Press(K::kLeft, 2).Press(K::kDelete); }, "ac"},
      {"left at the start stays there", [](auto& t) { t.Type("abc").Press(K::kLeft, 4).Type("x"); }, "xbc"},
      {"right at end adds a blank", [](auto& t) { t.Type("ab").Press(K::kRight).Type("c"); }, "ab c"},
      {"end", [](auto& t) { t.Type("abc").Press(K::kHome).Press(K::kEnd).Type("d"); }, "abcd"},
      {"ctrl+left", [](auto& t) { t.Type("one two  three").Press(K::kCtrlLeft, 2).Type("T"); }, "one Two  three"},
      {"ctrl+right", [](auto& t) { t.Type("one two;three").Press(K::kHome).Press(K::kCtrlRight, 2).Type("T"); }, "one two;Three"},
      {"ctrl+end", [](auto& t) { t.Type("abcdef").Press(K::kLeft, 3).Press(K::kCtrlEnd).Type("x"); }, "abcx"},
      {"esc", [](auto& t) { t.Type("abcdef").Press(K::kEsc).Type("x"); }, "x"},
      {"tab", [](auto& t) { t.Type("ab").Press(K::kTab).Type("c"); }, "ab      c"},
      {"tab at a multiple of 8", [](auto& t) { t.Type("12345678").Press(K::kTab).Type("c"); }, "12345678        c"},
      {"function keys do nothing", [](auto& t) { t.Type("a"); t.Press(Key::Function(5)); t.Press(Key::Function(1)); t.Type("b"); }, "ab"},
      {"non-ASCII is ignored", [](auto& t) { t.Type("a"); t.Press(Key::Char(U'é')); t.Type("b"); }, "ab"},
  };
  for (const auto& c : cases) {
    // A new Dialogue for each case keeps insert mode, queued keys and screen contents from
    // reaching the next one.
    Dialogue t;
    c.keys(t);
    EXPECT_EQ(t.ReadLineAt(3, 1), c.text) << c.name;
    // The row is compared to its full width, so characters left behind by a deletion would show up
    // here.
    EXPECT_EQ(t.Row(3), Line(std::string("> ") + c.text)) << c.name;
  }
}

TEST_F(ReadEntryTest, DeletedCharactersAreBlankedOnTheScreen) {
  // The remaining four characters move left, and the two cells freed at the end have to be
  // blanked. Enter then goes to column 1, not back to the entry's column 10.
  Type("abcdef").Press(KeyCode::kHome).Press(KeyCode::kDelete, 2);
  EXPECT_EQ(ReadLineAt(5, 10), "cdef");
  EXPECT_EQ(Row(5), LineAt(10, "> cdef"));
  EXPECT_EQ(screen().CursorRow(), 6);
  EXPECT_EQ(screen().CursorCol(), 1);
}

TEST_F(ReadEntryTest, UpAndDownBeepAndChangeNothing) {
  Type("ab").Press(KeyCode::kUp).Press(KeyCode::kDown).Type("c");
  EXPECT_EQ(ReadLineAt(1, 1), "abc");
  EXPECT_EQ(beeps(), 2);
}

TEST_F(ReadEntryTest, TheLineHoldsAtMost255Characters) {
  Type(std::string(255, 'a')).Type("b");   // refused
  Press(KeyCode::kRight);                   // would add a blank: refused
  Press(KeyCode::kHome).Type("c");          // overwriting is fine
  Press(KeyCode::kInsert).Type("d");        // inserting is not
  std::string text = ReadLineAt(1, 1, "");
  EXPECT_EQ(text, "c" + std::string(254, 'a'));
  // One beep each for the "b" typed at the end, the Right that would append a blank, and the
  // inserted "d". Overwriting with "c" keeps the length at 255 and is silent.
  EXPECT_EQ(beeps(), 3);
}

TEST_F(ReadEntryTest, ATabThatWouldPassTheLimitIsRefusedWhole) {
  Type("z" + std::string(249, 'a')).Press(KeyCode::kTab);   // 6 blanks: 256 characters
  Press(KeyCode::kHome).Press(KeyCode::kRight).Press(KeyCode::kTab);  // overwrites 7: fine
  std::string text = ReadLineAt(1, 1, "");
  // The refused Tab adds nothing, not even the 5 blanks that would have fit. The second one starts
  // at offset 1 and overwrites up to offset 8, so the length stays 250.
  EXPECT_EQ(text, "z" + std::string(7, ' ') + std::string(242, 'a'));
  EXPECT_EQ(beeps(), 1);
}

TEST_F(ReadEntryTest, TypedLineWrapsAndScrollsLikeText) {
  console().MoveCursor(1, 1);
  console().WriteText("top", true);
  // The prompt's 8 characters leave room for 72 on the row, so 5 of the 77 wrap. The wrap scrolls
  // once and Enter scrolls again, which takes the prompt from row 24 to row 22.
  Type(std::string(75, 'x') + "yz");
  EXPECT_EQ(ReadLineAt(24, 1, "prompt: "), std::string(75, 'x') + "yz");
  EXPECT_EQ(Row(22), Line("prompt: " + std::string(72, 'x')));
  EXPECT_EQ(Row(23), Line("xxxyz"));
  EXPECT_EQ(Row(24), Line());
  EXPECT_EQ(screen().CursorRow(), 24);
  EXPECT_EQ(screen().CursorCol(), 1);
  EXPECT_EQ(Row(1), Line());  // "top" was scrolled away twice over
}

TEST_F(ReadEntryTest, ALineThatFillsRowEndsOnTheNextRow) {
  // Prompt and text make exactly 80 columns. The cursor waits past the end without wrapping, so
  // Enter moves down one row and leaves no empty row between.
  Type(std::string(78, 'x'));
  EXPECT_EQ(ReadLineAt(10, 1), std::string(78, 'x'));
  EXPECT_EQ(screen().CursorRow(), 11);
  EXPECT_EQ(screen().CursorCol(), 1);
}

TEST_F(ReadEntryTest, CtrlTTogglesTheKeyLine) {
  // Starts from a known state, since Ctrl+T flips whatever is set.
  console().SetKeyLine(false);
  Type("a").Press(KeyCode::kCtrlT);
  EXPECT_EQ(ReadLineAt(1, 1), "a");
  EXPECT_EQ(Row(25), Line(kKeyLine));
  Type("b").Press(KeyCode::kCtrlT);
  EXPECT_EQ(ReadLineAt(2, 1), "b");
  EXPECT_EQ(Row(25), Line());
}

// A prompt that ends in column 80 leaves the cursor past the end of the row:
// the first typed character wraps (and on row 24 scrolls), and Enter goes to
// the row after the typed text.
TEST_F(ReadEntryTest, LineStartingPastTheEndOfTheRow) {
  for (int row : {10, 24}) {
    Dialogue t;
    t.Type("42");
    // From column 3, 78 characters end exactly in column 80.
    std::string prompt(78, 'p');
    EXPECT_EQ(t.ReadLineAt(row, 3, prompt), "42") << row;
    int typed_row = row == 24 ? 23 : row + 1;  // on row 24 it scrolled twice
    EXPECT_EQ(t.Row(typed_row - 1), Line("  " + prompt)) << row;
    EXPECT_EQ(t.Row(typed_row), Line("42")) << row;
    EXPECT_EQ(t.screen().CursorRow(), row == 24 ? 24 : row + 2) << row;
    EXPECT_EQ(t.screen().CursorCol(), 1) << row;
  }
}

TEST_F(ReadEntryTest, TypedTextAndMessagesTakeTheCurrentColour) {
  console().SetForeground(kLightGreen);
  Type("x").Press(KeyCode::kEnter).Type("1").Press(KeyCode::kEnter);
  console().MoveCursor(1, 1);
  EXPECT_EQ(console().ReadNumber("> "), 1.0f);
  // Row 2 is the empty row before the message, so it is left out. Columns 1 to 3 cover the prompt
  // and the typed character on rows 1 and 4.
  for (int r : {1, 3, 4}) {
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(screen().At(r, c).colour, kLightGreen) << r << "," << c;
  }
  EXPECT_EQ(Row(3), Line(kRedoFromStart));
}

TEST_F(ReadEntryTest, RefusedLineIsTypedAgainBelowTheMessage) {
  Type("x").Press(KeyCode::kEnter).Type("1E39").Press(KeyCode::kEnter).Type(" 42 ").Press(KeyCode::kEnter);
  // Only the first prompt keeps column 40; after a refusal it is written again from column 1.
  // Enter, an empty row and the message put the second attempt on row 6, and the additional
  // overflow message puts the third on row 10.
  console().MoveCursor(3, 40);
  EXPECT_EQ(console().ReadNumber("Number? "), 42.0f);
  EXPECT_EQ(Row(3), LineAt(40, "Number? x"));
  EXPECT_EQ(Row(4), Line());
  EXPECT_EQ(Row(5), Line(kRedoFromStart));
  EXPECT_EQ(Row(6), Line("Number? 1E39"));
  EXPECT_EQ(Row(7), Line());
  EXPECT_EQ(Row(8), Line(kOverflow));
  EXPECT_EQ(Row(9), Line(kRedoFromStart));
  EXPECT_EQ(Row(10), Line("Number?  42"));
  EXPECT_EQ(screen().CursorRow(), 11);
}

TEST_F(ReadEntryTest, CtrlCBreaksAfterTheTypedTextAndWaitsForAKey) {
  // The cursor is at the start of the text when Ctrl+C comes, yet the break message must follow
  // the "f" and not overwrite the entry. The "q" is the key that the final wait consumes.
  Type("abcdef").Press(KeyCode::kHome).Press(KeyCode::kCtrlC).Type("q");
  console().MoveCursor(2, 1);
  try {
    console().ReadText("> ");
    // Reached if ReadText returns normally; without it a missing exception would skip the status
    // check unnoticed.
    FAIL() << "Ctrl+C must end the program";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, kBreakExitStatus);
  }
  EXPECT_EQ(Row(2), Line("> abcdef" + kBreak));
  EXPECT_EQ(Row(3), Line(kHitAnyKey));
  EXPECT_EQ(screen().CursorRow(), 4);
  // Shows that the "q" was really taken, so the program did wait before ending.
  EXPECT_TRUE(ScriptDone());
}

}  // namespace
}  // namespace quelbix
