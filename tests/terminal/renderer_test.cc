#include "terminal/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <regex>
#include <string>

#include "calculations.h"
#include "shell/menu.h"
#include "shell/number_format.h"
#include "shell/session.h"
#include "support/dialogue.h"
#include "support/item_cost_keys.h"
#include "support/rows.h"
#include "support/vt_interpreter.h"

namespace quelbix {
namespace {

// Where the first erase of the display or of a line (ED or EL, whatever its
// parameter) stands in `out`, or npos.
std::size_t FirstErase(const std::string& out) {
  static const std::regex kErase("\x1b\\[[0-9]*[JK]");
  std::smatch found;
  return std::regex_search(out, found, kErase) ? static_cast<std::size_t>(found.position(0)) : std::string::npos;
}

using namespace test;

void Write(Screen& s, std::string_view text) {
  for (char c : text) s.PutChar(static_cast<std::uint8_t>(c));
}

// The main menu as the program draws it.
Screen MenuScreen() { return test::MainMenuScreen(); }

// The glyphs of a row of cells as the terminal should show them.
std::string ExpectedText(const Screen::Cell* cells, bool utf8) {
  std::string text;
  for (int c = 0; c < Screen::kCols; ++c) {
    std::uint8_t ch = cells[c].ch;
    text += utf8 ? Cp437ToUtf8(ch)
            : ch == 205 ? "-" : ch == 186 ? "|" : (ch == 201 || ch == 187 || ch == 200 || ch == 188) ? "+" : Cp437ToUtf8(ch);
  }
  return text;
}
std::string ExpectedText(const Screen& s, int row, bool utf8) { return ExpectedText(&s.At(row, 1), utf8); }

// The terminal's number for each of the program's colours: black, blue,
// green, cyan, red, magenta, brown, white, then the light ones.
constexpr int kTerminalColour[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

std::string ExpectedColours(const Screen::Cell* cells) {
  std::string colours;
  for (int c = 0; c < Screen::kCols; ++c)
    colours += cells[c].ch == ' ' ? '.' : "0123456789abcdef"[kTerminalColour[cells[c].colour]];
  return colours;
}
std::string ExpectedColours(const Screen& s, int row) { return ExpectedColours(&s.At(row, 1)); }

// The terminal a test draws on: its size, whether it takes UTF-8, and
// whether its erased cells take the current background.
struct Term {
  int rows = 25;
  int cols = 80;
  bool utf8 = true;
  bool bce = true;
  bool scroll_in_plain = false;  // rows scrolled in at the bottom in the terminal's colours (kitty)
  bool wraps_erased = false;     // narrowing, it re-wraps cells erased in a colour as text (VTE)
  std::string Name() const {
    return std::to_string(cols) + "x" + std::to_string(rows) + (utf8 ? "" : ", ASCII") + (bce ? ", bce" : ", no bce") +
           (scroll_in_plain ? ", rows scrolled in plain" : "") + (wraps_erased ? ", erased cells re-wrapped" : "");
  }
};
const Term kBce{};
const Term kNoBce{25, 80, true, false};
const Term kKitty{25, 80, true, true, true};

// The terminal shows exactly the logical screen: every row's text and
// colours, every cell of the screen on black, nothing outside 25 by 80
// (on black too where an erase made it so, in the terminal's colours
// elsewhere, and right of column 80 always where the terminal would
// re-wrap black cells there as text), the cursor where the program's
// cursor is, in the shape of the editor's mode, and the colour in force
// that of what is typed next.
void ExpectShows(const VtInterpreter& vt, const Screen& s, const Term& t = kBce) {
  EXPECT_EQ(vt.Errors(), std::vector<std::string>{});
  auto outside_bg = [&](int col) {
    return t.bce && (col <= Screen::kCols || !t.wraps_erased) ? 0 : VtInterpreter::kDefault;
  };
  int not_black = 0;
  int outside_wrong = 0;
  for (int r = 1; r <= t.rows; ++r) {
    std::string text = vt.RowText(r);
    std::string colours = vt.RowColours(r);
    if (r <= Screen::kRows) {
      EXPECT_EQ(text.substr(0, text.size() - static_cast<std::size_t>(t.cols - 80)), ExpectedText(s, r, t.utf8)) << "row " << r;
      EXPECT_EQ(colours.substr(0, 80), ExpectedColours(s, r)) << "row " << r;
      EXPECT_EQ(colours.substr(80), std::string(static_cast<std::size_t>(t.cols - 80), '.')) << "row " << r;
    } else {
      EXPECT_EQ(colours, std::string(static_cast<std::size_t>(t.cols), '.')) << "row " << r;
    }
    for (int c = 1; c <= t.cols; ++c) {
      if (r <= Screen::kRows && c <= Screen::kCols) {
        not_black += vt.At(r, c).bg != 0;
      } else {
        outside_wrong += vt.At(r, c).bg != outside_bg(c);
      }
    }
  }
  EXPECT_EQ(not_black, 0) << "cells of the screen not on black";
  EXPECT_EQ(outside_wrong, 0) << "cells outside the screen not as erased";
  EXPECT_EQ(vt.CursorRow(), s.CursorRow());
  EXPECT_EQ(vt.CursorCol(), std::min(s.CursorCol(), 80));
  EXPECT_TRUE(vt.CursorVisible());
  EXPECT_EQ(vt.CursorShape(), s.InsertCursor() ? 2 : 4);
  EXPECT_EQ(vt.Foreground(), kTerminalColour[s.Foreground()]) << "the colour in force";
  EXPECT_EQ(vt.Autowrap(), t.bce) << "autowrap on, but off where every blank is painted";
  EXPECT_EQ(vt.ScrollTop(), 1);
  EXPECT_EQ(vt.ScrollBottom(), t.rows);
}

// The terminal's scrollback holds these rows (its rows may be wider), on
// black; with `right_plain`, right of column 80 in the terminal's own
// background (a terminal that re-wraps erased cells as text when it
// narrows would wrap each row black there onto two).
void ExpectHistory(const VtInterpreter& vt, const std::vector<std::string>& text, const std::vector<std::string>& colours,
                   bool right_plain = false) {
  ASSERT_EQ(vt.History().size(), text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string& backgrounds = vt.HistoryBackgrounds()[i];
    EXPECT_EQ(backgrounds.substr(0, Screen::kCols), std::string(Screen::kCols, 'k')) << "scrollback row " << i;
    if (right_plain) {
      EXPECT_EQ(backgrounds.substr(Screen::kCols), std::string(backgrounds.size() - Screen::kCols, '.')) << "scrollback row " << i;
    }
    EXPECT_EQ(vt.History()[i].substr(0, text[i].size()), text[i]) << "scrollback row " << i;
    EXPECT_EQ(vt.HistoryColours()[i].substr(0, colours[i].size()), colours[i]) << "scrollback row " << i;
  }
}

// A renderer and the terminal it draws on.
struct Drawn {
  explicit Drawn(const Term& t, char junk = '#')
      : term(t), renderer(t.utf8, t.bce, !t.scroll_in_plain, t.wraps_erased), vt(t.rows, t.cols, junk, t.bce) {
    renderer.SetTerminalSize(t.cols, t.rows);
    if (t.scroll_in_plain) vt.ScrollInPlain();
  }
  // Presents `s` and feeds the bytes to the terminal; a frame larger than a
  // small change paints with the cursor hidden.
  std::string Present(const Screen& s) {
    std::string out;
    renderer.Present(s, out);
    int visible_prints = vt.PrintsWithCursorShown();
    vt.Feed(out);
    if (out.size() > Renderer::kSmallUpdate) {
      EXPECT_EQ(vt.PrintsWithCursorShown(), visible_prints) << "painted with the cursor shown";
    }
    return out;
  }
  Term term;
  Renderer renderer;
  VtInterpreter vt;
};

std::string PresentInto(Renderer& r, const Screen& s, VtInterpreter& vt) {
  std::string out;
  r.Present(s, out);
  vt.Feed(out);
  return out;
}

// The rows that left the top of `s` from scroll number `from` on, as the
// terminal's scrollback should hold them.
void CollectScrolledOff(const Screen& s, std::uint64_t& from, std::vector<std::string>& text,
                        std::vector<std::string>& colours, bool utf8 = true) {
  for (; from < s.ScrollCount(); ++from) {
    text.push_back(ExpectedText(s.ScrolledOffRow(from + 1), utf8));
    colours.push_back(ExpectedColours(s.ScrolledOffRow(from + 1)));
  }
}

TEST(RendererTest, DrawsTheMenuOverWhateverTheTerminalShowed) {
  for (const Term& t : {kBce, kNoBce}) {
    SCOPED_TRACE(t.Name());
    Screen s = MenuScreen();
    Drawn d(t);
    d.Present(s);
    ExpectShows(d.vt, s, t);
    EXPECT_EQ(d.vt.CursorRow(), 19);
    EXPECT_EQ(d.vt.CursorCol(), 30);
    // The frame light green, the title light red (SGR 92 and 91), the text white.
    EXPECT_EQ(d.vt.RowColours(5), ".a" + std::string(27, '.') + "9.9.9.9.9.9.9...999" + std::string(28, '.') + "a...");
    EXPECT_EQ(d.vt.RowColours(9), ".a" + std::string(14, '.') + "77.777.7777777777777.7777.777777777.7777" + std::string(20, '.') + "a...");
  }
}

TEST(RendererTest, AsciiFramesWhereTheLocaleIsNotUtf8) {
  Screen s = MenuScreen();
  Term t = kBce;
  t.utf8 = false;
  Drawn d(t);
  d.Present(s);
  ExpectShows(d.vt, s, t);
  EXPECT_EQ(d.vt.RowText(2), " +" + std::string(74, '-') + "+   ");
  EXPECT_EQ(d.vt.RowText(3), " |" + std::string(74, ' ') + "|   ");
}

// The last thing drawn is the green frame, but the program waits at the
// white prompt: the colour in force is white (the cursor takes it on some
// terminals).
TEST(RendererTest, TheColourInForceIsThatOfTheEntry) {
  for (bool utf8 : {true, false}) {
    Screen s = MenuScreen();
    Term t = kBce;
    t.utf8 = utf8;
    Drawn d(t);
    d.Present(s);
    EXPECT_EQ(d.vt.Foreground(), kTerminalColour[kWhite]) << "utf8 " << utf8;
    s.SetForeground(kLightRed);  // a colour set for what comes next, nothing written yet
    d.Present(s);
    EXPECT_EQ(d.vt.Foreground(), kTerminalColour[kLightRed]);
  }
}

TEST(RendererTest, DrawsOnlyTheTopLeftOfALargerTerminal) {
  for (Term t : {kBce, kNoBce}) {
    t.rows = 40;
    t.cols = 120;
    SCOPED_TRACE(t.Name());
    Screen s = MenuScreen();
    Drawn d(t);
    d.Present(s);
    ExpectShows(d.vt, s, t);
  }
}

// Each step changes the screen, and the terminal follows; every row that
// leaves the top of the text window goes into the terminal's scrollback,
// on terminals of either kind, exactly 25 rows high or higher.
TEST(RendererTest, FollowsTheScreenThroughWritesScrollsAndClears) {
  struct Step {
    const char* what;
    std::function<void(Screen&)> change;
  };
  const Step steps[] = {
      {"an entry typed", [](Screen& x) { Write(x, "3"); }},
      {"the cursor moved", [](Screen& x) { x.MoveCursor(20, 1); }},
      {"cleared", [](Screen& x) { x.Clear(); }},
      {"text on row 1", [](Screen& x) { x.SetForeground(kLightGreen); Write(x, "Heading"); x.LineEnd(); }},
      {"a full line, cursor past the end",
       [](Screen& x) { x.SetForeground(kWhite); x.MoveCursor(24, 1); Write(x, std::string(80, 'w')); }},
      {"one scroll", [](Screen& x) { Write(x, "wrapped"); }},
      {"five scrolls", [](Screen& x) { for (int i = 0; i < 5; ++i) { x.LineEnd(); Write(x, "line " + std::to_string(i)); } }},
      {"thirty scrolls", [](Screen& x) { for (int i = 0; i < 30; ++i) { Write(x, std::string(50, static_cast<char>('a' + i % 26))); x.LineEnd(); } }},
      {"colour change only", [](Screen& x) { x.SetForeground(kLightRed); x.MoveCursor(23, 1); Write(x, std::string(50, 'd')); }},
      {"the key line shown", [](Screen& x) { x.SetKeyLine(true); }},
      {"the last cell of row 25", [](Screen& x) { x.SetCell(25, 80, 'z', kLightRed); x.SetCell(24, 80, 'y', kLightGreen); }},
      {"a scroll with the key line on", [](Screen& x) { x.MoveCursor(24, 5); x.LineEnd(); Write(x, "after"); }},
      {"three scrolls with the key line on", [](Screen& x) { for (int i = 0; i < 3; ++i) { x.LineEnd(); Write(x, "k" + std::to_string(i)); } }},
      {"the key line hidden", [](Screen& x) { x.SetKeyLine(false); }},
      {"a row changed, then scrolled off before it was shown",
       [](Screen& x) { x.MoveCursor(1, 1); Write(x, "changed"); x.MoveCursor(24, 1); x.LineEnd(); }},
      {"blanks over text", [](Screen& x) { x.MoveCursor(22, 3); Write(x, std::string(20, ' ')); }},
      {"a row shortened", [](Screen& x) { x.MoveCursor(21, 10); Write(x, std::string(71, ' ')); x.MoveCursor(1, 1); }},
      {"insert mode", [](Screen& x) { x.SetInsertCursor(true); }},
      {"overwrite mode", [](Screen& x) { x.SetInsertCursor(false); }},
      {"cleared again", [](Screen& x) { x.Clear(); }},
  };
  for (Term t : {kBce, kNoBce, Term{30, 90, true, true}, Term{30, 90, true, false}, kKitty, Term{30, 90, true, true, true},
                 Term{30, 90, true, true, false, true}, Term{30, 90, true, true, true, true}}) {
    SCOPED_TRACE(t.Name());
    Screen s = MenuScreen();
    Drawn d(t);
    d.Present(s);
    std::uint64_t scrolled = s.ScrollCount();
    std::vector<std::string> history, history_colours;
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      step.change(s);
      CollectScrolledOff(s, scrolled, history, history_colours);
      d.Present(s);
      ExpectShows(d.vt, s, t);
      ExpectHistory(d.vt, history, history_colours, t.wraps_erased);
    }
    // The menu is left out of the scrollback; then come the rows scrolled
    // off (41, the changed row last) and what the last clear found on the
    // screen, down to its last row that is not blank (23 rows).
    ASSERT_EQ(history.size(), 64u);
    EXPECT_EQ(history[40].substr(0, 7), "changed");
    EXPECT_EQ(history[63].substr(0, 2), "k2");
  }
}

// A long run of output scrolls by the terminal's own line feeds: one line
// costs about its own characters, not a repaint of the window.
TEST(RendererTest, ScrollingOneLineSendsAboutThatLine) {
  for (const Term& t : {kBce, kNoBce}) {
    SCOPED_TRACE(t.Name());
    Screen s;
    s.SetKeyLine(false);
    Drawn d(t);
    for (int i = 0; i < 24; ++i) {
      Write(s, std::string(60, static_cast<char>('a' + i)));
      s.LineEnd();
    }
    d.Present(s);
    Write(s, std::string(60, 'z'));
    s.LineEnd();
    int scrolls = d.vt.Scrolls();
    std::string out = d.Present(s);
    ExpectShows(d.vt, s, t);
    EXPECT_EQ(d.vt.Scrolls(), scrolls + 1);
    // The line and a few moves; without bce the blank row that comes in at
    // the bottom is painted black too.
    EXPECT_LE(out.size(), t.bce ? 70u : 160u);
    // The row of a's left before the first frame; the b's left now.
    EXPECT_EQ(d.vt.History(), std::vector<std::string>{std::string(60, 'b') + std::string(20, ' ')});
  }
}

// Forty rows written at once, more than the text window holds: all of them
// reach the scrollback in order, the first ones included, and the screen
// shows the last ones.
TEST(RendererTest, AFastTableLeavesEveryRowInTheScrollback) {
  for (const Term& t : {kBce, kNoBce, Term{30, 80, true, true}, kKitty}) {
    SCOPED_TRACE(t.Name());
    Screen s;
    s.SetKeyLine(false);
    s.Clear();
    Drawn d(t);
    d.Present(s);
    std::uint64_t scrolled = s.ScrollCount();
    Write(s, kResults);
    s.LineEnd();
    for (int i = 1; i <= 40; ++i) {
      Write(s, "Number of units = " + std::to_string(100 * i));
      s.LineEnd();
    }
    std::vector<std::string> history, colours;
    CollectScrolledOff(s, scrolled, history, colours);
    ASSERT_EQ(history.size(), 18u);
    d.Present(s);
    ExpectShows(d.vt, s, t);
    ExpectHistory(d.vt, history, colours);
    EXPECT_EQ(history[0], Line(kResults));
    EXPECT_EQ(history[1], Line("Number of units = 100"));
  }
}

// Rows of long output coming in blank: a short gap between two runs goes
// as the blanks it shows (the row as plain text, as cat would send it), a
// long one as a move; a row shown already, mostly unchanged, keeps its
// moves. Row by row and a text window at a time, the terminal shows the
// screen (whole rows, text and colour) and the scrollback every row.
TEST(RendererTest, LongOutputSendsShortGapsAsBlanks) {
  const std::string near = "Number of units =      ";
  for (const Term& t : {kBce, kNoBce, kKitty}) {
    for (int per_update : {1, 24}) {
      SCOPED_TRACE(t.Name() + ", " + std::to_string(per_update) + " a frame");
      Screen s;
      s.SetKeyLine(false);
      s.Clear();
      Drawn d(t);
      d.Present(s);
      std::uint64_t scrolled = s.ScrollCount();
      std::vector<std::string> history, colours;
      std::string out;
      for (int i = 1; i <= 48; ++i) {
        s.SetForeground(i % 2 == 0 ? kWhite : kLightGreen);
        Write(s, near + std::to_string(i) + "          Unit cost = " + std::to_string(1000 + i));
        s.LineEnd();
        s.SetForeground(kWhite);
        Write(s, "A" + std::string(30, ' ') + "B");
        s.LineEnd();
        if (i % per_update == 0) {
          out += d.Present(s);
          ExpectShows(d.vt, s, t);
          CollectScrolledOff(s, scrolled, history, colours);
          ExpectHistory(d.vt, history, colours);
        }
      }
      EXPECT_NE(out.find(near + "48          Unit cost = 1048"), std::string::npos);
      if (t.bce) {
        EXPECT_NE(out.find("A\x1b[30CB"), std::string::npos);
      }
    }
  }
  // A row shown already: two digits changed far apart are reached by a move.
  Screen s;
  Write(s, "12345678901234567890");
  Drawn d(kBce);
  d.Present(s);
  s.SetCell(1, 2, 'x', kWhite);
  s.SetCell(1, 19, 'y', kWhite);
  std::string out = d.Present(s);
  ExpectShows(d.vt, s);
  EXPECT_NE(out.find("x\x1b[16Cy"), std::string::npos);
}

// More rows left the top than the screen keeps: the last ones kept still
// reach the scrollback, and the screen is right.
TEST(RendererTest, MoreRowsThanTheScreenKeepsBetweenTwoFrames) {
  Screen s;
  Drawn d(kBce);
  d.Present(s);
  for (int i = 0; i < Screen::kKeptRows + 50; ++i) {
    Write(s, "row " + std::to_string(i));
    s.LineEnd();
  }
  d.Present(s);
  ExpectShows(d.vt, s);
  ASSERT_EQ(d.vt.History().size(), static_cast<std::size_t>(Screen::kKeptRows));
  EXPECT_EQ(d.vt.History().back(), Line("row " + std::to_string(Screen::kKeptRows + 50 - 24)));
}

// On a terminal with bce the menu costs little more than its characters:
// within 1.5 times the bytes of their UTF-8 and the colour changes between
// them, drawn on a cleared screen and drawn from scratch with the modes.
TEST(RendererTest, TheMenuCostsLittleMoreThanItsCharacters) {
  Screen menu = MenuScreen();
  Screen cleared = menu;
  cleared.Clear();
  std::size_t visible = 0;
  int colour = -1;
  for (int r = 1; r <= Screen::kRows; ++r)
    for (int c = 1; c <= Screen::kCols; ++c) {
      const Screen::Cell& cell = menu.At(r, c);
      if (cell.ch == ' ') continue;
      visible += std::string_view(Cp437ToUtf8(cell.ch)).size();
      if (cell.colour != colour) ++visible, colour = cell.colour;
    }
  Drawn d(kBce);
  d.Present(cleared);
  std::string on_cleared = d.Present(menu);
  ExpectShows(d.vt, menu);
  EXPECT_LE(on_cleared.size(), visible * 3 / 2);
  std::string from_scratch;
  d.renderer.Redraw(menu, from_scratch);
  EXPECT_LE(from_scratch.size(), visible * 3 / 2);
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
    Renderer r(true, true);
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
  for (const Term& t : {kBce, kNoBce}) {
    SCOPED_TRACE(t.Name());
    Screen s = MenuScreen();
    Drawn d(t);
    d.Present(s);
    EXPECT_EQ(d.Present(s), "");
    s.MoveCursor(20, 1);
    std::string moved = d.Present(s);
    EXPECT_LE(moved.size(), 8u);
    ExpectShows(d.vt, s, t);
  }
}

// Insert mode shows as a block cursor, overwrite as an underline; the
// shape is sent only when it changes, and again after a redraw.
TEST(RendererTest, TheCursorShowsTheEditorsMode) {
  Screen s = MenuScreen();
  Drawn d(kBce);
  EXPECT_NE(d.Present(s).find(Renderer::kOverwriteCursor), std::string::npos);
  EXPECT_EQ(d.vt.CursorShape(), 4);
  s.SetInsertCursor(true);
  EXPECT_EQ(d.Present(s), Renderer::kInsertCursor);
  EXPECT_EQ(d.vt.CursorShape(), 2);
  Write(s, "4");
  EXPECT_EQ(d.Present(s).find("\x1b["), std::string::npos);  // the character only
  s.SetInsertCursor(false);
  EXPECT_EQ(d.Present(s), Renderer::kOverwriteCursor);
  s.SetInsertCursor(true);
  d.renderer.Invalidate();
  d.vt.Feed("\x1b[0 q");
  d.Present(s);
  EXPECT_EQ(d.vt.CursorShape(), 2);
}

// After the terminal was written over (a resize, a resumed program), a
// redraw shows everything again; so does the first frame after Invalidate.
TEST(RendererTest, RedrawRepairsAScribbledTerminal) {
  for (const Term& t : {kBce, kNoBce}) {
    SCOPED_TRACE(t.Name());
    Screen s = MenuScreen();
    Drawn d(t);
    d.Present(s);
    d.vt.Feed("\x1b[0m\x1b[?7h\x1b[5;20r\x1b[3;3Hscribble\x1b[25;70Hmore scribble\x1b[0 q");
    std::string out;
    d.renderer.Redraw(s, out);
    d.vt.Feed(out);
    ExpectShows(d.vt, s, t);

    d.vt.Feed("\x1b[0m\x1b[?25l\x1b[10;10Hscribble");
    d.renderer.Invalidate();
    d.Present(s);
    ExpectShows(d.vt, s, t);
  }
}

// The notice, white on black on every cell: erased in black where erasing
// takes the background colour, painted black elsewhere (GNU screen); cut
// to the width of a narrow terminal.
TEST(RendererTest, NoticeOnASmallTerminalThenEverythingOnceLargeEnough) {
  const std::string notice = "Please enlarge the terminal to 80x25 (now ";
  for (const bool bce : {true, false}) {
    for (const auto& [cols, rows] : {std::pair{60, 20}, std::pair{30, 10}}) {
      SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows) + (bce ? ", bce" : ", no bce"));
      Screen s = MenuScreen();
      Renderer r(true, bce);
      std::string out;
      r.Present(s, out);
      out.clear();
      r.SetTerminalSize(cols, rows);
      r.TooSmall(cols, rows, out);
      VtInterpreter small(rows, cols, '#', bce);
      small.Feed("\x1b[41m");  // whatever was in force before
      small.Feed(out);
      EXPECT_EQ(small.Errors(), std::vector<std::string>{});
      std::string first = notice + std::to_string(cols) + "x" + std::to_string(rows) + ")";
      first.resize(static_cast<std::size_t>(cols), ' ');
      // The notice word for word: the one test that pins it (Renderer::kEnlargeNotice).
      EXPECT_EQ(small.RowText(1), first);
      for (int row = 2; row <= rows; ++row) EXPECT_EQ(small.RowText(row), std::string(static_cast<std::size_t>(cols), ' '));
      for (int row = 1; row <= rows; ++row) {
        for (int col = 1; col <= cols; ++col) {
          EXPECT_EQ(small.At(row, col).bg, 0) << row << "," << col;
          if (small.At(row, col).glyph != " ") {
            EXPECT_EQ(small.At(row, col).fg, kTerminalColour[kWhite]) << row << "," << col;
          }
        }
      }

      r.SetTerminalSize(80, 25);
      VtInterpreter large(25, 80, '#', bce);
      PresentInto(r, s, large);
      ExpectShows(large, s, Term{25, 80, true, bce});
    }
  }
}

