#include "support/render_checks.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/texts.h"
#include "terminal/renderer.h"

namespace quelbix::test {
namespace {

// The terminal's number for each of the program's colours.
constexpr int kTerminalColour[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// How a terminal that takes UTF-8, or one that does not, shows each
// character: the frame characters as "+", "-" and "|" on the second.
// Worked out once, from the program's own table.
const char* const* Glyphs(bool utf8) {
  static const auto tables = [] {
    std::array<std::array<const char*, 256>, 2> t{};
    for (int ch = 0; ch < 256; ++ch) {
      const auto c = static_cast<std::uint8_t>(ch);
      t[1][ch] = Cp437ToUtf8(c);
      t[0][ch] = (c == 201 || c == 187 || c == 200 || c == 188) ? "+" : c == 205 ? "-" : c == 186 ? "|" : t[1][ch];
    }
    return t;
  }();
  return tables[utf8 ? 1 : 0].data();
}

// A terminal cell's glyph is `want`, compared byte by byte (no library
// call: the sanitizers' interceptors of memcmp and strlen cost more than
// the comparison).
bool Is(const std::string& glyph, const char* want) {
  std::size_t i = 0;
  for (; want[i] != '\0'; ++i)
    if (i >= glyph.size() || glyph[i] != want[i]) return false;
  return i == glyph.size();
}

bool IsBlank(const std::string& glyph) { return glyph.size() == 1 && glyph[0] == ' '; }

}  // namespace

RenderChecks::RenderChecks(bool utf8, bool bce, int rows, int cols, bool wraps_erased)
    : bce_(bce), wraps_erased_(wraps_erased), rows_(rows), cols_(cols), vt_(rows, cols, '#', bce),
      show_(std::getenv("QUELBIX_FUZZ_SHOW") != nullptr) {
  const char* const* glyphs = Glyphs(utf8);
  std::copy(glyphs, glyphs + 256, glyph_);
}

void RenderChecks::Fail(const char* what, const Screen& s, int row, int col) const {
  std::fprintf(stderr, "render_fuzz: %s", what);
  if (row > 0) std::fprintf(stderr, " (row %d%s%d)", row, col > 0 ? ", column " : "", col > 0 ? col : 0);
  std::fprintf(stderr, "\nlogical screen:\n");
  for (int r = 1; r <= Screen::kRows; ++r) std::fprintf(stderr, "%2d|%s|\n", r, s.RowText(r).c_str());
  std::fprintf(stderr, "cursor %d,%d\nterminal:\n", s.CursorRow(), s.CursorCol());
  for (int r = 1; r <= Screen::kRows; ++r) std::fprintf(stderr, "%2d|%s|\n", r, vt_.RowText(r).c_str());
  std::fprintf(stderr, "cursor %d,%d\n", vt_.CursorRow(), vt_.CursorCol());
  if (!vt_.Errors().empty()) std::fprintf(stderr, "the terminal's first error: %s\n", vt_.Errors()[0].c_str());
  std::abort();
}

void RenderChecks::CheckShows(const Screen& s) const {
  if (!vt_.Errors().empty()) Fail("the terminal got a sequence it does not know", s);
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) {
      const Screen::Cell& cell = s.At(r, c);
      const VtInterpreter::Cell& shown = vt_.At(r, c);
      if (!Is(shown.glyph, Glyph(cell.ch))) Fail("a row shows other text", s, r, c);
      if (shown.bg != 0) Fail("a cell not on black", s, r, c);
      if (cell.ch != ' ' && shown.fg != kTerminalColour[cell.colour & 15]) Fail("a cell in another colour", s, r, c);
    }
  }
  // Black where an erase made it so; right of the screen never where the
  // terminal would re-wrap black cells as text.
  auto outside_bg = [&](int col) {
    return bce_ && (col <= Screen::kCols || !wraps_erased_) ? 0 : VtInterpreter::kDefault;
  };
  for (int r = 1; r <= rows_; ++r)
    for (int c = r <= Screen::kRows ? Screen::kCols + 1 : 1; c <= cols_; ++c)
      if (!IsBlank(vt_.At(r, c).glyph) || vt_.At(r, c).bg != outside_bg(c))
        Fail("a cell outside the screen not as erased", s, r, c);
  if (vt_.CursorRow() != s.CursorRow() || vt_.CursorCol() != std::min(s.CursorCol(), Screen::kCols))
    Fail("the cursor is elsewhere", s);
  if (!vt_.CursorVisible()) Fail("the cursor is hidden after a frame", s);
  if (vt_.CursorShape() != (s.InsertCursor() ? 2 : 4)) Fail("the cursor's shape is not the editor's mode", s);
  if (vt_.Foreground() != kTerminalColour[s.Foreground()]) Fail("the colour in force is not the entry's", s);
  // On where erases take the background; off where every blank is painted.
  if (vt_.Autowrap() != bce_) Fail(bce_ ? "autowrap is off while the program runs" : "autowrap is on where blanks are painted", s);
  if (vt_.ScrollTop() != 1 || vt_.ScrollBottom() != rows_) Fail("the whole screen does not scroll", s);
}

