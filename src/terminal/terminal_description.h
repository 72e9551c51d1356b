// What the terminal named by $TERM can do, read from its compiled terminal
// description (terminfo), as the system's terminal library would find it:
// $TERMINFO, ~/.terminfo, the folders of $TERMINFO_DIRS, then the system's
// folders, each with the name under its first letter ("x/xterm") or under
// that letter's hexadecimal code ("78/xterm"). Both compiled formats are
// read: the older one with 16-bit numbers and the newer one with 32-bit
// numbers.
//
// Two answers matter to the program:
// - whether the terminal can put the cursor at a row and column at all
//   (TERM=dumb cannot; nor can a terminal with no TERM): if not, the program
//   refuses to run;
// - whether erased cells take the current background colour ("bce"):
//   where they do not (GNU screen), the renderer paints black blanks
//   instead of erasing. A terminal without a description is assumed not
//   to; tmux does, whatever its descriptions say.
// And what the program sets while it runs and gives back at its end:
// - the keypad's transmit mode ("smkx", "rmkx"), in which the keys send
//   the sequences that the description's key capabilities name;
// - the cursor's colour ("Cs", "Cr", extended capabilities), so that the
//   cursor shows in the program's colours on a light scheme too;
// - the reset of the cursor's style (the extended capability "Se"), which
//   brings back the terminal's own cursor shape;
// - the alternate screen ("smcup", "rmcup"), on which the notice of a
//   terminal too small for the screen is shown.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/keys.h"

namespace quelbix {

// A key as the description names it: the bytes it sends, and the key.
struct DescribedKey {
  std::string sequence;
  Key key;
  bool operator==(const DescribedKey&) const = default;
};

struct TerminalDescription {
  bool positions_cursor = true;  // it has cursor addressing and is not a hard-copy terminal
  bool fills_erased = false;     // erased cells take the current background
  bool fills_scrolled_in = true;  // so do the rows a line feed brings in at the bottom (where they do)
  bool wraps_erased = false;      // it re-wraps erased cells in a colour as text when it narrows (VTE)
  std::string cursor_style_reset;  // "Se"; empty where the description has none
  bool utf8 = false;             // the locale takes UTF-8 (not the description's, the environment's)
  std::string keypad_on;          // "smkx"; empty where the description has none
  std::string keypad_off;         // "rmkx"
  // The alternate screen ("smcup", "rmcup"), where the notice of a terminal
  // too small for the screen is shown where `notice_on_alternate` (see
  // NoticeOnAlternateScreen: not under GNU screen, xterm, urxvt, mlterm);
  // empty where there is none.
  std::string alternate_on;
  std::string alternate_off;
  bool notice_on_alternate = true;
  std::string cursor_colour;      // "Cs", with its one parameter ("%p1%s"): the colour
  std::string cursor_colour_reset;  // "Cr"
  // The keys the program uses, as the description names them (Insert,
  // Delete, Home, End, the arrows, Ctrl+Left, Ctrl+Right, Ctrl+End, F1 to
  // F12); only those that start with Esc.
  std::vector<DescribedKey> keys;
  // Whether the terminal is asked, at the start, for its cursor's shape and
  // how wide it draws a frame character (see terminal_query.h): for a
  // description found by name; a test's own description is not asked.
  bool ask = false;
  // Whether the cursor's shape is among the questions: not under GNU screen
  // (TERM=screen..., or $STY set) nor on the Linux console (TERM=linux...),
  // which show the question's text.
  bool ask_cursor_shape = false;
  // What the facts beyond the description above were settled from (see
  // SettledFacts): TERM, the names of the program's forebears (its parent
  // first), whether VTE_VERSION is set.
  std::string term;
  std::vector<std::string> forebears;
  bool vte_named = false;
};

// The description in the compiled file at `path`; nothing when the file is
// missing, unreadable or not a compiled terminal description.
std::optional<TerminalDescription> ReadTerminfoFile(const std::string& path);

// The folders searched, in order, for the given values of TERMINFO, HOME
// and TERMINFO_DIRS (each may be null). An empty entry of TERMINFO_DIRS
// stands for the system's folders.
std::vector<std::string> TerminfoFolders(const char* terminfo, const char* home, const char* terminfo_dirs);

// The terminal named `term`, looked up in `folders`. No name, an empty one
// and "dumb" cannot position the cursor; a name that is not found (or that
// holds a "/") is assumed to position it, without background-colour erase.
TerminalDescription DescribeTerminal(const char* term, const std::vector<std::string>& folders);
// $TERM, looked up where the environment says, and whether the locale
// takes UTF-8.
TerminalDescription DescribeTerminal();

// The facts below are the nearest known terminal's among the names of the
// program's forebears (its parent first); where none is known (over ssh,
// say), the known terminal of its `kind` (the first number of its
// secondary device attributes, asked at the start; -1 where not told:
// xterm 41, urxvt 85, mlterm 24, GNU screen 83, tmux 84, VTE 65); where
// that is none either, the one its TERM names (rxvt..., screen..., tmux...,
// xterm-kitty).
//
// Whether the notice of a terminal too small for the screen goes on its
// alternate screen.
bool NoticeOnAlternateScreen(std::string_view term, const std::vector<std::string>& forebears, int kind = -1);
// Whether the terminal's erased cells take the current background though
// its description does not say so (tmux, under its TERM of "screen" or
// "tmux"; kitty): the blanks of a row then need not be painted.
bool FillsErasedAnyway(std::string_view term, const std::vector<std::string>& forebears, int kind = -1);
// Whether the rows a line feed brings in at the terminal's bottom take its
// own colours even so (kitty).
bool ScrolledInRowsPlain(std::string_view term, const std::vector<std::string>& forebears, int kind = -1);
// Whether the terminal, narrowing, re-wraps a row's erased cells in a
// colour as if they were text (VTE); where no known terminal is among the
// forebears, also where VTE_VERSION is set (`vte_named`: VTE sets it for
// the programs it starts).
bool WrapsErasedCells(std::string_view term, const std::vector<std::string>& forebears, bool vte_named,
                      int kind = -1);
// The facts above for `d`, from its `term`, `forebears` and `vte_named`
// and the terminal's `kind`: DescribeTerminal() sets them with no kind, the
// terminal again once the terminal has answered. Erased cells taking the
// background where `d` says so are never taken back.
struct TerminalFacts {
  bool fills_erased;
  bool fills_scrolled_in;
  bool wraps_erased;
  bool notice_on_alternate;
};
TerminalFacts SettledFacts(const TerminalDescription& d, int kind);

// Whether the locale takes UTF-8: the first of LC_ALL, LC_CTYPE and LANG
// that is set and not empty names "UTF-8" or "utf8" (in any case).
bool LocaleIsUtf8(const char* lc_all, const char* lc_ctype, const char* lang);

}  // namespace quelbix
