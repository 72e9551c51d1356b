// The program itself on a pseudo-terminal, at its ends and under job
// control: the ending signals at random moments of a long table while the
// terminal stalls (the give-back is the tail of everything written), a
// terminal that reads nothing, Ctrl+Z, bg and fg, SIGSTOP and SIGCONT from
// outside under an interactive bash, and pastes with Ctrl+Z, Ctrl+S, Ctrl+C
// and Ctrl+\ bytes where a suspend is discarded.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/screen.h"
#include "support/child.h"
#include "support/item_cost_keys.h"
#include "support/pty.h"
#include "support/rows.h"
#include "support/terminfo.h"
#include "terminal/renderer.h"
#include "terminal/terminal.h"

namespace quelbix {
namespace {

using namespace std::chrono_literals;
using namespace test;
using Clock = std::chrono::steady_clock;

// A terminal that places the cursor and resets its cursor's shape by a
// sequence the program sends for nothing else.
constexpr char kDescription[] =
    "qx-ends|a terminal for the ends,\n\tcup=\\E[%i%p1%d;%p2%dH, Se=\\E[6 q, bce, smcup=\\E[?1049h, rmcup=\\E[?1049l,\n";
constexpr std::string_view kCursorBelow = "\x1b[25;1H\x1b[K";
// A table of 100,000 rows.
const std::string kTable =
    "3\r" + ItemCostKeys({&WorkingValues::UnitsToProduce, {"1", "100000", "1"}},
                         {.FirstUnitHours = 100, .SlopeParameter = 0.8f, .ProductionRate = 10, .LaborRate = 10,
                          .MaterialCost = 5, .BurdenRatePercent = 50});
// Every redraw from scratch begins so.
constexpr std::string_view kRedraw = "\x1b[?6;25l";

std::string GivenBack(std::string_view reset) {
  return Renderer::RestoreModes({.keypad_off = "", .cursor_colour_reset = "", .cursor_shape = reset}) +
         std::string(kCursorBelow);
}

std::mt19937& Random() {
  static std::mt19937 random = [] {
    const unsigned seed = static_cast<unsigned>(Clock::now().time_since_epoch().count());
    std::printf("random seed %u\n", seed);
    return std::mt19937(seed);
  }();
  return random;
}
int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(Random()); }

// Runs of the random tests: `usual` in `make test`, more for
// scripts/ends_soak.sh (QUELBIX_SOAK_RUNS).
int Runs(int usual) {
  const char* runs = std::getenv("QUELBIX_SOAK_RUNS");
  return runs != nullptr && std::atoi(runs) > 0 ? std::atoi(runs) : usual;
}

// The program's command line, under the emulator of a cross build.
std::vector<std::string> ProgramWords() {
  std::vector<std::string> words;
#ifdef QUELBIX_EMULATOR
  for (std::istringstream emulator(QUELBIX_EMULATOR); emulator >> words.emplace_back();) {
  }
  words.pop_back();
#endif
  words.emplace_back(QUELBIX_PROGRAM);
  return words;
}

// Where a started child's standard error goes.
enum class Errors { kOnTheTerminal, kDropped };

// Starts `argv` on the pseudo-terminal as the leader of a session of its
// own, the terminal its controlling terminal.
pid_t Start(Pty& pty, std::vector<std::string> words, const std::vector<std::string>& environment,
            Errors errors = Errors::kDropped) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_words = environment;
  std::vector<char*> env;
  for (std::string& word : env_words) env.push_back(word.data());
  env.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    ::ioctl(pty.slave, TIOCSCTTY, 0);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(pty.slave, fd);
    // The program writes nothing there; an emulator's word on the signal
    // that ended it would stand after the give-back. (A shell's prompt goes
    // there, so a shell keeps the terminal.)
    if (errors == Errors::kDropped) ::dup2(::open("/dev/null", O_WRONLY), STDERR_FILENO);
    ::close(pty.master);
    ::execvpe(argv[0], argv.data(), env.data());  // an emulator is found on PATH
    ::_exit(127);
  }
  // The child's alone: its end ends the terminal's output.
  ::close(pty.slave);
  pty.slave = -1;
  return child;
}

