#include "terminal/terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <system_error>

#include "terminal/terminal_modes.h"
#include "terminal/terminal_query.h"

namespace quelbix {
namespace {

std::atomic<bool> g_open{false};

// The terminal on `out` opened again, for the writer alone, so that its
// writes do not block without changing the descriptor the program shares
// with the shell. Where that cannot be done, a copy of `out` itself.
int OpenForWriting(int out) {
  char name[256];
  int fd = -1;
  if (::ttyname_r(out, name, sizeof name) == 0) fd = ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    std::snprintf(name, sizeof name, "/proc/self/fd/%d", out);
    fd = ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  }
  if (fd < 0) fd = ::fcntl(out, F_DUPFD_CLOEXEC, 0);
  return fd;
}

}  // namespace

Terminal::Terminal(int in, int out, F1Trap& trap, const TerminalDescription& description)
    : in_(in), out_(out), trap_(trap), renderer_(description.utf8, description.fills_erased, description.fills_scrolled_in,
                                                 description.wraps_erased) {
  if (g_open.exchange(true)) throw std::logic_error("the terminal is already open");
  int fds[2];
  if (!::isatty(in) || ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    int error = errno;
    g_open = false;
    throw std::system_error(error, std::generic_category(), "terminal");
  }
  wake_read_ = fds[0];
  wake_write_ = fds[1];
  write_fd_ = OpenForWriting(out);
  if (!modes::Open(in, write_fd_ >= 0 ? write_fd_ : out, wake_write_, Renderer::RestoreModes({}))) {
    int error = errno;
    ::close(wake_read_);
    ::close(wake_write_);
    if (write_fd_ >= 0) ::close(write_fd_);
    g_open = false;
    throw std::system_error(error, std::generic_category(), "terminal");
  }
  TakeOverModes(description);
  handled_continues_ = modes::Continues();
  OnResize();
  {
    std::lock_guard<std::mutex> lock(key_mutex_);
    keys_.clear();  // no resize to tell of yet
  }
  // The stop signals are for the reader alone: a suspend sends them to the
  // process while the default action is in force, and must stop the
  // program then, not when another thread comes to take one, with our
  // handler back in place. The reader unblocks them; the threads started
  // from here on inherit the block.
  sigset_t stops{};
  sigemptyset(&stops);
  sigaddset(&stops, SIGTSTP);
  sigaddset(&stops, SIGTTOU);
  // SIGCONT is for the writer alone, so that a writer stopped between its
  // look at the terminal's owner and its write() has seen the continue
  // when it goes on, and looks again.
  sigaddset(&stops, SIGCONT);
  ::pthread_sigmask(SIG_BLOCK, &stops, &owner_mask_);
  owner_ = std::this_thread::get_id();
  auto in_front = [] {
    const unsigned continues = modes::Continues();
    return modes::InForeground() && modes::Continues() == continues;
  };
  auto take_continues = [] {
    sigset_t cont{};
    sigemptyset(&cont);
    sigaddset(&cont, SIGCONT);
    ::pthread_sigmask(SIG_UNBLOCK, &cont, nullptr);
  };
  writer_ = std::make_unique<Writer>(write_fd_ >= 0 ? write_fd_ : out, [this] { Lose(); }, in_front, take_continues);
  reader_ = std::thread(&Terminal::ReadLoop, this);
}

