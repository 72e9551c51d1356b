// The terminal's modes and the program's signals: raw mode taken and given
// back, and the handlers. The parts a signal handler uses are
// async-signal-safe.
//
// The handlers of SIGWINCH, SIGCONT, SIGTSTP and of the ending signals
// (SIGTERM, SIGHUP, SIGINT, SIGQUIT) only write a byte to the reader's
// self-pipe: the reader ends the program in order (EndBy). The crash
// signals (SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL) and an uncaught
// exception cannot wait for it: their handler halts the writer, gives the
// terminal back and dies of the signal. So does a second ending signal that
// comes while the first is being handled.
#pragma once

#include <string_view>

namespace quelbix::modes {

// The bytes on the self-pipe.
inline constexpr char kResized = 'w';
inline constexpr char kContinued = 'c';
inline constexpr char kSuspend = 'z';
inline constexpr char kEnding = 'e';
inline constexpr char kQuit = 'q';

// Saves the modes of `in`, installs the handlers and takes raw mode.
// `out`: where the give-back bytes go (a descriptor that does not block);
// `wake`: the write end of the reader's self-pipe; `restore`: the bytes
// that give the terminal its modes back. False (errno set) when `in` is no
// terminal.
bool Open(int in, int out, int wake, std::string_view restore);
// The bytes that give the terminal its modes back, from now on (once the
// terminal has told what to give back).
void SetRestore(std::string_view restore);
// The bytes that leave the terminal's alternate screen (set before the
// threads start), and whether the terminal is on it: set before the bytes
// that enter it are handed to the writer, cleared once those that leave
// it are. While it is set, the give-back leaves it first.
void SetLeaveAlternate(std::string_view leave);
void SetAlternate(bool on);
// Whether the give-back is still to leave the alternate screen (a suspend's
// give-back left it).
bool OnAlternate();
// Gives back the handlers the program had; the modes must be given back
// first.
void Close();

// Raw mode again (after a continue), with the modes given back when the
// program next ends or suspends.
void TakeRaw();
// Gives the terminal its modes back, once after each TakeRaw: the way back
// from the alternate screen if the terminal is on it, the bytes (then, if
// `cursor_below`, the cursor to the start of row 25), waiting at
// most `wait_ms` for the terminal to take them (what it does not take is
// dropped), then the modes, at once. Nothing is written, nor changed, while
// another process group owns the terminal. Async-signal-safe.
void GiveBack(bool cursor_below, int wait_ms);

// The process group owns the terminal (or the terminal cannot tell).
bool InForeground();
// Ctrl+Z would stop the program: SIGTSTP was not ignored when the program
// started, and the process group is not orphaned (the kernel discards a
// stop sent to an orphaned group).
bool CanStop();
// Sends SIGTSTP (or, with `tty_output`, SIGTTOU) with its default action to
// the process group: the program stops here and goes on when continued.
// False when the stop was discarded.
bool StopJob(bool tty_output);
// How many SIGCONT have come so far.
unsigned Continues();

// The ending signal that came (0 if none).
int EndingSignal();
// Ends the program by `sig`, with its default action, as if it had never
// been caught.
[[noreturn]] void EndBy(int sig);

}  // namespace quelbix::modes
