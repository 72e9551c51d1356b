/*
 * Feed runs a state machine over single bytes, and its state lasts between calls, so a sequence
 * may arrive in pieces. Finished characters go to Print, which fills a cell and advances the
 * cursor, scrolling through LineFeed and ScrollUp; finished control sequences go to Csi, which
 * moves the cursor, erases or changes modes. Rows that leave the top may pass to PushHistory, from
 * a scroll or from ResizeRows. Cells are addressed through Index, with rows and columns from 1, so
 * the ring can turn without its cells moving. Input the parser does not know is recorded as an
 * error and parsing goes on.
 */
#include "support/vt_interpreter.h"

#include <algorithm>
#include <cstdio>

namespace quelbix::test {

VtInterpreter::VtInterpreter(int rows, int cols, char junk, bool bce)
    : rows_(rows), cols_(cols), bce_(bce), cells_(static_cast<std::size_t>(rows * cols)), bottom_(rows) {
  for (Cell& cell : cells_) cell.glyph = std::string(1, junk);
}

void VtInterpreter::Error(std::string what) { errors_.push_back(std::move(what)); }

// Must run while the row is still in the grid, before it is erased or the ring turns. The three
// lists grow together here and shrink together in ResizeRows, so one index names the same row in
// each.
void VtInterpreter::PushHistory(int row) {
  history_.push_back(RowText(row));
  history_colours_.push_back(RowColours(row));
  std::string backgrounds;
  for (int c = 1; c <= cols_; ++c) {
    const int bg = At(row, c).bg;
    backgrounds += bg == 0 ? 'k' : bg == kDefault ? '.' : 'x';
  }
  history_backgrounds_.push_back(backgrounds);
}

// Shrinking from 25 rows to 15 with the cursor on row 20: five rows below the cursor are dropped,
// rows 1 to 5 go into the history, rows 6 to 20 stay, and the cursor ends on row 15.
void VtInterpreter::ResizeRows(int rows) {
  std::vector<Cell> grid;  // the rows, top first, as they are to be
  // Copies through Index, so the new grid comes out in screen order wherever the ring began; that
  // is why first_ can go back to 0. Index depends on rows_, which must therefore keep its old
  // value until the last row is taken.
  auto take_row = [&](int row) { grid.insert(grid.end(), cells_.begin() + Index(row, 1), cells_.begin() + Index(row, 1) + cols_); };
  Cell blank;
  if (bce_) blank.bg = bg_;
  if (rows < rows_) {
    const int dropped = std::min(rows_ - rows, rows_ - row_);  // below the cursor
    const int into_history = rows_ - rows - dropped;
    for (int row = 1; row <= into_history; ++row) PushHistory(row);
    for (int row = into_history + 1; row <= rows_ - dropped; ++row) take_row(row);
    row_ -= into_history;
  } else {
    const int back = std::min(rows - rows_, static_cast<int>(history_.size()));
    // Counting down puts the oldest of the returning rows on top.
    for (int i = back; i > 0; --i) {
      const std::string& text = history_[history_.size() - static_cast<std::size_t>(i)];
      // Only the glyphs come back; the test's rows are in one colour.
      for (int col = 0; col < cols_; ++col) {
        Cell cell = blank;
        cell.glyph = std::string(1, col < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(col)] : ' ');
        grid.push_back(cell);
      }
    }
    history_.resize(history_.size() - static_cast<std::size_t>(back));
    history_colours_.resize(history_colours_.size() - static_cast<std::size_t>(back));
    history_backgrounds_.resize(history_backgrounds_.size() - static_cast<std::size_t>(back));
    for (int row = 1; row <= rows_; ++row) take_row(row);
    // Fills what the history could not supply: growing from 15 rows to 25 with 4 in the history
    // gives 4 returned rows, the 15 old ones and 6 blank ones.
    grid.resize(static_cast<std::size_t>(rows * cols_), blank);
    row_ += back;
  }
  cells_ = std::move(grid);
  first_ = 0;
  rows_ = rows;
  top_ = 1;
  bottom_ = rows;
  row_ = std::clamp(row_, 1, rows_);
}

