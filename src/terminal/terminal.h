// The real keyboard and screen: a terminal in raw mode.
//
// Four parts, in files of their own:
// - terminal_modes.cc: raw mode taken and given back, and the signal
//   handlers (async-signal-safe where a handler uses them).
// - terminal_input.cc: the reader thread. It waits on the input and on a
//   self-pipe that the handlers write to, decodes the bytes into keys,
//   offers every F1 press to the F1 trap and queues the other keys in order
//   for WaitKey; Ctrl+Z (0x1A) suspends the program and is not queued.
// - writer.cc: the writer thread, which sends what the program draws.
// - job_control.cc: suspend, continue and the end by a signal.
// What is drawn when (the drawing policy) is here, in terminal.cc.
//
// How the terminal is left and found:
// - The normal screen, not the alternate one: the program owns the whole
//   screen while it runs, and what it leaves at its end ("*Break*" and "Hit
//   any key to return to system", or the cleared screen with the
//   function-key line) stays there for the user to see, with the cursor
//   where the program left it. The Linux console has no alternate screen
//   either. Only the notice of a terminal too small for the screen goes on
//   the alternate screen, where the terminal keeps resizing (re-wrapping)
//   its normal screen and history there as it would otherwise: the normal
//   screen is left alone until the terminal is large enough again, and
//   every way out leaves the alternate screen first (the give-back does,
//   while the notice is on it).
// - Raw mode: no echo, no line buffering, no signal keys (Ctrl+C arrives as
//   a key), no flow control (Ctrl+S and Ctrl+Q are keys), CR kept as CR, no
//   output processing (the renderer places everything itself). Modes are
//   changed with TCSANOW, never by flushing the input.
// - The terminal is asked, once at the start, for its cursor's shape and
//   how wide it draws a frame character (terminal_query.h); the keypad's
//   transmit mode and the cursor's colour are set where its description
//   names them. All of it is given back at every way out.
// - After a resize the terminal is asked where its cursor is (a short
//   wait; a terminal that does not answer is not asked again): how far it
//   moved its text into its history or back out of it tells the renderer
//   what to give back. The reader takes the answer out of the input before
//   the key decoder sees it.
// - The program draws and reads only while its process group owns the
//   terminal. Ctrl+Z (and an outside SIGTSTP) suspends it as the terminal
//   would without raw mode: the writer stops (what the terminal does not
//   take within 40 ms is dropped), the terminal is given back, the whole
//   job stops. Continued in the background (bg, or SIGCONT from outside
//   while the shell owns the terminal) it stops itself again; brought to
//   the front it takes raw mode back and draws the screen once, from
//   scratch. Where the stop would be discarded (an orphaned process group:
//   the program as a terminal's or a tmux pane's own command, or started
//   by setsid) Ctrl+Z does nothing: raw mode and the handlers stay.
// - SIGTERM, SIGHUP, SIGQUIT and SIGINT end the program in order, from the
//   reader: the writer is stopped (what the terminal does not take within
//   100 ms is dropped, never written later), the modes are given back (the
//   terminal's own colours and cursor shape among them) with the cursor at
//   the start of row 25, so that the shell's prompt comes below the
//   program's text window, and the program dies of the signal. A crash or
//   an uncaught exception does the same from its handler. However the
//   terminal reads, the give-back is the last the program writes, and the
//   program is gone within 200 ms.
// - A terminal smaller than 80x25 shows a notice instead of the screen;
//   long output waits there before rows would be lost to the terminal's
//   scrollback (more than a quarter of the rows the screen keeps not yet
//   handed on), and goes on once the terminal is large enough. An F1 press
//   ends the wait so that the program can take it; the options prompt then
//   shows once the terminal is large enough. An end while the terminal is
//   so small leaves the program's last screen fitted to it, with the cursor
//   on a line of its own.
// - When the terminal is gone (it hung up without a SIGHUP reaching us:
//   its input ended, or a write to it failed for good), the F1 trap is told
//   and WaitKey says so with kInputLost: the program ends with status 1 at
//   its next poll or wait for a key, whatever it is doing.
// - Keys typed ahead wait, in order, for the entries that take them. The
//   reader takes in whatever the terminal has, so that F1 is seen at any
//   time: keys that arrive after the program's last entry (a paste of "5",
//   Enter and a shell command) are read by the program and end with it;
//   they do not reach the shell.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "terminal/cursor_report.h"
#include "terminal/display.h"
#include "terminal/keyboard.h"
#include "terminal/renderer.h"
#include "terminal/terminal_description.h"
#include "terminal/writer.h"