// Reads what has come, for `time`.
void ReadFor(const Pty& pty, std::string& got, std::chrono::milliseconds time) {
  const auto until = Clock::now() + time;
  char buffer[65536];
  for (auto now = Clock::now(); now < until; now = Clock::now()) {
    pollfd fd{pty.master, POLLIN, 0};
    const int left = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(until - now).count());
    if (::poll(&fd, 1, left) <= 0) continue;
    const ssize_t n = ::read(pty.master, buffer, sizeof buffer);
    if (n <= 0) return;
    got.append(buffer, static_cast<std::size_t>(n));
  }
}

char State(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t after = line.rfind(')');
  return after == std::string::npos || after + 2 >= line.size() ? '?' : line[after + 2];
}

// Waits up to `deadline` for `pid` to be in state `state`; how long it took.
std::chrono::milliseconds UntilState(pid_t pid, char state, std::chrono::milliseconds deadline) {
  const auto start = Clock::now();
  while (State(pid) != state && Clock::now() - start < deadline) std::this_thread::sleep_for(1ms);
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

bool Raw(const termios& t) { return (t.c_lflag & (ICANON | ISIG | ECHO)) == 0 && (t.c_iflag & IXON) == 0; }

class ProgramEnds : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!descriptions_.ok()) GTEST_SKIP() << "tic is missing";
  }
  std::vector<std::string> Environment() const {
    return {"TERM=qx-ends", "TERMINFO=" + descriptions_.folder(), "LANG=C.UTF-8", "PATH=/usr/bin:/bin",
            "HOME=/nonexistent", "INPUTRC=" + descriptions_.folder() + "/inputrc", "PS1=$ ", "HISTFILE=/dev/null"};
  }
  CompiledDescriptions descriptions_{kDescription};
};

// Each ending signal at a random moment of a long table, the terminal
// having stalled for a random while just before: the program dies of that
// signal, and the last bytes it wrote are those that give the terminal back.
TEST_F(ProgramEnds, EndingSignalsInALongTableLeaveTheGiveBackLast) {
  for (int run = 0, runs = Runs(8); run < runs; ++run) {
    const int sig = std::vector<int>{SIGTERM, SIGHUP, SIGINT, SIGQUIT}[run % 4];
    SCOPED_TRACE(std::string(strsignal(sig)) + ", run " + std::to_string(run));
    Pty pty;
    ASSERT_TRUE(pty.Open());
    const pid_t child = Start(pty, ProgramWords(), Environment());
    std::string got;
    ASSERT_TRUE(pty.ReadOnUntil(got, Trimmed(kChoicePrompt), 10));
    pty.Type(kTable);
    ASSERT_TRUE(pty.ReadOnUntil(got, kResults, 10));
    ReadFor(pty, got, std::chrono::milliseconds(Between(0, 150)));
    std::this_thread::sleep_for(std::chrono::milliseconds(Between(0, 250)));  // the terminal stalls
    ::kill(child, sig);
    ReadFor(pty, got, 3000ms);
    const ChildEnd end = WaitOrKill(child, 3s);
    ASSERT_TRUE(end.in_time);
    ASSERT_TRUE(WIFSIGNALED(end.status)) << end.status;
    EXPECT_EQ(WTERMSIG(end.status), sig);
    EXPECT_TRUE(got.ends_with(GivenBack("\x1b[6 q"))) << "tail: " << testing::PrintToString(got.substr(got.size() - std::min<std::size_t>(got.size(), 80)));
  }
}

