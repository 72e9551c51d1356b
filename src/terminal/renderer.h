// Turns the logical screen into the bytes that show it on an
// xterm-compatible terminal. No I/O: it keeps a copy of what the terminal
// shows (the front buffer) and produces only the differences, to be sent in
// one write.
//
// While the program runs the terminal keeps its autowrap (on, as terminals
// start; tmux takes in text much faster so; off only where every blank is
// painted, below) and a cell in column 80 of row 25 still never scrolls:
// nothing is written after column 80 before the cursor is placed afresh.
// The 16 colours of the PC's text screen as SGR 30-37 and 90-97 on
// background 40 (erased cells take the foreground of the text typed next,
// so that a cursor drawn in a cell's colours shows), the cursor hidden
// while a large update is painted (a small one is sent with the cursor
// left on), and, as SetModes says, the keypad's transmit mode, the
// cursor's colour that of the text typed, and its shape showing the line
// editor's mode (an underline in overwrite mode, a block in insert mode).
//
// The text window (rows 1 to 24) scrolls by the terminal's own line feeds,
// given at the terminal's bottom row with the whole screen scrolling, so
// that every row that leaves the top of the text window goes on into the
// terminal's scrollback, as it was when it left; what comes up from below
// (row 25, the rows under the screen) is drawn again where it should not
// have moved. On a terminal taller than the screen, long output fills its
// whole height while it passes, and line feeds bring the screen back to
// its top rows once it has.
//
// Rows of long output that come in blank are sent as plain text: a short
// gap between two runs of a row as the blanks it shows, which terminals
// take in faster than a cursor move (xterm, mlterm); a long gap, and a row
// shown already, by cursor moves, the fewest bytes.
//
// Blanks: on a terminal whose erased cells take the current background
// ("bce": xterm, the Linux console) blanks are drawn by erasing where that
// is shorter. Elsewhere (GNU screen, kitty's description) an erased
// cell shows the terminal's own background, so every blank of the screen
// is drawn as a black blank, and erasing is left to the end.
//
// Resizes: moves are relative to the cursor wherever its place is known,
// so that what is drawn before the program learns of a resize still lands
// on its rows where the terminal moved them. After a resize the terminal
// tells (TextMoved) how far it moved its text into its history or out of
// it; the rows it took out are given back before anything is drawn, and
// the program's rows it moved in are kept out when they leave the screen.
//
// The end: once StartEnding() is called, everything drawn (the cleared
// screen with the function-key line, or the Ctrl+C lines and everything
// after them) is drawn in the terminal's own colours, the last erase
// included, so that what the shell writes afterwards looks as it did
// before the program.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/screen.h"

namespace quelbix {

class Renderer {
 public:
  // `utf8`: the terminal takes UTF-8, so the frame characters are drawn as
  // box-drawing characters; otherwise as "+", "-" and "|". `fills_erased`:
  // erased cells take the current background colour; `fills_scrolled_in`
  // (where they do): so do the rows a line feed brings in at the bottom;
  // `wraps_erased`: narrowing, the terminal re-wraps erased cells in a
  // colour as if they were text (see Wide).
  Renderer(bool utf8, bool fills_erased, bool fills_scrolled_in = true, bool wraps_erased = false);

  // An update of up to this many bytes (a typed key, a line or two) is
  // drawn with the cursor left on: in one write it cannot be seen moving,
  // and hiding it would cost more than the change. Larger updates hide it.
  static constexpr std::size_t kSmallUpdate = 2 * Screen::kCols;

  // The terminal's size (80 by 25 until told); a change draws everything
  // again. The screen is drawn at its top left; scrolling happens at its
  // bottom row.
  void SetTerminalSize(int cols, int rows);

