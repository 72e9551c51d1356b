// The terminal on a pseudo-terminal: keys in, frames out, and the modes
// given back on every way out.
#include "terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "calculations.h"
#include "shell/console.h"
#include "shell/menu.h"
#include "shell/session.h"
#include "support/child.h"
#include "support/pty.h"
#include "support/item_cost_keys.h"
#include "support/rows.h"
#include "support/vt_interpreter.h"

namespace quelbix {
namespace {

using namespace std::chrono_literals;

using namespace test;

// A terminal whose erased cells take the background colour, in a UTF-8 locale.
const TerminalDescription kBce = [] {
  TerminalDescription d;
  d.fills_erased = true;
  d.utf8 = true;
  return d;
}();


std::string Names(Terminal& t, int count) {
  std::string names;
  for (int i = 0; i < count; ++i) {
    Key k = t.WaitKey();
    if (!names.empty()) names += ' ';
    names += k.code == KeyCode::kChar ? std::string(1, static_cast<char>(k.ch))
             : k.IsF1()               ? std::string("F1")
             : k.code == KeyCode::kResize ? std::string("Resize")
                                          : std::string("key");
  }
  return names;
}

// A hung reader would hang the test: end it instead.
class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override { ::alarm(20); }
  void TearDown() override { ::alarm(0); }
};

TEST_F(TerminalTest, TakesRawModeAndGivesBackTheModesItFound) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  termios before = ModesOf(pty.slave);
  F1Trap trap;
  {
    Terminal t(pty.slave, pty.slave, trap, kBce);
    termios raw = ModesOf(pty.slave);
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    t.Close();
    EXPECT_TRUE(SameModes(ModesOf(pty.slave), before));
  }
  EXPECT_TRUE(SameModes(ModesOf(pty.slave), before));
}

TEST_F(TerminalTest, KeysComeInOrderAndTheTrapTakesF1) {
  Pty pty;
  F1Trap trap;
  Terminal t(pty.slave, pty.slave, trap, kBce);
  trap.Arm();
  pty.Type("ab\x1bOP");
  pty.Type("c\x1b[11");  // the rest of the sequence comes in a later write
  pty.Type("~d\x1b[1;5P\x03");
  EXPECT_EQ(Names(t, 4), "a b c d");
  EXPECT_EQ(t.WaitKey(), Key::Of(KeyCode::kCtrlC));  // a key, not a signal
  EXPECT_TRUE(trap.TakePending());
  EXPECT_FALSE(trap.TakePending());  // three presses, one pending
  trap.Disarm();
  pty.Type("\x1bOPe");
  EXPECT_EQ(Names(t, 2), "F1 e");
}

// A lone Esc reaches the program with no byte after it, and a key typed
// 150 ms after an Esc is that key, not Alt with it.
TEST_F(TerminalTest, EscComesByItselfAndAKeyTypedAfterItIsThatKey) {
  Pty pty;
  F1Trap trap;
  Terminal t(pty.slave, pty.slave, trap, kBce);
  pty.Type("1\x1b");
  ASSERT_EQ(t.WaitKey(), Key::Char('1'));
  ASSERT_EQ(t.WaitKey(), Key::Of(KeyCode::kEsc));  // (a reader that never wakes for it hangs here)
  pty.Type("\x1b");
  std::this_thread::sleep_for(150ms);
  pty.Type("4");
  ASSERT_EQ(t.WaitKey(), Key::Of(KeyCode::kEsc));
  EXPECT_EQ(t.WaitKey(), Key::Char('4'));
}

