#include "shell/renderer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace quelbix {
namespace {

constexpr int kRows = Screen::kRows;
constexpr int kCols = Screen::kCols;
constexpr int kTextRows = Screen::kTextRows;

bool Blank(const Screen::Cell& cell) { return cell.ch == ' '; }

// Two cells look the same: a blank looks the same in any colour.
bool Same(const Screen::Cell& a, const Screen::Cell& b) {
  return a.ch == b.ch && (Blank(a) || a.colour == b.colour);
}

void AppendNumber(int n, std::string& out) { out += std::to_string(n); }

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

std::string CursorForward(int n) {
  std::string s = "\x1b[";
  if (n != 1) AppendNumber(n, s);
  s += 'C';
  return s;
}

// Rewriting cells as they are is only worth it for a few bytes: a cursor
// position never takes more than 8.
constexpr std::size_t kMaxRewrite = 8;

}  // namespace

std::string_view Renderer::Glyph(std::uint8_t ch) const {
  if (utf8_) return Cp437ToUtf8(ch);
  switch (ch) {
    case 201: case 187: case 200: case 188: return "+";
    case 205: return "-";
    case 186: return "|";
    default: return Cp437ToUtf8(ch);  // printable ASCII, or "?"
  }
}

void Renderer::Present(const Screen& screen, std::string& out) {
  if (!valid_) {
    Redraw(screen, out);
    return;
  }
  std::string body;
  std::uint64_t advanced = screen.ScrollCount() - scrolls_;
  scrolls_ = screen.ScrollCount();
  if (advanced >= 1 && advanced < kTextRows && ScrollHelps(screen, static_cast<int>(advanced)))
    Scroll(screen, static_cast<int>(advanced), body);
  if (ClearHelps(screen)) {
    body += "\x1b[2J";
    front_.fill(Cell{});
  }
  Frame(screen, body);
  if (body.empty()) {
    MoveTo(screen.CursorRow(), std::min(screen.CursorCol(), kCols), out);
    return;
  }
  MoveTo(screen.CursorRow(), std::min(screen.CursorCol(), kCols), body);
  if (body.size() <= kSmallFrame) {
    out += body;
    return;
  }
  out += "\x1b[?25l";
  out += body;
  out += "\x1b[?25h";
}

void Renderer::Redraw(const Screen& screen, std::string& out) {
  // Cursor hidden; ASCII character set; replace mode; origin mode off;
  // autowrap off; rows 1 to 24 scroll (this also homes the cursor); white
  // on black; cleared.
  out += "\x1b[?25l\x0f\x1b(B\x1b[4l\x1b[?6l\x1b[?7l\x1b[1;24r\x1b[0;37;40m\x1b[2J";
  front_.fill(Cell{});
  valid_ = true;
  cursor_row_ = 1;
  cursor_col_ = 1;
  colour_ = 7;
  scrolls_ = screen.ScrollCount();
  std::string body;
  Frame(screen, body);
  FinishFrame(screen, body, out);
}

void Renderer::TooSmall(int cols, int rows, std::string& out) {
  out += "\x1b[?25l\x1b[?7l\x1b[0;37;40m\x1b[2J\x1b[H";
  out += "Please enlarge the terminal to 80x25 (now ";
  AppendNumber(cols, out);
  out += 'x';
  AppendNumber(rows, out);
  out += ')';
  valid_ = false;
}

void Renderer::Frame(const Screen& screen, std::string& body) {
  for (int row = 1; row <= kRows; ++row) DiffRow(screen, row, row, body);
}

void Renderer::FinishFrame(const Screen& screen, std::string& body, std::string& out) {
  MoveTo(screen.CursorRow(), std::min(screen.CursorCol(), kCols), body);
  out += body;
  out += "\x1b[?25h";
}

// Scrolling pays when drawing the new frame over the shifted rows costs
// less than drawing it over the rows as they stand, by more than the few
// bytes the scroll itself takes. The cost of a row: its changed cells, and
// a cursor move for each run of them.
bool Renderer::ScrollHelps(const Screen& screen, int lines) const {
  const Cell blank{};
  auto cost = [&](int row, int from_row) {
    int bytes = 0;
    int unchanged = kCols;  // cells since the last change
    for (int col = 1; col <= kCols; ++col) {
      const Cell& shown = from_row <= kTextRows ? Front(from_row, col) : blank;
      if (Same(screen.At(row, col), shown)) {
        ++unchanged;
        continue;
      }
      bytes += 1 + (unchanged > 4 ? 5 : unchanged);
      unchanged = 0;
    }
    return bytes;
  };
  int as_is = 0;
  int shifted = 0;
  for (int row = 1; row <= kTextRows; ++row) {
    as_is += cost(row, row);
    shifted += cost(row, row + lines);
  }
  return shifted + 8 + lines < as_is;
}

// Clearing pays when much has to be blanked and little of what stays would
// have to be drawn again. A row's blanks cost at most an erase and a move.
bool Renderer::ClearHelps(const Screen& screen) const {
  std::size_t redraw = 4;
  std::size_t erase = 0;
  for (int row = 1; row <= kRows; ++row) {
    std::size_t erase_row = 0;
    for (int col = 1; col <= kCols; ++col) {
      const Cell& want = screen.At(row, col);
      const Cell& shown = Front(row, col);
      if (Blank(want) && !Blank(shown)) {
        ++erase_row;
      } else if (!Blank(want) && Same(want, shown)) {
        redraw += Glyph(want.ch).size();
      }
    }
    erase += std::min<std::size_t>(erase_row, 8);
  }
  return redraw < erase;
}