void VtInterpreter::Feed(std::string_view bytes) {
  for (char ch : bytes) {
    auto b = static_cast<unsigned char>(ch);
    switch (state_) {
      case State::kGround:
        // Inside a character only continuation bytes (10xxxxxx) may come; the glyph is printed
        // when the last one is in, so it takes one cell whatever its length.
        if (utf8_need_ > 0) {
          if ((b & 0xc0) != 0x80) {
            Error("broken UTF-8");
            utf8_need_ = 0;
            break;
          }
          utf8_ += ch;
          if (--utf8_need_ == 0) Print(utf8_);
          break;
        }
        if (b >= 0x20 && b < 0x7f) {
          Print(std::string_view(&ch, 1));
        } else if (b >= 0xc2 && b <= 0xf4) {
          // The lead byte tells how many bytes follow: 0xe2 gives 2, so the character is printed
          // at its third byte. 0xc0, 0xc1 and bytes above 0xf4 never occur in valid UTF-8 and end
          // up as errors.
          utf8_.assign(1, ch);
          utf8_need_ = b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : 1;
        } else if (b == 0x1b) {
          state_ = State::kEsc;
        } else if (b == '\r') {
          col_ = 1;
          wrap_pending_ = false;
        } else if (b == '\n') {
          LineFeed();
        } else if (b == '\a') {
          ++bells_;
        } else if (b == '\b') {
          if (col_ > 1) --col_;
          wrap_pending_ = false;
        } else if (b == 0x0f) {
          // shift in: the normal character set, already in use
        } else {
          char buf[32];
          std::snprintf(buf, sizeof buf, "byte 0x%02x", b);
          Error(buf);
        }
        break;
      case State::kEsc:
        // Back to the ground state unless the byte opens a longer sequence, so an unknown one
        // costs one error and the text after it prints as usual.
        state_ = State::kGround;
        if (ch == '[') {
          state_ = State::kCsi;
          params_.clear();
        } else if (ch == '(') {
          state_ = State::kEscCharset;
        } else if (ch == 'M') {  // reverse index
          if (row_ == top_) {
            Error("reverse index on the top row: it would scroll down");
          } else if (row_ > 1) {
            --row_;
          }
          wrap_pending_ = false;
        } else if (ch == '7') {
          saved_row_ = row_;
          saved_col_ = col_;
          saved_fg_ = fg_;
          saved_bg_ = bg_;
        } else if (ch == '8') {
          row_ = saved_row_;
          col_ = saved_col_;
          fg_ = saved_fg_;
          bg_ = saved_bg_;
          wrap_pending_ = false;
        } else {
          Error(std::string("ESC ") + ch);
        }
        break;
      case State::kEscCharset:
        state_ = State::kGround;
        if (ch != 'B') Error(std::string("ESC ( ") + ch);
        break;
      case State::kCsi:
        // This range takes in the space as well as digits, ";" and "?", so the space of a cursor
        // shape sequence reaches Csi in params_.
        if (b >= 0x20 && b <= 0x3f) {
          params_ += ch;
        } else if (b >= 0x40 && b <= 0x7e) {
          state_ = State::kGround;
          Csi(ch);
        } else {
          state_ = State::kGround;
          Error("control byte inside CSI " + params_);
        }
        break;
    }
  }
}

// A glyph in the last column leaves the cursor there with the wrap pending; only the next glyph
// moves to a new row. Filling column 80 of the bottom row thus scrolls nothing by itself, and a
// carriage return in between cancels the wrap.
void VtInterpreter::Print(std::string_view glyph) {
  if (wrap_pending_) {
    col_ = 1;
    LineFeed();
  }
  Cell& cell = cells_[Index(row_, col_)];
  if (glyph.size() == 1 && cell.glyph.size() == 1) {  // the common case, in place
    cell.glyph[0] = glyph[0];
  } else {
    cell.glyph.assign(glyph);
  }
  cell.fg = fg_;
  cell.bg = bg_;
  if (cursor_visible_) ++visible_prints_;
  if (col_ == cols_) {
    wrap_pending_ = autowrap_;  // with autowrap off the next character overwrites this one
  } else {
    ++col_;
  }
}

// Only the bottom row of the scroll region scrolls. Below the region the cursor goes down as far
// as the last row and then stays. The column is kept.
void VtInterpreter::LineFeed() {
  wrap_pending_ = false;
  if (row_ == bottom_) {
    ScrollUp();
  } else if (row_ < rows_) {
    ++row_;
  }
}

