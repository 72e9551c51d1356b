#include "terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "terminal/key_decoder.h"
#include "terminal/terminal_query.h"

namespace quelbix {
namespace {

// After an abnormal end or on a suspend, the shell's prompt and messages
// come at the start of row 25, below the program's text window.
constexpr std::string_view kCursorBelow = "\x1b[25;1H\x1b[K";

// What the signal handlers need, set before they are installed. Only the
// flag changes while they may run.
struct Handoff {
  std::atomic<bool> raw{false};  // raw mode is in force: the modes must be given back
  int in = -1;
  int out = -1;
  int wake = -1;  // the write end of the reader's self-pipe
  termios saved{};
  termios raw_modes{};
  bool suspend_ignored = false;  // SIGTSTP was ignored when the program started
  // The bytes that give the modes back, the terminal's own cursor shape
  // among them.
  std::array<char, 128> restore{};
  std::size_t restore_size = 0;
};
Handoff g_handoff;
std::atomic<bool> g_open{false};
std::terminate_handler g_previous_terminate = nullptr;

static_assert(std::atomic<bool>::is_always_lock_free);

// Async-signal-safe. False when the write failed for good (EIO from a
// terminal that hung up, EPIPE, ...): the terminal is gone.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {  // a non-blocking terminal that is full: wait for room
        pollfd room{fd, POLLOUT, 0};
        if (::poll(&room, 1, -1) >= 0 || errno == EINTR) continue;
      }
      return false;
    }
    if (n == 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Gives the terminal its modes back, once; async-signal-safe, so every way
// out of the program can use it.
void GiveBack(bool cursor_below) {
  if (!g_handoff.raw.exchange(false)) return;
  int saved_errno = errno;
  WriteAll(g_handoff.out, g_handoff.restore.data(), g_handoff.restore_size);
  if (cursor_below) WriteAll(g_handoff.out, kCursorBelow.data(), kCursorBelow.size());
  ::tcsetattr(g_handoff.in, TCSADRAIN, &g_handoff.saved);
  errno = saved_errno;
}

void Wake(char what) {
  int saved_errno = errno;
  if (g_handoff.wake >= 0) {
    ssize_t ignored = ::write(g_handoff.wake, &what, 1);
    (void)ignored;  // a full pipe already holds a wake-up
  }
  errno = saved_errno;
}

extern "C" void OnResizeSignal(int) { Wake('w'); }
extern "C" void OnContinueSignal(int) { Wake('c'); }
extern "C" void OnSuspendSignal(int) { Wake('z'); }
// The action is back to the default on entry and the signal not blocked:
// raising it again ends the program by it, as if it had never been caught.
extern "C" void OnEndingSignal(int sig) {
  GiveBack(true);
  ::raise(sig);
}

void OnTerminate() {
  GiveBack(true);
  if (g_previous_terminate != nullptr) g_previous_terminate();
  std::abort();
}

void OnExit() { GiveBack(false); }

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL};

struct SavedAction {
  int sig = 0;
  struct sigaction action {};
};
std::vector<SavedAction> g_saved_actions;

void Install(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  SavedAction saved{sig, {}};
  ::sigaction(sig, &action, &saved.action);
  g_saved_actions.push_back(saved);
}

bool Ignored(int sig) {
  struct sigaction current {};
  ::sigaction(sig, nullptr, &current);
  return current.sa_handler == SIG_IGN;
}

void InstallHandlers() {
  g_saved_actions.clear();
  // A signal the program was started with ignored (nohup, a shell without
  // job control) stays ignored.
  for (int sig : kEndingSignals)
    if (!Ignored(sig)) Install(sig, OnEndingSignal, SA_RESETHAND | SA_NODEFER);
  for (int sig : kFatalSignals) Install(sig, OnEndingSignal, SA_RESETHAND | SA_NODEFER);
  g_handoff.suspend_ignored = Ignored(SIGTSTP);
  Install(SIGWINCH, OnResizeSignal, SA_RESTART);
  Install(SIGCONT, OnContinueSignal, SA_RESTART);
  if (!g_handoff.suspend_ignored) Install(SIGTSTP, OnSuspendSignal, SA_RESTART);
  g_previous_terminate = std::set_terminate(OnTerminate);
  static const bool at_exit = std::atexit(OnExit) == 0;
  (void)at_exit;
}

