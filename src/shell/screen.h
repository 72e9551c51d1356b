// The logical text screen: 25 rows of 80 cells, each a code page 437
// character and a foreground colour on black. Rows 1 to 24 are the text
// window; row 25 is the function-key line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quelbix {

// The foreground colours the program writes in, of the sixteen on black.
inline constexpr int kWhite = 7;        // text, entries and the function-key line
inline constexpr int kLightGreen = 10;  // headings and the menu's frame
inline constexpr int kLightRed = 12;    // the menu's title

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;
  static constexpr int kTextRows = 24;  // the text window: rows 1 to 24

  struct Cell {
    std::uint8_t ch = ' ';     // code page 437
    std::uint8_t colour = kWhite;  // 0 to 15, on black
    bool operator==(const Cell&) const = default;
  };

  Screen();

  // Reading. Rows and columns count from 1.
  const Cell& At(int row, int col) const { return cells_[Index(row, col)]; }
  int CursorRow() const { return row_; }
  int CursorCol() const { return col_; }  // 81 after a character in column 80
  int Foreground() const { return colour_; }
  bool KeyLineOn() const { return key_line_on_; }
  // How often rows 1 to 24 have scrolled since the screen was made; lets a
  // renderer use the terminal's own scrolling.
  std::uint64_t ScrollCount() const { return scrolls_; }
  // Bumped by every change of a cell, the cursor or the key line.
  std::uint64_t ChangeCount() const { return changes_; }
  // The rows that left the top of the text window, as they were when they
  // left, so that a renderer can hand them on to the terminal's scrollback:
  // row n is the n-th to leave (1 to ScrollCount()). Only the last
  // kKeptRows are kept.
  static constexpr int kKeptRows = 512;
  const Cell* ScrolledOffRow(std::uint64_t n) const {
    return &scrolled_off_[static_cast<std::size_t>((n - 1) % kKeptRows) * kCols];
  }
  // The line being typed inserts rather than overwrites: the cursor shows it.
  bool InsertCursor() const { return insert_cursor_; }

  // The row as UTF-8 text of 80 characters (the frame characters as box
  // drawing characters), for tests and diagnostics.
  std::string RowText(int row) const;

  // Writing, with the writing rules of the console.
  //
  // Clear() blanks the screen; what the text window showed, down to its
  // last row that is not blank, leaves by the top first, as if scrolled
  // off, so that a renderer hands it on to the terminal's scrollback with
  // the rows of long output: the scrollback reads as a transcript of the
  // session. Unless the screen was left out of it since the last clear.
  void Clear();
  void LeaveOutOfScrollback() { left_out_ = true; }
  void MoveCursor(int row, int col);
  void SetForeground(int colour);
  void PutChar(std::uint8_t ch);   // wraps first when the cursor is past the end
  void PutText(std::string_view text);  // PutChar of each character
  void LineEnd();                  // next row, column 1; scrolls on row 24
  void SetKeyLine(bool on);
  // Puts a character at a cell without moving the cursor (line editor).
  void SetCell(int row, int col, std::uint8_t ch, int colour);
  void ScrollTextWindow();
  void SetInsertCursor(bool on) { insert_cursor_ = on; }

 private:
  // The text window's rows are a ring: scrolling moves its top, so that a
  // line scrolled costs one row, not the window. Row 25 stays in place.
  int Index(int row, int col) const {
    const int place = row <= kTextRows ? (top_ + row - 1) % kTextRows : row - 1;
    return place * kCols + (col - 1);
  }
  void DrawKeyLine();

  std::array<Cell, kRows * kCols> cells_{};
  std::array<Cell, kKeptRows * kCols> scrolled_off_{};
  int top_ = 0;  // where row 1 is in cells_
  int row_ = 1;
  int col_ = 1;
  int colour_ = kWhite;
  bool key_line_on_ = true;
  bool insert_cursor_ = false;
  bool left_out_ = false;
  std::uint64_t scrolls_ = 0;
  std::uint64_t changes_ = 0;
};

// UTF-8 for a code page 437 character the program writes (printable ASCII
// and the six double-line frame characters); anything else becomes "?".
const char* Cp437ToUtf8(std::uint8_t ch);

}  // namespace quelbix