// With an alternate screen the notice goes there, entered once however
// often the size changes, so that the normal screen and its history are
// left as they were; the way back puts the cursor where it was; the end on
// a small terminal leaves it first. Otherwise the same bytes without it.
TEST(RendererTest, TheNoticeOnTheAlternateScreenLeavesTheNormalOneAlone) {
  const std::string on = "\x1b[?1049h";
  const std::string off = "\x1b[?1049l";
  for (const Term& t : {kBce, kNoBce}) {
    SCOPED_TRACE(t.Name());
    Screen s;
    for (int n = 1; n <= 40; ++n) {
      Write(s, "Row " + std::to_string(n));
      s.LineEnd();
    }
    // A pair with either part no plain control sequence (padding, a
    // parameter) is used for neither.
    for (const auto& [bad_on, bad_off] : {std::pair{on + "$<5>", off}, std::pair{on, std::string("\x1b[?%p1%dl")}}) {
      Renderer bad(t.utf8, t.bce);
      bad.SetModes({.keypad_on = "", .cursor_colour = "", .shapes = true, .alternate_on = bad_on, .alternate_off = bad_off});
      EXPECT_FALSE(bad.HasAlternate()) << bad_on << " " << bad_off;
    }
    Renderer alt(t.utf8, t.bce);
    alt.SetModes({.keypad_on = "", .cursor_colour = "", .shapes = true, .alternate_on = on, .alternate_off = off});
    Renderer plain(t.utf8, t.bce);
    VtInterpreter vt(25, 80, '#', t.bce);
    std::string a, p;
    auto step = [&](auto&& draw) {
      a.clear();
      p.clear();
      draw(alt, a);
      draw(plain, p);
    };
    step([&](Renderer& r, std::string& out) { r.Present(s, out); });
    EXPECT_EQ(a, p) << "the same while the terminal is large enough";
    vt.Feed(a);
    const std::vector<std::string> history = vt.History();
    std::vector<std::string> rows;
    for (int row = 1; row <= 25; ++row) rows.push_back(vt.RowText(row));
    const int cursor_row = vt.CursorRow();
    const int cursor_col = vt.CursorCol();

    step([&](Renderer& r, std::string& out) {
      r.SetTerminalSize(60, 20);
      r.TooSmall(60, 20, out);
    });
    EXPECT_EQ(a, on + p);
    EXPECT_TRUE(alt.OnAlternate());
    EXPECT_FALSE(plain.OnAlternate());
    vt.Feed(a);
    EXPECT_TRUE(vt.OnAlternate());
    step([&](Renderer& r, std::string& out) {
      r.SetTerminalSize(70, 18);
      r.TooSmall(70, 18, out);
    });
    EXPECT_EQ(a, p) << "entered once";
    vt.Feed(a);

    a.clear();
    alt.SetTerminalSize(80, 25);
    alt.LeaveAlternate(a);
    EXPECT_EQ(a, off);
    EXPECT_FALSE(alt.OnAlternate());
    EXPECT_EQ(alt.CursorRow(), cursor_row);
    vt.Feed(a);
    EXPECT_FALSE(vt.OnAlternate());
    EXPECT_EQ(vt.History(), history);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(vt.RowText(row), rows[static_cast<std::size_t>(row - 1)]) << row;
    EXPECT_EQ(vt.CursorRow(), cursor_row);
    EXPECT_EQ(vt.CursorCol(), cursor_col);
    a.clear();
    alt.LeaveAlternate(a);
    EXPECT_EQ(a, "") << "left once";
    PresentInto(alt, s, vt);
    EXPECT_EQ(vt.Errors(), std::vector<std::string>{});
    EXPECT_EQ(vt.History(), history);
    ExpectShows(vt, s, t);

    // The end while the notice shows: the normal screen first.
    step([&](Renderer& r, std::string& out) {
      r.SetTerminalSize(60, 20);
      r.TooSmall(60, 20, out);
    });
    step([&](Renderer& r, std::string& out) {
      r.StartEnding();
      r.EndOnSmallTerminal(s, out);
    });
    EXPECT_EQ(a, off + p);
    EXPECT_FALSE(alt.OnAlternate());
  }
}

