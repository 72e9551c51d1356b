// The terminal's answers about the cursor, taken out of its input only
// while one is awaited; everything else goes on to the key decoder as it
// came.
#include "terminal/cursor_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quelbix {
namespace {

struct Fed {
  std::string keys;
  std::vector<int> rows;
};

Fed FeedAll(CursorReports& reports, const std::string& input) {
  Fed fed;
  for (char c : input)
    if (int row = reports.Feed(static_cast<std::uint8_t>(c), fed.keys)) fed.rows.push_back(row);
  return fed;
}

TEST(CursorReportsTest, TakesOutOnlyTheAwaitedAnswers) {
  struct Case {
    const char* what;
    int awaited;
    std::string input;
    std::string keys;        // what goes on to the key decoder
    std::vector<int> rows;   // the answers taken out
    bool holding;            // the start of an answer still held
  };
  const Case cases[] = {
      {"nothing awaited: Shift+F3 is a key", 0, "\x1b[1;2R", "\x1b[1;2R", {}, false},
      {"an answer amid keys", 1, "a\x1b[24;48Rb", "ab", {24}, false},
      {"keys that only start like one", 1, "\x1b[A\x1b[2~\x1bx", "\x1b[A\x1b[2~\x1bx", {}, false},
      {"an answer after a lone Esc", 1, "\x1b\x1b[7;1R", "\x1b", {7}, false},
      {"two awaited, two answers", 2, "\x1b[8;70R\x1b[25;1R", "", {8, 25}, false},
      {"one awaited, a second answer is a key", 1, "\x1b[8;70R\x1b[25;1R", "\x1b[25;1R", {8}, false},
      {"an answer cut short", 1, "\x1b[12;", "", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CursorReports reports;
    for (int i = 0; i < c.awaited; ++i) reports.Await();
    Fed fed = FeedAll(reports, c.input);
    EXPECT_EQ(fed.keys, c.keys);
    EXPECT_EQ(fed.rows, c.rows);
    EXPECT_EQ(reports.Holding(), c.holding);
  }
}

// An answer split between two reads is still one; what was held as its
// start goes on as keys once nothing more comes of it.
TEST(CursorReportsTest, AnAnswerSplitOrCutShort) {
  CursorReports reports;
  reports.Await();
  reports.Await();
  EXPECT_EQ(FeedAll(reports, "\x1b[3").rows, std::vector<int>{});
  Fed rest = FeedAll(reports, "0;1R");
  EXPECT_EQ(rest.rows, std::vector<int>{30});
  EXPECT_EQ(rest.keys, "");
  FeedAll(reports, "\x1b[");
  std::string keys;
  reports.Release(keys);
  EXPECT_EQ(keys, "\x1b[");
  EXPECT_FALSE(reports.Holding());
}

}  // namespace
}  // namespace quelbix
