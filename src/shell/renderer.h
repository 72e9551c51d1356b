// Turns the logical screen into the bytes that show it on an
// xterm-compatible terminal. No I/O: it keeps a copy of what the terminal
// shows (the front buffer) and produces only the differences, to be sent in
// one write.
//
// While the program runs the terminal is kept with autowrap off (a cell in
// column 80 of row 25 never scrolls), a scroll region of rows 1 to 24 (the
// text window scrolls by the terminal's own line feeds), the 16 colours of
// the PC's text screen as SGR 30-37 and 90-97 on background 40, and the
// cursor hidden while a frame
// is painted. Blanks are drawn by erasing where that is shorter, relying on
// the erased cells taking the current (black) background, as xterm, the
// Linux console, tmux and screen all do.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/screen.h"

namespace quelbix {

class Renderer {
 public:
  // `utf8`: the terminal takes UTF-8, so the frame characters are drawn as
  // box-drawing characters; otherwise as "+", "-" and "|".
  explicit Renderer(bool utf8) : utf8_(utf8) {}

  // A frame of up to this many bytes (a typed key, a line or two) is drawn
  // with the cursor left on: in one write it cannot be seen moving, and
  // hiding it would cost more than the change. Larger frames hide it.
  static constexpr std::size_t kSmallFrame = 2 * Screen::kCols;

  // Appends to `out` what brings the terminal from the last frame to
  // `screen`; nothing when nothing changed. The first frame, and the first
  // after Invalidate(), is a Redraw.
  void Present(const Screen& screen, std::string& out);
  // Appends a frame drawn from scratch: the terminal's modes, a cleared
  // screen and every cell.
  void Redraw(const Screen& screen, std::string& out);
  // The terminal no longer shows the last frame (resized, resumed, or
  // showing the notice): the next Present draws everything.
  void Invalidate() { valid_ = false; }
  // Appends the notice shown while the terminal is smaller than the screen
  // (`cols` by `rows` is its size), on a cleared terminal.
  void TooSmall(int cols, int rows, std::string& out);

  // Gives the terminal its usual modes back (whole-screen scrolling,
  // default colours, autowrap, a visible cursor), the cursor staying where
  // it is.
  static constexpr std::string_view kRestoreModes = "\x1b" "7\x1b[r\x1b" "8\x1b[0m\x1b[?7h\x1b[?25h";

 private:
  using Cell = Screen::Cell;
  static constexpr int kCells = Screen::kRows * Screen::kCols;

  Cell& Front(int row, int col) { return front_[static_cast<std::size_t>((row - 1) * Screen::kCols + col - 1)]; }
  const Cell& Front(int row, int col) const {
    return front_[static_cast<std::size_t>((row - 1) * Screen::kCols + col - 1)];
  }
  std::string_view Glyph(std::uint8_t ch) const;
  void Frame(const Screen& screen, std::string& body);
  bool ScrollHelps(const Screen& screen, int lines) const;
  bool ClearHelps(const Screen& screen) const;
  void Scroll(const Screen& screen, int lines, std::string& body);
  void DiffRow(const Screen& screen, int from, int row, std::string& body);
  void MoveTo(int row, int col, std::string& body);
  // The bytes that rewrite cells [from, to) of `row` as they are shown;
  // false when that would need a colour change or is longer than a move.
  bool Rewrite(int row, int from, int to, std::string& bytes) const;
  void Put(const Cell& cell, int row, int col, std::string& body);
  void SetColour(int colour, std::string& body);
  void FinishFrame(const Screen& screen, std::string& body, std::string& out);

  bool utf8_;
  bool valid_ = false;
  std::array<Cell, kCells> front_{};
  std::uint64_t scrolls_ = 0;  // the screen's scroll count at the last frame
  int cursor_row_ = 0;         // where the terminal's cursor is; 0: not known
  int cursor_col_ = 0;
  int colour_ = -1;            // the terminal's current foreground; -1: not known
};

// Whether the locale takes UTF-8: the first of LC_ALL, LC_CTYPE and LANG
// that is set and not empty names "UTF-8" or "utf8" (in any case).
bool LocaleIsUtf8(const char* lc_all, const char* lc_ctype, const char* lang);
bool LocaleIsUtf8();  // from the environment

}  // namespace quelbix