void RestoreHandlers() {
  for (auto it = g_saved_actions.rbegin(); it != g_saved_actions.rend(); ++it)
    ::sigaction(it->sig, &it->action, nullptr);
  g_saved_actions.clear();
  std::set_terminate(g_previous_terminate);
  g_previous_terminate = nullptr;
}

termios RawModes(const termios& saved) {
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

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

Terminal::Terminal(int in, int out, F1Trap& trap, const TerminalDescription& description)
    : in_(in), out_(out), trap_(trap), renderer_(description.utf8, description.fills_erased) {
  if (g_open.exchange(true)) throw std::logic_error("the terminal is already open");
  termios saved{};
  int fds[2];
  if (::tcgetattr(in, &saved) != 0 || ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    int error = errno;
    g_open = false;
    throw std::system_error(error, std::generic_category(), "terminal");
  }
  wake_read_ = fds[0];
  wake_write_ = fds[1];
  g_handoff.in = in;
  g_handoff.out = out;
  g_handoff.wake = wake_write_;
  g_handoff.saved = saved;
  g_handoff.raw_modes = RawModes(saved);
  static_assert(Renderer::kRestoreModes.size() + 3 * Renderer::kLongestGiveBack <=
                std::tuple_size_v<decltype(g_handoff.restore)>);
  g_handoff.restore_size = Renderer::RestoreModes({}).copy(g_handoff.restore.data(), g_handoff.restore.size());
  InstallHandlers();
  ::tcsetattr(in, TCSANOW, &g_handoff.raw_modes);
  g_handoff.raw = true;
  TakeOverModes(description);
  int cols = 0;
  int rows = 0;
  QuerySize(in_, out_, cols, rows);
  cols_ = cols;
  rows_ = rows;
  // SIGTSTP is for the reader alone: a suspend sends it to the process while
  // the default action is in force, and must stop the program then, not
  // when another thread comes to take it, with our handler back in place.
  // The reader unblocks it; the threads started from here on inherit the
  // block.
  sigset_t suspend{};
  sigemptyset(&suspend);
  sigaddset(&suspend, SIGTSTP);
  ::pthread_sigmask(SIG_BLOCK, &suspend, &owner_mask_);
  owner_ = std::this_thread::get_id();
  reader_ = std::thread(&Terminal::ReadLoop, this);
  writer_ = std::thread(&Terminal::WriteLoop, this);
}

// The terminal's answers, then the modes the program sets and gives back.
// The ending signals wait meanwhile, so that they give back what is set.
void Terminal::TakeOverModes(const TerminalDescription& description) {
  sigset_t ending{};
  sigset_t before{};
  sigemptyset(&ending);
  for (int sig : kEndingSignals) sigaddset(&ending, sig);
  ::pthread_sigmask(SIG_BLOCK, &ending, &before);
  TerminalAnswers answers;
  if (description.ask) {
    answers = AskTerminal(in_, out_, description.ask_cursor_shape,
                          description.utf8 ? Renderer::kFrameProbe : std::string_view());
    typed_ahead_ = answers.typed;
    answers_pending_ = !answers.complete;
    // Two columns wide, or more than one character (a terminal that does
    // not take UTF-8 after all): the frame of "+", "-" and "|".
    if (answers.frame_width >= 2) renderer_.UseAsciiFrame();
  }
  described_keys_ = description.keys;
  const bool keypad = Renderer::Plain(description.keypad_on);
  const bool cursor_colour = Renderer::Plain(description.cursor_colour_reset) &&
                             !Renderer::CursorColour(description.cursor_colour, 7).empty();
  const std::string& shape = answers.cursor_shape.empty() ? description.cursor_style_reset : answers.cursor_shape;
  renderer_.SetModes({.keypad_on = keypad ? description.keypad_on : std::string(),
                      .cursor_colour = cursor_colour ? description.cursor_colour : std::string(),
                      .shapes = Renderer::Plain(shape)});
  const std::string restore = Renderer::RestoreModes({
      .keypad_off = keypad ? std::string_view(description.keypad_off) : std::string_view(),
      .cursor_colour_reset = cursor_colour ? std::string_view(description.cursor_colour_reset) : std::string_view(),
      .cursor_shape = shape,
  });
  g_handoff.restore_size = restore.copy(g_handoff.restore.data(), g_handoff.restore.size());
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

Terminal::~Terminal() { Close(); }

void Terminal::Close() {
  if (closed_) return;
  char quit = 'q';
  while (::write(wake_write_, &quit, 1) < 0 && errno == EINTR) {
  }
  reader_.join();
  {
    std::lock_guard<std::mutex> lock(out_mutex_);
    closed_ = true;
    Drain(true);
    GiveBack(false);
  }
  RestoreHandlers();
  if (std::this_thread::get_id() == owner_) ::pthread_sigmask(SIG_SETMASK, &owner_mask_, nullptr);
  g_handoff.wake = -1;
  ::close(wake_read_);
  ::close(wake_write_);
  g_open = false;
}

Key Terminal::WaitKey() {
  std::unique_lock<std::mutex> lock(key_mutex_);
  key_ready_.wait(lock, [this] { return !keys_.empty() || input_lost_; });
  if (keys_.empty()) return Key::Of(KeyCode::kInputLost);
  Key key = keys_.front();
  keys_.pop_front();
  return key;
}

bool Terminal::LargeEnough() const { return cols_ >= Screen::kCols && rows_ >= Screen::kRows; }

// How far the writer may fall behind: what a terminal takes in within a
// few milliseconds, so that an answer to a key (F1 in a long table) is not
// kept waiting behind much output.
constexpr std::size_t kMostPending = 32 * 1024;

bool Terminal::RoomToWrite(std::unique_lock<std::mutex>& lock) {
  write_done_.wait(lock, [this] { return pending_.size() < kMostPending || stop_writing_; });
  return !stop_writing_;
}

void Terminal::Write(const std::string& out) {
  if (out.empty()) return;
  std::unique_lock<std::mutex> lock(write_mutex_);
  if (!RoomToWrite(lock)) return;
  bytes_written_.fetch_add(out.size(), std::memory_order_relaxed);
  pending_ += out;
  write_ready_.notify_one();
}

void Terminal::WriteLoop() {
  std::string chunk;
  std::unique_lock<std::mutex> lock(write_mutex_);
  for (;;) {
    write_ready_.wait(lock, [this] { return !pending_.empty() || stop_writing_; });
    if (pending_.empty()) return;
    chunk.swap(pending_);
    pending_.clear();
    writing_ = true;
    lock.unlock();
    // A write that fails for good: the terminal is gone.
    if (!WriteAll(out_, chunk.data(), chunk.size())) Lose();
    lock.lock();
    writing_ = false;
    write_done_.notify_all();
  }
}

void Terminal::Drain(bool stop) {
  std::unique_lock<std::mutex> lock(write_mutex_);
  write_done_.wait(lock, [this] { return pending_.empty() && !writing_; });
  if (!stop) return;
  stop_writing_ = true;
  write_ready_.notify_all();
  lock.unlock();
  writer_.join();
}

// The terminal is gone: the program's next poll ends it, and so does a wait
// for a key (after the keys already read).
void Terminal::Lose() {
  trap_.MarkLost();
  std::lock_guard<std::mutex> lock(key_mutex_);
  input_lost_ = true;
  key_ready_.notify_all();
}

void Terminal::Present(const Screen& screen) {
  std::lock_guard<std::mutex> lock(out_mutex_);
  if (closed_ || suspended_) return;
  Show(screen, false);
}

void Terminal::Redraw(const Screen& screen) {
  std::lock_guard<std::mutex> lock(out_mutex_);
  if (closed_ || suspended_) return;
  Show(screen, true);
}

// Under out_mutex_.
void Terminal::Show(const Screen& screen, bool from_scratch) {
  // Drawn straight into what the writer takes next, once it has room.
  std::unique_lock<std::mutex> lock(write_mutex_);
  if (!RoomToWrite(lock)) return;
  std::string& out = pending_;
  const std::size_t before = out.size();
  const std::uint64_t size = size_generation_.load();
  const bool resized = shown_size_ != size;
  renderer_.SetTerminalSize(cols_, rows_);
  if (!LargeEnough()) {
    if (ending_) {
      if (from_scratch || resized || shown_change_ != screen.ChangeCount()) renderer_.EndOnSmallTerminal(screen, out);
      shown_change_ = screen.ChangeCount();
    } else if (from_scratch || resized) {
      renderer_.TooSmall(cols_, rows_, out);
    }
  } else if (from_scratch) {
    renderer_.Redraw(screen, out);
  } else {
    if (resized) renderer_.Invalidate();  // a resized terminal may have moved its text
    renderer_.Present(screen, out);
  }
  shown_size_ = size;
  if (out.size() == before) return;
  bytes_written_.fetch_add(out.size() - before, std::memory_order_relaxed);
  write_ready_.notify_one();
}

void Terminal::Beep() {
  std::lock_guard<std::mutex> lock(out_mutex_);
  if (closed_ || suspended_) return;
  Write("\a");
}

void Terminal::StartEnding() {
  std::lock_guard<std::mutex> lock(out_mutex_);
  ending_ = true;
  renderer_.StartEnding();
}

void Terminal::ReadLoop() {
  sigset_t suspend{};
  sigemptyset(&suspend);
  sigaddset(&suspend, SIGTSTP);
  ::pthread_sigmask(SIG_UNBLOCK, &suspend, nullptr);
  KeyDecoder decoder(described_keys_);
  if (answers_pending_) decoder.ExpectAnswers();
  std::vector<Key> keys;
  {
    const auto now = KeyDecoder::Clock::now();
    for (char byte : typed_ahead_) decoder.Feed(static_cast<std::uint8_t>(byte), now, keys);
    for (const Key& key : keys) Deliver(key);
  }
  std::uint8_t buffer[512];
  pollfd fds[2] = {{in_, POLLIN, 0}, {wake_read_, POLLIN, 0}};
  for (;;) {
    int timeout = -1;
    if (auto deadline = decoder.Deadline()) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - KeyDecoder::Clock::now());
      timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
    }
    int ready = ::poll(fds, 2, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      ready = 0;
    }
    auto now = KeyDecoder::Clock::now();
    keys.clear();
    if (fds[1].revents & POLLIN) {
      char what[64];
      ssize_t n;
      while ((n = ::read(wake_read_, what, sizeof what)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
          switch (what[i]) {
            case 'q': return;
            case 'w': OnResize(); break;
            case 'c': OnContinue(); break;
            case 'z': Suspend(); break;
            default: break;
          }
        }
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = ::read(in_, buffer, sizeof buffer);
      if (n > 0) {
        for (ssize_t i = 0; i < n; ++i) decoder.Feed(buffer[i], now, keys);
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        fds[0].fd = -1;  // stop watching it
        Lose();
      }
    }
    decoder.Tick(now, keys);
    for (const Key& key : keys) Deliver(key);
  }
}

void Terminal::Deliver(const Key& key) {
  if (key.IsF1() && trap_.Catch()) return;
  if (key.code == KeyCode::kOther && key.ch == 0x1a) {  // Ctrl+Z
    Suspend();
    return;
  }
  std::lock_guard<std::mutex> lock(key_mutex_);
  keys_.push_back(key);
  key_ready_.notify_one();
}

void Terminal::OnResize() {
  int cols = 0;
  int rows = 0;
  QuerySize(in_, out_, cols, rows);
  cols_ = cols;
  rows_ = rows;
  size_generation_.fetch_add(1);
  std::lock_guard<std::mutex> lock(key_mutex_);
  keys_.push_back(Key::Of(KeyCode::kResize));
  key_ready_.notify_one();
}

// Stops the whole job the way the terminal's own Ctrl+Z would, with the
// terminal given back first. The program goes on here when continued.
void Terminal::Suspend() {
  if (g_handoff.suspend_ignored) return;
  {
    std::lock_guard<std::mutex> lock(out_mutex_);
    if (closed_) return;
    suspended_ = true;
    Drain(false);
    GiveBack(true);
  }
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  ::sigaction(SIGTSTP, &stop, &ours);
  ::kill(0, SIGTSTP);
  // Only this thread takes SIGTSTP (the others block it), so the program
  // has stopped and been continued when kill() returns, and our handler goes
  // back only then. (Where the signal is discarded, as for an orphaned
  // process group, kill() returns at once.)
  ::sigaction(SIGTSTP, &ours, nullptr);
  OnContinue();
}

// Continued (after a suspend, or after being stopped from outside): raw
// mode again and everything drawn afresh, once the program is back in the
// foreground.
void Terminal::OnContinue() {
  {
    std::lock_guard<std::mutex> lock(out_mutex_);
    if (closed_) return;
    pid_t foreground = ::tcgetpgrp(in_);
    if (foreground != -1 && foreground != ::getpgrp()) return;  // in the background: wait for the next continue
    ::tcsetattr(in_, TCSANOW, &g_handoff.raw_modes);
    g_handoff.raw = true;
    suspended_ = false;
    renderer_.Invalidate();
    shown_size_ = ~std::uint64_t{0};
  }
  OnResize();
}

}  // namespace quelbix
