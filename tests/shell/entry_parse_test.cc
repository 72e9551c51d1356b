/*
 * Checks how ParseEntryLine splits a typed line into as many values as the array of kinds asks
 * for, and which of the statuses accepted, refused or overflow it returns. Each table row goes
 * through a fresh call, so rows share no state. The values are looked at only once the status says
 * accepted.
 */
#include "shell/entry_parse.h"

#include <cmath>
#include <gtest/gtest.h>

namespace quelbix {
namespace {

using Status = ParsedEntry::Status;
constexpr ValueKind kNum = ValueKind::kNumber;
constexpr ValueKind kText = ValueKind::kText;

// For rows that are refused or overflow, value is never compared; the 0 there only fills the
// field.
struct NumberCase {
  const char* line;
  Status status;
  float value;
};

TEST(ParseEntryLine, OneNumber) {
  // Blanks inside a number drop out, so "1 000" is 1000, and D marks an exponent as E does. Floats
  // near 123456789 lie 8 apart, so it becomes 123456792. Too small a magnitude is accepted as 0,
  // while 1E39, above the float maximum of about 3.4e38, is an overflow.
  const NumberCase cases[] = {
      {"", Status::kAccepted, 0.0f},
      {"  3 ", Status::kAccepted, 3.0f},
      {"3e0", Status::kAccepted, 3.0f},
      {"1 000", Status::kAccepted, 1000.0f},
      {"- 5", Status::kAccepted, -5.0f},
      {".5", Status::kAccepted, 0.5f},
      {"5.", Status::kAccepted, 5.0f},
      {"1e3", Status::kAccepted, 1000.0f},
      {"1D3", Status::kAccepted, 1000.0f},
      {"2.5d-1", Status::kAccepted, 0.25f},
      {"+2", Status::kAccepted, 2.0f},
      {"\t7\t", Status::kAccepted, 7.0f},
      {"4.99999999", Status::kAccepted, 5.0f},
      {"123456789", Status::kAccepted, 123456792.0f},
      {"1e-50", Status::kAccepted, 0.0f},
      {"abc", Status::kRefused, 0},
      {"12abc", Status::kRefused, 0},
      {"1.2.3", Status::kRefused, 0},
      {"3,4", Status::kRefused, 0},
      {"3,", Status::kRefused, 0},
      {"-", Status::kRefused, 0},
      {".", Status::kRefused, 0},
      {"1e", Status::kRefused, 0},
      {"inf", Status::kRefused, 0},
      {"nan", Status::kRefused, 0},
      {"0x10", Status::kRefused, 0},
      {"1E39", Status::kOverflow, 0},
      {"-1e99999", Status::kOverflow, 0},
  };
  for (const auto& c : cases) {
    ParsedEntry p = ParseEntryLine(c.line, std::array{kNum});
    EXPECT_EQ(p.status, c.status) << '"' << c.line << '"';
    if (c.status == Status::kAccepted) {
      // Ends the test on a wrong count, before values[0] could be read out of bounds.
      ASSERT_EQ(p.values.size(), 1u);
      EXPECT_EQ(p.values[0].number, c.value) << '"' << c.line << '"';
    }
  }
}

TEST(ParseEntryLine, TinyMagnitudesBecomeZeroOrTheNearestTinyValue) {
  ParsedEntry p = ParseEntryLine("1.5e-45", std::array{kNum});
  ASSERT_EQ(p.status, Status::kAccepted);
  // The smallest float above 0 is about 1.4e-45, the nearest one to 1.5e-45.
  EXPECT_EQ(p.values[0].number, std::nextafter(0.0f, 1.0f));
  p = ParseEntryLine("-0", std::array{kNum});
  ASSERT_EQ(p.status, Status::kAccepted);
  // -0 compares equal to 0, so only the sign bit can show that the minus was kept.
  EXPECT_TRUE(std::signbit(p.values[0].number));
}

TEST(ParseEntryLine, TwoNumbers) {
  // An empty field counts as 0, but the comma must be there: "4," gives 4 and 0, while "4" is
  // refused.
  struct Case {
    const char* line;
    bool accepted;
    float a, b;
  } const cases[] = {
      {"4, 5.6", true, 4.0f, 5.6f}, {"4,", true, 4.0f, 0.0f},   {",5", true, 0.0f, 5.0f},
      {" 1 , 2 ", true, 1.0f, 2.0f}, {"4", false, 0, 0},         {"", false, 0, 0},
      {"1,2,3", false, 0, 0},        {"1,2,", false, 0, 0},      {"1,x", false, 0, 0},
  };
  for (const auto& c : cases) {
    ParsedEntry p = ParseEntryLine(c.line, std::array{kNum, kNum});
    ASSERT_EQ(p.status == Status::kAccepted, c.accepted) << '"' << c.line << '"';
    if (c.accepted) {
      EXPECT_EQ(p.values[0].number, c.a) << c.line;
      EXPECT_EQ(p.values[1].number, c.b) << c.line;
    }
  }
}

TEST(ParseEntryLine, OneText) {
  // Quotes delimit only when they open the field: they then protect commas, may stay unclosed, and
  // allow nothing but blanks after the closing one.
  struct Case {
    const char* line;
    bool accepted;
    const char* text;
  } const cases[] = {
      {" y ", true, "y"},
      {"Yes", true, "Yes"},
      {"   ", true, ""},
      {"", true, ""},
      {"\"a, b\"", true, "a, b"},
      {"  \"a, b\"  ", true, "a, b"},
      {"\"open, to the end", true, "open, to the end"},
      {"say \"hi\"", true, "say \"hi\""},
      {"a,b", false, ""},
      {"\"a\" b", false, ""},
      {"\"a\",", false, ""},
  };
  for (const auto& c : cases) {
    ParsedEntry p = ParseEntryLine(c.line, std::array{kText});
    ASSERT_EQ(p.status == Status::kAccepted, c.accepted) << '"' << c.line << '"';
    if (c.accepted) {
      EXPECT_EQ(p.values[0].text, c.text) << c.line;
    }
  }
}

}  // namespace
}  // namespace quelbix
