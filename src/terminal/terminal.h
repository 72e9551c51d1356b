// The real keyboard and screen: a terminal in raw mode.
//
// A reader thread waits on the input and on a self-pipe, decodes the bytes
// into keys, offers every F1 press to the F1 trap and queues the other keys
// in order for WaitKey. A writer thread sends the updates, drawn straight
// into its buffer, so that the program goes on computing while the terminal
// takes them in. Signal handlers only write a byte to the pipe
// (resize, continue, suspend) or, for the signals that end the program,
// give the terminal back with async-signal-safe calls before the program
// dies of the signal.
//
// How the terminal is left and found:
// - The normal screen, not the alternate one: the program owns the whole
//   screen while it runs, and what it leaves at its end ("*Break*" and "Hit
//   any key to return to system", or the cleared screen with the
//   function-key line) stays there for the user to see, with the cursor
//   where the program left it. The Linux console has no alternate screen
//   either.
// - Raw mode: no echo, no line buffering, no signal keys (Ctrl+C arrives as
//   a key), no flow control (Ctrl+S and Ctrl+Q are keys), CR kept as CR, no
//   output processing (the renderer places everything itself). Modes are
//   changed with TCSANOW and TCSADRAIN, never by flushing the input.
// - The terminal is asked, once at the start, for its cursor's shape and
//   how wide it draws a frame character (terminal_query.h); the keypad's
//   transmit mode and the cursor's colour are set where its description
//   names them. All of it is given back at every way out.
// - Ctrl+Z suspends the program as the terminal would without raw mode:
//   the terminal is given back, the whole job stops, and on its return raw
//   mode is taken again and the screen drawn from scratch. An outside
//   SIGTSTP does the same.
// - After SIGTERM, SIGHUP, SIGQUIT, SIGINT, a crash or an uncaught
//   exception the modes are restored (the terminal's own colours and cursor
//   shape among them) and the cursor put at the start of row 25, so the
//   shell's prompt comes below the program's text window.
// - A terminal smaller than 80x25 shows a notice instead of the screen;
//   an end while it is so small leaves the program's last screen fitted to
//   it, with the cursor on a line of its own.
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
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "terminal/display.h"
#include "terminal/keyboard.h"
#include "terminal/renderer.h"
#include "terminal/terminal_description.h"

namespace quelbix {

class Terminal : public Keyboard, public Display {
 public:
  // Takes over the terminal on `in` and `out` (usually the same one):
  // raw mode, the reader thread, the signal handlers. One Terminal at a
  // time. Throws std::system_error when `in` is not a terminal.
  // `description`: what the terminal can do (background-colour erase, the
  // reset of its cursor shape, UTF-8).
  Terminal(int in, int out, F1Trap& trap, const TerminalDescription& description);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  Key WaitKey() override;
  void Present(const Screen& screen) override;
  void Redraw(const Screen& screen) override;
  void Beep() override;
  void StartEnding() override;

  // Gives the terminal back as it was found; the cursor stays where the
  // last update put it. Later calls do nothing.
  void Close();

  // Bytes written to the terminal so far (for measurements).
  std::uint64_t BytesWritten() const { return bytes_written_.load(std::memory_order_relaxed); }

 private:
  void TakeOverModes(const TerminalDescription& description);
  void ReadLoop();
  void Deliver(const Key& key);
  void OnResize();
  void OnContinue();
  void Suspend();
  bool LargeEnough() const;
  void Show(const Screen& screen, bool from_scratch);
  // Hands `out` to the writer, under out_mutex_; waits only while the
  // writer is far behind.
  void Write(const std::string& out);
  // Waits, under write_mutex_, until the writer has room; false once it
  // has stopped.
  bool RoomToWrite(std::unique_lock<std::mutex>& lock);
  void WriteLoop();
  // Waits until the writer has written everything handed to it, and stops
  // it when `stop`.
  void Drain(bool stop);
  void Lose();

  int in_;
  int out_;
  F1Trap& trap_;
  int wake_read_ = -1;
  int wake_write_ = -1;
  bool closed_ = false;
  std::thread reader_;
  // The writer: the program goes on computing while the terminal takes in
  // what it was given, as it would while reading from a pipe.
  std::thread writer_;
  std::mutex write_mutex_;
  std::condition_variable write_ready_;   // bytes to write, or the end
  std::condition_variable write_done_;    // room again, or everything written
  std::string pending_;                   // handed over, not yet written
  bool writing_ = false;
  bool stop_writing_ = false;
  sigset_t owner_mask_{};            // the signal mask of the thread that made the terminal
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

  std::mutex out_mutex_;  // the renderer and the terminal's output
  Renderer renderer_;
  bool suspended_ = false;  // the terminal is given back for now: show nothing
  bool ending_ = false;     // the program is ending: on a small terminal, its last screen
  std::uint64_t shown_change_ = ~std::uint64_t{0};  // the screen's change count the small terminal shows
  std::uint64_t shown_size_ = ~std::uint64_t{0};  // the size generation the terminal shows
  std::atomic<std::uint64_t> size_generation_{0};
  std::atomic<int> cols_{80};
  std::atomic<int> rows_{25};
  std::atomic<std::uint64_t> bytes_written_{0};
};

}  // namespace quelbix