// The glyphs and foreground colours of the screen's cells, as one number.
std::uint64_t RenderChecks::Grid() const {
  std::uint64_t hash = 14695981039346656037u;
  auto mix = [&hash](std::uint64_t v) { hash = (hash ^ v) * 1099511628211u; };
  for (int r = 1; r <= Screen::kRows; ++r)
    for (int c = 1; c <= Screen::kCols; ++c) {
      const VtInterpreter::Cell& cell = vt_.At(r, c);
      for (char b : cell.glyph) mix(static_cast<unsigned char>(b));
      mix(IsBlank(cell.glyph) ? 0x100u : static_cast<std::uint64_t>(cell.fg + 0x200));
    }
  return hash;
}

// The scrollback's rows from history_ on are the screen's departed rows
// from + 1 to `to`, each as the terminal shows it, from its first column
// (the terminal's row may be wider). Read from the screen's own copies of
// those rows, which the next scrolls may overwrite: checked at once.
void RenderChecks::CheckScrollback(const Screen& s, std::uint64_t from, std::uint64_t to) {
  const auto& history = vt_.History();
  if (history.size() != history_ + (to - from)) Fail("the scrollback holds other rows", s);
  for (std::uint64_t n = from + 1; n <= to; ++n, ++history_) {
    const std::string& got = history[history_];
    if (wraps_erased_ && vt_.HistoryBackgrounds()[history_].find_first_not_of('.', Screen::kCols) != std::string::npos)
      Fail("a row of the scrollback black right of the screen", s);
    const Screen::Cell* row = s.ScrolledOffRow(n);
    std::size_t at = 0;
    for (int c = 0; c < Screen::kCols; ++c)
      for (const char* g = Glyph(row[c].ch); *g != '\0'; ++g, ++at)
        if (at >= got.size() || got[at] != *g) Fail("a row of the scrollback is wrong", s);
  }
}

void RenderChecks::Frame(const Screen& s, std::string_view out, bool redraw) {
  if (show_) {  // for a look at what an input sends
    std::fprintf(stderr, "frame%s: ", redraw ? " (redraw)" : "");
    for (unsigned char c : out) c == 0x1b ? std::fprintf(stderr, "\\e") : c < 0x20 ? std::fprintf(stderr, "\\x%02x", c) : std::fprintf(stderr, "%c", c);
    std::fprintf(stderr, "\n");
  }
  // The rows that left since the last frame, the last ones the screen
  // keeps: sent by every frame but the first, one drawn afresh too.
  std::uint64_t from = s.ScrollCount();
  if (drawn_) from = s.ScrollCount() - std::min<std::uint64_t>(s.ScrollCount() - scrolled_, Screen::kKeptRows);
  scrolled_ = s.ScrollCount();
  drawn_ = true;
  // A small frame may paint with the cursor shown, and any frame may write
  // cells again as they are with it shown (a cheap way to move it); a
  // larger change must be painted with it hidden.
  const int prints_shown = vt_.PrintsWithCursorShown();
  const bool hides = out.find("\x1b[?25l") != std::string_view::npos;
  const bool small = out.size() <= Renderer::kSmallUpdate;
  // The picture before is only needed for a frame that is not small and
  // does not hide the cursor.
  const std::uint64_t before = hides || small ? 0 : Grid();
  vt_.Feed(out);
  if (vt_.PrintsWithCursorShown() != prints_shown && !small) {
    if (hides || Grid() != before) Fail("a frame painted with the cursor shown", s);
  }
  CheckShows(s);
  CheckScrollback(s, from, s.ScrollCount());
}

void RenderChecks::End(const Screen& s, std::string_view out) {
  vt_.Feed(out);
  if (!vt_.Errors().empty()) Fail("the terminal got a sequence it does not know", s);
  static constexpr std::string_view kKeys = texts::kKeyLine;
  for (int r = 1; r <= rows_; ++r) {
    const std::string_view want = r == Screen::kRows ? kKeys : std::string_view();
    for (int c = 1; c <= cols_; ++c) {
      const VtInterpreter::Cell& cell = vt_.At(r, c);
      const char ch = c <= static_cast<int>(want.size()) ? want[c - 1] : ' ';
      if (cell.glyph.size() != 1 || cell.glyph[0] != ch) Fail("a row after the end", s, r, c);
      if (cell.bg != VtInterpreter::kDefault || cell.fg != VtInterpreter::kDefault)
        Fail("a cell not in the terminal's own colours after the end", s, r, c);
    }
  }
  if (vt_.CursorRow() != 1 || vt_.CursorCol() != 1) Fail("the cursor is elsewhere after the end", s);
}

}  // namespace quelbix::test
