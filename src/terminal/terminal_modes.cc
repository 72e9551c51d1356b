#include "terminal/terminal_modes.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

#include "terminal/renderer.h"
#include "terminal/writer.h"

namespace quelbix::modes {
namespace {

// After an abnormal end or on a suspend, the shell's prompt and messages
// come at the start of row 25, below the program's text window.
constexpr std::string_view kCursorBelow = "\x1b[25;1H\x1b[K";

// What the signal handlers need, set before they are installed. Only the
// atomics change while they may run.
struct Handoff {
  std::atomic<bool> raw{false};  // raw mode is in force: the modes must be given back
  std::atomic<int> ending{0};    // the ending signal that came
  std::atomic<unsigned> continues{0};
  int in = -1;
  int out = -1;
  pid_t group = 0;  // the program's process group
  int wake = -1;  // the write end of the reader's self-pipe
  termios saved{};
  termios raw_modes{};
  bool suspend_ignored = false;  // SIGTSTP was ignored when the program started
  // The bytes that give the modes back, the terminal's own cursor shape
  // among them.
  std::array<char, 128> restore{};
  std::size_t restore_size = 0;
  std::atomic<bool> alternate{false};  // on the alternate screen: the give-back leaves it first
  std::array<char, Renderer::kLongestGiveBack> leave_alternate{};
  std::size_t leave_alternate_size = 0;
};
Handoff g_handoff;
std::terminate_handler g_previous_terminate = nullptr;

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
              std::atomic<unsigned>::is_always_lock_free);
static_assert(Renderer::kRestoreModes.size() + 3 * Renderer::kLongestGiveBack + kCursorBelow.size() <=
              std::tuple_size_v<decltype(g_handoff.restore)>);
// All of a give-back: the way back from the alternate screen, the modes,
// the cursor below.
constexpr std::size_t kGiveBackSize =
    std::tuple_size_v<decltype(g_handoff.leave_alternate)> + std::tuple_size_v<decltype(g_handoff.restore)>;

long long NowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Async-signal-safe: writes what the terminal takes by `deadline_ms`;
// false when it did not take it all.
bool WriteBefore(int fd, const char* data, std::size_t size, long long deadline_ms) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    const long long left = deadline_ms - NowMs();
    if (left <= 0) return false;
    pollfd room{fd, POLLOUT, 0};
    if (::poll(&room, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
  }
  return true;
}

void Wake(char what) {
  int saved_errno = errno;
  if (g_handoff.wake >= 0) {
    ssize_t ignored = ::write(g_handoff.wake, &what, 1);
    (void)ignored;  // a full pipe already holds a wake-up
  }
  errno = saved_errno;
}

extern "C" void OnResizeSignal(int) { Wake(kResized); }
extern "C" void OnContinueSignal(int) {
  g_handoff.continues.fetch_add(1);
  Wake(kContinued);
}
extern "C" void OnSuspendSignal(int) { Wake(kSuspend); }

// The action is back to the default on entry and the signal not blocked:
// raising it again ends the program by it, as if it had never been caught.
extern "C" void OnCrashSignal(int sig) {
  Writer::HaltFromSignal();
  GiveBack(true, 50);
  ::raise(sig);
}

extern "C" void OnEndingSignal(int sig) {
  int none = 0;
  if (g_handoff.ending.compare_exchange_strong(none, sig)) {
    Wake(kEnding);
    return;
  }
  // A second one while the first is being handled.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(sig, &fallback, nullptr);
  OnCrashSignal(sig);
}

void OnTerminate() {
  Writer::HaltFromSignal();
  GiveBack(true, 50);
  if (g_previous_terminate != nullptr) g_previous_terminate();
  std::abort();
}

void OnExit() {
  if (!g_handoff.raw.load()) return;
  Writer::HaltFromSignal();
  GiveBack(false, 50);
}

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL};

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

termios RawModes(const termios& saved) {
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// The process group and the session of `pid`'s parent make our group not
// orphaned: a parent in another group of the same session.
bool HoldsTheGroup(pid_t parent, pid_t group, pid_t session) {
  if (parent <= 1) return false;
  const pid_t its_group = ::getpgid(parent);
  return its_group > 0 && its_group != group && ::getsid(parent) == session;
}

}  // namespace

void SetLeaveAlternate(std::string_view leave) {
  g_handoff.alternate = false;
  g_handoff.leave_alternate_size = leave.copy(g_handoff.leave_alternate.data(), g_handoff.leave_alternate.size());
}

void SetAlternate(bool on) { g_handoff.alternate = on && g_handoff.leave_alternate_size > 0; }

bool OnAlternate() { return g_handoff.alternate.load(); }

void SetRestore(std::string_view restore) {
  // A crash meanwhile gives back none of it rather than a part.
  g_handoff.restore_size = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const std::size_t size = restore.copy(g_handoff.restore.data(), g_handoff.restore.size() - kCursorBelow.size());
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_handoff.restore_size = size;
}

