#include "shell/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "support/vt_interpreter.h"

namespace quelbix {
namespace {

using testing::VtInterpreter;

void Write(Screen& s, std::string_view text) {
  for (char c : text) s.PutChar(static_cast<std::uint8_t>(c));
}

// The main menu as the program draws it.
Screen MenuScreen() {
  Screen s;
  s.SetKeyLine(false);
  s.Clear();
  s.SetForeground(10);
  auto put = [&s](int row, int col, std::uint8_t ch) {
    s.MoveCursor(row, col);
    s.PutChar(ch);
  };
  put(2, 2, 201);
  for (int c = 3; c <= 76; ++c) {
    put(2, c, 205);
    put(23, c, 205);
  }
  for (int r = 3; r <= 22; ++r) {
    put(r, 2, 186);
    put(r, 77, 186);
  }
  put(2, 77, 187);
  put(23, 2, 200);
  put(23, 77, 188);
  s.LineEnd();
  s.MoveCursor(5, 30);
  s.SetForeground(12);
  Write(s, "Q U E L B I X   2.0");
  s.LineEnd();
  s.LineEnd();
  s.SetForeground(7);
  s.MoveCursor(7, 17);
  Write(s, "Functions:");
  const char* lines[] = {"1. MPF determination from empirical data", "2. Find direct labor hours",
                         "3. Determine item cost and sensitivity",
                         "4. Compare MANUFACTURE and PURCHASE options", "5. Exit program"};
  int row = 9;
  for (const char* line : lines) {
    s.MoveCursor(row, 17);
    Write(s, line);
    row += 2;
  }
  s.MoveCursor(19, 17);
  Write(s, "Type choice: ");
  return s;
}

std::string ExpectedText(const Screen& s, int row, bool utf8) {
  if (utf8) return s.RowText(row);
  std::string text;
  for (int c = 1; c <= Screen::kCols; ++c) {
    std::uint8_t ch = s.At(row, c).ch;
    text += ch == 205 ? "-" : ch == 186 ? "|" : (ch == 201 || ch == 187 || ch == 200 || ch == 188) ? "+" : Cp437ToUtf8(ch);
  }
  return text;
}

// The terminal's number for each of the program's colours: black, blue,
// green, cyan, red, magenta, brown, white, then the light ones.
constexpr int kTerminalColour[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

std::string ExpectedColours(const Screen& s, int row) {
  std::string colours;
  for (int c = 1; c <= Screen::kCols; ++c) {
    const Screen::Cell& cell = s.At(row, c);
    colours += cell.ch == ' ' ? '.' : "0123456789abcdef"[kTerminalColour[cell.colour]];
  }
  return colours;
}

// The terminal shows exactly the logical screen: every row's text and
// colours, everything on black, nothing outside 25 by 80, the cursor where
// the program's cursor is.
void ExpectShows(const VtInterpreter& vt, const Screen& s, int rows = 25, int cols = 80, bool utf8 = true) {
  EXPECT_EQ(vt.Errors(), std::vector<std::string>{});
  for (int r = 1; r <= Screen::kRows; ++r) {
    std::string text = vt.RowText(r);
    std::string colours = vt.RowColours(r);
    EXPECT_EQ(text.substr(0, text.size() - static_cast<std::size_t>(cols - 80)), ExpectedText(s, r, utf8)) << "row " << r;
    EXPECT_EQ(colours.substr(0, 80), ExpectedColours(s, r)) << "row " << r;
    EXPECT_EQ(colours.substr(80), std::string(static_cast<std::size_t>(cols - 80), '.')) << "row " << r;
  }
  for (int r = Screen::kRows + 1; r <= rows; ++r)
    EXPECT_EQ(vt.RowColours(r), std::string(static_cast<std::size_t>(cols), '.')) << "row " << r;
  int not_black = 0;
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) not_black += vt.At(r, c).bg != 0;
  EXPECT_EQ(not_black, 0) << "cells not on black";
  EXPECT_EQ(vt.CursorRow(), s.CursorRow());
  EXPECT_EQ(vt.CursorCol(), std::min(s.CursorCol(), 80));
  EXPECT_TRUE(vt.CursorVisible());
  EXPECT_FALSE(vt.Autowrap());
  EXPECT_EQ(vt.ScrollTop(), 1);
  EXPECT_EQ(vt.ScrollBottom(), 24);
}

// Presents `s` and feeds the bytes to `vt`; a frame larger than a small
// change paints with the cursor hidden.
std::string PresentInto(Renderer& r, const Screen& s, VtInterpreter& vt) {
  std::string out;
  r.Present(s, out);
  int visible_prints = vt.PrintsWithCursorShown();
  vt.Feed(out);
  if (out.size() > Renderer::kSmallFrame) {
    EXPECT_EQ(vt.PrintsWithCursorShown(), visible_prints) << "painted with the cursor shown";
  }
  return out;
}

TEST(RendererTest, DrawsTheMenuOverWhateverTheTerminalShowed) {
  Screen s = MenuScreen();
  Renderer r(true);
  VtInterpreter vt(25, 80, '#');
  PresentInto(r, s, vt);
  ExpectShows(vt, s);
  EXPECT_EQ(vt.CursorRow(), 19);
  EXPECT_EQ(vt.CursorCol(), 30);
  // The frame light green, the title light red (SGR 92 and 91), the text white.
  EXPECT_EQ(vt.RowColours(5), ".a" + std::string(27, '.') + "9.9.9.9.9.9.9...999" + std::string(28, '.') + "a...");
  EXPECT_EQ(vt.RowColours(9), ".a" + std::string(14, '.') + "77.777.7777777777777.7777.777777777.7777" + std::string(20, '.') + "a...");
}

TEST(RendererTest, AsciiFramesWhereTheLocaleIsNotUtf8) {
  Screen s = MenuScreen();
  Renderer r(false);
  VtInterpreter vt(25, 80, '#');
  PresentInto(r, s, vt);
  ExpectShows(vt, s, 25, 80, false);
  EXPECT_EQ(vt.RowText(2), " +" + std::string(74, '-') + "+   ");
  EXPECT_EQ(vt.RowText(3), " |" + std::string(74, ' ') + "|   ");
}

TEST(RendererTest, DrawsOnlyTheTopLeftOfALargerTerminal) {
  Screen s = MenuScreen();
  Renderer r(true);
  VtInterpreter vt(40, 120, '#');
  PresentInto(r, s, vt);
  ExpectShows(vt, s, 40, 120);
}

// Each step changes the screen, and the terminal follows.
TEST(RendererTest, FollowsTheScreenThroughWritesScrollsAndClears) {
  Screen s = MenuScreen();
  Renderer r(true);
  VtInterpreter vt(25, 80, '#');
  PresentInto(r, s, vt);
  struct Step {
    const char* what;
    std::function<void(Screen&)> change;
  };
  const Step steps[] = {
      {"an entry typed", [](Screen& x) { Write(x, "3"); }},
      {"the cursor moved", [](Screen& x) { x.MoveCursor(20, 1); }},
      {"cleared", [](Screen& x) { x.Clear(); }},
      {"text on row 1", [](Screen& x) { x.SetForeground(10); Write(x, "Heading"); x.LineEnd(); }},
      {"a full line, cursor past the end",
       [](Screen& x) { x.SetForeground(7); x.MoveCursor(24, 1); Write(x, std::string(80, 'w')); }},
      {"one scroll", [](Screen& x) { Write(x, "wrapped"); }},
      {"five scrolls", [](Screen& x) { for (int i = 0; i < 5; ++i) { x.LineEnd(); Write(x, "line " + std::to_string(i)); } }},
      {"thirty scrolls", [](Screen& x) { for (int i = 0; i < 30; ++i) { Write(x, std::string(50, static_cast<char>('a' + i % 26))); x.LineEnd(); } }},
      {"colour change only", [](Screen& x) { x.SetForeground(12); x.MoveCursor(23, 1); Write(x, std::string(50, 'd')); }},
      {"the key line shown", [](Screen& x) { x.SetKeyLine(true); }},
      {"the last cell of row 25", [](Screen& x) { x.SetCell(25, 80, 'z', 12); x.SetCell(24, 80, 'y', 10); }},
      {"a scroll with the key line on", [](Screen& x) { x.MoveCursor(24, 5); x.LineEnd(); Write(x, "after"); }},
      {"the key line hidden", [](Screen& x) { x.SetKeyLine(false); }},
      {"blanks over text", [](Screen& x) { x.MoveCursor(22, 3); Write(x, std::string(20, ' ')); }},
      {"a row shortened", [](Screen& x) { x.MoveCursor(21, 10); Write(x, std::string(71, ' ')); x.MoveCursor(1, 1); }},
      {"cleared again", [](Screen& x) { x.Clear(); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change(s);
    PresentInto(r, s, vt);
    ExpectShows(vt, s);
  }
}

// A long run of output scrolls by the terminal's own line feeds: one line
// costs about its own characters, not a repaint of the window.
TEST(RendererTest, ScrollingOneLineSendsAboutThatLine) {
  Screen s;
  s.SetKeyLine(false);
  Renderer r(true);
  VtInterpreter vt;
  for (int i = 0; i < 24; ++i) {
    Write(s, std::string(60, static_cast<char>('a' + i)));
    s.LineEnd();
  }
  PresentInto(r, s, vt);
  Write(s, std::string(60, 'z'));
  s.LineEnd();
  int scrolls = vt.Scrolls();
  std::string out = PresentInto(r, s, vt);
  ExpectShows(vt, s);
  EXPECT_EQ(vt.Scrolls(), scrolls + 1);
  EXPECT_LT(out.size(), 100u);
}

// Several lines coming in at the bottom in one frame: each is drawn once,
// where it belongs. The frame costs about the new lines' own characters; on
// the way no row of the terminal shows a line that is not its own (after
// every byte each cell shows what it showed before the frame, moved up by
// the scrolls so far, or what it shows at the end, moved down by the scrolls
// still to come); and the terminal ends showing the screen.
TEST(RendererTest, ScrollingSeveralLinesDrawsEachIncomingLineOnceWhereItBelongs) {
  // 70 characters, different from the lines next to it in every column.
  auto text = [](int n) {
    std::string t;
    for (int c = 0; c < 70; ++c) t += static_cast<char>('!' + (n * 7 + c) % 90);
    return t;
  };
  for (int lines : {2, 3, 5, 12}) {
    SCOPED_TRACE(std::to_string(lines) + " lines");
    Screen s;
    s.SetKeyLine(false);
    for (int n = 0; n < 24; ++n) {
      if (n > 0) s.LineEnd();
      Write(s, text(n));
    }
    Renderer r(true);
    VtInterpreter vt;
    PresentInto(r, s, vt);
    for (int n = 24; n < 24 + lines; ++n) {
      s.LineEnd();
      Write(s, text(n));
    }
    std::string out;
    r.Present(s, out);
    // The new lines, a line feed and a cursor move for each, and the frame's
    // cursor hiding and placing.
    EXPECT_LE(out.size(), static_cast<std::size_t>(70 * lines + 8 * lines + 48));

    const VtInterpreter before = vt;
    VtInterpreter after = vt;
    after.Feed(out);
    ExpectShows(after, s);
    auto same = [](const VtInterpreter::Cell& a, const VtInterpreter::Cell& b) {
      return a.glyph == b.glyph && (a.glyph == " " || a.fg == b.fg);
    };
    const VtInterpreter::Cell blank;
    for (std::size_t i = 0; i < out.size(); ++i) {
      vt.Feed(std::string_view(out).substr(i, 1));
      const int scrolled = vt.Scrolls() - before.Scrolls();
      ASSERT_LE(scrolled, lines);
      for (int row = 1; row <= Screen::kTextRows; ++row) {
        for (int col = 1; col <= Screen::kCols; ++col) {
          const VtInterpreter::Cell& shown = vt.At(row, col);
          const int from = row + scrolled;
          const int to = row - (lines - scrolled);
          if (same(shown, from <= Screen::kTextRows ? before.At(from, col) : blank)) continue;
          if (to >= 1 && same(shown, after.At(to, col))) continue;
          FAIL() << "row " << row << " column " << col << " shows '" << shown.glyph << "' after byte " << i
                 << " of " << out.size() << ", " << scrolled << " scrolls";
        }
      }
    }
  }
}

TEST(RendererTest, NothingChangedSendsNothing) {
  Screen s = MenuScreen();
  Renderer r(true);
  VtInterpreter vt;
  PresentInto(r, s, vt);
  EXPECT_EQ(PresentInto(r, s, vt), "");
  s.MoveCursor(20, 1);
  std::string moved = PresentInto(r, s, vt);
  EXPECT_LE(moved.size(), 8u);
  ExpectShows(vt, s);
}

// After the terminal was written over (a resize, a resumed program), a
// redraw shows everything again; so does the first frame after Invalidate.
TEST(RendererTest, RedrawRepairsAScribbledTerminal) {
  Screen s = MenuScreen();
  Renderer r(true);
  VtInterpreter vt;
  PresentInto(r, s, vt);
  vt.Feed("\x1b[0m\x1b[?7h\x1b[r\x1b[3;3Hscribble\x1b[25;70Hmore scribble");
  std::string out;
  r.Redraw(s, out);
  vt.Feed(out);
  ExpectShows(vt, s);

  vt.Feed("\x1b[0m\x1b[?25l\x1b[10;10Hscribble");
  r.Invalidate();
  PresentInto(r, s, vt);
  ExpectShows(vt, s);
}

TEST(RendererTest, NoticeOnASmallTerminalThenEverythingOnceLargeEnough) {
  Screen s = MenuScreen();
  Renderer r(true);
  std::string out;
  r.Present(s, out);
  out.clear();
  r.TooSmall(60, 20, out);
  VtInterpreter small(20, 60, '#');
  small.Feed(out);
  EXPECT_EQ(small.Errors(), std::vector<std::string>{});
  EXPECT_EQ(small.RowText(1), "Please enlarge the terminal to 80x25 (now 60x20)" + std::string(12, ' '));
  for (int row = 2; row <= 20; ++row) EXPECT_EQ(small.RowText(row), std::string(60, ' '));

  VtInterpreter large(25, 80, '#');
  PresentInto(r, s, large);
  ExpectShows(large, s);
}

TEST(RendererTest, RestoreGivesTheTerminalItsModesBackWithTheCursorInPlace) {
  Screen s = MenuScreen();
  Renderer r(true);
  VtInterpreter vt;
  PresentInto(r, s, vt);
  vt.Feed("\x1b[?25l");  // as if stopped in the middle of a frame
  vt.Feed(Renderer::kRestoreModes);
  EXPECT_EQ(vt.Errors(), std::vector<std::string>{});
  EXPECT_TRUE(vt.Autowrap());
  EXPECT_TRUE(vt.CursorVisible());
  EXPECT_EQ(vt.ScrollTop(), 1);
  EXPECT_EQ(vt.ScrollBottom(), 25);
  EXPECT_EQ(vt.Foreground(), VtInterpreter::kDefault);
  EXPECT_EQ(vt.Background(), VtInterpreter::kDefault);
  EXPECT_EQ(vt.CursorRow(), 19);
  EXPECT_EQ(vt.CursorCol(), 30);
  EXPECT_EQ(vt.RowText(5), s.RowText(5));
}

// Random writes, moves, line ends, clears and key-line changes, presented
// every few steps: the terminal always shows the screen.
TEST(RendererTest, RandomScreensStayInStep) {
  std::mt19937 random(2024);
  for (bool utf8 : {true, false}) {
    Screen s;
    Renderer r(utf8);
    VtInterpreter vt(26, 81, '#');
    for (int frame = 0; frame < 400; ++frame) {
      int ops = static_cast<int>(random() % 40);
      for (int i = 0; i < ops; ++i) {
        switch (random() % 12) {
          case 0: s.MoveCursor(1 + static_cast<int>(random() % 24), 1 + static_cast<int>(random() % 80)); break;
          case 1: s.SetForeground(static_cast<int>(random() % 16)); break;
          case 2: s.LineEnd(); break;
          case 3: if (random() % 20 == 0) s.Clear(); break;
          case 4: if (random() % 10 == 0) s.SetKeyLine(random() % 2 == 0); break;
          case 5: {
            static const std::uint8_t frame_chars[] = {201, 205, 187, 186, 200, 188};
            s.PutChar(frame_chars[random() % 6]);
            break;
          }
          case 6: Write(s, std::string(random() % 100, ' ')); break;
          case 7:
            for (int n = static_cast<int>(random() % 30); n > 0; --n) s.LineEnd();
            break;
          default: {
            std::string text;
            for (int n = static_cast<int>(random() % 90); n > 0; --n) text += static_cast<char>(0x20 + random() % 95);
            Write(s, text);
          }
        }
      }
      PresentInto(r, s, vt);
      SCOPED_TRACE("frame " + std::to_string(frame));
      ExpectShows(vt, s, 26, 81, utf8);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST(RendererTest, LocaleTakesTheFirstVariableThatIsSet) {
  EXPECT_TRUE(LocaleIsUtf8(nullptr, nullptr, "en_US.UTF-8"));
  EXPECT_TRUE(LocaleIsUtf8("", "de_DE.utf8", "C"));
  EXPECT_TRUE(LocaleIsUtf8(nullptr, nullptr, "C.UTF-8"));
  EXPECT_FALSE(LocaleIsUtf8("C", "en_US.UTF-8", "en_US.UTF-8"));
  EXPECT_FALSE(LocaleIsUtf8(nullptr, nullptr, "en_US.ISO-8859-1"));
  EXPECT_FALSE(LocaleIsUtf8(nullptr, nullptr, nullptr));
  EXPECT_FALSE(LocaleIsUtf8("", "", ""));
}

}  // namespace
}  // namespace quelbix