// Frames full of colours, drawn as fast as they can be, by the terminal in
// a child; the same random stalls and ending signals.
TEST_F(ProgramEnds, EndingSignalsInColouredFramesLeaveTheGiveBackLast) {
  for (int run = 0, runs = Runs(8); run < runs; ++run) {
    const int sig = std::vector<int>{SIGTERM, SIGHUP, SIGINT, SIGQUIT}[run % 4];
    SCOPED_TRACE(std::string(strsignal(sig)) + ", run " + std::to_string(run));
    Pty pty;
    ASSERT_TRUE(pty.Open());
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(pty.master);
      F1Trap trap;
      TerminalDescription description;
      description.fills_erased = true;
      description.utf8 = true;
      Terminal t(pty.slave, pty.slave, trap, description);
      Screen s;
      for (int frame = 0;; ++frame) {
        for (int row = 0; row < 30; ++row) {
          for (int col = 0; col < 79; ++col) {
            s.SetForeground(1 + (frame + row + col) % 15);
            s.PutChar(static_cast<std::uint8_t>('A' + (frame + col) % 26));
          }
          s.LineEnd();
        }
        t.Present(s);
      }
    }
    ::close(pty.slave);
    pty.slave = -1;
    std::string got;
    ReadFor(pty, got, std::chrono::milliseconds(Between(20, 150)));
    std::this_thread::sleep_for(std::chrono::milliseconds(Between(0, 250)));
    ::kill(child, sig);
    ReadFor(pty, got, 2000ms);
    const ChildEnd end = WaitOrKill(child, 3s);
    ASSERT_TRUE(end.in_time);
    ASSERT_TRUE(WIFSIGNALED(end.status)) << end.status;
    EXPECT_EQ(WTERMSIG(end.status), sig);
    EXPECT_TRUE(got.ends_with(GivenBack(""))) << "tail: " << testing::PrintToString(got.substr(got.size() - std::min<std::size_t>(got.size(), 80)));
  }
}

// A terminal that reads nothing at all holds no end: SIGTERM ends the
// program at once (within 200 ms; the time is printed, and
// scripts/ends_soak.sh takes it many times; the check leaves room for a
// busy machine), and the give-back is still the tail.
TEST_F(ProgramEnds, ATerminalThatReadsNothingHoldsNoEnd) {
  Pty pty;
  ASSERT_TRUE(pty.Open());
  const pid_t child = Start(pty, ProgramWords(), Environment());
  std::string got;
  ASSERT_TRUE(pty.ReadOnUntil(got, Trimmed(kChoicePrompt), 10));
  pty.Type(kTable);
  ASSERT_TRUE(pty.ReadOnUntil(got, kResults, 10));
  std::this_thread::sleep_for(300ms);  // everything full
  const auto signalled = Clock::now();
  ::kill(child, SIGTERM);
  const ChildEnd end = WaitOrKill(child, 3s);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - signalled);
  ASSERT_TRUE(end.in_time) << "still running 3 s after SIGTERM";
  std::printf("ms from SIGTERM to the end, the terminal reading nothing: %lld\n", static_cast<long long>(took.count()));
  EXPECT_LT(took.count(), 1000);
  ReadFor(pty, got, 500ms);
  EXPECT_TRUE(got.ends_with(GivenBack("\x1b[6 q")));
}