// In raw mode, before the threads start: the terminal's answers, then the
// modes the program sets and gives back. An ending signal meanwhile waits
// on the self-pipe for the reader, which gives back what is set here.
void Terminal::TakeOverModes(const TerminalDescription& description) {
  TerminalAnswers answers;
  bool notice_on_alternate = description.notice_on_alternate;
  if (description.ask) {
    answers = AskTerminal(in_, out_, description.ask_cursor_shape,
                          description.utf8 ? Renderer::kFrameProbe : std::string_view());
    typed_ahead_ = answers.typed;
    answers_pending_ = !answers.complete;
    // What the terminal's kind tells where its forebears named none (over
    // ssh, say), before anything is drawn.
    if (answers.kind >= 0) {
      const TerminalFacts facts = SettledFacts(description, answers.kind);
      renderer_.SetFacts(facts.fills_erased, facts.fills_scrolled_in, facts.wraps_erased);
      notice_on_alternate = facts.notice_on_alternate;
    }
    // Two columns wide, or more than one character (a terminal that does
    // not take UTF-8 after all): the frame of "+", "-" and "|".
    if (answers.frame_width >= 2) renderer_.UseAsciiFrame();
  }
  described_keys_ = description.keys;
  const bool keypad = Renderer::Plain(description.keypad_on);
  const bool cursor_colour = Renderer::Plain(description.cursor_colour_reset) &&
                             !Renderer::CursorColour(description.cursor_colour, 7).empty();
  const std::string& shape = answers.cursor_shape.empty() ? description.cursor_style_reset : answers.cursor_shape;
  const bool alternate = notice_on_alternate && Renderer::Plain(description.alternate_on) &&
                         Renderer::Plain(description.alternate_off);
  renderer_.SetModes({.keypad_on = keypad ? description.keypad_on : std::string(),
                      .cursor_colour = cursor_colour ? description.cursor_colour : std::string(),
                      .shapes = Renderer::Plain(shape),
                      .alternate_on = alternate ? description.alternate_on : std::string(),
                      .alternate_off = alternate ? description.alternate_off : std::string()});
  modes::SetLeaveAlternate(alternate ? std::string_view(description.alternate_off) : std::string_view());
  modes::SetRestore(Renderer::RestoreModes({
      .keypad_off = keypad ? std::string_view(description.keypad_off) : std::string_view(),
      .cursor_colour_reset = cursor_colour ? std::string_view(description.cursor_colour_reset) : std::string_view(),
      .cursor_shape = shape,
  }));
}

Terminal::~Terminal() { Close(); }