  // Appends to `out` the update that brings the terminal from what it shows
  // to `screen`; nothing when nothing changed. The first update, and the
  // first after Invalidate(), is a Redraw.
  void Present(const Screen& screen, std::string& out);
  // Appends an update drawn from scratch: the terminal's modes, a cleared
  // screen and every cell.
  void Redraw(const Screen& screen, std::string& out);
  // The terminal no longer shows the last update (resized, resumed, or
  // showing the notice): the next Present draws everything.
  void Invalidate() {
    valid_ = false;
    cursor_row_ = 0;
  }
  // The terminal's row the cursor is on after what was drawn; 0 when not
  // known.
  int CursorRow() const { return cursor_row_; }
  // A resized terminal moved its text `lines` rows up (negative: down), by
  // the row its cursor is on now: a terminal keeps its cursor on the
  // screen by moving the rows above it into its history when it shrinks,
  // and many take rows back from their history when they grow (xterm,
  // urxvt, mlterm, VTE, tmux). Rows taken back are no part of the program's
  // screen: the next Redraw or notice gives them back to the history
  // first, by line feeds at the terminal's bottom row, so that they are
  // neither erased nor drawn over.
  void TextMoved(int lines);
  // Appends the notice shown while the terminal is smaller than the screen
  // (`cols` by `rows` is its size), on a cleared terminal: on its
  // alternate screen where it has one (the normal screen, its history and
  // the cursor are then left as the terminal keeps them, re-wrapped to
  // its width by some), otherwise on the normal screen.
  void TooSmall(int cols, int rows, std::string& out);
  // Whether the notice is on the alternate screen: the terminal shows the
  // normal one again after LeaveAlternate, and at the give-back.
  bool OnAlternate() const { return alternate_; }
  bool HasAlternate() const { return !modes_.alternate_on.empty(); }
  // Appends the way back to the normal screen, with the cursor where it was
  // when the notice came (as the terminal keeps it); nothing when not on
  // the alternate screen.
  void LeaveAlternate(std::string& out);
  // The terminal left the alternate screen by other means (the give-back
  // of a suspend): the cursor's place is not known.
  void AlternateLeft() {
    alternate_ = false;
    cursor_row_ = 0;
  }

  // From now on everything is drawn in the terminal's own colours.
  void StartEnding() { ending_ = true; }
  // Appends the last screen on a terminal smaller than the screen, as it
  // is left at the end: cleared in the terminal's own colours, as many of
  // the text window's rows as fit, ending with the cursor's (the
  // function-key line, if shown, on the terminal's bottom row), cut to its
  // width.
  void EndOnSmallTerminal(const Screen& screen, std::string& out);

  // What the renderer sets beyond the screen's cells, from the terminal's
  // description and its answers at the start (none of them by default):
  struct Modes {
    // Sent with every redraw: the keypad's transmit mode ("smkx").
    std::string keypad_on;
    // The cursor's colour ("Cs", its parameter as "%p1%s"): given the colour
    // of the text being typed, so that it shows on a light scheme too.
    std::string cursor_colour;
    // Whether the cursor's shape shows the line editor's mode: only where
    // the shape the user had can be given back.
    bool shapes = true;
    // The alternate screen ("smcup", "rmcup"; both plain control sequences,
    // else neither): the notice is shown there.
    std::string alternate_on;
    std::string alternate_off;
  };
  void SetModes(Modes modes);
  // Draws the frame with "+", "-" and "|", as for a terminal without UTF-8
  // (one that draws the box-drawing characters two columns wide).
  void UseAsciiFrame() { SetGlyphs(false); }
  // The terminal's ways as learnt after construction (from its answers),
  // before anything is drawn: as the constructor's.
  void SetFacts(bool fills_erased, bool fills_scrolled_in, bool wraps_erased) {
    bce_ = fills_erased;
    fills_scrolled_in_ = fills_scrolled_in;
    wraps_erased_ = wraps_erased;
  }
  // A frame character, as the terminal is asked how wide it draws it.
  static constexpr std::string_view kFrameProbe = "\u2550";

  // What gives the terminal back as it was found, beyond the usual modes:
  // each a plain control sequence from the description or from the
  // terminal's answer, or empty (not sent).
  struct GiveBack {
    std::string_view keypad_off;           // "rmkx"
    std::string_view cursor_colour_reset;  // "Cr"
    std::string_view cursor_shape;         // the shape reported at the start, else "Se"
  };
  // Gives the terminal its usual modes back (default colours, autowrap, a
  // visible cursor), the cursor staying where it is, then what `give_back`
  // names. A part that is not a plain control sequence (padding "$<5>",
  // parameters "%p1", longer than kLongestGiveBack) is left out.
  static std::string RestoreModes(const GiveBack& give_back);
  // RestoreModes with nothing more to give back.
  static constexpr std::string_view kRestoreModes = "\x1b[0m\x1b[?7;25h";
  // The longest part taken from a description or an answer.
  static constexpr std::size_t kLongestGiveBack = 32;
  // Cs with the colour put in; empty where it is not a plain control
  // sequence with the one parameter.
  static std::string CursorColour(std::string_view cs, int colour);
  // Whether `s` is a plain control sequence: it starts with Esc and has no
  // padding, parameter or NUL, and is at most kLongestGiveBack long.
  static bool Plain(std::string_view s);
  // The notice on a terminal too small for the screen, before its size
  // ("60x20)").
  static constexpr std::string_view kEnlargeNotice = "Please enlarge the terminal to 80x25 (now ";
  // The cursor's shapes, steady as a terminal's own cursor is by default:
  // an underline while overwriting, a block while inserting.
  static constexpr std::string_view kOverwriteCursor = "\x1b[4 q";
  static constexpr std::string_view kInsertCursor = "\x1b[2 q";

