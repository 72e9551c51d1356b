#include "shell/console.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "shell/session.h"
#include "support/dialogue.h"
#include "support/rows.h"

namespace quelbix {
namespace {

using namespace test;


class ConsoleTest : public ::testing::Test {
 protected:
  F1Trap trap;
  NoKeys keys;
  Console con{keys, trap};
  std::string Row(int r) const { return con.screen().RowText(r); }
};

TEST_F(ConsoleTest, FitRuleMovesATextThatDoesNotFitToTheNextLine) {
  con.MoveCursor(3, 75);
  con.WriteText("1234567", false);  // 7 characters, 6 columns left
  EXPECT_EQ(Row(3), Line());
  EXPECT_EQ(Row(4), Line("1234567"));

  con.MoveCursor(6, 75);
  con.WriteText("123456", false);  // fits exactly
  EXPECT_EQ(Row(6), LineAt(75, "123456"));
  EXPECT_EQ(con.screen().CursorCol(), 81);
  con.WriteText("", false);  // an empty text fits anywhere
  EXPECT_EQ(con.screen().CursorRow(), 6);
  con.screen().PutChar('x');  // the next character wraps
  EXPECT_EQ(Row(7), Line("x"));
}

TEST_F(ConsoleTest, LongTextFromColumnOneWraps) {
  std::string text(100, 'a');
  con.MoveCursor(2, 1);
  con.WriteText(text, true);
  EXPECT_EQ(Row(2), Line(std::string(80, 'a')));
  EXPECT_EQ(Row(3), Line(std::string(20, 'a')));
  EXPECT_EQ(con.screen().CursorRow(), 4);
  EXPECT_EQ(con.screen().CursorCol(), 1);
}

TEST_F(ConsoleTest, FitRuleCountsTheTrailingBlankOfANumber) {
  con.MoveCursor(1, 77);
  con.WriteNumber(123.0f, false);  // " 123 " is 5 characters, 4 columns left
  EXPECT_EQ(Row(1), Line());
  EXPECT_EQ(Row(2), Line(" 123"));
  con.MoveCursor(5, 77);
  con.WritePicture("########", 5.0f, false);  // pictures ignore the fit rule
  EXPECT_EQ(Row(5), LineAt(77, "    "));
  EXPECT_EQ(Row(6), Line("   5"));
}

TEST_F(ConsoleTest, LineEndOnRow24ScrollsTheTextWindowOnly) {
  con.SetKeyLine(true);
  con.MoveCursor(1, 1);
  con.WriteText("first", true);
  con.MoveCursor(24, 1);
  con.WriteText("last", false);
  con.WriteText("", true);
  EXPECT_EQ(Row(1), Line());  // "first" scrolled away
  EXPECT_EQ(Row(23), Line("last"));
  EXPECT_EQ(Row(24), Line());
  EXPECT_EQ(Row(25), Line(kKeyLine));
  EXPECT_EQ(con.screen().CursorRow(), 24);
  EXPECT_EQ(con.screen().CursorCol(), 1);
}

TEST_F(ConsoleTest, KeyLineAndClearScreen) {
  con.SetKeyLine(false);
  con.MoveCursor(4, 9);
  con.SetForeground(kLightGreen);
  con.WriteText("x", false);
  con.ClearScreen();
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(Row(r), Line()) << r;
  EXPECT_EQ(con.screen().CursorRow(), 1);
  EXPECT_EQ(con.screen().CursorCol(), 1);
  EXPECT_EQ(con.screen().Foreground(), kLightGreen);  // clearing keeps the colour
  con.SetKeyLine(true);
  EXPECT_EQ(Row(25), Line(kKeyLine));
  EXPECT_EQ(con.screen().CursorRow(), 1);  // the cursor does not move
}

TEST_F(ConsoleTest, TextTakesTheCurrentColour) {
  con.MoveCursor(1, 1);
  con.SetForeground(kLightRed);
  con.WriteText("ab", false);
  con.SetForeground(kWhite);
  con.WriteText("c", false);
  EXPECT_EQ(con.screen().At(1, 1).colour, kLightRed);
  EXPECT_EQ(con.screen().At(1, 2).colour, kLightRed);
  EXPECT_EQ(con.screen().At(1, 3).colour, kWhite);
}

}  // namespace
}  // namespace quelbix

namespace quelbix {
namespace {

// Remembers the text of row 1 at every Present.
struct RecordingDisplay : Display {
  void Present(const Screen& screen) override { shown.push_back(screen.RowText(1).substr(0, 10)); }
  void Redraw(const Screen& screen) override { Present(screen); }
  void Beep() override {}
  std::vector<std::string> shown;
};

// A clock that moves only when told.
struct SteppedClock : Clock {
  TimePoint Now() const override { return now; }
  TimePoint now{};
};

TEST(ConsoleDisplay, APollShowsWhatWasWrittenBeforeALongComputation) {
  using std::chrono::milliseconds;
  F1Trap trap;
  NoKeys keys;
  RecordingDisplay display;
  SteppedClock clock;
  clock.now += milliseconds(1000);
  Console con(keys, trap, &display, &clock);
  Session s(con);
  con.MoveCursor(1, 1);
  con.WriteText("first", false);   // shown at once: nothing was shown for long
  clock.now += milliseconds(14);
  con.WriteText(" second", false);  // too soon after: held back
  ASSERT_EQ(display.shown.size(), 1u);
  EXPECT_EQ(display.shown.back(), "first     ");
  PollF1Trap(s);  // too soon still
  EXPECT_EQ(display.shown.size(), 1u);
  clock.now += milliseconds(1);
  PollF1Trap(s);  // a computation's poll, 15 ms after the first was shown
  ASSERT_EQ(display.shown.size(), 2u);
  EXPECT_EQ(display.shown.back(), "first seco");
  clock.now += milliseconds(100);
  PollF1Trap(s);  // nothing new to show
  EXPECT_EQ(display.shown.size(), 2u);
}

}  // namespace
}  // namespace quelbix
