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
// row 1, column 2. What it costs, about.
constexpr std::size_t kClearBytes = 7;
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

bool SameRow(const Screen::Cell* a, const Screen::Cell* b) {
  static_assert(sizeof(Screen::Cell) == 2, "cells compare as bytes");
  return std::memcmp(a, b, Screen::kCols * sizeof(Screen::Cell)) == 0;
}

}  // namespace

Renderer::Renderer(bool utf8, bool fills_erased) : bce_(fills_erased) {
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
  out += "\x1b[?6;25l\x0f\x1b(B\x1b[4l\x1b[r";
  if (autowrap_off_) out += "\x1b[?7h";  // as the notice left it
  autowrap_off_ = false;
  out += ending_ ? "\x1b[0m" : "\x1b[0;40m";
  EraseDisplay(true, out);
  colour_ = ending_ ? kOwnColours : -1;
  outside_black_ = bce_ && !ending_;
  AfterErase();
  valid_ = true;
  shape_ = -1;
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

void Renderer::TooSmall(int cols, int rows, std::string& out) {
  out += "\x1b[?25l\x1b[?7l\x1b[0;37;40m";
  EraseDisplay(false, out);
  out += "\x1b[H";
  out += "Please enlarge the terminal to 80x25 (now ";
  AppendNumber(cols, out);
  out += 'x';
  AppendNumber(rows, out);
  out += ')';
  autowrap_off_ = true;
  valid_ = false;
}

void Renderer::EndOnSmallTerminal(const Screen& screen, std::string& out) {
  out += "\x1b[?25l\x1b[?7l\x1b[0m";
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
}

void Renderer::DiffRows(const Screen& screen, std::string& body) {
  for (int row = 1; row <= kRows; ++row) DiffRow(&screen.At(row, 1), row, body);
}

// The cursor where the program's cursor is; the colour in force that of
// what is typed next (the cursor takes it on some terminals); the cursor's
// shape that of the line editor's mode.
void Renderer::Finish(const Screen& screen, std::string& body) {
  MoveTo(screen.CursorRow(), std::min(screen.CursorCol(), kCols), body);
  if (!ending_ && colour_ != screen.Foreground()) SetColour(screen.Foreground(), body);
  int shape = screen.InsertCursor() ? 1 : 0;
  if (shape != shape_) {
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
  std::size_t redraw = kClearBytes;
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
  EraseDisplay(cursor_row_ == 1 && cursor_col_ == 1, body);
  AfterErase();
  outside_black_ = bce_ && !ending_;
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

// The rows that left the top of the text window since the last update go
// into the terminal's scrollback as they were when they left: each batch
// is drawn on the top rows of the terminal and pushed off by line feeds at
// its bottom row, which scroll the whole terminal.
//
// With the last batch the new screen is drawn as a teletype would print it,
// unless it is better cleared: the rows below the batch as they will be
// once scrolled up, then, on a terminal of 25 rows, after each line feed
// the row that comes in at the bottom. That costs what drawing the rows
// afterwards would, without moving the cursor up and down between them.
void Renderer::ScrollOut(const Screen& screen, std::string& body) {
  const std::uint64_t last = screen.ScrollCount();
  if (last < scrolls_) {  // another screen
    scrolls_ = last;
    return;
  }
  std::uint64_t next = scrolls_ + 1;
  if (last - scrolls_ > static_cast<std::uint64_t>(Screen::kKeptRows)) next = last - Screen::kKeptRows + 1;
  scrolls_ = last;
  while (next <= last) {
    const int batch = static_cast<int>(std::min<std::uint64_t>(last - next + 1, kTextRows));
    for (int i = 0; i < batch; ++i)
      DiffRow(screen.ScrolledOffRow(next + static_cast<std::uint64_t>(i)), i + 1, body, true);
    next += static_cast<std::uint64_t>(batch);
    const bool teletype = next > last && !(CanErase() && ClearHelps(screen, batch));
    if (teletype)
      for (int row = batch + 1; row <= kRows; ++row) DiffRow(&screen.At(row - batch, 1), row, body, true);
    // Down to the bottom row, at any column.
    if (cursor_row_ != 0 && cursor_row_ <= rows_ && rows_ - cursor_row_ <= 4) {
      body.append(static_cast<std::size_t>(rows_ - cursor_row_), '\n');
    } else {
      MoveTo(rows_, 1, body);
    }
    for (int line = 1; line <= batch; ++line) {
      body += '\n';
      cursor_row_ = rows_;
      cursor_col_ = 0;  // where a line feed leaves the column depends on the terminal's modes
      ShiftFront(1);
      if (teletype && rows_ == kRows && line < batch) DiffRow(&screen.At(kRows - batch + line, 1), kRows, body, true);
    }
  }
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
  Cell* shown = FrontRow(row);
  if (ending_) {
    DiffRowAtEnd(want, row, body);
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
      body += "\x1b[K";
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
void Renderer::DiffRowAtEnd(const Cell* want, int row, std::string& body) {
  Cell* shown = FrontRow(row);
  int first = 0;
  int last = 0;
  for (int col = 1; col <= kCols; ++col) {
    if (Shows(shown[col - 1], want[col - 1])) continue;
    if (first == 0) first = col;
    last = col;
  }
  if (first == 0) return;
  MoveTo(row, first, body);
  for (int col = first; col <= last; ++col) Put(want[col - 1], shown[col - 1], row, col, body);
}

// The shortest way there. On the cursor's own row, forward: the cells on
// the way rewritten as they are shown, or a move forward. Elsewhere: a
// cursor position, or one of the relative moves (Down, Up) where shorter.
// Callers only ever pass over cells that already show what they should, so
// rewriting them as shown changes nothing.
void Renderer::MoveTo(int row, int col, std::string& body) {
  if (cursor_row_ == row && cursor_col_ == col) return;
  const bool known = cursor_row_ != 0;
  if (known && col == 1 && (row == cursor_row_ || (row == cursor_row_ + 1 && row <= rows_))) {
    // The start of the row, or of the next one: nothing is shorter.
    if (row == cursor_row_ || cursor_col_ != 1) body += '\r';
    if (row != cursor_row_) body += '\n';
  } else if (known && row == cursor_row_ && cursor_col_ != 0 && col > cursor_col_) {
    AppendForward(row, cursor_col_, col, body);  // nothing else is shorter
  } else {
    std::string best = CursorTo(row, col);
    for (std::string other : {Down(row, col), Up(row, col)})
      if (!other.empty() && other.size() < best.size()) best = std::move(other);
    body += best;
  }
  cursor_row_ = row;
  cursor_col_ = col;
}

// A carriage return and line feeds down to `row` (none right after a
// line's end, which left the cursor at the start of its row), then forward
// as on the row; line feeds only down to the terminal's bottom row, where
// one would scroll. Empty where that cannot be.
std::string Renderer::Down(int row, int col) const {
  std::string down;
  if (cursor_row_ == 0 || row < cursor_row_ || row > rows_) return down;
  if (row == cursor_row_ || cursor_col_ != 1) down += '\r';
  down.append(static_cast<std::size_t>(row - cursor_row_), '\n');
  AppendForward(row, 1, col, down);
  return down;
}

// Up by a reverse index (one row; it scrolls only on row 1) or a move up,
// to the same column, or then to the row's start. Empty where that cannot
// be.
std::string Renderer::Up(int row, int col) const {
  std::string up;
  if (cursor_row_ == 0 || row >= cursor_row_ || (col != cursor_col_ && col != 1)) return up;
  if (cursor_row_ - row == 1) {
    up = "\x1bM";
  } else {
    up = "\x1b[";
    AppendNumber(cursor_row_ - row, up);
    up += 'A';
  }
  if (col != cursor_col_) up += '\r';
  return up;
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
  const int sgr = ((colour & 1) << 2) | (colour & 2) | ((colour & 4) >> 2);
  const int n = colour < 8 ? 30 + sgr : 90 + sgr;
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

// A reset with padding ("$<5>") or parameters ("%p1") is not one to send
// as it stands, nor is anything but a control sequence.
std::string Renderer::RestoreModes(std::string_view cursor_reset) {
  const bool plain = cursor_reset.size() <= kLongestCursorReset && cursor_reset.starts_with('\x1b') &&
                     cursor_reset.find("$<") == std::string_view::npos &&
                     cursor_reset.find('%') == std::string_view::npos &&
                     cursor_reset.find('\0') == std::string_view::npos;
  if (!plain) return std::string(kRestoreModes);
  std::string modes(kRestoreModes.substr(0, kRestoreModes.size() - kDefaultCursorShape.size()));
  modes += cursor_reset;
  return modes;
}

}  // namespace quelbix