 private:
  using Cell = Screen::Cell;
  static constexpr int kCells = Screen::kRows * Screen::kCols;
  // In the front buffer: a blank in the terminal's own colours (erased on a
  // terminal without bce, or at the end), which is not a black blank.
  static constexpr std::uint8_t kErased = 0xff;
  // In the front buffer: a cell the end draws again in the terminal's own
  // colours, whatever it shows.
  static constexpr std::uint8_t kRedrawn = 0xfe;
  // colour_ while the terminal's own colours are in force.
  static constexpr int kOwnColours = 16;

  // The front buffer's rows are a ring: scrolling moves its top, so that
  // a line scrolled costs one row, not the whole screen.
  Cell* FrontRow(int row) { return &front_[static_cast<std::size_t>((top_ + row - 1) % Screen::kRows * Screen::kCols)]; }
  const Cell* FrontRow(int row) const {
    return &front_[static_cast<std::size_t>((top_ + row - 1) % Screen::kRows * Screen::kCols)];
  }
  Cell& Front(int row, int col) { return FrontRow(row)[col - 1]; }
  const Cell& Front(int row, int col) const { return FrontRow(row)[col - 1]; }
  void FillFront(Cell cell) {
    front_.fill(cell);
    top_ = 0;
  }
  void SetGlyphs(bool utf8);
  std::string_view Glyph(std::uint8_t ch) const { return glyphs_[ch]; }
  void AppendGlyph(std::uint8_t ch, std::string& body) const {
    if (ch >= ' ' && ch < 0x7f) {
      body.push_back(static_cast<char>(ch));
    } else {
      body += Glyph(ch);
    }
  }
  // What an erase leaves: a black blank, or one in the terminal's colours.
  Cell Erased() const { return bce_ && !ending_ ? Cell{} : Cell{' ', kErased}; }
  bool CanErase() const { return bce_ || ending_; }
  // The terminal shows `want` where it shows `shown`: a blank looks the
  // same in any colour; a cell in the terminal's own colours is only the
  // blank of the end.
  bool Shows(const Cell& shown, const Cell& want) const {
    if (shown.colour == kErased) return ending_ && want.ch == ' ';
    if (shown.colour == kRedrawn) return false;
    return want.ch == shown.ch && (want.ch == ' ' || want.colour == shown.colour);
  }
  void MarkEnd(const Screen& screen);
  void DiffRows(const Screen& screen, std::string& body);
  // Whether clearing pays, with the front buffer seen `shift` lines
  // further scrolled.
  bool ClearHelps(const Screen& screen, int shift = 0) const;
  void Clear(std::string& body);
  void AfterErase();
  void ScrollOut(const Screen& screen, std::string& body);
  void FlowUp(const Screen& screen, std::uint64_t next, std::uint64_t last, std::string& body);
  void LineFeedUp(std::string& body);
  void ShiftFront(int lines);
  void EraseOutside(std::string& body);
  void DiffRow(const Cell* want, int row, std::string& body, bool output = false);
  void DiffRowOnto(const Cell* want, Cell* shown, int row, std::string& body, bool output);
  void DrawOnBlank(const Cell* want, Cell* shown, int row, std::string& body);
  char* DrawRuns(const Cell* want, const Cell* shown, int first, int last, char* p);
  void DiffRowAtEnd(const Cell* want, Cell* shown, int row, std::string& body);
  // The longest gap between two runs of a row of long output shown blank
  // that is written as blanks rather than passed by a cursor move.
  static constexpr int kSpacedGap = 16;
  void MoveTo(int row, int col, std::string& body);
  std::string Vertical(int row) const;
  std::string Horizontal(int row, int col) const;
  void AppendForward(int row, int from, int to, std::string& out) const;
  // Appends the bytes that rewrite cells [from, to) of `row` as they are
  // shown; false when that would need a colour change (what it appended
  // is then to be dropped).
  bool Rewrite(int row, int from, int to, std::string& bytes) const;
  // Writes `cell` at (row, col), where the cursor is; `shown` is its place
  // in the front buffer.
  void Put(const Cell& cell, Cell& shown, int row, int col, std::string& body);
  void SetColour(int colour, std::string& body);
  // The colour's SGR ("\x1b[97m"), at `p`; returns the end. Sets colour_.
  static constexpr std::size_t kLongestSgr = 5;
  char* AppendSgr(int colour, char* p);
  // A move `n` (1 to 80) columns forward, at `p`; returns the end.
  static char* AppendForwardMove(int n, char* p);
  void Finish(const Screen& screen, std::string& body);