TEST(RendererTest, RestoreGivesTheTerminalItsModesBackWithTheCursorInPlace) {
  Screen s = MenuScreen();
  s.SetInsertCursor(true);
  Drawn d(kBce);
  d.Present(s);
  d.vt.Feed("\x1b[?25l");  // as if stopped in the middle of a frame
  d.vt.Feed(Renderer::RestoreModes({.keypad_off = "", .cursor_colour_reset = "", .cursor_shape = "\x1b[0 q"}));
  EXPECT_EQ(d.vt.Errors(), std::vector<std::string>{});
  EXPECT_TRUE(d.vt.Autowrap());
  EXPECT_TRUE(d.vt.CursorVisible());
  EXPECT_EQ(d.vt.CursorShape(), 0);
  EXPECT_EQ(d.vt.ScrollTop(), 1);
  EXPECT_EQ(d.vt.ScrollBottom(), 25);
  EXPECT_EQ(d.vt.Foreground(), VtInterpreter::kDefault);
  EXPECT_EQ(d.vt.Background(), VtInterpreter::kDefault);
  EXPECT_EQ(d.vt.CursorRow(), 19);
  EXPECT_EQ(d.vt.CursorCol(), 30);
  EXPECT_EQ(d.vt.RowText(5), s.RowText(5));
}

