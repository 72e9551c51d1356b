// The render fuzz target's checks: the renderer's bytes replayed into the
// test terminal must show exactly the logical screen. They live here, with
// the test terminal, built without coverage or sanitizers: the fuzzer's
// features come from the renderer alone, and a look at every cell of a
// frame costs what the comparison costs, not the instrumentation's hooks at
// every byte. A failed check prints the logical screen and the terminal's
// and aborts, as a fuzz target's fault.
#pragma once

#include <cstdint>
#include <string_view>

#include "shell/screen.h"
#include "support/vt_interpreter.h"

namespace quelbix::test {

class RenderChecks {
 public:
  // A terminal of `rows` by `cols` (one of the sizes the fuzz target
  // picks), taking UTF-8 or not, with background-colour erase or not,
  // re-wrapping cells erased in a colour as text when it narrows or not
  // (`wraps_erased`: no cell right of column 80 is then ever to be black,
  // on the screen or in the scrollback); its screen starts full of junk.
  RenderChecks(bool utf8, bool bce, int rows, int cols, bool wraps_erased = false);

  // The bytes of one frame the renderer made of `screen` (Present, or
  // Redraw when `redraw`), fed to the terminal and checked: the terminal
  // shows exactly the screen (every cell's character, the colour of every
  // non-blank cell, every cell on black, the cells outside the screen as
  // erased), with the cursor where the screen's is, visible, in the shape
  // of the editor's mode, the colour in force the screen's foreground,
  // autowrap on and the whole screen scrolling; a frame larger than a small
  // one that writes characters with the cursor shown changes nothing shown;
  // and the terminal's scrollback holds exactly the rows that left the top
  // of the screen since the last frame (the last ones the screen keeps),
  // unless this frame is drawn afresh.
  void Frame(const Screen& screen, std::string_view out, bool redraw);
  // Bytes sent outside a frame (the terminal too small): fed to it. The
  // next frame is drawn afresh, as after an invalidation.
  void Feed(std::string_view out) { vt_.Feed(out); }
  // The renderer forgets what the terminal shows: the next frame is drawn
  // afresh, and still hands on the rows that left since the last one.
  void Invalidated() {}
  // The end, as choice 5 leaves it: after `out`, the cleared screen with
  // the function-key line on row 25, everything in the terminal's own
  // colours, the cursor at the top left.
  void End(const Screen& screen, std::string_view out);

 private:
  [[noreturn]] void Fail(const char* what, const Screen& s, int row = 0, int col = 0) const;
  const char* Glyph(std::uint8_t ch) const { return glyph_[ch]; }
  void CheckShows(const Screen& s) const;
  std::uint64_t Grid() const;
  void CheckScrollback(const Screen& s, std::uint64_t from, std::uint64_t to);

  bool bce_;
  bool wraps_erased_;
  int rows_;
  int cols_;
  VtInterpreter vt_;
  // How the terminal should show each character.
  const char* glyph_[256];
  bool show_;                  // QUELBIX_FUZZ_SHOW: print each frame's bytes
  std::uint64_t scrolled_ = 0;  // the screen's scroll count at the last frame
  bool drawn_ = false;         // the terminal shows the last frame (the next one is no redraw)
  std::size_t history_ = 0;    // the rows the scrollback should hold, all checked
};

}  // namespace quelbix::test