TEST_F(TerminalTest, PresentsTheScreenAndRestoresTheModesOnClose) {
  Pty pty;
  F1Trap trap;
  Terminal t(pty.slave, pty.slave, trap, kBce);
  Screen s;
  s.SetKeyLine(false);
  s.MoveCursor(5, 30);
  s.SetForeground(kLightRed);
  for (char c : texts::kTitle) s.PutChar(static_cast<std::uint8_t>(c));
  t.Present(s);
  test::VtInterpreter vt(25, 80, '#');
  vt.Feed(pty.ReadUntilEndsWith("\x1b[?25h"));
  EXPECT_EQ(vt.RowText(5), std::string(29, ' ') + kTitle + std::string(32, ' '));
  EXPECT_EQ(vt.RowText(1), std::string(80, ' '));
  EXPECT_EQ(vt.CursorCol(), 49);
  t.Beep();
  t.Close();
  vt.Feed(pty.ReadUntilEndsWith(Renderer::kRestoreModes));
  EXPECT_EQ(vt.Errors(), std::vector<std::string>{});
  EXPECT_EQ(vt.Bells(), 1);
  EXPECT_TRUE(vt.Autowrap());
  EXPECT_EQ(vt.CursorRow(), 5);
  EXPECT_EQ(vt.CursorCol(), 49);
}

TEST_F(TerminalTest, SmallTerminalShowsANoticeUntilItIsLargeEnough) {
  Pty pty(60, 20);
  F1Trap trap;
  Terminal t(pty.slave, pty.slave, trap, kBce);
  Screen s;
  s.PutChar('x');
  t.Present(s);
  std::string notice = pty.ReadUntil([](const std::string& got) { return got.ends_with("(now 60x20)"); });
  EXPECT_TRUE(notice.ends_with(std::string(Renderer::kEnlargeNotice) + "60x20)"));
  pty.Type("12");
  EXPECT_EQ(Names(t, 2), "1 2");  // keys typed meanwhile still come
  pty.Resize(80, 25);
  ::raise(SIGWINCH);
  EXPECT_EQ(Names(t, 1), "Resize");
  t.Redraw(s);
  test::VtInterpreter vt(25, 80, '#');
  vt.Feed(pty.ReadUntilEndsWith("\x1b[?25h"));
  EXPECT_EQ(vt.RowText(1), "x" + std::string(79, ' '));
  EXPECT_EQ(vt.RowText(25), kKeyLine);
}

// A resized terminal may have moved or dropped its text: the next update,
// whatever it is, draws the screen afresh, also where the terminal is back
// at its size by then.
TEST_F(TerminalTest, AResizedTerminalIsDrawnAfreshByTheNextUpdate) {
  for (const int cols : {100, 90}) {
    SCOPED_TRACE(cols);
    Pty pty(80, 25);
    F1Trap trap;
    Terminal t(pty.slave, pty.slave, trap, kBce);
    Screen s;
    s.PutChar('x');
    t.Present(s);
    pty.ReadUntilEndsWith("\x1b[?25h");
    pty.Resize(cols, 30);
    ::raise(SIGWINCH);
    EXPECT_EQ(Names(t, 1), "Resize");
    if (cols == 90) {  // and back before the next update
      pty.Resize(80, 25);
      ::raise(SIGWINCH);
      EXPECT_EQ(Names(t, 1), "Resize");
    }
    t.Present(s);  // nothing changed on the screen itself
    const int rows = cols == 90 ? 25 : 30;
    const int width = cols == 90 ? 80 : cols;
    test::VtInterpreter vt(rows, width, '#');  // the terminal's text scrambled by the resize
    vt.Feed(pty.ReadUntilEndsWith("\x1b[?25h"));
    EXPECT_EQ(vt.RowText(1), "x" + std::string(static_cast<std::size_t>(width - 1), ' '));
    for (int row = 2; row <= rows; ++row) EXPECT_EQ(vt.RowText(row).find('#'), std::string::npos) << "row " << row;
  }
}

