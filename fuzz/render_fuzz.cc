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
// its size, bit 4 an end after the last operation, bit 5 erased cells
// re-wrapped as text, as VTE does: nothing right of column 80 ever
// black), then one byte per
// operation (low 4 bits pick it), most followed by the bytes of its
// arguments.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "terminal/renderer.h"
#include "shell/screen.h"
#include "support/render_checks.h"

namespace quelbix {
namespace {

// What the program writes: printable ASCII and the six frame characters.
constexpr std::uint8_t kFrame[] = {201, 205, 187, 186, 200, 188};

struct Size {
  int rows, cols;
};
constexpr Size kSizes[4] = {{25, 80}, {26, 81}, {30, 90}, {25, 100}};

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
  const bool wraps_erased = (kind & 32) != 0;
  Screen s;
  Renderer renderer(utf8, bce, true, wraps_erased);
  renderer.SetTerminalSize(term.cols, term.rows);
  // The test terminal and every check of what it shows (tests/support,
  // built without coverage or sanitizers).
  test::RenderChecks checks(utf8, bce, term.rows, term.cols, wraps_erased);
  std::string out;
  auto present = [&](bool redraw) {
    out.clear();
    if (redraw) renderer.Redraw(s, out);
    else renderer.Present(s, out);
    checks.Frame(s, out, redraw);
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
          checks.Feed(out);
        } else {
          renderer.Invalidate();
        }
        checks.Invalidated();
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
    checks.End(s, out);
  }
  return 0;
}
