// The program itself on a pseudo-terminal, with a terminal description of
// the test's own: the cursor's shapes while it runs (a steady underline
// while overwriting, a steady block while inserting), and the terminal's own
// shape given back at every way out, by the description's reset where it
// has one.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "terminal/renderer.h"
#include "support/child.h"
#include "support/pty.h"
#include "support/terminfo.h"

namespace quelbix {
namespace {

using namespace test;

// The reset is a shape the program never sends of itself, so that it
// cannot be taken for one.
constexpr char kDescriptions[] =
    "qx-reset|a terminal with a cursor style reset,\n"
    "\tcup=\\E[%i%p1%d;%p2%dH, Ss=\\E[%p1%d q, Se=\\E[6 q,\n"
    "qx-plain|a terminal without one,\n"
    "\tcup=\\E[%i%p1%d;%p2%dH,\n";

enum class WayOut { kChoice5, kOption3, kCtrlC, kSigterm };

struct Ending {
  std::string out;  // every byte the program wrote
  int status = -1;  // as waitpid gives it; -1: still running after 5 s (then killed)
};

// Runs the program with TERM=`term` from the descriptions in `folder`:
// Insert at the menu, then out by `way`.
Ending RunAndLeave(const std::string& folder, const std::string& term, WayOut way) {
  Pty pty;
  Ending ending;
  if (!pty.Open()) return ending;
  const std::string term_var = "TERM=" + term;
  const std::string terminfo_var = "TERMINFO=" + folder;
  char* const env[] = {const_cast<char*>(term_var.c_str()), const_cast<char*>(terminfo_var.c_str()), nullptr};
  // The program itself, or under the emulator of a cross build; the words
  // made before the fork.
  std::vector<std::string> words;
#ifdef QUELBIX_EMULATOR
  for (std::istringstream emulator(QUELBIX_EMULATOR); emulator >> words.emplace_back();) {
  }
  words.pop_back();
#endif
  words.emplace_back(QUELBIX_PROGRAM);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    ::ioctl(pty.slave, TIOCSCTTY, 0);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO}) ::dup2(pty.slave, fd);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDERR_FILENO);
    ::execvpe(argv[0], argv.data(), env);
    ::_exit(127);
  }
  ::close(pty.slave);
  pty.slave = -1;  // the program's alone: its end closes the terminal
  std::string& out = ending.out;
  if (pty.ReadOnUntil(out, Renderer::kOverwriteCursor) && pty.Type("\x1b[2~") &&
      pty.ReadOnUntil(out, Renderer::kInsertCursor)) {
    switch (way) {
      case WayOut::kChoice5: pty.Type("5\r"); break;
      case WayOut::kOption3:
        pty.Type("\x1bOP\r");
        if (pty.ReadOnUntil(out, "Options: 1.Continue, 2.Main Menu, 3.Exit >")) pty.Type("3\r");
        break;
      case WayOut::kCtrlC:
        pty.Type("\x03");
        if (pty.ReadOnUntil(out, "Hit any key to return to system")) pty.Type("x");
        break;
      case WayOut::kSigterm: ::kill(child, SIGTERM); break;
    }
  }
  out += pty.ReadUntil([](const std::string&) { return false; });  // to the end
  const ChildEnd end = WaitOrKill(child, std::chrono::seconds(5));
  ending.status = end.in_time ? end.status : -1;
  return ending;
}

// The shapes sent, in order: "\x1b[4 q" is 4.
std::vector<int> Shapes(const std::string& out) {
  std::vector<int> shapes;
  for (std::size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1))
    if (at + 4 < out.size() && std::isdigit(static_cast<unsigned char>(out[at + 2])) && out.compare(at + 3, 2, " q") == 0)
      shapes.push_back(out[at + 2] - '0');
  return shapes;
}

TEST(CursorShape, SteadyWhileRunningAndTheTerminalsOwnAtEveryWayOut) {
  const CompiledDescriptions db(kDescriptions);
  if (!db.ok()) GTEST_SKIP() << "tic is missing";
  struct Description {
    const char* term;
    const char* reset;
    int reset_shape;
  };
  struct Way {
    WayOut way;
    const char* name;
    bool by_signal;
    int end;  // exit status or signal
  };
  for (const Description& d : {Description{"qx-reset", "\x1b[6 q", 6}, Description{"qx-plain", "", 0}}) {
    for (const Way& w : {Way{WayOut::kChoice5, "choice 5", false, 0}, Way{WayOut::kOption3, "F1 option 3", false, 0},
                         Way{WayOut::kCtrlC, "Ctrl+C", false, 130}, Way{WayOut::kSigterm, "SIGTERM", true, SIGTERM}}) {
      SCOPED_TRACE(std::string(d.term) + ", " + w.name);
      const Ending e = RunAndLeave(db.folder(), d.term, w.way);
      if (w.by_signal) {
        ASSERT_TRUE(WIFSIGNALED(e.status)) << e.status;
        EXPECT_EQ(WTERMSIG(e.status), w.end);
      } else {
        ASSERT_TRUE(WIFEXITED(e.status)) << e.status;
        EXPECT_EQ(WEXITSTATUS(e.status), w.end);
      }
      const std::vector<int> shapes = Shapes(e.out);
      ASSERT_GE(shapes.size(), 3u);
      EXPECT_EQ(shapes[0], 4) << "overwrite: a steady underline";
      EXPECT_EQ(shapes[1], 2) << "insert: a steady block";
      EXPECT_EQ(shapes.back(), d.reset_shape);
      EXPECT_EQ(std::count(shapes.begin(), shapes.end(), d.reset_shape), 1) << "the reset only at the end";
      EXPECT_NE(e.out.find(Renderer::RestoreModes(d.reset)), std::string::npos);
    }
  }
}

// The description's reset is sent as it stands only where it is a plain
// control sequence; otherwise the terminal's default shape.
TEST(CursorShape, TheResetSentIsThePlainOneTheDescriptionGives) {
  const std::string modes = "\x1b[0m\x1b[?7;25h";
  const struct {
    std::string reset;
    std::string sent;
  } cases[] = {
      {"\x1b[2 q", "\x1b[2 q"},
      {"\x1b[ q", "\x1b[ q"},
      {"", "\x1b[0 q"},
      {"\x1b[2 q$<5>", "\x1b[0 q"},             // padding
      {"\x1b[%p1%d q", "\x1b[0 q"},             // a parameter
      {"[2 q", "\x1b[0 q"},                     // not a control sequence
      {"\x1b[" + std::string(40, '2') + " q", "\x1b[0 q"},  // longer than any reset
  };
  for (const auto& c : cases) EXPECT_EQ(Renderer::RestoreModes(c.reset), modes + c.sent) << c.reset.substr(1);
  EXPECT_EQ(Renderer::RestoreModes(""), Renderer::kRestoreModes);
}

}  // namespace
}  // namespace quelbix
