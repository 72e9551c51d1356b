// Any sequence of screen changes, presented at any points, on a terminal
// with or without background-colour erase, of 80x25 or larger: the bytes
// the renderer sends, replayed into the test terminal, show exactly the
// logical screen (every cell's character, the colour of every non-blank
// cell, every cell of the screen on black), with the cursor where the
// program's cursor is, in the shape of the editor's mode, the colour in
// force that of what is typed next, every change of a frame larger than a
// small one painted with the cursor hidden, and nothing the test terminal
// does not know. The terminal's scrollback holds every row that left the
// top of the screen between two frames (the last ones the screen keeps).
// An end (when asked for) leaves the cleared screen with the function-key
// line, everything in the terminal's own colours.
//
// Input: a byte for the kind of terminal (bit 0 UTF-8, bit 1 bce, bits 2-3
// its size, bit 4 an end after the last operation), then one byte per
// operation (low 4 bits pick it), most followed by the bytes of its
// arguments.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/renderer.h"
#include "shell/screen.h"
#include "support/vt_interpreter.h"

namespace quelbix {
namespace {

using namespace test;

// The terminal's number for each of the program's colours.
constexpr int kTerminalColour[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
// What the program writes: printable ASCII and the six frame characters.
constexpr std::uint8_t kFrame[] = {201, 205, 187, 186, 200, 188};

// The checks are not part of the code under test: no coverage for them.
#define QUELBIX_NOT_FUZZED __attribute__((no_sanitize("coverage")))

[[noreturn]] void Fail(const std::string& what, const Screen& s, const VtInterpreter& vt) {
  std::fprintf(stderr, "render_fuzz: %s\nlogical screen:\n", what.c_str());
  for (int r = 1; r <= Screen::kRows; ++r) std::fprintf(stderr, "%2d|%s|\n", r, s.RowText(r).c_str());
  std::fprintf(stderr, "cursor %d,%d\nterminal:\n", s.CursorRow(), s.CursorCol());
  for (int r = 1; r <= Screen::kRows; ++r) std::fprintf(stderr, "%2d|%s|\n", r, vt.RowText(r).c_str());
  std::fprintf(stderr, "cursor %d,%d\n", vt.CursorRow(), vt.CursorCol());
  std::abort();
}

// How the terminal should show a character.
QUELBIX_NOT_FUZZED const char* ExpectedGlyph(std::uint8_t ch, bool utf8) {
  if (!utf8 && (ch == 201 || ch == 187 || ch == 200 || ch == 188)) return "+";
  if (!utf8 && ch == 205) return "-";
  if (!utf8 && ch == 186) return "|";
  return Cp437ToUtf8(ch);
}
QUELBIX_NOT_FUZZED std::string Expected(const Screen::Cell* cells, bool utf8) {
  std::string text;
  for (int c = 0; c < Screen::kCols; ++c) text += ExpectedGlyph(cells[c].ch, utf8);
  return text;
}

struct Size {
  int rows, cols;
};
constexpr Size kSizes[4] = {{25, 80}, {26, 81}, {30, 90}, {25, 100}};

QUELBIX_NOT_FUZZED void CheckShows(const Screen& s, const VtInterpreter& vt, bool utf8, bool bce, Size size) {
  if (!vt.Errors().empty()) Fail("the terminal got a sequence it does not know: " + vt.Errors()[0], s, vt);
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) {
      const Screen::Cell& cell = s.At(r, c);
      const VtInterpreter::Cell& shown = vt.At(r, c);
      if (shown.glyph != ExpectedGlyph(cell.ch, utf8)) Fail("row " + std::to_string(r) + " shows other text", s, vt);
      if (shown.bg != 0) Fail("a cell not on black at " + std::to_string(r) + "," + std::to_string(c), s, vt);
      if (cell.ch != ' ' && shown.fg != kTerminalColour[cell.colour & 15])
        Fail("a cell in another colour at " + std::to_string(r) + "," + std::to_string(c), s, vt);
    }
  }
  for (int r = 1; r <= size.rows; ++r)
    for (int c = 1; c <= size.cols; ++c) {
      if (r <= Screen::kRows && c <= Screen::kCols) continue;
      if (vt.At(r, c).glyph != " " || vt.At(r, c).bg != (bce ? 0 : VtInterpreter::kDefault))
        Fail("a cell outside the screen not as erased at " + std::to_string(r) + "," + std::to_string(c), s, vt);
    }
  if (vt.CursorRow() != s.CursorRow() || vt.CursorCol() != std::min(s.CursorCol(), Screen::kCols))
    Fail("the cursor is elsewhere", s, vt);
  if (!vt.CursorVisible()) Fail("the cursor is hidden after a frame", s, vt);
  if (vt.CursorShape() != (s.InsertCursor() ? 2 : 4)) Fail("the cursor's shape is not the editor's mode", s, vt);
  if (vt.Foreground() != kTerminalColour[s.Foreground()]) Fail("the colour in force is not the entry's", s, vt);
  if (!vt.Autowrap()) Fail("autowrap is off while the program runs", s, vt);
  if (vt.ScrollTop() != 1 || vt.ScrollBottom() != size.rows) Fail("the whole screen does not scroll", s, vt);
}

// After the end: cleared, the function-key line on row 25, everything in
// the terminal's own colours.
QUELBIX_NOT_FUZZED void CheckEnd(const Screen& s, const VtInterpreter& vt, Size size) {
  if (!vt.Errors().empty()) Fail("the terminal got a sequence it does not know: " + vt.Errors()[0], s, vt);
  for (int r = 1; r <= size.rows; ++r) {
    std::string want = r == Screen::kRows ? "1       2       3       4       5       6       7       8       9       10" : "";
    want += std::string(static_cast<std::size_t>(size.cols) - want.size(), ' ');
    if (vt.RowText(r) != want) Fail("row " + std::to_string(r) + " after the end", s, vt);
    for (int c = 1; c <= size.cols; ++c)
      if (vt.At(r, c).bg != VtInterpreter::kDefault || vt.At(r, c).fg != VtInterpreter::kDefault)
        Fail("a cell not in the terminal's own colours after the end", s, vt);
  }
  if (vt.CursorRow() != 1 || vt.CursorCol() != 1) Fail("the cursor is elsewhere after the end", s, vt);
}

// The glyphs and foreground colours of the screen's cells, as one number.
QUELBIX_NOT_FUZZED std::uint64_t Grid(const VtInterpreter& vt) {
  std::uint64_t hash = 14695981039346656037u;
  auto mix = [&hash](std::uint64_t v) { hash = (hash ^ v) * 1099511628211u; };
  for (int r = 1; r <= Screen::kRows; ++r)
    for (int c = 1; c <= Screen::kCols; ++c) {
      const VtInterpreter::Cell& cell = vt.At(r, c);
      for (char b : cell.glyph) mix(static_cast<unsigned char>(b));
      mix(cell.glyph == " " ? 0x100u : static_cast<std::uint64_t>(cell.fg + 0x200));
    }
  return hash;
}

std::uint8_t Character(FuzzedDataProvider& in) {
  std::uint8_t b = in.ConsumeIntegral<std::uint8_t>();
  if (b >= 0xf0) return kFrame[b % 6];
  if (b >= 0xe0) return b;  // outside the program's set: shown as "?"
  return static_cast<std::uint8_t>(0x20 + b % 95);
}

}  // namespace
}  // namespace quelbix

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quelbix;
  FuzzedDataProvider in(data, size);
  const std::uint8_t kind = in.ConsumeIntegral<std::uint8_t>();
  const bool utf8 = (kind & 1) != 0;
  const bool bce = (kind & 2) != 0;
  const Size term = kSizes[(kind >> 2) & 3];
  Screen s;
  Renderer renderer(utf8, bce);
  renderer.SetTerminalSize(term.cols, term.rows);
  VtInterpreter vt(term.rows, term.cols, '#', bce);
  std::string out;
  static const bool show = std::getenv("QUELBIX_FUZZ_SHOW") != nullptr;
  // The scrollback as it should be, and the rows that left the top since
  // the last frame.
  std::vector<std::string> history;
  std::size_t history_checked = 0;  // the rows of the scrollback checked already (it only grows)
  std::uint64_t scrolled = 0;
  bool drawn = false;  // the terminal shows the last frame (the next one is no redraw)
  auto present = [&](bool redraw) {
    out.clear();
    int hidden_prints = vt.PrintsWithCursorShown();
    if (redraw) renderer.Redraw(s, out);
    else renderer.Present(s, out);
    if (show) {  // for a look at what an input sends
      std::fprintf(stderr, "frame%s: ", redraw ? " (redraw)" : "");
      for (unsigned char c : out) c == 0x1b ? std::fprintf(stderr, "\\e") : c < 0x20 ? std::fprintf(stderr, "\\x%02x", c) : std::fprintf(stderr, "%c", c);
      std::fprintf(stderr, "\n");
    }
    // A small frame may paint with the cursor shown, and any frame may write
    // cells again as they are with it shown (a cheap way to move it); a
    // larger change must be painted with it hidden.
    // The rows that left since the last frame: sent unless this frame is
    // drawn afresh, the last ones the screen keeps.
    if (drawn && !redraw) {
      std::uint64_t from = s.ScrollCount() - std::min<std::uint64_t>(s.ScrollCount() - scrolled, Screen::kKeptRows);
      for (std::uint64_t n = from + 1; n <= s.ScrollCount(); ++n) {
        history.push_back(Expected(s.ScrolledOffRow(n), utf8));
      }
    }
    scrolled = s.ScrollCount();
    drawn = true;
    const bool hides = out.find("\x1b[?25l") != std::string::npos;
    const bool small = out.size() <= Renderer::kSmallUpdate;
    const std::uint64_t before = hides ? 0 : Grid(vt);
    vt.Feed(out);
    if (vt.PrintsWithCursorShown() != hidden_prints && !small) {
      if (hides || Grid(vt) != before) Fail("a frame painted with the cursor shown", s, vt);
    }
    CheckShows(s, vt, utf8, bce, term);
    if (vt.History().size() != history.size()) Fail("the scrollback holds other rows", s, vt);
    for (std::size_t i = history_checked; i < history.size(); ++i)
      if (vt.History()[i].compare(0, history[i].size(), history[i]) != 0) Fail("a row of the scrollback is wrong", s, vt);
    history_checked = history.size();
  };
  present(false);
  while (in.remaining_bytes() > 0) {
    const std::uint8_t op = in.ConsumeIntegral<std::uint8_t>();
    switch (op & 15) {
      case 0: case 1: case 2: {  // text
        int n = 1 + (op >> 4) * 6;
        for (int i = 0; i < n && in.remaining_bytes() > 0; ++i) s.PutChar(Character(in));
        break;
      }
      case 3: case 4: s.LineEnd(); break;  // on row 24 it scrolls
      case 5: s.MoveCursor(1 + in.ConsumeIntegralInRange<int>(0, 23), 1 + in.ConsumeIntegralInRange<int>(0, 79)); break;
      case 6: s.MoveCursor(24, 1 + in.ConsumeIntegralInRange<int>(0, 79)); break;
      case 7: s.SetForeground(in.ConsumeIntegralInRange<int>(0, 15)); break;
      case 8: s.Clear(); break;
      case 9:
        if (op >= 0x80) s.SetInsertCursor(in.ConsumeBool());
        else s.SetKeyLine(in.ConsumeBool());
        break;
      case 10: s.ScrollTextWindow(); break;
      case 11: {  // the line editor's writes
        int r = 1 + in.ConsumeIntegralInRange<int>(0, 23), c = 1 + in.ConsumeIntegralInRange<int>(0, 79);
        s.SetCell(r, c, Character(in), in.ConsumeIntegralInRange<int>(0, 15));
        break;
      }
      case 12: {  // several lines at once, as a long output between two frames
        int n = 1 + (op >> 4) * 2;
        for (int i = 0; i < n; ++i) {
          for (int k = 0; k < 30; ++k) s.PutChar(static_cast<std::uint8_t>('a' + (i + k) % 26));
          s.LineEnd();
        }
        break;
      }
      case 13: present(false); break;
      case 14: present(op >= 0x80); break;
      case 15:
        if (op >= 0x80) {  // the terminal was too small for a while
          out.clear();
          renderer.TooSmall(in.ConsumeIntegralInRange<int>(1, 79), in.ConsumeIntegralInRange<int>(1, 24), out);
          vt.Feed(out);
        } else {
          renderer.Invalidate();
        }
        drawn = false;
        present(false);
        break;
    }
  }
  present(false);
  if (kind & 16) {  // the end, as choice 5 leaves it
    renderer.StartEnding();
    s.Clear();
    s.SetKeyLine(true);
    out.clear();
    renderer.Present(s, out);
    vt.Feed(out);
    CheckEnd(s, vt, term);
  }
  return 0;
}