bool Open(int in, int out, int wake, std::string_view restore) {
  termios saved{};
  if (::tcgetattr(in, &saved) != 0) return false;
  g_handoff.in = in;
  g_handoff.out = out;
  g_handoff.group = ::getpgrp();
  g_handoff.wake = wake;
  g_handoff.saved = saved;
  g_handoff.raw_modes = RawModes(saved);
  g_handoff.ending = 0;
  g_handoff.restore_size = restore.copy(g_handoff.restore.data(), g_handoff.restore.size() - kCursorBelow.size());
  g_saved_actions.clear();
  // A signal the program was started with ignored (nohup, a shell without
  // job control) stays ignored.
  for (int sig : kEndingSignals)
    if (!Ignored(sig)) Install(sig, OnEndingSignal, SA_RESTART);
  for (int sig : kCrashSignals) Install(sig, OnCrashSignal, SA_RESETHAND | SA_NODEFER);
  g_handoff.suspend_ignored = Ignored(SIGTSTP);
  Install(SIGWINCH, OnResizeSignal, SA_RESTART);
  // Without SA_RESTART: a write() the writer had begun when the program
  // was stopped returns when it is continued, rather than being done then
  // on the writer's old look at who owns the terminal (the writer alone
  // takes SIGCONT).
  Install(SIGCONT, OnContinueSignal, 0);
  if (!g_handoff.suspend_ignored) Install(SIGTSTP, OnSuspendSignal, SA_RESTART);
  g_previous_terminate = std::set_terminate(OnTerminate);
  static const bool at_exit = std::atexit(OnExit) == 0;
  (void)at_exit;
  TakeRaw();
  return true;
}

void Close() {
  for (auto it = g_saved_actions.rbegin(); it != g_saved_actions.rend(); ++it)
    ::sigaction(it->sig, &it->action, nullptr);
  g_saved_actions.clear();
  std::set_terminate(g_previous_terminate);
  g_previous_terminate = nullptr;
  g_handoff.wake = -1;
}

void TakeRaw() {
  ::tcsetattr(g_handoff.in, TCSANOW, &g_handoff.raw_modes);
  g_handoff.raw = true;
}

void GiveBack(bool cursor_below, int wait_ms) {
  if (!g_handoff.raw.exchange(false)) return;
  int saved_errno = errno;
  // Left by this give-back, whatever the terminal takes of it.
  const bool alternate = g_handoff.alternate.exchange(false);
  if (InForeground()) {
    std::array<char, kGiveBackSize> bytes;
    std::size_t size = 0;
    if (alternate) {
      std::memcpy(bytes.data(), g_handoff.leave_alternate.data(), g_handoff.leave_alternate_size);
      size = g_handoff.leave_alternate_size;
    }
    std::memcpy(bytes.data() + size, g_handoff.restore.data(), g_handoff.restore_size);
    size += g_handoff.restore_size;
    if (cursor_below) {
      kCursorBelow.copy(bytes.data() + size, kCursorBelow.size());
      size += kCursorBelow.size();
    }
    // A terminal that has not taken in what it was sent loses it: the
    // give-back comes last, in its place.
    if (!WriteBefore(g_handoff.out, bytes.data(), size, NowMs() + wait_ms)) {
      ::tcflush(g_handoff.out, TCOFLUSH);
      WriteBefore(g_handoff.out, bytes.data(), size, NowMs() + 10);
    }
    // At once: the terminal's driver has done its part on the bytes it
    // holds, and waiting for a terminal that reads nothing would hold the
    // end.
    ::tcsetattr(g_handoff.in, TCSANOW, &g_handoff.saved);
  }
  errno = saved_errno;
}

bool InForeground() {
  const pid_t owner = ::tcgetpgrp(g_handoff.in);
  return owner == -1 || owner == g_handoff.group;
}

bool CanStop() {
  if (g_handoff.suspend_ignored) return false;
  const pid_t group = ::getpgrp();
  const pid_t session = ::getsid(0);
  if (HoldsTheGroup(::getppid(), group, session)) return true;
  // An orphaned group seldom stops being one: a paste full of Ctrl+Z bytes
  // looks through the processes once a second at most.
  static long long orphaned_at = -1000;
  const long long now = NowMs();
  if (now - orphaned_at < 1000) return false;
  // Any other member of the group with such a parent (a pipeline).
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return false;
  bool held = false;
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0' || pid == ::getpid()) continue;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    FILE* file = std::fopen(path, "re");
    if (file == nullptr) continue;
    char line[512];
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    if (!read) continue;
    const char* after_name = std::strrchr(line, ')');
    char state = 0;
    long parent = 0;
    long its_group = 0;
    if (after_name == nullptr || std::sscanf(after_name + 1, " %c %ld %ld", &state, &parent, &its_group) != 3) continue;
    if (its_group == group && HoldsTheGroup(static_cast<pid_t>(parent), group, session)) {
      held = true;
      break;
    }
  }
  ::closedir(proc);
  if (!held) orphaned_at = now;
  return held;
}

bool StopJob(bool tty_output) {
  const int sig = tty_output ? SIGTTOU : SIGTSTP;
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  ::sigaction(sig, &stop, &ours);
  const unsigned before = Continues();
  ::kill(0, sig);
  // Only this thread takes the stop signals (the others block them), so
  // the program has stopped and been continued when kill() returns, and
  // our handler goes back only then. Where the stop was discarded no
  // SIGCONT comes.
  bool stopped = Continues() != before;
  for (int i = 0; i < 4 && !stopped; ++i) {
    timespec pause{0, 5000000};
    ::nanosleep(&pause, nullptr);
    stopped = Continues() != before;
  }
  ::sigaction(sig, &ours, nullptr);
  return stopped;
}

unsigned Continues() { return g_handoff.continues.load(); }

int EndingSignal() { return g_handoff.ending.load(); }

void EndBy(int sig) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(sig, &fallback, nullptr);
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(sig);
  ::_exit(128 + sig);
}

}  // namespace quelbix::modes