// The lines that come in at the bottom are printed as a teletype would:
// each drawn on row 24 and pushed up by a line feed at the bottom of the
// scroll region, which moves rows 1 to 24 up and brings in a blank row on
// the current, black, background.
void Renderer::Scroll(const Screen& screen, int lines, std::string& body) {
  for (int line = 0; line < lines; ++line) {
    DiffRow(screen, kTextRows - lines + line, kTextRows, body);
    if (cursor_row_ != kTextRows) MoveTo(kTextRows, 1, body);
    body += '\n';
    cursor_col_ = 0;  // where a line feed leaves the column depends on the terminal's modes
    for (int row = 1; row <= kTextRows; ++row)
      for (int col = 1; col <= kCols; ++col)
        Front(row, col) = row < kTextRows ? Front(row + 1, col) : Cell{};
  }
}

// Draws row `from` of the screen onto row `row` of the terminal (the same
// row, but for the lines that come in by scrolling).
void Renderer::DiffRow(const Screen& screen, int from, int row, std::string& body) {
  int want_last = 0;   // the last non-blank cell of the new row
  int shown_last = 0;  // and of the row as shown
  for (int col = 1; col <= kCols; ++col) {
    if (!Blank(screen.At(from, col))) want_last = col;
    if (!Blank(Front(row, col))) shown_last = col;
  }
  for (int col = 1; col <= kCols; ++col) {
    const Cell& want = screen.At(from, col);
    if (Same(want, Front(row, col))) continue;
    // Only blanks from here on: erasing the rest of the row is shorter than
    // writing more than three blanks.
    if (col > want_last && shown_last - col + 1 > 3) {
      MoveTo(row, col, body);
      body += "\x1b[K";
      for (int c = col; c <= kCols; ++c) Front(row, c) = Cell{};
      return;
    }
    MoveTo(row, col, body);
    Put(want, row, col, body);
  }
}

// The shortest way there: a cursor position, a move forward, or a carriage
// return and line feeds, each possibly followed by rewriting the cells on
// the way. Callers only ever pass over cells that already show what they
// should, so rewriting them as shown changes nothing.
void Renderer::MoveTo(int row, int col, std::string& body) {
  if (cursor_row_ == row && cursor_col_ == col) return;
  std::string best = CursorTo(row, col);
  auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  if (cursor_row_ == row && cursor_col_ != 0 && col > cursor_col_) {
    std::string rewrite;
    if (Rewrite(row, cursor_col_, col, rewrite)) consider(rewrite);
    consider(CursorForward(col - cursor_col_));
  }
  // Line feeds only above row 24: there one would scroll.
  if (cursor_row_ != 0 && (row == cursor_row_ || (row > cursor_row_ && row <= kTextRows))) {
    std::string lead = "\r" + std::string(static_cast<std::size_t>(row - cursor_row_), '\n');
    if (col == 1) {
      consider(lead);
    } else {
      std::string rewrite;
      if (Rewrite(row, 1, col, rewrite)) consider(lead + rewrite);
      consider(lead + CursorForward(col - 1));
    }
  }
  body += best;
  cursor_row_ = row;
  cursor_col_ = col;
}

bool Renderer::Rewrite(int row, int from, int to, std::string& bytes) const {
  for (int col = from; col < to; ++col) {
    const Cell& shown = Front(row, col);
    if (!Blank(shown) && shown.colour != colour_) return false;
    bytes += Glyph(shown.ch);
    if (bytes.size() > kMaxRewrite) return false;
  }
  return true;
}

void Renderer::Put(const Cell& cell, int row, int col, std::string& body) {
  if (!Blank(cell) && cell.colour != colour_) SetColour(cell.colour, body);
  body += Glyph(cell.ch);
  Front(row, col) = cell;
  cursor_row_ = row;
  // With autowrap off the cursor stays on column 80, but terminals differ
  // on what the next character does there: place it afresh.
  cursor_col_ = col == kCols ? 0 : col + 1;
}

// The program numbers its colours as the PC's text screen does (1 blue,
// 4 red, 6 brown); SGR numbers them the other way round (1 red, 4 blue,
// 3 yellow): blue and red, cyan and brown trade places.
void Renderer::SetColour(int colour, std::string& body) {
  int sgr = ((colour & 1) << 2) | (colour & 2) | ((colour & 4) >> 2);
  body += "\x1b[";
  AppendNumber(colour < 8 ? 30 + sgr : 90 + sgr, body);
  body += 'm';
  colour_ = colour;
}

bool LocaleIsUtf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  const char* name = nullptr;
  for (const char* candidate : {lc_all, lc_ctype, lang}) {
    if (candidate != nullptr && *candidate != '\0') {
      name = candidate;
      break;
    }
  }
  if (name == nullptr) return false;
  std::string lower;
  for (const char* p = name; *p != '\0'; ++p)
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

bool LocaleIsUtf8() {
  return LocaleIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
}

}  // namespace quelbix
