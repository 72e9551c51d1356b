// The reader thread: keys in, and the signals' bytes from the self-pipe.
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <vector>

#include "terminal/key_decoder.h"
#include "terminal/terminal.h"
#include "terminal/terminal_modes.h"

namespace quelbix {
namespace {

// The terminal's size; 80x25 where it cannot tell.
void QuerySize(int in, int out, int& cols, int& rows) {
  for (int fd : {out, in}) {
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
      cols = size.ws_col;
      rows = size.ws_row;
      return;
    }
  }
  cols = Screen::kCols;
  rows = Screen::kRows;
}

}  // namespace

void Terminal::ReadLoop() {
  sigset_t stops{};
  sigemptyset(&stops);
  sigaddset(&stops, SIGTSTP);
  sigaddset(&stops, SIGTTOU);
  ::pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
  KeyDecoder decoder(described_keys_);
  if (answers_pending_) decoder.ExpectAnswers();
  std::vector<Key> keys;
  {
    const auto now = KeyDecoder::Clock::now();
    for (char byte : typed_ahead_) decoder.Feed(static_cast<std::uint8_t>(byte), now, keys);
    for (const Key& key : keys) Deliver(key);
  }
  std::string typed;  // the input without the cursor's reports
  std::uint8_t buffer[512];
  pollfd fds[2] = {{in_, POLLIN, 0}, {wake_read_, POLLIN, 0}};
  for (;;) {
    int timeout = -1;
    if (auto deadline = decoder.Deadline()) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - KeyDecoder::Clock::now());
      timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
    }
    // The start of an answer to a question about the cursor waits a little
    // for the rest, then goes on as keys.
    constexpr int kHeld = 50;
    if (reports_.Holding() && (timeout < 0 || timeout > kHeld)) timeout = kHeld;
    int ready = ::poll(fds, 2, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      // Taken as a timeout: nothing is known to be ready, and what the last
      // round saw does not stand.
      ready = 0;
      for (pollfd& fd : fds) fd.revents = 0;
    }
    auto now = KeyDecoder::Clock::now();
    keys.clear();
    if (fds[1].revents & POLLIN) {
      char what[64];
      ssize_t n;
      while ((n = ::read(wake_read_, what, sizeof what)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
          switch (what[i]) {
            case modes::kQuit: return;
            case modes::kEnding: EndOnSignal(modes::EndingSignal());
            case modes::kResized: OnResize(); break;
            case modes::kContinued: OnContinue(); break;
            case modes::kSuspend: Suspend(); break;
            default: break;
          }
        }
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = ::read(in_, buffer, sizeof buffer);
      if (n > 0) {
        for (ssize_t i = 0; i < n; ++i) {
          if (int row = reports_.Feed(buffer[i], typed)) {
            std::lock_guard<std::mutex> lock(report_mutex_);
            reported_row_ = row;
            reported_.notify_all();
          }
        }
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        fds[0].fd = -1;  // stop watching it
        Lose();
      }
    }
    if (ready == 0 && reports_.Holding()) reports_.Release(typed);
    for (char byte : typed) decoder.Feed(static_cast<std::uint8_t>(byte), now, keys);
    typed.clear();
    decoder.Tick(now, keys);
    for (const Key& key : keys) Deliver(key);
  }
}

void Terminal::Deliver(const Key& key) {
  if (key.IsF1() && trap_.Catch()) {
    WakeWaiters();  // a long table waiting on a small terminal lets the program take it
    return;
  }
  if (key.code == KeyCode::kOther && key.ch == 0x1a) {  // Ctrl+Z
    Suspend();
    return;
  }
  std::lock_guard<std::mutex> lock(key_mutex_);
  keys_.push_back(key);
  key_ready_.notify_one();
}

void Terminal::WakeWaiters() {
  std::lock_guard<std::mutex> lock(size_mutex_);
  size_changed_.notify_all();
}

void Terminal::OnResize() {
  int cols = 0;
  int rows = 0;
  QuerySize(in_, out_, cols, rows);
  cols_ = cols;
  rows_ = rows;
  size_generation_.fetch_add(1);
  WakeWaiters();
  std::lock_guard<std::mutex> lock(key_mutex_);
  keys_.push_back(Key::Of(KeyCode::kResize));
  key_ready_.notify_one();
}

// The terminal is gone: the program's next poll ends it, and so does a wait
// for a key (after the keys already read).
void Terminal::Lose() {
  trap_.MarkLost();
  WakeWaiters();
  std::lock_guard<std::mutex> lock(key_mutex_);
  input_lost_ = true;
  key_ready_.notify_all();
}

}  // namespace quelbix