void Terminal::Close() {
  if (closed_) return;
  // Everything drawn written first, while the reader still takes the
  // signals: an ending signal meanwhile ends the program in order.
  writer_->Drain();
  char quit = modes::kQuit;
  while (::write(wake_write_, &quit, 1) < 0 && errno == EINTR) {
  }
  reader_.join();
  {
    std::lock_guard<std::mutex> lock(out_mutex_);
    closed_ = true;
    writer_->Stop();
    modes::GiveBack(false, 1000);
  }
  modes::Close();
  if (std::this_thread::get_id() == owner_) ::pthread_sigmask(SIG_SETMASK, &owner_mask_, nullptr);
  writer_.reset();
  ::close(wake_read_);
  ::close(wake_write_);
  if (write_fd_ >= 0) ::close(write_fd_);
  g_open = false;
  // An ending signal that came after the reader had gone.
  if (int sig = modes::EndingSignal(); sig != 0) modes::EndBy(sig);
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

// While the terminal is too small nothing of the screen reaches it; rows
// that leave the text window are kept by the screen for a while only. Long
// output waits here before the rows not yet handed on come near what the
// screen keeps: the program's present interval brings at most half of
// them at a time.
// Each resize while it waits shows the notice again.
void Terminal::WaitForRoomInScrollback(const Screen& screen) {
  constexpr std::uint64_t kMostUnhanded = Screen::kKeptRows / 4;
  const std::uint64_t size = size_generation_.load();
  auto may_go_on = [&] {
    const std::uint64_t scrolls = screen.ScrollCount();
    const std::uint64_t handed = handed_scrolls_.load();
    return LargeEnough() || ending_ || closed_ || trap_.NeedsAction() || size_generation_.load() != size ||
           scrolls < handed || scrolls - handed < kMostUnhanded;
  };
  if (may_go_on()) return;
  {
    std::lock_guard<std::mutex> lock(out_mutex_);
    if (!closed_ && !suspended_) Show(screen, false);  // the notice, where it is not shown yet
  }
  std::unique_lock<std::mutex> lock(size_mutex_);
  size_changed_.wait(lock, may_go_on);
}

void Terminal::Present(const Screen& screen) {
  for (std::uint64_t size = ~std::uint64_t{0}; size != size_generation_.load();) {
    size = size_generation_.load();
    WaitForRoomInScrollback(screen);
  }
  std::lock_guard<std::mutex> lock(out_mutex_);
  if (closed_ || suspended_) return;
  Show(screen, false);
}

// A resize or a continue draws from scratch once, by whichever update comes
// first: the notice of the resize that the program takes later finds the
// terminal drawn already.
void Terminal::Redraw(const Screen& screen) {
  std::lock_guard<std::mutex> lock(out_mutex_);
  if (closed_ || suspended_) return;
  Show(screen, drawn_size_ != size_generation_.load());
}

// Under out_mutex_.
void Terminal::Show(const Screen& screen, bool from_scratch) {
  std::string& out = frame_;
  out.clear();
  const std::uint64_t size = size_generation_.load();
  const bool resized = shown_size_ != size;
  const bool large = LargeEnough();
  if (renderer_.OnAlternate() && !modes::OnAlternate()) renderer_.AlternateLeft();  // by a suspend's give-back
  const bool measure = resized && !resumed_.exchange(false);
  if (renderer_.OnAlternate()) {
    // Large enough again: the normal screen back, as the terminal kept it
    // meanwhile, and how far its text moved since the notice came.
    if (large) {
      std::string leave;
      renderer_.LeaveAlternate(leave);
      bytes_written_.fetch_add(leave.size(), std::memory_order_relaxed);
      writer_->Append(leave);
      modes::SetAlternate(false);
      MeasureMove();
    }
  } else if (measure && (large || ending_ || !renderer_.HasAlternate())) {
    MeasureMove();  // (not on the way to the alternate screen: measured on the way back)
  }
  renderer_.SetTerminalSize(cols_, rows_);
  if (!large) {
    if (ending_) {
      if (from_scratch || resized || shown_change_ != screen.ChangeCount()) renderer_.EndOnSmallTerminal(screen, out);
      shown_change_ = screen.ChangeCount();
    } else if (from_scratch || resized) {
      if (renderer_.HasAlternate()) modes::SetAlternate(true);  // before the bytes that enter it go
      renderer_.TooSmall(cols_, rows_, out);
    }
    if (from_scratch || resized) drawn_size_ = size;
  } else {
    if (from_scratch || resized) {
      renderer_.Invalidate();  // a resized terminal may have moved its text
      drawn_size_ = size;
    }
    renderer_.Present(screen, out);
    handed_scrolls_ = screen.ScrollCount();
  }
  shown_size_ = size;
  if (out.empty()) return;
  bytes_written_.fetch_add(out.size(), std::memory_order_relaxed);
  writer_->Append(out);
  if (!renderer_.OnAlternate()) modes::SetAlternate(false);  // the end on a small terminal left it
}

// How long a terminal may take to say where its cursor is; one that says
// nothing in time is not asked again.
constexpr auto kReportDeadline = std::chrono::milliseconds(300);

void Terminal::MeasureMove() {
  const int expected = renderer_.CursorRow();
  if (expected == 0 || !reports_answered_) return;
  {
    std::lock_guard<std::mutex> lock(report_mutex_);
    reported_row_ = 0;
  }
  reports_.Await();
  bytes_written_.fetch_add(4, std::memory_order_relaxed);
  if (!writer_->Append("\x1b[6n")) return;
  std::unique_lock<std::mutex> lock(report_mutex_);
  if (!reported_.wait_for(lock, kReportDeadline, [this] { return reported_row_ != 0; })) {
    reports_answered_ = false;
    return;
  }
  renderer_.TextMoved(expected - reported_row_);
}

void Terminal::Beep() {
  std::lock_guard<std::mutex> lock(out_mutex_);
  if (closed_ || suspended_) return;
  bytes_written_.fetch_add(1, std::memory_order_relaxed);
  writer_->Append("\a");
}

void Terminal::StartEnding() {
  std::lock_guard<std::mutex> lock(out_mutex_);
  ending_ = true;
  renderer_.StartEnding();
}

}  // namespace quelbix
