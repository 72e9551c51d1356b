// A small terminal for tests: it takes the bytes the renderer writes and
// rebuilds the grid a terminal would show, so that tests check the picture
// rather than the bytes. It knows exactly the sequences the program sends;
// anything else is recorded in Errors().
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quelbix::test {

class VtInterpreter {
 public:
  // Colours of a cell: 0 to 15 in the terminal's numbering (SGR 31 and 91
  // are 1 and 9, red), or kDefault (the terminal's own colours).
  static constexpr int kDefault = -1;

  struct Cell {
    std::string glyph = " ";  // one character, as UTF-8
    int fg = kDefault;
    int bg = kDefault;
  };

  // A terminal of `rows` by `cols` (at least 25 by 80; ResizeRows makes it
  // lower), its screen filled
  // with `junk` in the terminal's own colours, as if another program had
  // left it there. `bce`: erased cells take the current background colour
  // (xterm); without it they take the terminal's own (GNU screen).
  explicit VtInterpreter(int rows = 25, int cols = 80, char junk = ' ', bool bce = true);

  void Feed(std::string_view bytes);
  // The rows a scroll brings in at the bottom take the terminal's own
  // colours even with bce (kitty).
  void ScrollInPlain() { scroll_in_plain_ = true; }
  // Makes the screen `rows` high, as tmux does: shrinking, it drops the
  // rows below the cursor first, then moves rows from the top into the
  // scrollback, the cursor up with them; growing, it takes that many rows
  // back from the scrollback (all it has, at most), the cursor down with
  // them, and adds blank rows below. The scroll region becomes the screen.
  void ResizeRows(int rows);

  const Cell& At(int row, int col) const { return cells_[Index(row, col)]; }
  // The row's glyphs, and one hexadecimal digit per cell for the foreground
  // of each non-blank cell ("." for a blank, "-" for the default colour).
  std::string RowText(int row) const;
  std::string RowColours(int row) const;

  int CursorRow() const { return row_; }
  int CursorCol() const { return col_; }
  bool CursorVisible() const { return cursor_visible_; }
  bool Autowrap() const { return autowrap_; }
  int ScrollTop() const { return top_; }
  int ScrollBottom() const { return bottom_; }
  int Foreground() const { return fg_; }
  int Background() const { return bg_; }
  int Bells() const { return bells_; }
  // How often rows scrolled off the top of the scroll region.
  int Scrolls() const { return scrolls_; }
  // The rows that went into the scrollback (rows that scrolled off the top
  // while the whole screen scrolled), oldest first, as RowText gives them,
  // and their RowColours.
  const std::vector<std::string>& History() const { return history_; }
  const std::vector<std::string>& HistoryColours() const { return history_colours_; }
  // The background of each cell of the scrollback's rows: "k" black, "."
  // the terminal's own, "x" any other.
  const std::vector<std::string>& HistoryBackgrounds() const { return history_backgrounds_; }
  // Erases of the whole display (CSI 2 J, or CSI J from the top left):
  // tmux and GNU screen keep what it showed in their scrollback.
  int WholeDisplayErases() const { return whole_erases_; }
  // The cursor's shape as last set (0, the terminal's own, until then).
  int CursorShape() const { return cursor_shape_; }
  // Characters written while the cursor was visible (a frame should hide it).
  int PrintsWithCursorShown() const { return visible_prints_; }
  const std::vector<std::string>& Errors() const { return errors_; }
  // On the alternate screen (ESC [ ? 1049 h, left by ESC [ ? 1049 l).
  bool OnAlternate() const { return alternate_; }

 private:
  // The rows are a ring: the whole screen scrolls by moving its first row.
  int Index(int row, int col) const {
    int r = row - 1 + first_;
    if (r >= rows_) r -= rows_;
    return r * cols_ + (col - 1);
  }
  void Print(std::string_view glyph);
  void LineFeed();
  void ScrollUp();
  // Row `row` into the scrollback, as it is.
  void PushHistory(int row);
  void Erase(int row, int from_col, int to_col, bool plain = false);
  void Csi(char final_byte);
  void Error(std::string what);

  int rows_;
  int cols_;
  bool bce_;
  bool scroll_in_plain_ = false;
  std::vector<Cell> cells_;
  int first_ = 0;  // where row 1 is in cells_
  bool alternate_ = false;
  std::vector<Cell> other_cells_;  // the screen not shown (normal or alternate)
  int other_first_ = 0;
  int row_ = 1;
  int col_ = 1;
  bool wrap_pending_ = false;
  int fg_ = kDefault;
  int bg_ = kDefault;
  bool cursor_visible_ = true;
  bool autowrap_ = true;
  int top_ = 1;
  int bottom_;
  int saved_row_ = 1;
  int saved_col_ = 1;
  int saved_fg_ = kDefault;
  int saved_bg_ = kDefault;
  int bells_ = 0;
  int scrolls_ = 0;
  int whole_erases_ = 0;
  int visible_prints_ = 0;
  int cursor_shape_ = 0;
  std::vector<std::string> history_;
  std::vector<std::string> history_colours_;
  std::vector<std::string> history_backgrounds_;
  std::vector<std::string> errors_;

  // The parser.
  enum class State { kGround, kEsc, kEscCharset, kCsi } state_ = State::kGround;
  std::string params_;
  std::string utf8_;
  int utf8_need_ = 0;
};

}  // namespace quelbix::test
