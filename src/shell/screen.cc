/*
 * Holds the text screen as cells in memory, with its cursor and colour, and sends nothing to a
 * terminal itself. PutChar and PutText call LineEnd once a row is full, and LineEnd scrolls at the
 * bottom of the text window. Clear and scrolling save rows into one ring, scrolled_off_, whose
 * next slot comes from scrolls_.
 */
#include "shell/screen.h"

#include <algorithm>

#include "shell/texts.h"

namespace quelbix {

Screen::Screen() { DrawKeyLine(); }

void Screen::Clear() {
  if (!left_out_) {
    // Trailing blank rows are not saved: with text only on rows 1 to 5, last stops at 5 and
    // scrolls_ rises by 5.
    int last = kTextRows;
    auto blank = [this](int row) {
      return std::all_of(&cells_[Index(row, 1)], &cells_[Index(row, 1)] + kCols, [](const Cell& c) { return c.ch == ' '; });
    };
    while (last > 0 && blank(last)) --last;
    for (int row = 1; row <= last; ++row) {
      std::copy_n(&cells_[Index(row, 1)], kCols, scrolled_off_.begin() + static_cast<long>(scrolls_ % kKeptRows) * kCols);
      ++scrolls_;
    }
  }
  left_out_ = false;
  cells_.fill(Cell{});
  top_ = 0;
  DrawKeyLine();
  row_ = 1;
  col_ = 1;
  ++changes_;
}

void Screen::MoveCursor(int row, int col) {
  row_ = row;
  col_ = col;
  ++changes_;
}

void Screen::SetForeground(int colour) { colour_ = colour & 15; }

void Screen::PutChar(std::uint8_t ch) {
  // The wrap waits for the next character: after column 80 col_ rests at 81, so filling the last
  // cell of the window does not scroll it yet.
  if (col_ > kCols) LineEnd();
  if (row_ > kTextRows) {  // never asked for by the program; keep the window
    row_ = kTextRows;
  }
  cells_[Index(row_, col_)] = Cell{ch, static_cast<std::uint8_t>(colour_)};
  ++col_;
  ++changes_;
}

void Screen::PutText(std::string_view text) {
  while (!text.empty()) {
    if (col_ > kCols) LineEnd();
    if (row_ > kTextRows) row_ = kTextRows;
    // The room left in the row: from column 78, 80 + 1 - 78 = 3 cells.
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(kCols + 1 - col_));
    Cell* cell = &cells_[Index(row_, col_)];
    const auto colour = static_cast<std::uint8_t>(colour_);  // (not read again through the cells written)
    for (std::size_t i = 0; i < n; ++i) cell[i] = Cell{static_cast<std::uint8_t>(text[i]), colour};
    col_ += static_cast<int>(n);
    text.remove_prefix(n);
    ++changes_;
  }
}

void Screen::LineEnd() {
  col_ = 1;
  if (row_ >= kTextRows) {
    row_ = kTextRows;
    ScrollTextWindow();
  } else {
    ++row_;
  }
  ++changes_;
}

void Screen::ScrollTextWindow() {
  // Save the top row before top_ moves on, because its cells then become the bottom row and are
  // blanked.
  std::copy_n(&cells_[Index(1, 1)], kCols, scrolled_off_.begin() + static_cast<long>(scrolls_ % kKeptRows) * kCols);
  top_ = (top_ + 1) % kTextRows;
  std::fill_n(&cells_[Index(kTextRows, 1)], kCols, Cell{});
  ++scrolls_;
  ++changes_;
}

void Screen::SetCell(int row, int col, std::uint8_t ch, int colour) {
  cells_[Index(row, col)] = Cell{ch, static_cast<std::uint8_t>(colour & 15)};
  ++changes_;
}

void Screen::SetKeyLine(bool on) {
  key_line_on_ = on;
  DrawKeyLine();
  ++changes_;
}

// texts::kKeyLine, in the default colour.
void Screen::DrawKeyLine() {
  // Reads texts::kKeyLine up to index kCols - 1, so that text must fill the whole row.
  for (int c = 1; c <= kCols; ++c)
    cells_[Index(kRows, c)] = Cell{key_line_on_ ? static_cast<std::uint8_t>(texts::kKeyLine[c - 1]) : std::uint8_t{' '}};
}

std::string Screen::RowText(int row) const {
  std::string out;
  for (int c = 1; c <= kCols; ++c) out += Cp437ToUtf8(At(row, c).ch);
  return out;
}

const char* Cp437ToUtf8(std::uint8_t ch) {
  // Static, so the returned pointers stay valid; each entry is one character and its terminator.
  static const auto ascii = [] {
    std::array<std::array<char, 2>, 128> t{};
    for (int i = 0; i < 128; ++i) t[i] = {static_cast<char>(i), '\0'};
    return t;
  }();
  if (ch >= 32 && ch < 127) return ascii[ch].data();
  switch (ch) {
    case 201: return "\u2554";  // ╔
    case 205: return "\u2550";  // ═
    case 187: return "\u2557";  // ╗
    case 186: return "\u2551";  // ║
    case 200: return "\u255A";  // ╚
    case 188: return "\u255D";  // ╝
    default: return "?";
  }
}

}  // namespace quelbix