  // A terminal wider than the screen that re-wraps erased cells as text
  // (VTE): no cell right of the screen is ever made black there. Such a
  // terminal counts a row's black cells as its text, so that a row erased
  // in black to column 100 wraps onto two when it narrows to 80 columns,
  // and its rows and cursor then move by more than the program can follow:
  // rows of the menu went into its history, and rows of a table stood in
  // it twice. So erases stop at column 80 (ECH for EL), the display is
  // cleared in the terminal's own background and its rows then erased to
  // black up to column 80, and a line feed at the bottom row goes in the
  // terminal's own background, the row it brings in erased to black after
  // it (16 bytes more a row of long output).
  bool Wide() const { return wraps_erased_ && bce_ && !ending_ && cols_ > Screen::kCols; }
  void EraseScreen(bool at_home, std::string& out);
  // What a clear costs, about.
  std::size_t ClearBytes() const { return Wide() ? 16 + 6 * static_cast<std::size_t>(rows_) : 7; }

  // A line feed at the bottom row, the row it brings in black.
  void LineFeedAtBottom(std::string& body) const {
    if (Wide()) {
      body += "\x1b[49m\r\n\x1b[40m\x1b[80X";
      return;
    }
    body += '\n';
    if (bce_ && !fills_scrolled_in_ && !ending_) body += "\x1b[2K";
  }

  bool bce_;
  bool fills_scrolled_in_;
  bool wraps_erased_;
  bool valid_ = false;
  bool drawn_ = false;  // an update was drawn: the rows scrolled since are to be handed on
  bool ending_ = false;
  bool end_marked_ = false;   // what the end draws again is marked (MarkEnd)
  bool outside_black_ = false;  // cells outside the screen may be black (a bce clear)
  int rows_ = Screen::kRows;    // the terminal's size
  int cols_ = Screen::kCols;
  std::array<Cell, kCells> front_{};
  int top_ = 0;                // where the terminal's row 1 is in front_
  std::array<std::string_view, 256> glyphs_{};
  std::uint64_t scrolls_ = 0;  // the screen's scroll count at the last update
  int cursor_row_ = 0;         // where the terminal's cursor is; 0: not known
  int cursor_col_ = 0;
  int colour_ = -1;            // the terminal's current foreground; -1: not known
  int shape_ = -1;             // the cursor's shape: 0 overwrite, 1 insert; -1: not known
  bool autowrap_off_ = false;  // turned off by the notice of a small terminal, or where blanks are painted
  bool alternate_ = false;     // the notice is on the alternate screen
  int normal_row_ = 0;         // the cursor's place on the normal screen meanwhile
  int normal_col_ = 0;
  // Rows of the program's screen the terminal moved into its history, as
  // they were, oldest first; how many of them since the screen was last
  // drawn from scratch (the front buffer's row 1 is then further down).
  std::vector<std::array<Cell, Screen::kCols>> lent_;
  int lent_since_redraw_ = 0;
  // Rows of its history the terminal brought onto the top of its screen.
  int taken_ = 0;
  // While long output passes a terminal taller than the screen: what the
  // rows under the screen's show, a ring (the terminal's row kRows + 1 at
  // below_top_).
  std::vector<Cell> below_;
  int below_top_ = 0;
  Cell* BelowRow(int row) {
    const int n = rows_ - Screen::kRows;
    return &below_[static_cast<std::size_t>((below_top_ + row - Screen::kRows - 1) % n * Screen::kCols)];
  }
  // Whether it wrote anything (the cursor is then on the bottom row).
  bool GiveBackHistory(std::string& out);
  Modes modes_;
  int cursor_colour_ = -1;     // the cursor's colour set by Cs; -1: not set since the last redraw
};

}  // namespace quelbix