// Ending while the terminal is too small leaves the program's last screen
// fitted to it (here the cleared screen with the function-key line on its
// bottom row), not the notice, with the cursor on a line of its own.
TEST_F(TerminalTest, AnEndOnASmallTerminalLeavesTheLastScreenNotTheNotice) {
  Pty pty(70, 20);
  F1Trap trap;
  Terminal t(pty.slave, pty.slave, trap, kBce);
  test::VtInterpreter vt(20, 70, '#');
  Screen s;
  s.PutChar('x');
  t.Present(s);
  vt.Feed(pty.ReadUntil([](const std::string& got) { return got.ends_with("(now 70x20)"); }));
  t.StartEnding();
  s.Clear();
  s.SetKeyLine(true);
  t.Present(s);
  t.Close();
  vt.Feed(pty.ReadUntilEndsWith(Renderer::kRestoreModes));
  EXPECT_EQ(vt.Errors(), std::vector<std::string>{});
  for (int row = 1; row < 20; ++row) EXPECT_EQ(vt.RowText(row), std::string(70, ' ')) << row;
  EXPECT_EQ(vt.RowText(20), kKeyLine.substr(0, 70));  // the key line cut at the terminal's width
  EXPECT_EQ(vt.At(20, 1).fg, test::VtInterpreter::kDefault);
  EXPECT_EQ(vt.At(1, 1).bg, test::VtInterpreter::kDefault);
  EXPECT_EQ(vt.CursorRow(), 1);
  EXPECT_EQ(vt.CursorCol(), 1);
}

// Insert mode shows as a block cursor, overwrite as an underline, and the
// terminal gets its own shape back at the end.
TEST_F(TerminalTest, TheCursorShowsInsertModeAndGetsItsOwnShapeBack) {
  Pty pty;
  F1Trap trap;
  TerminalDescription with_reset = kBce;
  with_reset.cursor_style_reset = "\x1b[0 q";
  Terminal t(pty.slave, pty.slave, trap, with_reset);
  Console console(t, trap, &t);
  test::VtInterpreter vt(25, 80, '#');
  std::thread program([&console] { console.ReadText("> "); });
  vt.Feed(pty.ReadUntil([](const std::string& got) { return got.find(Renderer::kOverwriteCursor) != std::string::npos; }));
  EXPECT_EQ(vt.CursorShape(), 4);
  pty.Type("a\x1b[2~");  // Insert
  vt.Feed(pty.ReadUntil([](const std::string& got) { return got.find(Renderer::kInsertCursor) != std::string::npos; }));
  EXPECT_EQ(vt.CursorShape(), 2);
  pty.Type("b\r");
  program.join();
  t.Close();
  vt.Feed(pty.ReadUntilEndsWith(std::string(Renderer::kRestoreModes) + with_reset.cursor_style_reset));
  EXPECT_EQ(vt.Errors(), std::vector<std::string>{});
  EXPECT_EQ(vt.CursorShape(), 0);
  EXPECT_EQ(vt.RowText(1).substr(0, 4), "> ab");
}

// The screen needs 80 columns and 25 rows: one fewer of either gets the
// notice, and from 80x25 on the screen is drawn.
TEST_F(TerminalTest, NoticeBelowEightyByTwentyFiveAndTheScreenFromThere) {
  struct Size {
    int cols, rows;
    bool notice;
  };
  for (const Size& size : {Size{79, 25, true}, Size{80, 24, true}, Size{79, 24, true}, Size{80, 25, false},
                           Size{81, 26, false}}) {
    const std::string name = std::to_string(size.cols) + "x" + std::to_string(size.rows);
    SCOPED_TRACE(name);
    Pty pty(size.cols, size.rows);
    F1Trap trap;
    Terminal t(pty.slave, pty.slave, trap, kBce);
    Screen s;
    s.PutChar('x');
    t.Present(s);
    const std::string notice = std::string(Renderer::kEnlargeNotice) + name + ")";
    std::string out = pty.ReadUntil(
        [&](const std::string& got) { return got.ends_with(notice) || got.ends_with("\x1b[?25h"); });
    if (size.notice) {
      EXPECT_TRUE(out.ends_with(notice)) << "the screen was drawn";
    } else {
      EXPECT_EQ(out.find(Renderer::kEnlargeNotice), std::string::npos);
      test::VtInterpreter vt(std::max(size.rows, 25), std::max(size.cols, 80), '#');
      vt.Feed(out);
      EXPECT_EQ(vt.RowText(1).substr(0, 80), "x" + std::string(79, ' '));
      EXPECT_EQ(vt.RowText(25).substr(0, 80),
                kKeyLine);
    }
  }
}

