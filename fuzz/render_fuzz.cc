// Any sequence of screen changes, presented at any points: the bytes the
// renderer sends, replayed into the test terminal, show exactly the logical
// screen (every cell's character, the colour of every non-blank cell, all on
// black), with the cursor where the program's cursor is, every change of a
// frame larger than a small one painted with the cursor hidden, and nothing
// the test terminal does not know.
//
// Input: one byte per operation (low 4 bits pick it), most followed by the
// bytes of its arguments.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/renderer.h"
#include "shell/screen.h"
#include "support/vt_interpreter.h"

namespace quelbix {
namespace {

using testing::VtInterpreter;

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

QUELBIX_NOT_FUZZED std::string Expected(const Screen& s, int row, bool utf8) {
  std::string text;
  for (int c = 1; c <= Screen::kCols; ++c) {
    std::uint8_t ch = s.At(row, c).ch;
    if (!utf8 && (ch == 201 || ch == 187 || ch == 200 || ch == 188)) text += "+";
    else if (!utf8 && ch == 205) text += "-";
    else if (!utf8 && ch == 186) text += "|";
    else text += Cp437ToUtf8(ch);
  }
  return text;
}

QUELBIX_NOT_FUZZED void CheckShows(const Screen& s, const VtInterpreter& vt, bool utf8) {
  if (!vt.Errors().empty()) Fail("the terminal got a sequence it does not know: " + vt.Errors()[0], s, vt);
  for (int r = 1; r <= Screen::kRows; ++r) {
    if (vt.RowText(r) != Expected(s, r, utf8)) Fail("row " + std::to_string(r) + " shows other text", s, vt);
    for (int c = 1; c <= Screen::kCols; ++c) {
      const Screen::Cell& cell = s.At(r, c);
      const VtInterpreter::Cell& shown = vt.At(r, c);
      if (shown.bg != 0) Fail("a cell not on black at " + std::to_string(r) + "," + std::to_string(c), s, vt);
      if (cell.ch != ' ' && shown.fg != kTerminalColour[cell.colour & 15])
        Fail("a cell in another colour at " + std::to_string(r) + "," + std::to_string(c), s, vt);
    }
  }
  if (vt.CursorRow() != s.CursorRow() || vt.CursorCol() != std::min(s.CursorCol(), Screen::kCols))
    Fail("the cursor is elsewhere", s, vt);
  if (!vt.CursorVisible()) Fail("the cursor is hidden after a frame", s, vt);
  if (vt.Autowrap()) Fail("autowrap is on while the program runs", s, vt);
  if (vt.ScrollTop() != 1 || vt.ScrollBottom() != Screen::kTextRows) Fail("the scroll region is not rows 1 to 24", s, vt);
}

QUELBIX_NOT_FUZZED std::string Grid(const VtInterpreter& vt) {
  std::string grid;
  for (int r = 1; r <= Screen::kRows; ++r) grid += vt.RowText(r) + vt.RowColours(r);
  return grid;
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
  const bool utf8 = in.ConsumeBool();
  Screen s;
  Renderer renderer(utf8);
  VtInterpreter vt(25, 80, '#');
  std::string out;
  static const bool show = std::getenv("QUELBIX_FUZZ_SHOW") != nullptr;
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
    const bool hides = out.find("\x1b[?25l") != std::string::npos;
    const bool small = out.size() <= Renderer::kSmallFrame;
    std::string before = hides ? std::string() : Grid(vt);
    vt.Feed(out);
    if (vt.PrintsWithCursorShown() != hidden_prints && !small) {
      if (hides || Grid(vt) != before) Fail("a frame painted with the cursor shown", s, vt);
    }
    CheckShows(s, vt, utf8);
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
      case 9: s.SetKeyLine(in.ConsumeBool()); break;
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
        present(false);
        break;
    }
  }
  present(false);
  return 0;
}