// Random writes, moves, line ends, clears and key-line changes, presented
// every few steps: the terminal always shows the screen, and its
// scrollback holds every row that left the top (the last ones the screen
// keeps, where more left between two frames).
TEST(RendererTest, RandomScreensStayInStep) {
  std::mt19937 random(2024);
  for (Term t : {Term{26, 81, true, true}, Term{26, 81, false, true}, Term{25, 80, true, false}, Term{27, 80, false, false},
                 Term{45, 80, true, true, true}, Term{40, 100, true, true, false, true}}) {
    SCOPED_TRACE(t.Name());
    Screen s;
    Drawn d(t);
    std::uint64_t scrolled = s.ScrollCount();
    std::vector<std::string> history, history_colours;
    for (int frame = 0; frame < 400; ++frame) {
      int ops = static_cast<int>(random() % 40);
      for (int i = 0; i < ops; ++i) {
        switch (random() % 13) {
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
          case 8: s.SetInsertCursor(random() % 2 == 0); break;
          default: {
            std::string text;
            for (int n = static_cast<int>(random() % 90); n > 0; --n) text += static_cast<char>(0x20 + random() % 95);
            Write(s, text);
          }
        }
      }
      std::vector<std::string> text, colours;
      CollectScrolledOff(s, scrolled, text, colours, t.utf8);
      if (text.size() > static_cast<std::size_t>(Screen::kKeptRows)) {
        text.erase(text.begin(), text.end() - Screen::kKeptRows);
        colours.erase(colours.begin(), colours.end() - Screen::kKeptRows);
      }
      if (frame > 0) {  // the first frame is drawn afresh: nothing before it counts
        history.insert(history.end(), text.begin(), text.end());
        history_colours.insert(history_colours.end(), colours.begin(), colours.end());
      }
      d.Present(s);
      SCOPED_TRACE("frame " + std::to_string(frame));
      ExpectShows(d.vt, s, t);
      ExpectHistory(d.vt, history, history_colours, t.wraps_erased);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// A terminal that took rows back from its history when it grew (xterm,
// urxvt, mlterm, VTE, tmux, GNU screen) gets them back before the screen is
// drawn again; rows of the screen that a terminal moved into its history
// when it shrank (GNU screen, xterm) do not go there a second time when
// they leave the screen. Each row is in the history once, in order.
TEST(RendererTest, AResizeKeepsTheHistoryAsItWas) {
  auto trimmed = [](std::vector<std::string> rows) {
    for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
    return rows;
  };
  for (const Term& t : {kBce, kNoBce}) {
    SCOPED_TRACE(t.Name());
    Screen s;
    s.SetKeyLine(false);
    Drawn d(t);
    int next = 1;
    auto write_rows = [&s, &next](int n) {
      for (int i = 0; i < n; ++i, ++next) {
        Write(s, "Row " + std::to_string(next));
        s.LineEnd();
      }
    };
    write_rows(10);
    d.Present(s);
    write_rows(30);
    d.Present(s);
    const std::vector<std::string> before = trimmed(d.vt.History());
    ASSERT_EQ(before.size(), 17u);

    // Grown to 100x30, its last 5 rows of history taken back onto its top
    // rows, the program's rows below them.
    const Term big{30, 100, t.utf8, t.bce};
    VtInterpreter grown(big.rows, big.cols, ' ', t.bce);
    for (const std::string& row : before) grown.Feed(row + "\r\n");
    for (int row = 1; row <= 25; ++row) grown.Feed("old screen" + std::string(row < 25 ? "\r\n" : ""));
    ASSERT_EQ(trimmed(grown.History()), std::vector<std::string>(before.begin(), before.end() - 5));
    d.renderer.SetTerminalSize(big.cols, big.rows);
    d.renderer.TextMoved(-5);
    std::string out;
    d.renderer.Present(s, out);
    grown.Feed(out);
    EXPECT_EQ(grown.Errors(), std::vector<std::string>{});
    EXPECT_EQ(trimmed(grown.History()), before);
    ExpectShows(grown, s, big);

    // Back at 80x25, 3 of the screen's rows moved into its history.
    VtInterpreter shrunk(25, 80, ' ', t.bce);
    for (const std::string& row : before) shrunk.Feed(row + "\r\n");
    std::vector<std::string> pushed;
    for (int row = 1; row <= 3; ++row) {
      pushed.push_back(trimmed({s.RowText(row)})[0]);
      shrunk.Feed(pushed.back() + "\r\n");
    }
    shrunk.Feed("\x1b[25H" + std::string(before.size() + pushed.size(), '\n') + "\x1b[H\x1b[J");
    d.renderer.SetTerminalSize(80, 25);
    d.renderer.TextMoved(3);
    out.clear();
    d.renderer.Present(s, out);
    shrunk.Feed(out);
    std::vector<std::string> expected = before;
    expected.insert(expected.end(), pushed.begin(), pushed.end());
    EXPECT_EQ(trimmed(shrunk.History()), expected);
    // Five rows more: the three already there leave without a trace, the
    // next two into the history.
    for (int row = 4; row <= 5; ++row) expected.push_back(trimmed({s.RowText(row)})[0]);
    write_rows(5);
    out.clear();
    d.renderer.Present(s, out);
    shrunk.Feed(out);
    EXPECT_EQ(shrunk.Errors(), std::vector<std::string>{});
    EXPECT_EQ(trimmed(shrunk.History()), expected);
    ExpectShows(shrunk, s, t);
  }
}

// A terminal that shrinks in the middle of long output (the text window
// full, its rows scrolling), the bytes written for 80x25 still reaching it
// afterwards (before the program learns of the resize), ends as it would
// have had it shrunk after them: every row in its history once and in
// order, no blank row among them, the cursor as far below the last row,
// the same rows taken back when it grows again. Wherever in the bytes the
// resize comes, with updates of one row to more than a screenful, the
// function-key line shown or not.
TEST(RendererTest, AShrinkAtAnyByteOfLongOutputEndsAsAShrinkAfterIt) {
  constexpr int kUnits = 60;
  auto row_text = [](int n) { return "Number of units = " + std::to_string(n) + "   Unit cost = " + std::to_string(n % 7); };
  // The history and the screen, row by row, to the last row of output, and
  // how far below that row the cursor is (the rows below it, blank or the
  // function-key line, are dropped by a shrink, and drawn again later).
  auto state = [](const VtInterpreter& vt, int rows) {
    std::vector<std::string> texts = vt.History();
    for (int row = 1; row <= rows; ++row) texts.push_back(vt.RowText(row));
    for (std::string& text : texts) text.erase(text.find_last_not_of(' ') + 1);
    int last = rows;
    while (!texts.empty() && !texts.back().starts_with("Number")) {
      texts.pop_back();
      --last;
    }
    texts.push_back("cursor " + std::to_string(vt.CursorRow() - last) + " rows below");
    return texts;
  };
  for (const Term& t : {kBce, kNoBce}) {
    for (int per_update : {1, 24, 40}) {
      for (bool key_line : {false, true}) {
        SCOPED_TRACE(t.Name() + ", " + std::to_string(per_update) + " an update" + (key_line ? ", key line" : ""));
        Screen s;
        s.SetKeyLine(key_line);
        s.Clear();
        Renderer renderer(t.utf8, t.bce);
        // The text window filled first: long output is what scrolls.
        std::string start;
        for (int n = 1; n < Screen::kTextRows; ++n) {
          Write(s, row_text(n));
          s.LineEnd();
        }
        renderer.Present(s, start);
        std::string output;  // the long output's updates, one after another
        for (int n = Screen::kTextRows; n <= kUnits; ++n) {
          Write(s, row_text(n));
          s.LineEnd();
          if (n % per_update == 0 || n == kUnits) renderer.Present(s, output);
        }
        VtInterpreter after(25, 80, ' ', t.bce);
        after.Feed(start + output);
        after.ResizeRows(18);
        const std::vector<std::string> shrunk = state(after, 18);
        ASSERT_EQ(std::count_if(shrunk.begin(), shrunk.end(), [](const std::string& r) { return r.starts_with("Number"); }), kUnits);
        after.ResizeRows(25);
        const std::vector<std::string> grown = state(after, 25);
        for (std::size_t cut = 0; cut <= output.size(); cut += 7) {
          VtInterpreter vt(25, 80, ' ', t.bce);
          vt.Feed(start);
          vt.Feed(std::string_view(output).substr(0, cut));
          vt.ResizeRows(18);
          vt.Feed(std::string_view(output).substr(cut));
          ASSERT_EQ(state(vt, 18), shrunk) << "shrunk at byte " << cut << " of " << output.size();
          vt.ResizeRows(25);
          ASSERT_EQ(state(vt, 25), grown) << "grown again after a shrink at byte " << cut;
          ASSERT_EQ(vt.Errors(), std::vector<std::string>{});
        }
      }
    }
  }
}

// A terminal taller than the screen that shrinks in the middle of long
// output (still at least 25 rows), the bytes written for its old height
// still reaching it afterwards: once the program has measured how far the
// terminal moved its text (the cursor's row against where it was drawn)
// and drawn again for the new height, and the output has gone on, the
// history holds every row once and in order. Wherever in the bytes the
// resize comes (every seventeenth byte), with updates of one row to more than
// a screenful.
TEST(RendererTest, ATallTerminalShrunkAtAnyByteOfLongOutputKeepsEveryRowOnce) {
  constexpr int kUnits = 90;
  auto row_text = [](int n) { return "Number of units = " + std::to_string(n) + "   Unit cost = " + std::to_string(n % 7); };
  for (const Term& t : {kBce, kNoBce}) {
    for (auto [tall, shrunk] : {std::pair{40, 30}, std::pair{50, 26}}) {
      for (int per_update : {1, 40}) {
        SCOPED_TRACE(t.Name() + ", " + std::to_string(tall) + " rows shrunk to " + std::to_string(shrunk) + ", " +
                     std::to_string(per_update) + " an update");
        // The updates of the output's first part, written for the tall
        // terminal.
        Screen s;
        s.SetKeyLine(true);
        s.Clear();
        Renderer renderer(t.utf8, t.bce);
        renderer.SetTerminalSize(80, tall);
        std::string start;
        int n = 1;
        for (; n < Screen::kTextRows; ++n) {
          Write(s, row_text(n));
          s.LineEnd();
        }
        renderer.Present(s, start);
        std::string output;
        for (; n <= kUnits / 2; ++n) {
          Write(s, row_text(n));
          s.LineEnd();
          if (n % per_update == 0 || n == kUnits / 2) renderer.Present(s, output);
        }
        const Screen middle = s;
        const Renderer before = renderer;
        for (std::size_t cut = 0; cut <= output.size(); cut += 17) {
          Screen screen = middle;
          Renderer r = before;
          VtInterpreter vt(tall, 80, ' ', t.bce);
          vt.Feed(start);
          vt.Feed(std::string_view(output).substr(0, cut));
          vt.ResizeRows(shrunk);
          vt.Feed(std::string_view(output).substr(cut));
          // What the program does once it learns of the resize.
          r.TextMoved(r.CursorRow() - vt.CursorRow());
          r.SetTerminalSize(80, shrunk);
          r.Invalidate();
          std::string rest;
          for (int m = kUnits / 2 + 1; m <= kUnits; ++m) {
            Write(screen, row_text(m));
            screen.LineEnd();
            if (m % per_update == 0 || m == kUnits) r.Present(screen, rest);
          }
          vt.Feed(rest);
          std::vector<std::string> rows;
          auto take = [&rows](std::string text) {
            if (text.starts_with("Number")) rows.push_back(text.substr(0, text.find("   ")));
          };
          for (const std::string& text : vt.History()) take(text);
          for (int row = 1; row <= shrunk; ++row) take(vt.RowText(row));
          std::vector<std::string> want;
          for (int m = 1; m <= kUnits; ++m) want.push_back("Number of units = " + std::to_string(m));
          ASSERT_EQ(rows, want) << "shrunk at byte " << cut << " of " << output.size();
          ASSERT_EQ(vt.Errors(), std::vector<std::string>{});
        }
      }
    }
  }
}

// A terminal smaller than the screen at the end: the cleared screen with
// the function-key line on its bottom row, or the text window's rows up to
// the cursor's, cut to its width, all in the terminal's own colours, the
// cursor on a line of its own.
TEST(RendererTest, AnEndOnASmallTerminalLeavesTheLastScreenFittedToIt) {
  Screen cleared;
  cleared.SetKeyLine(true);
  Screen broken = MenuScreen();
  for (char c : "4" + kBreak) broken.PutChar(static_cast<std::uint8_t>(c));
  broken.LineEnd();
  for (char c : texts::kHitAnyKey) broken.PutChar(static_cast<std::uint8_t>(c));
  broken.LineEnd();
  Screen broken_key_line = broken;  // shown with Ctrl+T; a key typed at the end
  broken_key_line.SetKeyLine(true);
  broken_key_line.PutChar('x');
  struct Case {
    const char* what;
    const Screen& screen;
    int cols, rows;
    std::vector<std::string> rows_shown;  // from row 1, the rest blank
    int cursor_row, cursor_col;
  };
  const std::string key_line = kKeyLine;
  const Case cases[] = {
      {"cleared, 70x20", cleared, 70, 20, std::vector<std::string>(19, "") , 1, 1},
      {"cleared, 90x20", cleared, 90, 20, std::vector<std::string>(19, ""), 1, 1},
      {"cleared, 60x30", cleared, 60, 30, std::vector<std::string>(24, ""), 1, 1},
      {"Ctrl+C, 70x20", broken, 70, 20, {}, 20, 1},
      {"Ctrl+C with the key line, 70x20", broken_key_line, 70, 20, {}, 19, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Renderer r(true, true);
    std::string out;
    r.Present(c.screen, out);  // drawn while it was large enough
    r.SetTerminalSize(c.cols, c.rows);
    r.StartEnding();
    out.clear();
    r.EndOnSmallTerminal(c.screen, out);
    // The terminal's own colours first, so that the erase leaves them.
    ASSERT_NE(FirstErase(out), std::string::npos);
    EXPECT_LT(out.find("\x1b[0m"), FirstErase(out));
    VtInterpreter vt(c.rows, c.cols, '#', true);
    vt.Feed("\x1b[41m");  // whatever was in force before
    vt.Feed(out);
    EXPECT_EQ(vt.Errors(), std::vector<std::string>{});
    const int width = std::min(c.cols, 80);
    std::vector<std::string> expected = c.rows_shown;
    if (expected.empty()) {  // the last rows of the screen, up to the cursor's (row 21)
      const int shown = c.screen.KeyLineOn() ? c.rows - 1 : c.rows;
      for (int row = 21 - shown + 1; row <= 21; ++row) expected.push_back(c.screen.RowText(row));
      if (c.screen.KeyLineOn()) expected.push_back(key_line);
    } else {
      expected.push_back(key_line);
    }
    for (int row = 1; row <= c.rows; ++row) {
      std::string want = row <= static_cast<int>(expected.size()) ? expected[static_cast<std::size_t>(row - 1)] : "";
      want = Line(want);
      // Cut to the terminal's width, in characters.
      std::string cut;
      int n = 0;
      for (std::size_t i = 0; i < want.size() && n < width; ++i) {
        cut += want[i];
        if ((static_cast<unsigned char>(want[i]) & 0xc0) != 0x80 && ++n == width) {
          while (i + 1 < want.size() && (static_cast<unsigned char>(want[i + 1]) & 0xc0) == 0x80) cut += want[++i];
        }
      }
      EXPECT_EQ(vt.RowText(row), cut + std::string(static_cast<std::size_t>(c.cols - width), ' ')) << "row " << row;
      for (int col = 1; col <= c.cols; ++col) {
        EXPECT_EQ(vt.At(row, col).bg, VtInterpreter::kDefault) << row << "," << col;
        EXPECT_EQ(vt.At(row, col).fg, VtInterpreter::kDefault) << row << "," << col;
      }
    }
    EXPECT_EQ(vt.CursorRow(), c.cursor_row);
    EXPECT_EQ(vt.CursorCol(), c.cursor_col);
    EXPECT_TRUE(vt.CursorVisible());
  }
}

// ---- The real program, shown on the test terminal as the real terminal
// shows it.

struct VtDisplay : Display {
  explicit VtDisplay(const Term& t) : drawn(t) {}
  void Present(const Screen& s) override {
    std::string out;
    drawn.renderer.Present(s, out);
    Feed(out);
  }
  void Redraw(const Screen& s) override {
    std::string out;
    drawn.renderer.Redraw(s, out);
    Feed(out);
  }
  void Beep() override {}
  void StartEnding() override {
    drawn.renderer.StartEnding();
    ending_from = sent.size();
  }
  void Feed(const std::string& out) {
    drawn.vt.Feed(out);
    sent += out;
  }
  Drawn drawn;
  std::string sent;                           // everything written to the terminal
  std::size_t ending_from = std::string::npos;  // where the end began
};

// The dialogue harness with the test terminal as its display.
struct OnTheTerminal {
  explicit OnTheTerminal(const Term& t) : term(t), display(t) {}
  Term term;
  VtDisplay display;
};
struct Program : OnTheTerminal, test::Dialogue {
  explicit Program(const Term& t) : OnTheTerminal(t), Dialogue(kCalculations, &display) {}
  const VtInterpreter& vt() const { return display.drawn.vt; }
  // What was written from the start of the end on.
  std::string End() const {
    return display.ending_from == std::string::npos ? std::string() : display.sent.substr(display.ending_from);
  }
};

// After the end, the whole terminal (the screen and what lies outside it)
// has the terminal's own colours: cleared, with the function-key line on
// row 25 and the cursor at the start of row 1.
void ExpectClearedInTheTerminalsColours(const Program& p) {
  const VtInterpreter& vt = p.vt();
  EXPECT_EQ(vt.Errors(), std::vector<std::string>{});
  int coloured = 0;
  for (int row = 1; row <= p.term.rows; ++row) {
    std::string want = row == Screen::kRows ? kKeyLine : "";
    EXPECT_EQ(vt.RowText(row), want + std::string(static_cast<std::size_t>(p.term.cols) - want.size(), ' ')) << "row " << row;
    for (int col = 1; col <= p.term.cols; ++col)
      coloured += vt.At(row, col).bg != VtInterpreter::kDefault || vt.At(row, col).fg != VtInterpreter::kDefault;
  }
  EXPECT_EQ(coloured, 0) << "cells not in the terminal's own colours";
  EXPECT_EQ(vt.CursorRow(), 1);
  EXPECT_EQ(vt.CursorCol(), 1);
  EXPECT_EQ(vt.Foreground(), VtInterpreter::kDefault);
  EXPECT_EQ(vt.Background(), VtInterpreter::kDefault);
}

// The end sets the terminal's own colours before anything else, the last
// erase included, and no other colour after them.
void ExpectEndsInTheTerminalsColours(const std::string& end) {
  ASSERT_FALSE(end.empty());
  std::size_t own = end.find("\x1b[0m");
  ASSERT_NE(own, std::string::npos);
  EXPECT_EQ(end.find("\x1b[", 0), end.find("\x1b[?25l") == 0 ? 0u : own) << "the first sequence of the end";
  const std::size_t erase = FirstErase(end);  // where the end erases at all (Ctrl+C's need not)
  EXPECT_LT(own, erase == std::string::npos ? end.size() : erase) << "an erase before the terminal's own colours";
  for (std::size_t at = end.find('m', own + 4); at != std::string::npos; at = end.find('m', at + 1)) {
    std::size_t start = end.rfind("\x1b[", at);
    std::string sequence = end.substr(start, at + 1 - start);
    bool sgr = sequence.find_first_not_of("0123456789;", 2) == sequence.size() - 1;
    EXPECT_FALSE(sgr && sequence != "\x1b[0m") << "a colour after the end began: " << sequence.substr(1);
  }
}

const Term kTerms[] = {kBce, kNoBce, Term{25, 80, false, true}, Term{30, 100, true, true}, Term{30, 100, false, false}, kKitty};

// The menu waits at its white prompt (the frame, drawn last, is green),
// with the cursor showing the editor's mode; choice 5 ends on a cleared
// screen in the terminal's own colours.
TEST(ProgramOnTheTerminal, MenuThenChoiceFive) {
  for (const Term& t : kTerms) {
    SCOPED_TRACE(t.Name());
    Program p(t);
    p.Then([&p] {
       ExpectShows(p.vt(), p.console().screen(), p.term);
       EXPECT_EQ(p.vt().Foreground(), kTerminalColour[kWhite]);
       EXPECT_EQ(p.vt().CursorShape(), 4);
     })
        .Press(KeyCode::kInsert)
        .Then([&p] { EXPECT_EQ(p.vt().CursorShape(), 2); })
        .Type("5")
        .Then([&p] { EXPECT_EQ(p.vt().CursorShape(), 2); })
        .Press(KeyCode::kEnter);
    EXPECT_EQ(p.Run(), 0);
    ExpectEndsInTheTerminalsColours(p.End());
    ExpectClearedInTheTerminalsColours(p);
  }
}

// Ctrl+C: "*Break*" and everything after it (the "Hit any key to return
// to system" row, the blanks, the function-key line) in the terminal's own
// colours, so that the shell's lines after it look as they did before the
// program; what comes before "*Break*" as it was; what lies outside the
// screen in the terminal's own colours too.
TEST(ProgramOnTheTerminal, CtrlCLinesInTheTerminalsColours) {
  for (const Term& t : kTerms) {
    SCOPED_TRACE(t.Name());
    Program p(t);
    auto check = [&p](int cursor_row) {
      const VtInterpreter& vt = p.vt();
      EXPECT_EQ(vt.Errors(), std::vector<std::string>{});
      const Screen& s = p.console().screen();
      for (int row = 1; row <= Screen::kRows; ++row)
        EXPECT_EQ(vt.RowText(row).substr(0, ExpectedText(s, row, p.term.utf8).size()), ExpectedText(s, row, p.term.utf8)) << row;
      for (int row = 1; row <= p.term.rows; ++row) {
        for (int col = 1; col <= p.term.cols; ++col) {
          const bool from_break = row > 19 || (row == 19 && col >= 31);
          const bool outside = row > Screen::kRows || col > Screen::kCols;
          const VtInterpreter::Cell& cell = vt.At(row, col);
          if (from_break || outside) {
            EXPECT_EQ(cell.bg, VtInterpreter::kDefault) << row << "," << col;
            EXPECT_EQ(cell.fg, VtInterpreter::kDefault) << row << "," << col;
          } else {
            EXPECT_EQ(cell.bg, 0) << row << "," << col;
          }
        }
      }
      EXPECT_EQ(vt.RowColours(19).substr(0, 40), ".a" + std::string(14, '.') + "7777.7777777.7-------...");
      EXPECT_EQ(vt.CursorRow(), cursor_row);
      EXPECT_EQ(vt.Foreground(), VtInterpreter::kDefault);
    };
    p.Type("4").Press(KeyCode::kCtrlC).Then([&check] { check(20); }).Type("x");
    EXPECT_EQ(p.Run(), kBreakExitStatus);
    check(21);
    EXPECT_EQ(p.vt().CursorCol(), 1);
    ExpectEndsInTheTerminalsColours(p.End());
  }
}

// Many rows written at once (a long table): every row that leaves the top
// reaches the terminal's scrollback, however fast they come.
TEST(ProgramOnTheTerminal, EveryRowOfALongOutputReachesTheScrollback) {
  for (const Term& t : {kBce, kNoBce, kKitty}) {
    SCOPED_TRACE(t.Name());
    Program p(t);
    p.console().SetKeyLine(false);
    p.console().ClearScreen();
    p.console().Flush();
    for (int i = 1; i <= 300; ++i) p.console().WriteText("Row " + std::to_string(i), true);
    p.console().Flush();
    ExpectShows(p.vt(), p.console().screen(), t);
    std::vector<std::string> expected;
    for (int i = 1; i <= 300 - 23; ++i) expected.push_back(Line("Row " + std::to_string(i)));
    EXPECT_EQ(p.vt().History(), expected);
  }
}

// A whole session (a fit, a table of 40 rows, a make-or-buy, exit) reads
// in the scrollback as a transcript: every screen of a calculation once,
// in order, each table row once, no main menu, no screenful of blank
// lines; and the display is never erased whole, which tmux and GNU screen
// would keep in their scrollback as well.
TEST(ProgramOnTheTerminal, TheScrollbackHoldsTheSessionAsATranscript) {
  for (const Term& t : kTerms) {
    SCOPED_TRACE(t.Name());
    Program p(t);
    // A fit of 10 hours and .8, which the table keeps.
    std::vector<std::string> entries = {"1", "2", "1, 10", "2, 8", "n", "3"};
    const WorkingValues fitted{.FirstUnitHours = 10, .SlopeParameter = 0.8f};
    WorkingValues table = fitted;
    table.ProductionRate = 10;
    table.LaborRate = 10;
    table.MaterialCost = 5;
    table.BurdenRatePercent = 50;
    for (const std::string& entry : ItemCostEntries({&WorkingValues::UnitsToProduce, {"1", "40", "1"}}, table, fitted))
      entries.push_back(entry);
    for (const char* entry : {"n", "4", "100", "n", "n", "n", "n", "n", "100", "n", "5"})  // make or buy, exit
      entries.emplace_back(entry);
    for (const std::string& entry : entries) p.Type(entry).Press(KeyCode::kEnter);
    EXPECT_EQ(p.Run(), 0);
    EXPECT_EQ(p.vt().WholeDisplayErases(), 0);
    std::vector<std::string> lines;
    for (const std::string& row : p.vt().History()) lines.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
    auto count = [&lines](std::string_view text) {
      return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_EQ(count(texts::kChoicePrompt.substr(0, texts::kChoicePrompt.find_last_not_of(' ') + 1)), 0) << "a main menu";
    EXPECT_EQ(count("MPF Determination From Empirical Data"), 1);
    EXPECT_EQ(count(kResults), 2);
    EXPECT_EQ(count("Comparison of 'Manufacture' and 'Purchase' Options"), 1);
    EXPECT_EQ(count("Summary of Inputs:"), 1);
    EXPECT_EQ(count(kTryAnother + "n"), 3);
    // In the order of the session, each table row once.
    std::vector<std::string> order = {"MPF Determination From Empirical Data", "Data point 2 :   2, 8",
                                      "Slope parameter =   .8", "Number of units =        1"};
    for (int units = 2; units <= 40; ++units) order.push_back("Number of units = " + PictureText("########", static_cast<float>(units)));
    for (const char* text : {"Comparison of 'Manufacture' and 'Purchase' Options", "Summary of Inputs:", "Conclusion:"})
      order.push_back(text);
    auto at = lines.begin();
    for (const std::string& text : order) {
      at = std::find_if(at, lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
      ASSERT_NE(at, lines.end()) << "not in the scrollback, or out of order: " << text;
      EXPECT_EQ(count(text), 1) << text;
    }
    int blank_run = 0, longest_blank_run = 0;
    for (const std::string& line : lines) longest_blank_run = std::max(longest_blank_run, blank_run = line.empty() ? blank_run + 1 : 0);
    EXPECT_LT(longest_blank_run, 6);
  }
}

}  // namespace
}  // namespace quelbix