TEST_F(TerminalTest, InputGoneEndsTheProgram) {
  Pty pty;
  F1Trap trap;
  Terminal t(pty.slave, pty.slave, trap, kBce);
  pty.Type("z");
  EXPECT_EQ(t.WaitKey(), Key::Char('z'));
  ::close(pty.master);
  pty.master = -1;
  EXPECT_EQ(t.WaitKey(), Key::Of(KeyCode::kInputLost));
  EXPECT_EQ(t.WaitKey(), Key::Of(KeyCode::kInputLost));  // and so on, never blocking
  // The entry waiting for a key ends the program with status 1.
  Console console(t, trap, &t);
  try {
    console.ReadNumber(kChoicePrompt);
    ADD_FAILURE() << "no ProgramExit";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 1);
  }
}

// A read that fails other than by an interruption (an input that can no
// longer be read) ends the program as the end of input does, rather than
// leaving the reader to spin on it.
TEST_F(TerminalTest, AReadErrorEndsTheProgram) {
  Pty pty;
  F1Trap trap;
  Terminal t(pty.slave, pty.slave, trap, kBce);
  pty.Type("z");
  EXPECT_EQ(t.WaitKey(), Key::Char('z'));
  // The input becomes a folder: poll() finds it readable, read() fails.
  int folder = ::open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(::dup2(folder, pty.slave), pty.slave);
  ::close(folder);
  pty.Type("y");  // wakes the reader from its wait on the terminal
  EXPECT_EQ(t.WaitKey(), Key::Of(KeyCode::kInputLost));
}

// A write that fails for good (an output that can no longer be written,
// while the input still can be read) ends the program as a lost input does.
TEST_F(TerminalTest, AWriteErrorEndsTheProgram) {
  Pty pty;
  F1Trap trap;
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  auto previous = ::signal(SIGPIPE, SIG_IGN);
  {
    Terminal t(pty.slave, pipe_fds[1], trap, kBce);
    // Nobody reads the output any more: every write to it fails.
    ::close(pipe_fds[0]);
    Screen s;
    s.PutChar('x');
    t.Present(s);
    EXPECT_EQ(t.WaitKey(), Key::Of(KeyCode::kInputLost));
    t.Close();
  }
  ::close(pipe_fds[1]);
  ::signal(SIGPIPE, previous);
}

// The whole program on the pseudo-terminal, in a child that ignores SIGHUP
// (as under nohup): it takes `keys`, and once `busy` has come out and the
// computation has gone on for a moment, the terminal goes away (its master
// is closed). The program must be gone within 100 ms, with status 1.
void ExpectEndSoonAfterTheTerminalGoes(std::string_view keys, std::string_view busy) {
  Pty pty;
  ASSERT_TRUE(pty.Open());
  pid_t child = ::fork();
  if (child == 0) {
    ::close(pty.master);
    ::signal(SIGHUP, SIG_IGN);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDERR_FILENO);
    int status = 99;
    F1Trap trap;
    {
      Terminal t(pty.slave, pty.slave, trap, kBce);
      Console console(t, trap, &t);
      Session session(console);
      try {
        RunMainMenu(session, kCalculations);
      } catch (const ProgramExit& exit) {
        status = exit.status;
      }
      t.Close();
    }
    ::_exit(status);
  }
  ASSERT_TRUE(pty.Type(keys));
  std::string got;
  const bool started = pty.ReadOnUntil(got, busy, 10);
  std::atomic<bool> stop{false};
  std::thread drain([&] { pty.Drain(stop); });  // the program writes on, as into a real terminal
  std::this_thread::sleep_for(200ms);
  stop = true;
  drain.join();
  ::close(pty.master);
  pty.master = -1;
  const auto gone = std::chrono::steady_clock::now();
  int status = 0;
  pid_t ended = 0;
  while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() - gone < 5s)
    std::this_thread::sleep_for(1ms);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - gone);
  if (ended != child) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "still running 5 s after its terminal went";
  }
  EXPECT_TRUE(started) << "never showed [" << busy << "]";
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_LT(took.count(), 100) << "ms from the terminal's end to the program's";
}