namespace quelbix {

class Terminal : public Keyboard, public Display {
 public:
  // Takes over the terminal on `in` and `out` (usually the same one):
  // raw mode, the reader and writer threads, the signal handlers. One
  // Terminal at a time. Throws std::system_error when `in` is not a
  // terminal. `description`: what the terminal can do (background-colour
  // erase, the reset of its cursor shape, UTF-8).
  Terminal(int in, int out, F1Trap& trap, const TerminalDescription& description);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  Key WaitKey() override;
  void Present(const Screen& screen) override;
  void Redraw(const Screen& screen) override;
  void Beep() override;
  void StartEnding() override;

  // Gives the terminal back as it was found, after everything drawn is
  // written; the cursor stays where the last update put it. Later calls do
  // nothing.
  void Close();

  // Bytes handed to the writer so far (for measurements).
  std::uint64_t BytesWritten() const { return bytes_written_.load(std::memory_order_relaxed); }
  // The most the writer ever held (for measurements of its bound).
  std::size_t MostHeld() const { return writer_->MostHeld(); }

 private:
  void TakeOverModes(const TerminalDescription& description);
  // terminal_input.cc
  void ReadLoop();
  void Deliver(const Key& key);
  void OnResize();
  void Lose();
  void WakeWaiters();
  // job_control.cc
  void Suspend();
  void OnContinue();
  void ResumeInFront();
  [[noreturn]] void EndOnSignal(int sig);
  // terminal.cc
  bool LargeEnough() const;
  void WaitForRoomInScrollback(const Screen& screen);
  void Show(const Screen& screen, bool from_scratch);
  // After a resize: asks the terminal where the cursor is now, and tells
  // the renderer how far the terminal moved its text (into its history, or
  // back out of it). Under out_mutex_.
  void MeasureMove();

  int in_;
  int out_;
  int write_fd_ = -1;  // the terminal opened again, not blocking, for the writer
  F1Trap& trap_;
  int wake_read_ = -1;
  int wake_write_ = -1;
  std::atomic<bool> closed_{false};
  std::thread reader_;
  std::unique_ptr<Writer> writer_;
  sigset_t owner_mask_{};  // the signal mask of the thread that made the terminal
  std::thread::id owner_;

  // From the start-up questions, for the reader: what was typed meanwhile,
  // and whether answers may still come.
  std::string typed_ahead_;
  bool answers_pending_ = false;
  std::vector<DescribedKey> described_keys_;

  std::mutex key_mutex_;
  std::condition_variable key_ready_;
  std::deque<Key> keys_;
  bool input_lost_ = false;

  // The drawing, by the program's thread.
  std::mutex out_mutex_;
  Renderer renderer_;
  std::string frame_;  // the update being drawn
  // The cursor's row the terminal reported (the reader sets it), 0 until it
  // came; false once the terminal left the question unanswered.
  std::mutex report_mutex_;
  std::condition_variable reported_;
  int reported_row_ = 0;
  bool reports_answered_ = true;
  std::atomic<bool> resumed_{false};  // continued: the next resize is not measured (the shell moved the cursor)
  CursorReports reports_;
  std::uint64_t shown_change_ = ~std::uint64_t{0};  // the screen's change count the small terminal shows
  std::uint64_t shown_size_ = ~std::uint64_t{0};  // the size generation the terminal shows
  std::uint64_t drawn_size_ = ~std::uint64_t{0};  // the size generation last drawn from scratch
  std::atomic<bool> suspended_{false};  // the terminal is given back for now: show nothing
  std::atomic<bool> ending_{false};     // the program is ending: on a small terminal, its last screen
  // The screen's scroll count the terminal was last handed (its rows in
  // the terminal's scrollback), and the wait on a small terminal.
  std::atomic<std::uint64_t> handed_scrolls_{0};
  std::mutex size_mutex_;
  std::condition_variable size_changed_;  // resized, F1 pressed, terminal lost

  unsigned handled_continues_ = 0;  // the SIGCONT count the reader last acted on
  std::atomic<std::uint64_t> size_generation_{0};
  std::atomic<int> cols_{80};
  std::atomic<int> rows_{25};
  std::atomic<std::uint64_t> bytes_written_{0};
};

}  // namespace quelbix