void VtInterpreter::ScrollUp() {
  // A scroll of a smaller region, or on the alternate screen, loses its top row for good. The push
  // comes first because row 1 names another row once first_ has moved.
  if (top_ == 1 && bottom_ == rows_ && !alternate_) PushHistory(1);
  if (top_ == 1 && bottom_ == rows_) {
    // With 25 rows and first_ going from 0 to 1, row 25 now maps to the ring's row 0, the old top
    // row.
    first_ = first_ + 1 == rows_ ? 0 : first_ + 1;  // the old top row comes back as the bottom one
  } else {
    // The rows below move up whole: the cells' glyphs are moved, not copied.
    for (int r = top_; r < bottom_; ++r)
      std::move(cells_.begin() + Index(r + 1, 1), cells_.begin() + Index(r + 1, 1) + cols_, cells_.begin() + Index(r, 1));
  }
  // The bottom row still holds the old top row's cells or glyphs that were moved from, so it has
  // to be cleared in both cases.
  Erase(bottom_, 1, cols_, scroll_in_plain_);
  ++scrolls_;
}

// Erased cells take the current background, or without bce (or `plain`)
// the terminal's own.
void VtInterpreter::Erase(int row, int from_col, int to_col, bool plain) {
  const int bg = bce_ && !plain ? bg_ : kDefault;
  for (int c = from_col; c <= to_col; ++c) {
    Cell& cell = cells_[Index(row, c)];
    if (cell.glyph.size() == 1) {
      cell.glyph[0] = ' ';
    } else {
      cell.glyph.assign(1, ' ');
    }
    cell.fg = kDefault;
    cell.bg = bg;
  }
}