// A table of 100,000,000 rows: rows written all the time, every write failing
// once the terminal is gone.
TEST_F(TerminalTest, ATerminalGoneInALongTableEndsTheProgramAtOnce) {
  ExpectEndSoonAfterTheTerminalGoes("3\r" + ItemCostKeys({&WorkingValues::UnitsToProduce, {"1", "100000000", "1"}},
                                                          {.FirstUnitHours = 100, .SlopeParameter = 0.8f, .ProductionRate = 10,
                                                           .LaborRate = 10, .MaterialCost = 5, .BurdenRatePercent = 50}),
                                    kResults);
}

// One row over 100,000,000 production periods: nothing written while it
// computes.
TEST_F(TerminalTest, ATerminalGoneInALongRowOfPeriodsEndsTheProgramAtOnce) {
  ExpectEndSoonAfterTheTerminalGoes("3\r" + ItemCostKeys({&WorkingValues::UnitsToProduce, {"100000000", "100000000"}},
                                                          {.FirstUnitHours = 100, .SlopeParameter = 0.8f, .ProductionRate = 1,
                                                           .LaborRate = 10, .MaterialCost = 5, .BurdenRatePercent = 50,
                                                           .InterestRatePercent = 0.001f}),
                                    kResults);
}

// The program dies of `end` while it shows a frame; the modes are back as
// they were, and it died of that very signal.
void ExpectGivenBackWhenKilled(const std::function<void()>& end, int signal) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  termios before = ModesOf(pty.slave);
  pid_t child = ::fork();
  if (child == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDERR_FILENO);
    F1Trap trap;
    Terminal t(pty.slave, pty.slave, trap, kBce);
    Screen s;
    t.Present(s);
    end();
    // An ending signal ends the program from the reader, while the program
    // goes on.
    for (int i = 0; i < 100; ++i) ::usleep(20000);
    ::_exit(99);
  }
  std::string out = pty.ReadUntil([](const std::string& got) { return got.find(Renderer::kRestoreModes) != std::string::npos; });
  const ChildEnd ended = WaitOrKill(child, 5s);
  ASSERT_TRUE(ended.in_time) << "still running 5 s later";
  const int status = ended.status;
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
  EXPECT_EQ(WTERMSIG(status), signal);
  EXPECT_TRUE(SameModes(ModesOf(pty.slave), before));
  EXPECT_NE(out.find(Renderer::kRestoreModes), std::string::npos);
  // The keypad, the cursor's colour and shape given back on this path too:
  // cursor_shape_test.cc, with SIGTERM.
}

TEST_F(TerminalTest, GivesTheTerminalBackOnEndingSignalsCrashesAndUncaughtExceptions) {
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
    SCOPED_TRACE(strsignal(sig));
    ExpectGivenBackWhenKilled([sig] { ::raise(sig); }, sig);
  }
  ExpectGivenBackWhenKilled([] {  // a real fault: a write to a page nobody may touch
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
  }, SIGSEGV);
  ExpectGivenBackWhenKilled([] { std::terminate(); }, SIGABRT);
}

}  // namespace
}  // namespace quelbix

