/*
 * Checks the bytes that ask a terminal about itself, the reader that separates its answers from
 * typed keys, and both working together. The first two tests need no terminal: they compare the
 * question string and feed canned replies to AnswerReader. The last runs AskTerminal on the slave
 * side of a pseudo-terminal while a thread on the other side plays the terminal.
 */
#include "terminal/terminal_query.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/pty.h"

namespace quelbix {
namespace {

TEST(TerminalQuery, TheQuestionsInOneWriteTheAttributesLast) {
  // A sample character is written at the start of the line, the cursor position asked for, then
  // the line erased; an empty sample drops all of that, and false drops only the cursor shape
  // request.
  EXPECT_EQ(QueryBytes(true, "\u2550"), "\x1bP$q q\x1b\\\r\u2550\x1b[6n\r\x1b[K\x1b[>c\x1b[c");
  EXPECT_EQ(QueryBytes(true, ""), "\x1bP$q q\x1b\\\x1b[>c\x1b[c");
  EXPECT_EQ(QueryBytes(false, "\u2550"), "\r\u2550\x1b[6n\r\x1b[K\x1b[>c\x1b[c");
  EXPECT_EQ(QueryBytes(false, ""), "\x1b[>c\x1b[c");
}

// The answers as terminals give them, read whole and in pieces split
// anywhere; whatever is no answer (keys typed meanwhile) is kept in order.
TEST(TerminalQuery, AnswersAreTakenOutKeysKept) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string shape;
    // The reported column less one, as the sample starts in column 1: "7;3R" gives 2. Stays 0
    // without a report.
    int width;
    // Set by the attributes answer, "\x1b[?...c", whatever else came.
    bool complete;
    std::string typed;
    // First number of the "\x1b[>...c" answer; stays -1 if that is missing, empty, malformed or as
    // long as 123456.
    int kind = -1;
  };
  const Case cases[] = {
      {"xterm", "\x1bP1$r4 q\x1b\\\x1b[7;2R\x1b[>41;379;0c\x1b[?64;1;2;6;9;15;18;21;22c", "\x1b[4 q", 1, true, "",
       41},
      {"VTE", "\x1b[7;2R\x1b[>65;7006;1c\x1b[?65;1;9c", "", 1, true, "", 65},
      {"a kind alone", "\x1b[>85c\x1b[?1;2c", "", 0, true, "", 85},
      {"a kind that is no number", "\x1b[>1?2;1c\x1b[>;1c\x1b[>123456c\x1b[?1;2c", "", 0, true, ""},
      {"wide frame", "\x1bP1$r2 q\x1b\\\x1b[7;3R\x1b[?64;1c", "\x1b[2 q", 2, true, ""},
      {"terminated by BEL", "\x1bP1$r12 q\a\x1b[?62c", "\x1b[12 q", 0, true, ""},
      {"the request not known", "\x1bP0$r\x1b\\\x1b[25;2R\x1b[?62;c", "", 1, true, ""},
      {"attributes only", "\x1b[?1;2c", "", 0, true, ""},
      {"nothing", "", "", 0, false, ""},
      {"keys around", "a\x1b[A\x1bP1$r6 q\x1b\\b\x1b[1;2R\r\x1b[>1;4000;26cc\x1b[?6c\x1b[3~", "\x1b[6 q", 1, true,
       "a\x1b[Ab\rc\x1b[3~", 1},
      {"Esc and a key", "\x1bx\x1b\x1b[?6c", "", 0, true, "\x1bx\x1b"},
      {"a position that is no report", "\x1b[5R\x1b[1;5D\x1b[?6c", "", 0, true, "\x1b[5R\x1b[1;5D"},
      {"cut short at the deadline", "\x1bP1$r4", "", 0, false, "\x1bP1$r4"},
  };
  for (const Case& c : cases) {
    // Both end positions are included, so one Feed gets an empty piece and the other the whole
    // input.
    for (std::size_t split = 0; split <= c.bytes.size(); ++split) {
      SCOPED_TRACE(std::string(c.what) + ", split at " + std::to_string(split));
      AnswerReader reader;
      reader.Feed(std::string_view(c.bytes).substr(0, split));
      reader.Feed(std::string_view(c.bytes).substr(split));
      // By now a sequence that never ended must be among the typed bytes, as "\x1bP1$r4" is.
      reader.Flush();
      EXPECT_EQ(reader.answers().cursor_shape, c.shape);
      EXPECT_EQ(reader.answers().frame_width, c.width);
      EXPECT_EQ(reader.answers().complete, c.complete);
      EXPECT_EQ(reader.answers().typed, c.typed);
      EXPECT_EQ(reader.answers().kind, c.kind);
    }
  }
}

// On a pseudo-terminal: a terminal that answers everything and one that
// answers only its attributes end the wait at their answer; one that
// answers nothing is waited for until the deadline.
TEST(TerminalQuery, WaitsForTheAttributesOrTheDeadline) {
  using Clock = std::chrono::steady_clock;
  struct Case {
    const char* what;
    std::string answer;
    bool complete;
    std::string shape;
  };
  for (const Case& c : {Case{"all", "\x1bP1$r3 q\x1b\\\x1b[?62c", true, "\x1b[3 q"},
                        Case{"attributes", "\x1b[?62c", true, ""}, Case{"nothing", "", false, ""}}) {
    SCOPED_TRACE(c.what);
    test::Pty pty;
    ASSERT_TRUE(pty.Open());
    // In canonical mode the answer, having no newline, would be held back from the reader.
    termios raw{};
    ::tcgetattr(pty.slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(pty.slave, TCSANOW, &raw);
    std::thread terminal([&] {
      const std::string asked = pty.ReadUntilEndsWith("\x1b[c");
      EXPECT_EQ(asked, QueryBytes(true, ""));
      if (!c.answer.empty()) pty.Type(c.answer);
    });
    const auto start = Clock::now();
    const TerminalAnswers answers = AskTerminal(pty.slave, pty.slave, true, "", std::chrono::milliseconds(300));
    const auto took = Clock::now() - start;
    // The thread uses pty and c by reference, so it must end before they do; the time is taken
    // first.
    terminal.join();
    EXPECT_EQ(answers.complete, c.complete);
    EXPECT_EQ(answers.cursor_shape, c.shape);
    EXPECT_EQ(answers.typed, "");
    if (c.complete) {
      // Below the 300 ms deadline, so the answer itself must have ended the wait.
      EXPECT_LT(took, std::chrono::milliseconds(250));
    } else {
      EXPECT_GE(took, std::chrono::milliseconds(300));
      EXPECT_LT(took, std::chrono::milliseconds(2000));
    }
  }
}

}  // namespace
}  // namespace quelbix
