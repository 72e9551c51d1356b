// The terminal's writer: a thread of its own sends what the program hands
// it, so that the program goes on computing while the terminal takes its
// output in, as it would while writing to a pipe.
//
// Its bound: what it holds, the bytes queued and the bytes of the chunk
// being written together, is never more than kBound. Append waits for room
// (for what it is given, or for half the bound) and splits what it is
// given where it must, so a frame larger than the room goes in as the
// writer makes room.
//
// It writes in pieces of at most kWriteSize, on a descriptor opened
// without blocking, waiting in poll() when the terminal is full: no write()
// ever waits for the terminal, so Pause and Stop are done at once whatever
// the terminal does, and what was not written is dropped. Before each
// piece it checks a process-wide flag that a crash handler sets
// (HaltFromSignal), and that the program's process group owns the terminal:
// in the background it holds what it has and writes nothing.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace quelbix {

class Writer {
 public:
  using Clock = std::chrono::steady_clock;
  // What a terminal takes in within a few milliseconds, so that an answer
  // to a key (F1 in a long table) is not kept waiting behind much output.
  static constexpr std::size_t kBound = 32 * 1024;
  static constexpr std::size_t kWriteSize = kBound;

  // Writes to `fd` (best opened with O_NONBLOCK). `lost` is called, once
  // and from the writer's thread, when a write fails for good; from then on
  // everything handed over is dropped. `owns_terminal` is asked before
  // each piece; while it says no the writer holds its bytes.
  Writer(int fd, std::function<void()> lost, std::function<bool()> owns_terminal = {});
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Hands `bytes` over, waiting for room as needed; false when (part of)
  // them was dropped: the writer is paused, stopped or lost.
  bool Append(std::string_view bytes);
  // Waits until everything handed over is written, or until `deadline`;
  // true when it was all written.
  bool Drain(Clock::time_point deadline = Clock::time_point::max());
  // Writes on until `deadline`, then drops what is left; from then on until
  // Resume() nothing is written and Append drops what it is given. When it
  // returns the writer is in no write().
  void Pause(Clock::time_point deadline);
  // Takes bytes again; a writer held in the background tries again now.
  void Resume();
  // As Pause, for good: the thread is gone when it returns.
  void Stop(Clock::time_point deadline = Clock::time_point::max());
  // What it holds (for tests of the bound): queued and being written.
  std::size_t Held() const;
  // The most it ever held.
  std::size_t MostHeld() const;

  // Async-signal-safe: no writer writes anything from now on. Returns once
  // no write() is in progress, or after a few milliseconds.
  static void HaltFromSignal();

 private:
  void Loop();
  // Waits until the terminal has room, or the writer is woken; false when
  // it should look at its state again.
  bool WaitForRoom();
  void Wake();

  const int fd_;
  std::function<void()> lost_callback_;
  std::function<bool()> owns_terminal_;
  int wake_read_ = -1;
  int wake_write_ = -1;
  mutable std::mutex mutex_;
  std::condition_variable ready_;  // bytes to write, a resume or the end
  std::condition_variable room_;   // bytes written, or dropped
  std::string queued_;
  std::string chunk_;              // being written, from chunk_done_ on
  std::size_t in_flight_ = 0;      // bytes of chunk_ not yet written
  std::size_t most_held_ = 0;
  bool refusing_ = false;          // Append drops what it is given (pause or stop)
  bool drop_ = false;              // the chunk being written is dropped
  bool paused_ = false;
  bool stopped_ = false;
  bool lost_ = false;
  std::thread thread_;
};

}  // namespace quelbix