// The shape sequence is tested first, since its space would fail the number parser. A malformed
// number list returns before anything has changed.
void VtInterpreter::Csi(char final_byte) {
  // The sequence, for an error (made only then).
  auto error = [this, final_byte] { Error("CSI " + params_ + final_byte); };
  if (params_.size() <= 2 && params_.ends_with(' ') && final_byte == 'q') {  // the cursor's shape
    // A lone space counts as shape 0, and "2 " sets shape 2.
    if (params_.size() == 1 || (params_[0] >= '0' && params_[0] <= '6')) {
      cursor_shape_ = params_.size() == 1 ? 0 : params_[0] - '0';
    } else {
      error();
    }
    return;
  }
  bool is_private = !params_.empty() && params_[0] == '?';
  // The parameters, in place (the longest the program sends has three);
  // as many as there are, however many.
  struct Params {
    int small[8];
    std::vector<int> more;
    std::size_t n = 0;
    void push_back(int v) {
      if (n < 8) small[n] = v;
      else more.push_back(v);
      ++n;
    }
    std::size_t size() const { return n; }
    int operator[](std::size_t i) const { return i < 8 ? small[i] : more[i - 8]; }
  } p;
  {
    std::string_view rest = params_;
    if (is_private) rest.remove_prefix(1);
    int value = 0;
    bool any = false;
    for (char c : rest) {
      if (c >= '0' && c <= '9') {
        value = value * 10 + (c - '0');
        any = true;
      } else if (c == ';') {
        p.push_back(any ? value : 0);
        value = 0;
        any = false;
      } else {
        return error();
      }
    }
    // The last parameter has no ";" after it, so it is added here, and p holds at least one value:
    // nothing gives {0}, "5;" gives {5, 0}. The reads of p[0] below rely on this.
    p.push_back(any ? value : 0);
  }
  // Zero and absent both mean the fallback, so CSI H and CSI 0;0 H go to the top left alike.
  auto param = [&p](std::size_t i, int fallback) { return i < p.size() && p[i] != 0 ? p[i] : fallback; };
  if (is_private) {
    if (final_byte != 'h' && final_byte != 'l') return error();
    bool on = final_byte == 'h';
    for (std::size_t i = 0; i < p.size(); ++i) {
      const int mode = p[i];
      if (mode == 7) {
        autowrap_ = on;
      } else if (mode == 25) {
        cursor_visible_ = on;
      } else if (mode == 6 && !on) {
        // origin mode off: positions count from the top of the screen
      } else if (mode == 1049) {
        // The alternate screen, blank, the cursor saved; its rows never
        // reach the history. Entered twice or left when not on it is a
        // fault.
        if (on == alternate_) {
          Error(on ? "alternate screen entered twice" : "alternate screen left when not on it");
          continue;
        }
        if (on) {
          saved_row_ = row_;
          saved_col_ = col_;
          saved_fg_ = fg_;
          saved_bg_ = bg_;
        }
        // The normal screen waits untouched in other_cells_ and comes back with its own ring
        // start, which has to travel with the cells.
        std::swap(cells_, other_cells_);
        std::swap(first_, other_first_);
        if (on) {
          // After the swap other_cells_ is the normal screen, so its size is the right one; cells_
          // may be empty on the first entry.
          cells_.assign(other_cells_.size(), Cell{});
          first_ = 0;
        } else {
          row_ = saved_row_;
          col_ = saved_col_;
          fg_ = saved_fg_;
          bg_ = saved_bg_;
        }
        alternate_ = on;
        wrap_pending_ = false;
      } else {
        error();
      }
    }
    return;
  }
  wrap_pending_ = false;
  switch (final_byte) {
    case 'H':
      row_ = std::clamp(param(0, 1), 1, rows_);
      col_ = std::clamp(param(1, 1), 1, cols_);
      break;
    case 'C': col_ = std::min(cols_, col_ + param(0, 1)); break;
    case 'A': row_ = std::max(row_ > bottom_ ? 1 : top_, row_ - param(0, 1)); break;
    case 'B': row_ = std::min(row_ < top_ ? rows_ : bottom_, row_ + param(0, 1)); break;
    case 'G': col_ = std::clamp(param(0, 1), 1, cols_); break;
    case 'J':
      // Erases read p[0] itself, not param, because 0 is a choice of its own here.
      if (p[0] == 2 || (p[0] == 0 && row_ == 1 && col_ == 1)) ++whole_erases_;
      if (p[0] == 2) {
        for (int r = 1; r <= rows_; ++r) Erase(r, 1, cols_);
      } else if (p[0] == 0) {
        Erase(row_, col_, cols_);
        for (int r = row_ + 1; r <= rows_; ++r) Erase(r, 1, cols_);
      } else if (p[0] == 1) {
        for (int r = 1; r < row_; ++r) Erase(r, 1, cols_);
        Erase(row_, 1, col_);
      } else {
        error();
      }
      break;
    case 'K':
      if (p[0] == 0) {
        Erase(row_, col_, cols_);
      } else if (p[0] == 2) {
        Erase(row_, 1, cols_);
      } else {
        error();
      }
      break;
    // Erases from the cursor without moving it, cut at the right edge: a count of 5 at column 78
    // of 80 clears columns 78 to 80.
    case 'X': Erase(row_, col_, std::min(cols_, col_ + std::max(param(0, 1), 1) - 1)); break;
    case 'm':
      // Codes apply from left to right: "0;97;40" resets both colours, then sets foreground 15 and
      // background 0. An empty list is a single 0, a reset.
      for (std::size_t i = 0; i < p.size(); ++i) {
        const int code = p[i];
        if (code == 0) {
          fg_ = kDefault;
          bg_ = kDefault;
        } else if (code >= 30 && code <= 37) {
          fg_ = code - 30;
        } else if (code >= 90 && code <= 97) {
          fg_ = code - 90 + 8;
        } else if (code >= 40 && code <= 47) {
          bg_ = code - 40;
        } else if (code == 49) {
          bg_ = kDefault;
        } else {
          error();
        }
      }
      break;
    case 'r': {
      // Without parameters the region is the whole screen again, the only one whose scrolls reach
      // the history.
      int top = param(0, 1);
      int bottom = param(1, rows_);
      if (top < bottom && bottom <= rows_) {
        top_ = top;
        bottom_ = bottom;
      }
      row_ = 1;
      col_ = 1;
      break;
    }
    case 'l':
      if (p.size() != 1 || p[0] != 4) error();  // replace mode
      break;
    default:
      error();
  }
}

// The length is in bytes, and a glyph may take several, so an offset into the text is not always a
// column.
std::string VtInterpreter::RowText(int row) const {
  std::string text;
  for (int c = 1; c <= cols_; ++c) text += At(row, c).glyph;
  return text;
}

std::string VtInterpreter::RowColours(int row) const {
  std::string colours;
  for (int c = 1; c <= cols_; ++c) {
    const Cell& cell = At(row, c);
    // Blanks come first, as their foreground cannot be seen.
    if (cell.glyph == " ") {
      colours += '.';
    } else if (cell.fg == kDefault) {
      colours += '-';
    } else {
      // Csi sets the foreground to 0 to 15 or kDefault only, so the index stays within the digits.
      colours += "0123456789abcdef"[cell.fg];
    }
  }
  return colours;
}

}  // namespace quelbix::test
