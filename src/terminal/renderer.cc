#include "terminal/renderer.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace quelbix {
namespace {

constexpr int kRows = Screen::kRows;
constexpr int kCols = Screen::kCols;
constexpr int kTextRows = Screen::kTextRows;

bool Blank(const Screen::Cell& cell) { return cell.ch == ' '; }

void AppendNumber(int n, std::string& out) {
  char digits[12];
  int i = sizeof digits;
  unsigned u = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
  do {
    digits[--i] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (n < 0) digits[--i] = '-';
  out.append(digits + i, sizeof digits - static_cast<std::size_t>(i));
}

std::string CursorTo(int row, int col) {
  std::string s = "\x1b[";
  if (row != 1 || col != 1) AppendNumber(row, s);
  if (col != 1) {
    s += ';';
    AppendNumber(col, s);
  }
  s += 'H';
  return s;
}

// Erasing the display: a blank at the top left, then everything after it.
// Erasing it whole (or from the top left) would make some terminals (tmux,
// GNU screen) keep what it showed in their scrollback, which holds only the
// rows that left the program's screen by its top. The cursor is left in
// row 1, column 2.
void EraseDisplay(bool at_home, std::string& out) {
  if (!at_home) out += "\x1b[H";
  out += " \x1b[J";
}

// The last non-blank column of a row of cells; 0 for a blank row. Four
// cells at a time: their characters, the even bytes, all blanks.
int LastNonBlank(const Screen::Cell* cells) {
  static_assert(sizeof(Screen::Cell) == 2 && offsetof(Screen::Cell, ch) == 0 && kCols % 4 == 0);
  constexpr std::uint64_t kChars = 0x00ff00ff00ff00ffu;
  constexpr std::uint64_t kBlanks = 0x0020002000200020u;
  const bool little = std::endian::native == std::endian::little;
  int last = kCols;
  for (; last > 0; last -= 4) {
    std::uint64_t four;
    std::memcpy(&four, cells + last - 4, sizeof four);
    if (!little || (four & kChars) != kBlanks) break;
  }
  while (last > 0 && Blank(cells[last - 1])) --last;
  return last;
}

// The SGR number of a colour of the PC's text screen (its bits are blue,
// green, red; SGR's red, green, blue).
int Sgr(int colour) {
  const int rgb = ((colour & 1) << 2) | (colour & 2) | ((colour & 4) >> 2);
  return colour < 8 ? 30 + rgb : 90 + rgb;
}

bool SameRow(const Screen::Cell* a, const Screen::Cell* b) {
  static_assert(sizeof(Screen::Cell) == 2, "cells compare as bytes");
  return std::memcmp(a, b, Screen::kCols * sizeof(Screen::Cell)) == 0;
}

}  // namespace

Renderer::Renderer(bool utf8, bool fills_erased, bool fills_scrolled_in, bool wraps_erased)
    : bce_(fills_erased), fills_scrolled_in_(fills_scrolled_in), wraps_erased_(wraps_erased) {
  SetGlyphs(utf8);
}

void Renderer::SetModes(Modes modes) {
  modes_ = std::move(modes);
  if (!Plain(modes_.keypad_on)) modes_.keypad_on.clear();
  if (CursorColour(modes_.cursor_colour, 7).empty()) modes_.cursor_colour.clear();
  if (!Plain(modes_.alternate_on) || !Plain(modes_.alternate_off)) {
    modes_.alternate_on.clear();
    modes_.alternate_off.clear();
  }
  valid_ = false;
}

void Renderer::SetGlyphs(bool utf8) {
  for (int ch = 0; ch < 256; ++ch) {
    std::string_view glyph = Cp437ToUtf8(static_cast<std::uint8_t>(ch));  // printable ASCII, or "?"
    if (!utf8) {
      switch (ch) {
        case 201: case 187: case 200: case 188: glyph = "+"; break;
        case 205: glyph = "-"; break;
        case 186: glyph = "|"; break;
        default: break;
      }
    }
    glyphs_[static_cast<std::size_t>(ch)] = glyph;
  }
}

void Renderer::SetTerminalSize(int cols, int rows) {
  if (cols == cols_ && rows == rows_) return;
  cols_ = cols;
  rows_ = rows;
  valid_ = false;
}

void Renderer::Present(const Screen& screen, std::string& out) {
  if (!valid_) {
    Redraw(screen, out);
    return;
  }
  // The update is built in place, after room for hiding the cursor, which
  // a small one gives back.
  constexpr std::string_view kHide = "\x1b[?25l";
  const std::size_t start = out.size();
  out += kHide;
  std::string& body = out;
  // At the end the terminal's own colours come first, before any erase or
  // line feed.
  if (ending_ && colour_ != kOwnColours) SetColour(kOwnColours, body);
  if (ending_ && !end_marked_) MarkEnd(screen);
  if (screen.ScrollCount() != scrolls_) ScrollOut(screen, body);
  if (CanErase() && ClearHelps(screen)) {
    Clear(body);
  } else if (ending_ && outside_black_) {
    EraseOutside(body);
  }
  DiffRows(screen, body);
  Finish(screen, body);
  if (out.size() - start - kHide.size() <= kSmallUpdate) {
    out.erase(start, kHide.size());
    return;
  }
  out += "\x1b[?25h";
}

void Renderer::Redraw(const Screen& screen, std::string& out) {
  // Cursor hidden, origin mode off; ASCII character set;
  // replace mode; the whole screen scrolls (this also homes the cursor);
  // black, or at the end the terminal's own colours; cleared.
  // the keypad's transmit mode; black, or at the end the terminal's own
  // colours, with the foreground of the text that comes next (a cursor
  // drawn in an erased cell's foreground shows on black); cleared.
  out += "\x1b[?6;25l\x0f\x1b(B\x1b[4l\x1b[r";
  // Autowrap on (tmux takes in text much faster so), as the notice may
  // have left it; but off where every blank is painted: a row painted to
  // column 80 that reaches a terminal narrowed meanwhile is then cut at its
  // edge, not wrapped onto a row more, which would put each row after it
  // one row off (GNU screen lost a row in each update so, and kept others
  // twice).
  if (!bce_ && !ending_) {
    out += "\x1b[?7l";
    autowrap_off_ = true;
  } else {
    if (autowrap_off_) out += "\x1b[?7h";
    autowrap_off_ = false;
  }
  out += modes_.keypad_on;
  if (ending_) {
    out += "\x1b[0m";
    colour_ = kOwnColours;
  } else {
    out += "\x1b[0;40;";
    AppendNumber(Sgr(screen.Foreground()), out);
    out += 'm';
    colour_ = screen.Foreground();
  }
  EraseScreen(!GiveBackHistory(out), out);
  outside_black_ = bce_ && !ending_;
  valid_ = true;
  shape_ = -1;
  cursor_colour_ = -1;
  // Rows that left the text window since the last update (while the
  // terminal was too small, say) go on into the scrollback first.
  if (drawn_) {
    ScrollOut(screen, out);
  } else {
    scrolls_ = screen.ScrollCount();
  }
  drawn_ = true;
  DiffRows(screen, out);
  Finish(screen, out);
  out += "\x1b[?25h";
}

// The notice on row 1, on black. Where erased cells do not take the
// background colour, every cell is painted black: the notice's row to its
// end, and each row below.
void Renderer::TooSmall(int cols, int rows, std::string& out) {
  if (!alternate_ && HasAlternate()) {
    out += modes_.alternate_on;
    alternate_ = true;
    normal_row_ = cursor_row_;
    normal_col_ = cursor_col_;
  }
  out += "\x1b[?25l\x1b[?7l\x1b[r\x1b[0;37;40m";
  if (!alternate_) GiveBackHistory(out);
  std::string notice(kEnlargeNotice);
  AppendNumber(cols, notice);
  notice += 'x';
  AppendNumber(rows, notice);
  notice += ')';
  // Cut to the width: with autowrap off, what goes past the last column
  // would overwrite it.
  const std::size_t width = static_cast<std::size_t>(std::max(cols, 1));
  if (bce_) {
    EraseDisplay(false, out);
    out += "\x1b[H";
    out += std::string_view(notice).substr(0, std::min(notice.size(), width));
  } else {
    for (int row = rows; row >= 2; --row) {
      out += CursorTo(row, 1);
      out.append(width, ' ');
    }
    out += "\x1b[H";
    out += std::string_view(notice).substr(0, std::min(notice.size(), width));
    if (notice.size() < width) out.append(width - notice.size(), ' ');
  }
  autowrap_off_ = true;
  valid_ = false;
  cursor_row_ = 1;
  cursor_col_ = 0;
}

void Renderer::LeaveAlternate(std::string& out) {
  if (!alternate_) return;
  out += modes_.alternate_off;
  alternate_ = false;
  valid_ = false;
  cursor_row_ = normal_row_;
  cursor_col_ = normal_col_;
}

// Line feeds at the terminal's bottom row, the whole screen scrolling,
// move what the terminal took back from its history there again.
bool Renderer::GiveBackHistory(std::string& out) {
  lent_since_redraw_ = 0;
  if (taken_ == 0) return false;
  out += CursorTo(rows_, 1);
  out.append(static_cast<std::size_t>(std::min(taken_, rows_)), '\n');
  taken_ = 0;
  return true;
}

// Rows moved up went into the terminal's history: first those it had
// taken from there, then the program's own from the top. Rows moved down
// came from there: the program's own last lent first, then older ones.
void Renderer::TextMoved(int lines) {
  if (lines > 0) {
    const int back = std::min(lines, taken_);
    taken_ -= back;
    for (int i = back; i < lines && lent_since_redraw_ < kRows; ++i) {
      const Cell* row = FrontRow(++lent_since_redraw_);
      std::array<Cell, Screen::kCols> copy;
      std::copy_n(row, Screen::kCols, copy.begin());
      lent_.push_back(copy);
    }
  } else if (lines < 0) {
    int back = -lines;
    while (back > 0 && !lent_.empty()) {
      lent_.pop_back();
      lent_since_redraw_ = std::max(0, lent_since_redraw_ - 1);
      --back;
    }
    taken_ += back;
  }
}

void Renderer::EndOnSmallTerminal(const Screen& screen, std::string& out) {
  LeaveAlternate(out);
  out += "\x1b[?25l\x1b[?7l\x1b[0m";
  GiveBackHistory(out);
  EraseDisplay(false, out);
  const int width = std::min(cols_, kCols);
  const bool key_line = screen.KeyLineOn();
  const int text_rows = std::max(1, std::min(rows_ - (key_line ? 1 : 0), kTextRows));
  const int cursor_row = std::min(screen.CursorRow(), kTextRows);
  const int first = std::max(1, cursor_row - text_rows + 1);
  auto write_row = [&](int from, int to) {
    int last = 0;
    for (int col = 1; col <= width; ++col)
      if (!Blank(screen.At(from, col))) last = col;
    if (last == 0) return;
    out += CursorTo(to, 1);
    for (int col = 1; col <= last; ++col) out += Glyph(screen.At(from, col).ch);
  };
  for (int row = first; row < first + text_rows; ++row) write_row(row, row - first + 1);
  if (key_line && rows_ > 1) write_row(kRows, std::min(rows_, kRows));
  out += CursorTo(cursor_row - first + 1, std::min(screen.CursorCol(), width));
  out += "\x1b[?25h";
  valid_ = false;
  cursor_row_ = cursor_row - first + 1;
  cursor_col_ = 0;
}

void Renderer::DiffRows(const Screen& screen, std::string& body) {
  for (int row = 1; row <= kRows; ++row) DiffRow(&screen.At(row, 1), row, body);
}

// The cursor where the program's cursor is; the colour in force that of
// what is typed next (the cursor takes it on some terminals), and so is the
// cursor's own colour where the terminal can set it; the cursor's shape
// that of the line editor's mode.
void Renderer::Finish(const Screen& screen, std::string& body) {
  MoveTo(screen.CursorRow(), std::min(screen.CursorCol(), kCols), body);
  if (!ending_ && colour_ != screen.Foreground()) SetColour(screen.Foreground(), body);
  if (!ending_ && !modes_.cursor_colour.empty() && cursor_colour_ != screen.Foreground()) {
    cursor_colour_ = screen.Foreground();
    body += CursorColour(modes_.cursor_colour, cursor_colour_);
  }
  int shape = screen.InsertCursor() ? 1 : 0;
  if (modes_.shapes && shape != shape_) {
    body += shape == 1 ? kInsertCursor : kOverwriteCursor;
    shape_ = shape;
  }
}

// Clearing pays when much has to be blanked and little of what stays would
// have to be drawn again. A row's blanks cost at most an erase and a move.
// At the end a cleared text window is always a clear, unless done already:
// the whole terminal then shows its own colours.
bool Renderer::ClearHelps(const Screen& screen, int shift) const {
  const Cell erased = Erased();
  // The row the terminal shows at `row` once `shift` more lines have
  // scrolled; nullptr for one scrolled in, all erased.
  auto shown_row = [&](int row) { return row + shift <= kRows ? FrontRow(row + shift) : nullptr; };
  if (ending_) {
    for (int row = 1; row <= kTextRows; ++row)
      for (int col = 1; col <= kCols; ++col)
        if (!Blank(screen.At(row, col))) return false;
    for (int row = 1; row + shift <= kRows; ++row)
      if (std::any_of(shown_row(row), shown_row(row) + kCols, [](const Cell& cell) { return cell.colour != kErased; }))
        return true;
    return false;
  }
  std::size_t redraw = ClearBytes();
  std::size_t erase = 0;
  constexpr std::size_t kMostErasedARow = 8;
  for (int row = 1; row <= kRows; ++row) {
    // What is left to erase cannot outweigh what a clear would redraw.
    if (redraw >= erase + kMostErasedARow * static_cast<std::size_t>(kRows - row + 1)) return false;
    const Cell* shown = shown_row(row);
    const Cell* want = &screen.At(row, 1);
    std::size_t erase_row = 0;
    for (int col = 0; col < kCols; ++col) {
      const Cell& cell = shown != nullptr ? shown[col] : erased;
      if (Blank(want[col])) {
        erase_row += !Shows(cell, want[col]);
      } else if (Shows(cell, want[col])) {
        redraw += Glyph(want[col].ch).size();
      }
    }
    erase += std::min(erase_row, kMostErasedARow);
  }
  return redraw < erase;
}

void Renderer::Clear(std::string& body) {
  EraseScreen(cursor_row_ == 1 && cursor_col_ == 1, body);
  outside_black_ = bce_ && !ending_;
}

// The display erased as AfterErase has it, on a wide terminal only the
// screen's columns black (see Wide), the cursor then on the bottom row.
void Renderer::EraseScreen(bool at_home, std::string& out) {
  if (!Wide()) {
    EraseDisplay(at_home, out);
    AfterErase();
    return;
  }
  out += "\x1b[49m";
  EraseDisplay(at_home, out);
  out += "\x1b[40m\r";
  for (int row = 1; row <= rows_; ++row) {
    out += "\x1b[80X";
    if (row < rows_) out += '\n';  // (never at the bottom row: it would scroll)
  }
  AfterErase();
  cursor_row_ = rows_;
  cursor_col_ = 1;
}

// What EraseDisplay leaves: the blank it wrote at the top left (black, or
// at the end in the terminal's colours), everything else erased.
void Renderer::AfterErase() {
  FillFront(Erased());
  Front(1, 1) = ending_ ? Cell{' ', kErased} : Cell{};
  cursor_row_ = 1;
  cursor_col_ = 2;
}

// At the end, on a larger terminal cleared in black: the cells right of and
// below the screen in the terminal's own colours too.
void Renderer::EraseOutside(std::string& body) {
  outside_black_ = false;
  if (cols_ > kCols) {
    for (int row = 1; row <= kRows; ++row) {
      body += CursorTo(row, kCols + 1);
      body += "\x1b[K";
    }
  }
  if (rows_ > kRows) {
    body += CursorTo(kRows + 1, 1);
    body += "\x1b[J";
  }
  cursor_row_ = 0;
}

// What the end writes first (the cleared screen, or "*Break*" after the
// entry) and everything after it on the screen is drawn again in the
// terminal's own colours, blanks and the function-key line included, so
// that the shell's lines that come below it look as they did before the
// program. What comes before it stays as it was.
void Renderer::MarkEnd(const Screen& screen) {
  for (int row = 1; row <= kRows; ++row) {
    for (int col = 1; col <= kCols; ++col) {
      if (Shows(Front(row, col), screen.At(row, col))) continue;
      end_marked_ = true;
      for (int r = row; r <= kRows; ++r)
        for (int c = r == row ? col : 1; c <= kCols; ++c)
          if (Front(r, c).colour != kErased) Front(r, c).colour = kRedrawn;
      return;
    }
  }
}

// The rows that left the top of the text window since the last update go
// into the terminal's scrollback as they were when they left, by line feeds
// at the terminal's bottom row, which scroll the whole terminal (FlowUp).
void Renderer::ScrollOut(const Screen& screen, std::string& body) {
  const std::uint64_t last = screen.ScrollCount();
  if (last < scrolls_) {  // another screen
    scrolls_ = last;
    return;
  }
  std::uint64_t next = scrolls_ + 1;
  if (last - scrolls_ > static_cast<std::uint64_t>(Screen::kKeptRows)) next = last - Screen::kKeptRows + 1;
  scrolls_ = last;
  // Rows the terminal already moved into its history (it shrank with them
  // at its top) do not go there again: they are not scrolled out but drawn
  // over, by the rows below them, as the screen shows them.
  // (A row that leaves as something else than it was lent, as the menu's
  // rows, which never leave, means those rows stay there as they were.)
  while (!lent_.empty() && next <= last) {
    const Cell* leaving = screen.ScrolledOffRow(next);
    const auto& lent = lent_.front();
    bool same = true;
    for (int col = 0; col < kCols && same; ++col) same = Shows(lent[static_cast<std::size_t>(col)], leaving[col]);
    if (!same) {
      lent_.clear();
      break;
    }
    lent_.erase(lent_.begin());
    ++next;
  }
  if (next > last) return;
  FlowUp(screen, next, last, body);
}

// The rows come in as a teletype prints them, on the terminal's whole
// height: the text window first drawn as the rows passing through it will
// show there (the rows leaving, then the screen's; in long output shown as
// it came, nothing or the row last typed), then each row after them on the
// row below the last, down to the terminal's bottom row, and there after
// the line feed that takes the rows above it up; at last line feeds there
// until the screen's rows are back on its top rows, those under them
// erased. The cursor only ever goes down by line feeds, so that a terminal
// that shrinks meanwhile (it drops the rows under its cursor, then moves
// the rows above it into its history) takes every row into its history
// once and in order, wherever in the bytes its resize comes: what it
// moved more than the program drew for is then measured (TextMoved).
void Renderer::FlowUp(const Screen& screen, std::uint64_t next, std::uint64_t last, std::string& body) {
  const std::uint64_t count = last - next + 1;
  // The rows that pass through the text window in turn: those leaving it,
  // then the screen's own.
  auto passing = [&](std::uint64_t i) -> const Cell* {
    return i < count ? screen.ScrolledOffRow(next + i) : &screen.At(static_cast<int>(i - count) + 1, 1);
  };
  // The screen's rows come in drawn, unless the screen is better cleared.
  const bool draw_staying = !(CanErase() && ClearHelps(screen, static_cast<int>(std::min<std::uint64_t>(count, kRows))));
  for (int row = 1; row <= kTextRows; ++row)
    if (static_cast<std::uint64_t>(row) <= count || draw_staying)
      DiffRow(passing(static_cast<std::uint64_t>(row - 1)), row, body, true);
  // The rows under the screen's, on a taller terminal: erased.
  below_.assign(static_cast<std::size_t>(rows_ - kRows) * kCols, Erased());
  below_top_ = 0;
  int row = kTextRows;  // the terminal's row the last of them came in on
  for (std::uint64_t k = kTextRows; k < count + kTextRows; ++k) {
    if (row < rows_) {
      ++row;
    } else {
      LineFeedUp(body);
    }
    if (k >= count && !draw_staying) continue;
    // Down to the row above by line feeds; the last step is a line feed too.
    if (cursor_row_ != 0 && cursor_row_ < row - 1) {
      body.append(static_cast<std::size_t>(row - 1 - cursor_row_), '\n');
      cursor_row_ = row - 1;
      cursor_col_ = 0;
    }
    DiffRowOnto(passing(k), row <= kRows ? FrontRow(row) : BelowRow(row), row, body, true);
  }
  for (int up = row - kTextRows; up > 0; --up) LineFeedUp(body);
}

// Down to the bottom row by line feeds, then one there: the terminal's rows
// go up one, its top row into its history, and its bottom row comes in
// erased.
void Renderer::LineFeedUp(std::string& body) {
  if (cursor_row_ == 0) {
    body += CursorTo(rows_, 1);
  } else {
    body.append(static_cast<std::size_t>(rows_ - cursor_row_), '\n');
  }
  LineFeedAtBottom(body);
  cursor_row_ = rows_;
  cursor_col_ = 0;  // where a line feed leaves the column depends on the terminal's modes
  ShiftFront(1);
  if (below_.empty()) return;
  Cell* up = BelowRow(kRows + 1);
  std::copy_n(up, kCols, FrontRow(kRows));
  std::fill_n(up, kCols, Erased());
  below_top_ = (below_top_ + 1) % (rows_ - kRows);
}

// The front buffer as `lines` line feeds at the bottom leave it.
void Renderer::ShiftFront(int lines) {
  if (lines >= kRows) {
    FillFront(Erased());
    return;
  }
  top_ = (top_ + lines) % kRows;
  for (int row = kRows - lines + 1; row <= kRows; ++row) std::fill_n(FrontRow(row), kCols, Erased());
}

// Draws `want` (a row of the screen, or one that left it) onto row `row`
// of the terminal. `output`: the row is one of long output, scrolling.
void Renderer::DiffRow(const Cell* want, int row, std::string& body, bool output) {
  DiffRowOnto(want, FrontRow(row), row, body, output);
}

// The same, `shown` being what the terminal shows on that row.
void Renderer::DiffRowOnto(const Cell* want, Cell* shown, int row, std::string& body, bool output) {
  if (ending_) {
    DiffRowAtEnd(want, shown, row, body);
    return;
  }
  // Most rows of an update are shown as they are.
  if (SameRow(shown, want)) return;
  const int shown_last = LastNonBlank(shown);  // of the row as shown
  // In long output, a row shown blank (scrolled in, or erased).
  if (output && shown_last == 0) {
    DrawOnBlank(want, shown, row, body);
    return;
  }
  const int want_last = LastNonBlank(want);  // and of the new row
  const bool erase_rest = CanErase() && shown_last - want_last > 3;
  for (int col = 1; col <= kCols; ++col) {
    if (Shows(shown[col - 1], want[col - 1])) continue;
    // Only blanks from here on: erasing the rest of the row is shorter than
    // writing more than three blanks, where an erase leaves the right blank.
    if (CanErase() && col > want_last && shown_last - col + 1 > 3) {
      MoveTo(row, col, body);
      if (Wide()) {  // up to column 80 only
        body += "\x1b[";
        AppendNumber(kCols - col + 1, body);
        body += 'X';
      } else {
        body += "\x1b[K";
      }
      std::fill(shown + col - 1, shown + kCols, Erased());
      return;
    }
    MoveTo(row, col, body);
    // The cells that differ from here on, in one run.
    int end = col;
    do {
      const Cell& put = want[end - 1];
      if (!Blank(put) && put.colour != colour_) SetColour(put.colour, body);
      AppendGlyph(put.ch, body);
      shown[end - 1] = put;
      ++end;
    } while (end <= kCols && !Shows(shown[end - 1], want[end - 1]) && !(erase_rest && end > want_last));
    cursor_row_ = row;
    cursor_col_ = end > kCols ? 0 : end;  // after column 80: see Put
    col = end - 1;
  }
}

// A row of long output on a row shown blank, in one pass: its cells that
// differ in runs, a short gap between two runs written as the blanks it
// shows (black blanks over black blanks): terminals take in a row of plain
// text faster than the same row in runs with cursor moves between them
// (xterm draws each run as a request of its own), and the terminal is to
// keep up with the output. A long gap is passed by a move. (A frame drawn
// once is sent in its fewest bytes, by DiffRow.)
void Renderer::DrawOnBlank(const Cell* want, Cell* shown, int row, std::string& body) {
  // On a blank row a cell shows what it should when it is to be a blank and
  // is a black one.
  auto shows = [&](int col) { return want[col - 1].ch == ' ' && shown[col - 1].colour != kErased; };
  int first = 1;
  while (first <= kCols && shows(first)) ++first;
  if (first > kCols) return;
  int last = kCols;
  while (shows(last)) --last;
  MoveTo(row, first, body);
  // Room for the most a row can take: a colour and a glyph a cell.
  constexpr std::size_t kMostBytes = kCols * (kLongestSgr + 3);
  const std::size_t mark = body.size();
  body.resize(mark + kMostBytes);
  char* const begin = body.data() + mark;
  char* p = begin;
  // The usual row: printable characters in the colour in force, no gap
  // long enough for a move: just its characters, found in one plain pass.
  bool plain = true;
  const int colour = colour_;  // (not read again through the bytes written)
  for (int col = first, run = 0; col <= last; ++col) {
    const Cell put = want[col - 1];
    const bool blank = put.ch == ' ';
    run = blank && shown[col - 1].colour != kErased ? run + 1 : 0;
    plain &= (blank || (put.ch > ' ' && put.ch < 0x7f && put.colour == colour)) && run <= kSpacedGap;
    p[col - first] = static_cast<char>(put.ch);
  }
  p += last - first + 1;
  if (!plain) p = DrawRuns(want, shown, first, last, begin);
  body.resize(mark + static_cast<std::size_t>(p - begin));
  // The cells passed were black blanks to stay blanks: as the new row's.
  std::copy(want + first - 1, want + last, shown + first - 1);
  cursor_row_ = row;
  cursor_col_ = last == kCols ? 0 : last + 1;  // after column 80: see Put
}

// Cells [first, last] of a row of long output on a row shown blank, at `p`,
// each in its colour, a gap passed by a move where it is long; returns the
// end.
char* Renderer::DrawRuns(const Cell* want, const Cell* shown, int first, int last, char* p) {
  int gap = 0;  // the cells passed since the last one written
  for (int col = first; col <= last; ++col) {
    const Cell& put = want[col - 1];
    if (put.ch == ' ' && shown[col - 1].colour != kErased) {  // shows what it should
      ++gap;
      continue;
    }
    if (gap > kSpacedGap) {
      p = AppendForwardMove(gap, p);
    } else if (gap > 0) {
      std::memset(p, ' ', static_cast<std::size_t>(gap));
      p += gap;
    }
    gap = 0;
    if (!Blank(put) && put.colour != colour_) p = AppendSgr(put.colour, p);
    if (put.ch >= ' ' && put.ch < 0x7f) {
      *p++ = static_cast<char>(put.ch);
    } else {
      const std::string_view glyph = Glyph(put.ch);
      p = std::copy(glyph.begin(), glyph.end(), p);
    }
  }
  return p;
}

// What is written at the end is drawn whole, the blanks between its words
// too, in the terminal's colours.
void Renderer::DiffRowAtEnd(const Cell* want, Cell* shown, int row, std::string& body) {
  int first = 0;
  int last = 0;
  for (int col = 1; col <= kCols; ++col) {
    if (Shows(shown[col - 1], want[col - 1])) continue;
    if (first == 0) first = col;
    last = col;
  }
  if (first == 0) return;
  int want_last = kCols;
  while (want_last > 0 && Blank(want[want_last - 1])) --want_last;
  if (first <= want_last) {
    MoveTo(row, first, body);
    for (int col = first; col <= std::min(last, want_last); ++col) Put(want[col - 1], shown[col - 1], row, col, body);
  }
  if (last > want_last) {  // blanks to the end of the row: erased in the terminal's colours
    const int from = std::max(first, want_last + 1);
    MoveTo(row, from, body);
    if (colour_ != kOwnColours) SetColour(kOwnColours, body);
    body += "\x1b[K";
    std::fill(shown + from - 1, shown + kCols, Cell{' ', kErased});
  }
}

// The shortest way there. The start of the row or of the next one, and
// forward on the cursor's own row (the cells on the way rewritten as they
// are shown, or a move forward): nothing is shorter. From an unknown place
// a cursor position. From a known place, moves are relative: where a
// resized terminal took rows back from its history, it moved the program's
// rows down and the cursor with them, and what is drawn before the program
// learns of it still lands on the right rows, the rows taken back left
// alone. Callers only ever pass over cells that already show what they
// should, so rewriting them as shown changes nothing.
void Renderer::MoveTo(int row, int col, std::string& body) {
  if (cursor_row_ == row && cursor_col_ == col) return;
  const bool known = cursor_row_ != 0;
  if (known && col == 1 && (row == cursor_row_ || (row == cursor_row_ + 1 && row <= rows_))) {
    if (row == cursor_row_ || cursor_col_ != 1) body += '\r';
    if (row != cursor_row_) body += '\n';
  } else if (known && row == cursor_row_ && cursor_col_ != 0 && col > cursor_col_) {
    AppendForward(row, cursor_col_, col, body);
  } else if (!known) {
    body += CursorTo(row, col);
  } else {
    body += Vertical(row);
    body += Horizontal(row, col);
  }
  cursor_row_ = row;
  cursor_col_ = col;
}

// From the cursor's row to `row`: down by line feeds (only down to the
// terminal's bottom row: one given there would scroll) or by a cursor
// movement, up by a cursor movement (never by a reverse index: where a
// terminal that shrank meanwhile moved the row into its history, the
// cursor is on its top row, and a reverse index would scroll its screen
// down); the column kept.
std::string Renderer::Vertical(int row) const {
  std::string vertical;
  const int rows = row - cursor_row_;
  if (rows < 0 || rows > 4 || row > rows_) {
    if (rows != 0) {
      vertical = "\x1b[";
      if (rows != 1 && rows != -1) AppendNumber(rows < 0 ? -rows : rows, vertical);
      vertical += rows < 0 ? 'A' : 'B';
    }
  } else {
    vertical.assign(static_cast<std::size_t>(rows), '\n');
  }
  return vertical;
}

// From the cursor's column to `col` on `row`, the shortest: the column
// kept, the start of the row, forward from the cursor, the start of the row
// then forward, or the column by number.
std::string Renderer::Horizontal(int row, int col) const {
  std::string best;
  bool found = false;
  auto consider = [&best, &found](std::string candidate) {
    if (!found || candidate.size() < best.size()) best = std::move(candidate);
    found = true;
  };
  if (cursor_col_ == col) consider("");
  if (col == 1) consider("\r");
  if (cursor_col_ != 0 && col > cursor_col_) {
    std::string forward;
    AppendForward(row, cursor_col_, col, forward);
    consider(forward);
  }
  if (col > 1) {
    std::string forward = "\r";
    AppendForward(row, 1, col, forward);
    consider(forward);
    std::string column = "\x1b[";
    AppendNumber(col, column);
    column += 'G';
    consider(column);
  }
  return best;
}

// From column `from` to `to` of `row`: the cells on the way rewritten as
// they are shown where that is shorter than the move, else the move.
void Renderer::AppendForward(int row, int from, int to, std::string& out) const {
  if (to == from) return;
  const int n = to - from;
  const std::size_t move = n == 1 ? 3 : n < 10 ? 4 : 5;
  const std::size_t mark = out.size();
  if (static_cast<std::size_t>(n) < move && Rewrite(row, from, to, out) && out.size() - mark < move) return;
  out.resize(mark);
  out += "\x1b[";
  if (n != 1) AppendNumber(n, out);
  out += 'C';
}

bool Renderer::Rewrite(int row, int from, int to, std::string& bytes) const {
  if (ending_ || row > kRows) return false;  // at the end a blank would take the terminal's colours
  const Cell* shown = FrontRow(row);
  for (int col = from; col < to; ++col) {
    const Cell& cell = shown[col - 1];
    if (cell.colour == kErased || (!Blank(cell) && cell.colour != colour_)) return false;
    AppendGlyph(cell.ch, bytes);
  }
  return true;
}

void Renderer::Put(const Cell& cell, Cell& shown, int row, int col, std::string& body) {
  if (ending_) {
    if (colour_ != kOwnColours) SetColour(kOwnColours, body);
  } else if (!Blank(cell) && cell.colour != colour_) {
    SetColour(cell.colour, body);
  }
  AppendGlyph(cell.ch, body);
  shown = cell;
  cursor_row_ = row;
  // After column 80 terminals differ on where the cursor is (and on what a
  // character written next does): it is placed afresh, by a carriage return
  // or a position, before anything more is written.
  cursor_col_ = col == kCols ? 0 : col + 1;
}

// The program numbers its colours as the PC's text screen does (1 blue,
// 4 red, 6 brown); SGR numbers them the other way round (1 red, 4 blue,
// 3 yellow): blue and red, cyan and brown trade places.
void Renderer::SetColour(int colour, std::string& body) {
  colour_ = colour;
  if (colour == kOwnColours) {
    body += "\x1b[0m";
    return;
  }
  char sgr[kLongestSgr];
  body.append(sgr, static_cast<std::size_t>(AppendSgr(colour, sgr) - sgr));
}

char* Renderer::AppendSgr(int colour, char* p) {
  colour_ = colour;
  const int n = Sgr(colour);
  *p++ = '\x1b';
  *p++ = '[';
  *p++ = static_cast<char>('0' + n / 10);
  *p++ = static_cast<char>('0' + n % 10);
  *p++ = 'm';
  return p;
}

char* Renderer::AppendForwardMove(int n, char* p) {
  *p++ = '\x1b';
  *p++ = '[';
  if (n >= 10) *p++ = static_cast<char>('0' + n / 10);
  if (n != 1) *p++ = static_cast<char>('0' + n % 10);
  *p++ = 'C';
  return p;
}

bool Renderer::Plain(std::string_view s) {
  return s.size() <= kLongestGiveBack && s.starts_with('\x1b') && s.find("$<") == std::string_view::npos &&
         s.find('%') == std::string_view::npos && s.find('\0') == std::string_view::npos;
}

std::string Renderer::RestoreModes(const GiveBack& give_back) {
  std::string modes(kRestoreModes);
  for (std::string_view part : {give_back.keypad_off, give_back.cursor_colour_reset, give_back.cursor_shape})
    if (Plain(part)) modes += part;
  return modes;
}

// The colours as the PC's text screen shows them, as X11 colour names.
std::string Renderer::CursorColour(std::string_view cs, int colour) {
  static constexpr std::string_view kParameter = "%p1%s";
  const std::size_t at = cs.find(kParameter);
  if (at == std::string_view::npos) return {};
  std::string before(cs.substr(0, at));
  std::string after(cs.substr(at + kParameter.size()));
  if (!Plain(before) || (!after.empty() && after.find('%') != std::string::npos) || after.find("$<") != std::string::npos)
    return {};
  static constexpr std::string_view kColours[16] = {
      "rgb:00/00/00", "rgb:00/00/aa", "rgb:00/aa/00", "rgb:00/aa/aa", "rgb:aa/00/00", "rgb:aa/00/aa",
      "rgb:aa/55/00", "rgb:aa/aa/aa", "rgb:55/55/55", "rgb:55/55/ff", "rgb:55/ff/55", "rgb:55/ff/ff",
      "rgb:ff/55/55", "rgb:ff/55/ff", "rgb:ff/ff/55", "rgb:ff/ff/ff"};
  return before + std::string(kColours[colour & 15]) + after;
}

}  // namespace quelbix