// An interactive bash on the pseudo-terminal, the program started from it.
class UnderBash : public ProgramEnds {
 protected:
  void SetUp() override {
    ProgramEnds::SetUp();
    if (IsSkipped()) return;
    std::ofstream(descriptions_.folder() + "/inputrc") << "set enable-bracketed-paste off\n";
    ASSERT_TRUE(pty_.Open());
    shell_ = Start(pty_, {"/bin/bash", "--norc", "--noprofile", "-i"}, Environment(), Errors::kOnTheTerminal);
    ASSERT_TRUE(pty_.ReadOnUntil(got_, "$ ", 10));
    shell_modes_ = ModesOf(pty_.master);
    std::string command;
    for (const std::string& word : ProgramWords()) command += word + " ";
    pty_.Type(command + "\r");
    ASSERT_TRUE(pty_.ReadOnUntil(got_, Trimmed(kChoicePrompt), 10));
    program_ = ProgramPid();
    ASSERT_GT(program_, 0);
  }
  void TearDown() override {
    if (program_ > 0) ::kill(program_, SIGKILL);
    if (shell_ > 0) {
      ::kill(shell_, SIGKILL);
      WaitOrKill(shell_, 2s);
    }
  }
  pid_t ProgramPid() const {
    std::ifstream children("/proc/" + std::to_string(shell_) + "/task/" + std::to_string(shell_) + "/children");
    pid_t pid = 0;
    children >> pid;
    return pid;
  }
  // Reads on from `from` until the shell's prompt is back after `marker`.
  std::size_t Mark() const { return got_.size(); }
  // Reads on until `text` comes after what came so far.
  bool ReadOnUntilNew(std::string_view text) {
    std::string since;
    const bool found = pty_.ReadOnUntil(since, text, 10);
    got_ += since;
    return found;
  }
  // The program left, by choice 5 from the menu, and the shell's modes are
  // those it had.
  void EndAtTheMenu() {
    pty_.Type("n\r5\r");
    for (int i = 0; i < 200 && ProgramPid() != 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(ProgramPid(), 0) << "the program did not end";
    ReadFor(pty_, got_, 200ms);
    EXPECT_TRUE(SameModes(ModesOf(pty_.master), shell_modes_));
  }
  Pty pty_;
  pid_t shell_ = -1;
  pid_t program_ = -1;
  std::string got_;
  termios shell_modes_{};
};

// Ctrl+Z in a long table with a terminal that reads nothing: stopped at
// once. bg: continued in the background, it draws nothing and stops
// again. fg: raw mode back, one redraw, the table goes on.
TEST_F(UnderBash, CtrlZThenBgThenFg) {
  pty_.Type(kTable);
  ASSERT_TRUE(pty_.ReadOnUntil(got_, kResults, 10));
  std::this_thread::sleep_for(300ms);  // the terminal reads nothing
  pty_.Type("\x1a");
  const auto took = UntilState(program_, 'T', 2000ms);
  EXPECT_EQ(State(program_), 'T');
  std::printf("ms from Ctrl+Z to the stop, the terminal reading nothing: %lld\n", static_cast<long long>(took.count()));
  EXPECT_LT(took.count(), 1000) << "ms from Ctrl+Z to the stop";
  ReadFor(pty_, got_, 300ms);
  EXPECT_TRUE(SameModes(ModesOf(pty_.master), shell_modes_)) << "the shell's modes while stopped";
  const std::size_t before_bg = Mark();
  pty_.Type("bg\r");
  ReadFor(pty_, got_, 500ms);
  EXPECT_EQ(State(program_), 'T') << "continued in the background, it stops again";
  EXPECT_EQ(got_.find("\x1b[", before_bg), std::string::npos) << "drawn over the shell: "
                                                             << testing::PrintToString(got_.substr(before_bg, 200));
  const std::size_t before_fg = Mark();
  pty_.Type("fg\r");
  ASSERT_TRUE(pty_.ReadOnUntil(got_, "Try another set of data", 10));
  ReadFor(pty_, got_, 300ms);
  EXPECT_NE(State(program_), 'T');
  EXPECT_TRUE(Raw(ModesOf(pty_.master)));
  std::size_t redraws = 0;
  for (std::size_t at = got_.find(kRedraw, before_fg); at != std::string::npos; at = got_.find(kRedraw, at + 1)) ++redraws;
  EXPECT_EQ(redraws, 1u) << "redraws after fg";
  std::printf("bytes after fg to the end of the table: %zu, redraws %zu\n", got_.size() - before_fg, redraws);
  EndAtTheMenu();
}

// Ctrl+Z while the notice of a small terminal shows on the alternate
// screen (in a terminal that keeps its normal screen there): the give-back
// leaves it first, once; after fg the notice is on it again, and left once
// the terminal is large enough.
TEST_F(UnderBash, CtrlZWhileTheNoticeShowsOnTheAlternateScreen) {
  const std::string on = "\x1b[?1049h";
  const std::string off = "\x1b[?1049l";
  auto count = [this](std::string_view what, std::size_t from) {
    std::size_t n = 0;
    for (std::size_t at = got_.find(what, from); at != std::string::npos; at = got_.find(what, at + 1)) ++n;
    return n;
  };
  // (The program, started before, found its forebears named otherwise:
  // started again, in a "kitty".)
  pty_.Type("5\r");
  for (int i = 0; i < 200 && ProgramPid() != 0; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(ProgramPid(), 0) << "the program did not end";
  ReadFor(pty_, got_, 200ms);
  const NamedAs named("kitty");
  std::string command;
  for (const std::string& word : ProgramWords()) command += word + " ";
  pty_.Type(command + "\r");
  std::string again;
  ASSERT_TRUE(pty_.ReadOnUntil(again, Trimmed(kChoicePrompt), 10));
  got_ += again;
  program_ = ProgramPid();
  const std::size_t before_small = Mark();
  pty_.Resize(60, 20);
  ASSERT_TRUE(ReadOnUntilNew("Please enlarge"));
  EXPECT_EQ(count(on, before_small), 1u);
  const std::size_t before_stop = Mark();
  pty_.Type("\x1a");
  UntilState(program_, 'T', 2000ms);
  ASSERT_EQ(State(program_), 'T');
  ReadFor(pty_, got_, 300ms);
  EXPECT_EQ(count(off, before_stop), 1u) << testing::PrintToString(got_.substr(before_stop));
  const std::size_t give_back = got_.find(GivenBack("\x1b[6 q"), before_stop);
  ASSERT_NE(give_back, std::string::npos);
  EXPECT_LT(got_.find(off, before_stop), give_back) << "left before the give-back";
  EXPECT_EQ(count(on, before_stop), 0u);
  const std::size_t before_fg = Mark();
  pty_.Type("fg\r");
  ASSERT_TRUE(ReadOnUntilNew("Please enlarge"));
  EXPECT_EQ(count(on, before_fg), 1u) << "the notice on the alternate screen again";
  EXPECT_EQ(count(off, before_fg), 0u);
  const std::size_t before_grow = Mark();
  pty_.Resize(80, 25);
  ASSERT_TRUE(ReadOnUntilNew(Trimmed(kChoicePrompt)));
  EXPECT_EQ(count(off, before_grow), 1u);
  EXPECT_EQ(count(on, before_grow), 0u);
  pty_.Type("5\r");
  for (int i = 0; i < 200 && ProgramPid() != 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(ProgramPid(), 0) << "the program did not end";
  ReadFor(pty_, got_, 200ms);
  EXPECT_EQ(count(off, before_grow), 1u) << "left once";
}

// Stopped and continued from outside while the shell owns the terminal:
// nothing drawn over the shell, stopped again; fg brings it back once.
TEST_F(UnderBash, StopAndContinueFromOutside) {
  pty_.Type(kTable);
  ASSERT_TRUE(pty_.ReadOnUntil(got_, kResults, 10));
  ::kill(program_, SIGSTOP);
  UntilState(program_, 'T', 2000ms);
  ASSERT_TRUE(pty_.ReadOnUntil(got_, "Stopped", 5));
  ASSERT_TRUE(pty_.ReadOnUntil(got_, "$ ", 5));
  const std::size_t before_cont = Mark();
  ::kill(program_, SIGCONT);
  ReadFor(pty_, got_, 500ms);
  EXPECT_EQ(State(program_), 'T') << "continued in the background, it stops again";
  EXPECT_EQ(got_.find("\x1b[", before_cont), std::string::npos)
      << "drawn over the shell: " << testing::PrintToString(got_.substr(before_cont, 200));
  const std::size_t before_fg = Mark();
  pty_.Type("fg\r");
  ASSERT_TRUE(pty_.ReadOnUntil(got_, "Try another set of data", 10));
  ReadFor(pty_, got_, 300ms);
  std::size_t redraws = 0;
  for (std::size_t at = got_.find(kRedraw, before_fg); at != std::string::npos; at = got_.find(kRedraw, at + 1)) ++redraws;
  EXPECT_EQ(redraws, 1u) << "redraws after fg";
  EndAtTheMenu();
}

// The program as its session's leader: its process group is orphaned, and
// the kernel discards the stop of Ctrl+Z. Random pastes of 100 KB with
// Ctrl+Z, Ctrl+S, Ctrl+C and Ctrl+\ bytes, at the menu and in a long
// table: the terminal stays raw while the program runs (no byte reaches
// the line discipline), the program ends or goes on, and the modes after
// its end are those from before.
TEST_F(ProgramEnds, PastesWithSuspendBytesWhereTheStopIsDiscarded) {
  const char specials[] = {0x1a, 0x13, 0x03, 0x1c};
  for (int run = 0, runs = Runs(4); run < runs; ++run) {
    const bool in_table = run % 2 == 1;
    SCOPED_TRACE(std::string(in_table ? "in a table" : "at the menu") + ", run " + std::to_string(run));
    Pty pty;
    ASSERT_TRUE(pty.Open());
    const termios before = ModesOf(pty.master);
    const pid_t child = Start(pty, ProgramWords(), Environment());
    std::string got;
    ASSERT_TRUE(pty.ReadOnUntil(got, Trimmed(kChoicePrompt), 10));
    if (in_table) {
      pty.Type(kTable);
      ASSERT_TRUE(pty.ReadOnUntil(got, kResults, 10));
    }
    std::string paste;
    while (paste.size() < 100 * 1024) {
      const int what = Between(0, 19);
      paste += what < 4 ? specials[what] : what < 8 ? '\r' : static_cast<char>('0' + Between(0, 9));
    }
    // When the modes are seen given back, the program must be at its end.
    std::atomic<bool> done{false};
    std::atomic<long long> given_back_at{0};
    std::thread watch([&] {
      while (!done && given_back_at == 0) {
        if (!Raw(ModesOf(pty.master)) && ::kill(child, 0) == 0 && State(child) != 'Z')
          given_back_at = Clock::now().time_since_epoch().count();
        std::this_thread::sleep_for(1ms);
      }
    });
    // The paste, as fast as the program takes it, read all the while.
    const auto until = Clock::now() + 5s;
    for (std::size_t at = 0; at < paste.size() && Clock::now() < until && State(child) != 'Z';) {
      pollfd fds[1] = {{pty.master, POLLOUT, 0}};
      ReadFor(pty, got, 0ms);
      if (::poll(fds, 1, 5) <= 0) continue;
      const int flags = ::fcntl(pty.master, F_GETFL);
      ::fcntl(pty.master, F_SETFL, flags | O_NONBLOCK);
      const ssize_t n = ::write(pty.master, paste.data() + at, std::min<std::size_t>(paste.size() - at, 4096));
      ::fcntl(pty.master, F_SETFL, flags);
      if (n > 0) at += static_cast<std::size_t>(n);
      char buffer[65536];
      pollfd in{pty.master, POLLIN, 0};
      while (::poll(&in, 1, 0) > 0 && ::read(pty.master, buffer, sizeof buffer) > 0) {
      }
    }
    ReadFor(pty, got, 300ms);
    EXPECT_NE(State(child), 'T') << "stopped, with nobody to continue it";
    // A Ctrl+C of the paste may have begun the program's end: the modes are
    // given back a moment before the process is gone (longer where the
    // sanitizers check its memory at the exit).
    for (const auto end_by = Clock::now() + 2s;
         State(child) != 'Z' && !Raw(ModesOf(pty.master)) && Clock::now() < end_by;)
      std::this_thread::sleep_for(5ms);
    if (State(child) != 'Z') {  // it went on: ended here
      EXPECT_TRUE(Raw(ModesOf(pty.master))) << "running, the terminal not raw";
      ::kill(child, SIGTERM);
    }
    std::string rest;
    ReadFor(pty, rest, 500ms);
    const ChildEnd end = WaitOrKill(child, 3s);
    const auto ended = Clock::now();
    done = true;
    watch.join();
    EXPECT_TRUE(end.in_time) << "hung";
    if (given_back_at != 0) {
      EXPECT_LT(ended - Clock::time_point(Clock::duration(given_back_at.load())), 1s)
          << "the terminal left raw while the program ran on";
    }
    EXPECT_TRUE(SameModes(ModesOf(pty.master), before));
  }
}

}  // namespace
}  // namespace quelbix
