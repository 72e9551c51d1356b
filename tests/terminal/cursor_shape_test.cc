// The program itself on a pseudo-terminal, with terminal descriptions of
// the test's own: the modes it sets from the description and the
// terminal's answers at the start (the keypad's transmit mode, the
// cursor's colour, the cursor's shapes: a steady underline while
// overwriting, a steady block while inserting) and what it gives back at
// every way out: the shape the terminal reported, else the description's
// reset, else none at all.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <chrono>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "terminal/renderer.h"
#include "support/child.h"
#include "support/pty.h"
#include "support/rows.h"
#include "support/terminfo.h"

namespace quelbix {
namespace {

using namespace test;

// The reset and the reported shape are shapes the program never sends of
// itself, so that they cannot be taken for one.
constexpr char kDescriptions[] =
    "qx-reset|a terminal with a cursor style reset and colour,\n"
    "\tcup=\\E[%i%p1%d;%p2%dH, Ss=\\E[%p1%d q, Se=\\E[6 q,\n"
    "\tCs=\\E]12;%p1%s\\007, Cr=\\E]112\\007, smkx=\\E[?1h\\E=, rmkx=\\E[?1l\\E>,\n"
    "qx-plain|a terminal without any,\n"
    "\tcup=\\E[%i%p1%d;%p2%dH,\n"
    "qx-alt|a terminal with an alternate screen,\n"
    "\tcup=\\E[%i%p1%d;%p2%dH, smcup=\\E[?1049h, rmcup=\\E[?1049l,\n";

// How the test's terminal answers the start-up questions.
enum class Answers { kNone, kAttributesOnly, kAll };
constexpr char kShapeReport[] = "\x1bP1$r3 q\x1b\\";
constexpr char kAttributes[] = "\x1b[?62;22c";

enum class WayOut { kChoice5, kOption3, kCtrlC, kSigterm };

struct Ending {
  std::string out;  // every byte the program wrote
  int status = -1;  // as waitpid gives it; -1: still running after 5 s (then killed)
  std::chrono::milliseconds to_menu{0};  // from the start to the menu's first screen
};

// Starts the program on `pty` with the environment `env` alone, and
// leaves it the terminal's slave side.
pid_t StartProgram(Pty& pty, std::vector<std::string> env) {
  std::vector<char*> envp;
  for (std::string& var : env) envp.push_back(var.data());
  envp.push_back(nullptr);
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
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(pty.slave);
  pty.slave = -1;  // the program's alone: its end closes the terminal
  return child;
}

// Runs the program with TERM=`term` from the descriptions in `folder`,
// answering its questions as `answers` says: Insert at the menu, then out
// by `way`. `shapes`: the program shows Insert by the cursor's shape.
Ending RunAndLeave(const std::string& folder, const std::string& term, WayOut way, Answers answers, bool shapes) {
  Pty pty;
  Ending ending;
  if (!pty.Open()) return ending;
  const pid_t child = StartProgram(pty, {"TERM=" + term, "TERMINFO=" + folder});
  std::string& out = ending.out;
  const auto start = std::chrono::steady_clock::now();
  if (!pty.ReadOnUntil(out, "\x1b[c")) return ending;
  if (answers == Answers::kAll) pty.Type(kShapeReport);
  if (answers != Answers::kNone) pty.Type(kAttributes);
  if (pty.ReadOnUntil(out, "Type choice:")) {
    ending.to_menu = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    pty.Type("\x1b[2~");  // Insert
    if (shapes) {
      pty.ReadOnUntil(out, Renderer::kInsertCursor);
    } else {
      ::usleep(100'000);
    }
    switch (way) {
      case WayOut::kChoice5: pty.Type("5\r"); break;
      case WayOut::kOption3:
        pty.Type("\x1bOP\r");
        if (pty.ReadOnUntil(out, texts::kOptionsPrompt)) pty.Type("3\r");
        break;
      case WayOut::kCtrlC:
        pty.Type("\x03");
        if (pty.ReadOnUntil(out, kHitAnyKey)) pty.Type("x");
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

std::string Printable(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      out += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
    }
  }
  return out;
}

std::size_t Count(const std::string& out, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
  return n;
}

// Every description with every kind of answer and every way out: what is
// set while the program runs, and what it gives back, once, as its last
// modes (only the cursor's move below the text window may follow).
TEST(TerminalModes, SetFromTheDescriptionAndTheAnswersAndGivenBackAtEveryWayOut) {
  const CompiledDescriptions db(kDescriptions);
  if (!db.ok()) GTEST_SKIP() << "tic is missing";
  struct Way {
    WayOut way;
    const char* name;
    bool by_signal;
    int end;  // exit status or signal
  };
  const std::string cursor_colour = "\x1b]12;rgb:aa/aa/aa\a";  // colour 7, the text typed at the menu
  for (const char* term : {"qx-reset", "qx-plain"}) {
    const bool described = std::string(term) == "qx-reset";
    for (Answers answers : {Answers::kNone, Answers::kAttributesOnly, Answers::kAll}) {
      // The shape given back: the one reported, else the reset (6), else none.
      const int given_back = answers == Answers::kAll ? 3 : described ? 6 : -1;
      for (const Way& w : {Way{WayOut::kChoice5, "choice 5", false, 0}, Way{WayOut::kOption3, "F1 option 3", false, 0},
                           Way{WayOut::kCtrlC, "Ctrl+C", false, 130},
                           Way{WayOut::kSigterm, "SIGTERM", true, SIGTERM}}) {
        SCOPED_TRACE(std::string(term) + ", answers " + std::to_string(static_cast<int>(answers)) + ", " + w.name);
        const Ending e = RunAndLeave(db.folder(), term, w.way, answers, given_back >= 0);
        if (w.by_signal) {
          ASSERT_TRUE(WIFSIGNALED(e.status)) << e.status;
          EXPECT_EQ(WTERMSIG(e.status), w.end);
        } else {
          ASSERT_TRUE(WIFEXITED(e.status)) << e.status;
          EXPECT_EQ(WEXITSTATUS(e.status), w.end);
        }
        const std::vector<int> shapes = Shapes(e.out);
        if (given_back < 0) {
          EXPECT_TRUE(shapes.empty()) << "the shape left alone";
        } else {
          ASSERT_GE(shapes.size(), 3u);
          EXPECT_EQ(shapes[0], 4) << "overwrite: a steady underline";
          EXPECT_EQ(shapes[1], 2) << "insert: a steady block";
          EXPECT_EQ(shapes.back(), given_back);
          EXPECT_EQ(std::count(shapes.begin(), shapes.end(), given_back), 1) << "given back only at the end";
        }
        const std::string give_back = Renderer::RestoreModes({
            .keypad_off = described ? "\x1b[?1l\x1b>" : "",
            .cursor_colour_reset = described ? "\x1b]112\a" : "",
            .cursor_shape = given_back == 3 ? "\x1b[3 q" : given_back == 6 ? "\x1b[6 q" : "",
        });
        const std::size_t at = e.out.rfind(give_back);
        ASSERT_NE(at, std::string::npos);
        const std::string after = e.out.substr(at + give_back.size());
        EXPECT_TRUE(after.empty() || after == "\x1b[25;1H\x1b[K") << after;
        EXPECT_EQ(Count(e.out, "\x1b]112"), described ? 1u : 0u);
        EXPECT_EQ(Count(e.out, "\x1b[?1l\x1b>"), described ? 1u : 0u);
        if (described) {
          const std::size_t keypad_on = e.out.find("\x1b[?1h\x1b=");
          ASSERT_NE(keypad_on, std::string::npos);
          EXPECT_LT(keypad_on, e.out.find("Type choice:")) << "the keypad's mode before the first key";
          EXPECT_LT(e.out.find(cursor_colour), e.out.find(give_back)) << "the cursor's colour while it runs";
        } else {
          EXPECT_EQ(e.out.find("\x1b[?1h"), std::string::npos);
          EXPECT_EQ(e.out.find("\x1b]12;"), std::string::npos);
        }
        // A terminal that answers its attributes is not waited for; one
        // that does not is waited for until the deadline, and no longer.
        if (answers == Answers::kNone) {
          EXPECT_GE(e.to_menu.count(), 140);
          EXPECT_LT(e.to_menu.count(), 2000);
        }
      }
    }
  }
}

// The terminal shrunk to 60x20 at the menu, then every way out while the
// notice shows (F1's options only come once it is large enough again, and
// so does the menu grown back): where the description has an alternate
// screen and the terminal keeps its normal screen there (a terminal named
// "kitty"), the notice is on it, entered once and left once, before the
// give-back, which comes last. Without one, or in xterm (which loses rows
// of its history there), the alternate screen is never entered.
TEST(TerminalModes, TheNoticeOnTheAlternateScreenLeftOnceAtEveryWayOut) {
  const CompiledDescriptions db(kDescriptions);
  if (!db.ok()) GTEST_SKIP() << "tic is missing";
  const std::string on = "\x1b[?1049h";
  const std::string off = "\x1b[?1049l";
  enum class Way { kChoice5, kGrownThenChoice5, kOption3, kCtrlC, kSigterm };
  for (const auto& [term, parent, alternate] : {std::tuple{"qx-plain", "kitty", false}, std::tuple{"qx-alt", "kitty", true}, std::tuple{"qx-alt", "xterm", false},
                                               std::tuple{"qx-plain", "kitty", false}}) {
    const NamedAs named(parent);
    for (const auto& [way, name] : {std::pair{Way::kChoice5, "choice 5"}, std::pair{Way::kGrownThenChoice5, "grown, choice 5"},
                                    std::pair{Way::kOption3, "F1 option 3"}, std::pair{Way::kCtrlC, "Ctrl+C"},
                                    std::pair{Way::kSigterm, "SIGTERM"}}) {
      SCOPED_TRACE(std::string(term) + " in " + parent + ", " + name);
      Pty pty;
      ASSERT_TRUE(pty.Open());
      const pid_t child = StartProgram(pty, {"TERM=" + std::string(term), "TERMINFO=" + db.folder()});
      std::string out;
      ASSERT_TRUE(pty.ReadOnUntil(out, "\x1b[c"));
      pty.Type(kAttributes);
      ASSERT_TRUE(pty.ReadOnUntil(out, "Type choice:"));
      const std::size_t menu_at = out.size();
      pty.Resize(60, 20);
      EXPECT_TRUE(pty.ReadOnUntil(out, "Please enlarge"));
      switch (way) {
        case Way::kChoice5: pty.Type("5\r"); break;
        case Way::kGrownThenChoice5:
          pty.Resize(80, 25);
          EXPECT_TRUE(pty.ReadOnUntil(out, "\x1b[6n"));
          pty.Type("\x1b[19;30R");  // where the cursor was
          ::usleep(100'000);
          pty.Type("5\r");
          break;
        case Way::kOption3:
          pty.Type("\x1bOP\r");
          ::usleep(100'000);
          pty.Resize(80, 25);
          // (its last blank, where erasing takes the background, is passed by a move)
          if (pty.ReadOnUntil(out, texts::kOptionsPrompt.substr(0, texts::kOptionsPrompt.size() - 1))) pty.Type("3\r");
          break;
        case Way::kCtrlC:
          pty.Type("\x03");
          if (pty.ReadOnUntil(out, kHitAnyKey)) pty.Type("x");
          break;
        case Way::kSigterm: ::kill(child, SIGTERM); break;
      }
      out += pty.ReadUntil([](const std::string&) { return false; });  // to the end
      const ChildEnd end = WaitOrKill(child, std::chrono::seconds(5));
      const std::string after_menu = out.substr(menu_at);
      ASSERT_TRUE(end.in_time) << "the program did not end: " << Printable(after_menu);
      if (!alternate) {
        EXPECT_EQ(Count(out, "\x1b[?1049"), 0u) << Printable(after_menu);
        continue;
      }
      EXPECT_EQ(Count(out, on), 1u) << Printable(after_menu);
      EXPECT_EQ(Count(out, off), 1u) << Printable(after_menu);
      EXPECT_LT(after_menu.find(on), after_menu.find("Please enlarge")) << "the notice on the alternate screen";
      EXPECT_LT(out.find(on), out.find(off));
      if (way == Way::kGrownThenChoice5 || way == Way::kOption3) {
        EXPECT_LT(after_menu.find(off), after_menu.find("\x1b[6n")) << "where the text went, asked on the normal screen";
      }
      const std::string give_back(Renderer::kRestoreModes);
      const std::size_t at = out.rfind(give_back);
      ASSERT_NE(at, std::string::npos);
      EXPECT_LT(out.find(off), at) << "left before the give-back";
      const std::string last = out.substr(at + give_back.size());
      EXPECT_TRUE(last.empty() || last == "\x1b[25;1H\x1b[K") << Printable(last);
    }
  }
}

// Where the locale takes UTF-8, the width of a frame character is asked:
// a terminal that draws it two columns wide (or takes its bytes for more
// than one character) gets the frame in ASCII; one that draws it one column
// wide, or does not answer, the box-drawing characters. The probe's row is
// erased again before the first screen.
TEST(TerminalModes, TheFrameInAsciiWhereTheTerminalDrawsItWide) {
  const CompiledDescriptions db(kDescriptions);
  if (!db.ok()) GTEST_SKIP() << "tic is missing";
  const std::string probe = "\r\u2550\x1b[6n\r\x1b[K";
  struct Case {
    const char* answer;
    bool ascii;
  };
  for (const Case& c : {Case{"\x1b[7;3R\x1b[?62c", true}, Case{"\x1b[7;4R\x1b[?62c", true},
                        Case{"\x1b[7;2R\x1b[?62c", false}, Case{"", false}}) {
    SCOPED_TRACE(Printable(c.answer));
    Pty pty;
    ASSERT_TRUE(pty.Open());
    const pid_t child = StartProgram(pty, {"TERM=qx-plain", "TERMINFO=" + db.folder(), "LANG=C.UTF-8"});
    std::string out;
    ASSERT_TRUE(pty.ReadOnUntil(out, "\x1b[c"));
    EXPECT_NE(out.find(probe), std::string::npos);
    pty.Type(c.answer);
    EXPECT_TRUE(pty.ReadOnUntil(out, "Type choice:"));
    ::kill(child, SIGTERM);
    WaitOrKill(child, std::chrono::seconds(5));
    const std::string menu = out.substr(out.find("\x1b[c"));
    EXPECT_EQ(menu.find("\u2554\u2550"), c.ascii ? std::string::npos : menu.find("\u2554"));
    EXPECT_EQ(menu.find("\u2550") == std::string::npos, c.ascii);
    EXPECT_EQ(menu.find("+----") != std::string::npos, c.ascii);
  }
}

// Keys typed while the program waits for the answers, before them, among
// them or after a terminal that gives none, and answers that come after
// the deadline: no key is lost, no answer is taken for keys. "5" and Enter
// end the program at the menu.
TEST(TerminalModes, KeysTypedWhileTheAnswersAreAwaitedCountAndAnswersDoNot) {
  const CompiledDescriptions db(kDescriptions);
  if (!db.ok()) GTEST_SKIP() << "tic is missing";
  struct Case {
    const char* in_time;  // before the deadline
    const char* late;     // after it
  };
  for (const Case& c : {Case{"5\r", ""}, Case{"5\x1bP1$r3 q\x1b\\\x1b[7;2R\r\x1b[?62c", ""},
                        Case{"\x1b[7;2R5\x1b[?62c\r", ""}, Case{"5", "\x1bP1$r3 q\x1b\\\x1b[7;2R\r"},
                        Case{"5", "\x1b[7;2R\x1b[?62c\r"}}) {
    SCOPED_TRACE(Printable(c.in_time) + " " + Printable(c.late));
    Pty pty;
    ASSERT_TRUE(pty.Open());
    const pid_t child = StartProgram(pty, {"TERM=qx-reset", "TERMINFO=" + db.folder(), "LANG=C.UTF-8"});
    std::string out;
    ASSERT_TRUE(pty.ReadOnUntil(out, "\x1b[c"));
    pty.Type(c.in_time);
    if (*c.late != '\0') {
      ::usleep(300'000);
      pty.Type(c.late);
    }
    out += pty.ReadUntil([](const std::string&) { return false; });  // to the end, or 5 s
    const ChildEnd end = WaitOrKill(child, std::chrono::seconds(2));
    ASSERT_TRUE(end.in_time) << "the program did not end";
    ASSERT_TRUE(WIFEXITED(end.status)) << end.status;
    EXPECT_EQ(WEXITSTATUS(end.status), 0);
  }
}

// Each part given back is sent as it stands only where it is a plain
// control sequence; otherwise it is left out.
TEST(TerminalModes, OnlyPlainControlSequencesAreGivenBack) {
  const struct {
    std::string part;
    bool sent;
  } cases[] = {
      {"\x1b[2 q", true},
      {"\x1b[ q", true},
      {"", false},
      {"\x1b[2 q$<5>", false},                   // padding
      {"\x1b[%p1%d q", false},                   // a parameter
      {"[2 q", false},                            // not a control sequence
      {"\x1b[" + std::string(40, '2') + " q", false},  // longer than any given back
  };
  const std::string modes(Renderer::kRestoreModes);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    const std::string sent = c.sent ? c.part : "";
    EXPECT_EQ(Renderer::RestoreModes({.keypad_off = "", .cursor_colour_reset = "", .cursor_shape = c.part}), modes + sent);
    EXPECT_EQ(Renderer::RestoreModes({.keypad_off = c.part, .cursor_colour_reset = "", .cursor_shape = ""}), modes + sent);
    EXPECT_EQ(Renderer::RestoreModes({.keypad_off = "", .cursor_colour_reset = c.part, .cursor_shape = ""}), modes + sent);
  }
  EXPECT_EQ(Renderer::RestoreModes({.keypad_off = "\x1b>", .cursor_colour_reset = "\x1b]112\a", .cursor_shape = "\x1b[1 q"}),
            modes + "\x1b>\x1b]112\a\x1b[1 q");
}

// The cursor's colour: the parameter put in as an X colour, the colour of
// the text typed; a Cs that is not one plain sequence around "%p1%s" is
// not used.
TEST(TerminalModes, CursorColourFromTheDescription) {
  EXPECT_EQ(Renderer::CursorColour("\x1b]12;%p1%s\a", 7), "\x1b]12;rgb:aa/aa/aa\a");
  EXPECT_EQ(Renderer::CursorColour("\x1b]12;%p1%s\x1b\\", 10), "\x1b]12;rgb:55/ff/55\x1b\\");
  EXPECT_EQ(Renderer::CursorColour("\x1b]12;%p1%s\a", 12), "\x1b]12;rgb:ff/55/55\a");
  for (const char* cs : {"", "\x1b]12;\a", "\x1b]12;%p1%d\a", "\x1b]12;%p1%s$<5>\a", "]12;%p1%s\a", "\x1b]12;%p1%s%p2%s\a"})
    EXPECT_EQ(Renderer::CursorColour(cs, 7), "") << cs;
}

}  // namespace
}  // namespace quelbix