namespace quelbix {
namespace {

// The units of the table rows among `rows` ("Number of units = 253  Unit
// cost = ..."), in order.
std::vector<long> TableUnits(const std::vector<std::string>& rows) {
  constexpr std::string_view kStart = "Number of units =";
  std::vector<long> units;
  for (const std::string& row : rows)
    if (row.starts_with(kStart) && row.find("Unit cost =") != std::string::npos)
      units.push_back(std::strtol(row.c_str() + kStart.size(), nullptr, 10));
  return units;
}

// A long table while the terminal is too small for a while: the table
// waits (few bytes written), F1 pressed then is taken and its prompt shown
// once the terminal is large again, and every row reaches the scrollback,
// once, in order.
TEST_F(TerminalTest, NoRowIsLostWhileTheTerminalIsTooSmall) {
  constexpr long kRows = 20000;
  Pty pty;
  ASSERT_TRUE(pty.Open());
  pid_t child = ::fork();
  if (child == 0) {
    ::close(pty.master);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDERR_FILENO);
    int status = 99;
    F1Trap trap;
    {
      Terminal t(pty.slave, pty.slave, trap, kBce);
      Console console(t, trap, &t);
      Session session(console);
      try {
        RunMainMenu(session, kCalculations);
      } catch (const ProgramExit& exit) {
        status = exit.status;
      }
      t.Present(console.screen());
      t.Close();
    }
    ::_exit(status);
  }
  ::close(pty.slave);
  pty.slave = -1;
  auto resize = [&](int cols, int rows) {
    pty.Resize(cols, rows);
    ::kill(child, SIGWINCH);  // not its controlling terminal: told by hand
  };
  std::string got;
  ASSERT_TRUE(pty.ReadOnUntil(got, Trimmed(kChoicePrompt), 10));
  pty.Type("3\r" + ItemCostKeys({&WorkingValues::UnitsToProduce, {"1", std::to_string(kRows), "1"}},
                                {.FirstUnitHours = 100, .SlopeParameter = 0.8f, .ProductionRate = 10, .LaborRate = 10,
                                 .MaterialCost = 5, .BurdenRatePercent = 50}));
  ASSERT_TRUE(pty.ReadOnUntil(got, kResults, 10));
  resize(70, 18);
  ASSERT_TRUE(pty.ReadOnUntil(got, std::string(Renderer::kEnlargeNotice) + "70x18)", 5)) << testing::PrintToString(got.substr(got.size() - std::min<std::size_t>(got.size(), 300)));
  std::string small;
  std::string small_tail;
  auto read_a_while = [&](std::string& into, std::chrono::milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until) {
      pollfd fd{pty.master, POLLIN, 0};
      if (::poll(&fd, 1, 20) <= 0) continue;
      char buffer[65536];
      const ssize_t n = ::read(pty.master, buffer, sizeof buffer);
      if (n <= 0) break;
      into.append(buffer, static_cast<std::size_t>(n));
    }
  };
  read_a_while(small, 300ms);
  pty.Type("\x1bOP");  // F1 while the table waits
  read_a_while(small_tail, 500ms);
  got += small + small_tail;
  EXPECT_LT(small_tail.size(), 4096u) << "the table went on on a small terminal";
  EXPECT_EQ(small_tail.find("Options:"), std::string::npos) << "the prompt on a small terminal";
  resize(80, 25);
  ASSERT_TRUE(pty.ReadOnUntil(got, Trimmed(kOptionsPrompt), 10));
  pty.Type("1\r");
  ASSERT_TRUE(pty.ReadOnUntil(got, Trimmed(kTryAnother), 30));
  pty.Type("n\r5\r");
  got += pty.ReadUntil([](const std::string&) { return false; }, 5);
  const ChildEnd ended = WaitOrKill(child, 5s);
  ASSERT_TRUE(ended.in_time);
  EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 0) << ended.status;
  // The whole session on a terminal of 80x25: the rows in the scrollback,
  // then those still on the screen.
  VtInterpreter vt(25, 80, ' ', true);
  vt.Feed(got);
  std::vector<std::string> rows = vt.History();
  for (int row = 1; row <= 25; ++row) rows.push_back(vt.RowText(row));
  const std::vector<long> units = TableUnits(rows);
  ASSERT_FALSE(units.empty());
  long expected = 1;
  for (long unit : units) {
    if (unit != expected) {
      ADD_FAILURE() << "after row " << expected - 1 << " came row " << unit;
      break;
    }
    ++expected;
  }
  EXPECT_EQ(expected - 1, kRows) << "rows in the scrollback and on the screen";
}

}  // namespace
}  // namespace quelbix
