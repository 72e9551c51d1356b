// The figures that docs/quelbix.1 (WHAT THE FIGURES MEAN) and README.md
// quote, run through the program. The rows the manual shows as screen
// excerpts are compared whole on the screen and looked up, line by line, in
// the manual itself, so that neither can change without the other.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/dialogue.h"

namespace quelbix {
namespace {

using namespace test;

std::string ReadSource(const std::string& path) {
  std::ifstream in(std::string(QUELBIX_SOURCE_DIR) + "/" + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The manual's source with the escapes of its quoted figures undone.
const std::string& Manual() {
  static const std::string manual = [] {
    std::string text = ReadSource("docs/quelbix.1");
    ReplaceAll(text, "\\-", "-");
    ReplaceAll(text, "\\&", "");
    return text;
  }();
  return manual;
}

const std::string& Readme() {
  static const std::string readme = ReadSource("README.md");
  return readme;
}

// Runs of blanks and line ends as one blank: prose is wrapped anywhere.
std::string Flowed(std::string_view text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  return out;
}

// `text` stands in `doc`, wherever its lines are broken.
::testing::AssertionResult Says(const std::string& doc, std::string_view text) {
  if (Flowed(doc).find(Flowed(text)) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "not in the text: \"" << text << "\"";
}

std::string WithoutTrailingBlanks(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

// Rows `first` to `first` + rows.size() - 1 of `screen` hold `rows`, and the
// manual quotes them in that order, each as a line of its own.
void ExpectQuotedRows(const Screen& screen, int first, const std::vector<std::string>& rows) {
  std::string quoted = "\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = first + static_cast<int>(i);
    EXPECT_EQ(screen.RowText(row), Line(rows[i])) << "row " << row << DumpScreen(screen);
    quoted += WithoutTrailingBlanks(rows[i]) + "\n";
  }
  EXPECT_NE(Manual().find(quoted), std::string::npos) << "the manual does not quote:" << quoted;
}

// Choice 1 with the four points of the example: 100 hours, a slope of .8.
Dialogue& FitTheExample(Dialogue& d) {
  return d.Enter("1").Enter("4").Enter("1, 100").Enter("2, 80").Enter("4, 64").Enter("8, 51.2");
}

std::string TwoDecimals(long double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2Lf", x);
  return text;
}

TEST(Manual, TheWorkedExampleShowsTheFiguresTheManualQuotes) {
  Dialogue d;
  Screen fit, hours, table, decision;
  FitTheExample(d).Snap(fit).Enter("n");
  d.Enter("2").Enter("n").Enter("n").Enter("10").Snap(hours).Enter("0").Enter("n");
  d.Enter("3").Enter("1").Enter("100").Enter("300").Enter("100");
  d.Enter("25").Enter("n").Enter("n").Enter("10").Enter("50").Enter("100").Enter("10").Snap(table).Enter("n");
  d.Enter("4").Enter("700");
  for (int kept = 1; kept <= 5; ++kept) d.Enter("n");
  d.Enter("200").Snap(decision).Enter("n");
  d.Enter("5");
  EXPECT_EQ(d.Run(), 0);

  ExpectQuotedRows(fit, 18, {
      "Results:",
      "",
      "        Direct labor hours for the first unit =   100",
      "                              Slope parameter =   .8",
      "                                            n =  -.3219282",
  });

  EXPECT_EQ(hours.RowText(8), Line("Direct labor hours for the first unit =  100     <== Change it? (Y/N) > n"));
  EXPECT_EQ(hours.RowText(10), Line("Slope parameter of the MPF (in decimal) =  .8   <== Change it? (Y/N) > n"));
  EXPECT_EQ(hours.RowText(12), Line("Enter the unit number (0 to stop): 10"));
  ExpectQuotedRows(hours, 16, {
      "                        Direct labor hours =   47.65099",
      "             Cumulative direct labor hours =   634.2072",
      "     Cumulative average direct labor hours =   63.42072",
  });
  EXPECT_TRUE(Says(Manual(), "47.65; units 1 to 10 take 634.2 hours between them, 63.42 on average"));

  ExpectQuotedRows(table, 5, {
      "Number of units =      100          Unit cost =   587.76",
      "Number of units =      200          Unit cost =   416.88",
      "Number of units =      300          Unit cost =   326.03",
  });
  EXPECT_EQ(table.RowText(9), Line("Try another set of data (Y/N) > "));

  ExpectQuotedRows(decision, 14, {
      "With a demand of  200 units ,",
      "",
      "    the total cost of manufacturing =  $    117,156.36",
      "    the total cost of purchasing    =  $    140,000.00",
  });
  EXPECT_EQ(decision.RowText(19), Line("For the purchase cost of $ 700 /unit, the breakeven point is at N =  110 ."));
  EXPECT_EQ(decision.RowText(20), Line("If the demand is less than this number, select the 'PURCHASE' option."));
  EXPECT_EQ(decision.RowText(21), Line("If the demand is larger than this number, select the 'MANUFACTURE' option."));
  // 2 x 100 x 10 + 50 to make the first unit; 117,156.36 / 200 on average.
  EXPECT_TRUE(Says(Manual(), "= $2050 to make, the 200 units $585.78 each on average, against $700 to buy; from 110 units"));
  EXPECT_TRUE(Says(Manual(), "the breakeven point at N = 110"));
  EXPECT_TRUE(Says(Readme(), "making costs $117,156.36, buying $140,000.00, and the breakeven point is at N = 110"));

  // Choice 5: a cleared screen and the function-key line on row 25.
  for (int r = 1; r <= 24; ++r) EXPECT_EQ(d.Row(r), Line()) << r;
  EXPECT_EQ(d.Row(25), Line("1       2       3       4       5       6       7       8       9       10"));
}

TEST(Manual, EachDoublingMultipliesTheHoursByTheSlope) {
  for (const auto& [unit, hours] : {std::pair{"2", "80"}, {"4", "64"}, {"8", "51.2"}}) {
    Dialogue d;
    d.Enter("2").Enter("100").Enter(".8").Enter(unit);
    d.Run();
    EXPECT_EQ(d.Row(15), Line(std::string("                        Direct labor hours =   ") + hours)) << d.Dump();
  }
  EXPECT_TRUE(Says(Manual(), "with 100 hours for the first unit and a slope of .8, unit 2 takes 80 hours, unit 4 64 and unit 8 51.2."));
}

// Choice 2 counts units 1 to X from .5 to X + .5, choices 3 and 4 from 0.
TEST(Manual, CumulativeHoursFromTheMidpointsAndFromZero) {
  Dialogue d;
  Screen hours, decision;
  d.Enter("2").Enter("100").Enter(".85").Enter("200").Snap(hours).Enter("0").Enter("n");
  d.Enter("4").Enter("50").Enter("n").Enter("n").Enter("1").Enter("0").Enter("0").Enter("200").Snap(decision);
  d.Run();
  EXPECT_EQ(hours.RowText(16), Line("             Cumulative direct labor hours =   7480.756")) << DumpScreen(hours);
  EXPECT_EQ(decision.RowText(16), Line("    the total cost of manufacturing =  $      7,543.17")) << DumpScreen(decision);

  // The areas and the sum with the exponent the program used.
  const long double n = d.values().ProgressExponent;
  const long double e = static_cast<float>(n + 1.0L);
  auto area = [&](long double from, long double to) { return 100.0L * (powl(to, e) - powl(from, e)) / e; };
  long double sum = 0.0L;
  for (int x = 1; x <= 200; ++x) sum += 100.0L * powl(x, n);
  EXPECT_EQ(TwoDecimals(area(0.5L, 200.5L)), "7480.76");
  EXPECT_EQ(TwoDecimals(sum), "7478.85");
  EXPECT_EQ(TwoDecimals(area(0.0L, 200.0L)), "7543.16");
  EXPECT_EQ(llroundl(area(0.0L, 200.0L) - area(0.5L, 200.5L)), 62);
  EXPECT_EQ(llroundl(area(0.0L, 0.5L)), 77);
  EXPECT_EQ(llroundl(area(200.0L, 200.5L)), 14);

  EXPECT_TRUE(Says(Manual(), "the program shows 7480.756 cumulative hours, where the 200 unit hours add up to 7478.85."));
  EXPECT_TRUE(Says(Manual(), "that is 7543.16 hours, about 62 more than choice 2 gives"));
  EXPECT_TRUE(Says(Manual(), "adds about 77 hours"));
  EXPECT_TRUE(Says(Manual(), "about 14 hours, is left out"));
  EXPECT_TRUE(Says(Manual(), "the total cost of manufacturing, $7,543.17"));
  EXPECT_TRUE(Says(Readme(), "choice 2 shows 7480.756 cumulative hours (the unit hours add up to 7478.85)"));
  EXPECT_TRUE(Says(Readme(), "choices 3 and 4 work with 7543.16"));
  EXPECT_TRUE(Says(Readme(), "shows $7,543.17"));
}

// With the values of the worked example: the interest rate swept, and
// first-unit hours too wide for the table's field.
TEST(Manual, InterestRatesAndValuesTooWideForTheirField) {
  Dialogue d;
  Screen interest, wide, wider;
  FitTheExample(d).Enter("n");
  d.Enter("3").Enter("8").Enter("100").Enter("25").Enter("n").Enter("n").Enter("10").Enter("50").Enter("100");
  d.Enter("0").Enter("20").Enter("10").Snap(interest).Enter("y");
  // The interest rate is left at 20 by the table: back to 10.
  d.Enter("3").Enter("n").Enter("n").Enter("100000").Enter("100000");
  d.Enter("n").Enter("n").Enter("n").Enter("n").Enter("y").Enter("10").Snap(wide).Enter("y");
  d.Enter("3").Enter("n").Enter("n").Enter("1e9").Enter("1e9");
  for (int kept = 1; kept <= 5; ++kept) d.Enter("n");
  d.Snap(wider).Enter("n");
  d.Run();

  EXPECT_EQ(interest.RowText(5), Line("Interest rate (%) =     0.00          Unit cost =   719.73")) << DumpScreen(interest);
  EXPECT_EQ(interest.RowText(6), Line("Interest rate (%) =    10.00          Unit cost =   587.76"));
  EXPECT_EQ(interest.RowText(7), Line("Interest rate (%) =    20.00          Unit cost =   493.27"));
  EXPECT_TRUE(Says(Manual(), "a unit costs 719.73 at 0 %, 587.76 at 10 % and 493.27 at 20 % a period."));
  EXPECT_TRUE(Says(Readme(), "719.73 at 0 %, 587.76 at 10 %"));

  EXPECT_EQ(wide.RowText(5), Line("Dir. labor hrs. for the 1st unit = %100000.00          Unit cost = %548178.31"))
      << DumpScreen(wide);
  EXPECT_EQ(wider.RowText(5), Line("Dir. labor hrs. for the 1st unit = % 1000.00E+06          Unit cost = % 5481.39E"))
      << DumpScreen(wider);
  EXPECT_EQ(wider.RowText(6), Line("+06"));
  EXPECT_TRUE(Says(Manual(), "first-unit hours of 100000 are written\n.B %100000.00\nand their unit cost\n.BR %548178.31 ;"));
  EXPECT_TRUE(Says(Manual(), "first-unit hours of 1E+09 are written\n.BR \"% 1000.00E+06\" ."));
}

TEST(Manual, ValuesAreKeptToSevenDigits) {
  Dialogue d;
  Screen fit;
  d.Enter("1").Enter("2").Enter("1, 1000").Enter("2, 800").Snap(fit);
  d.Run();
  EXPECT_EQ(fit.RowText(18), Line("        Direct labor hours for the first unit =   1000")) << DumpScreen(fit);
  EXPECT_EQ(fit.RowText(19), Line("                              Slope parameter =   .7999999"));
  EXPECT_TRUE(Says(Manual(), "the points (1, 1000) and (2, 800) give the slope parameter .7999999"));
  EXPECT_TRUE(Says(Readme(), "the fit of (1, 1000) and (2, 800) gives the slope .7999999"));

  char kept[32];
  std::snprintf(kept, sizeof kept, "%.15f", static_cast<double>(0.8f));
  EXPECT_STREQ(kept, "0.800000011920929");
  EXPECT_TRUE(Says(Manual(), "A typed .8 is kept as 0.800000011920929 and shown as .8."));
}

// The slope moves in whole thousandths; the last step from .95 lands on 1.
TEST(Manual, ASweptSlopeEndsAtOneItself) {
  Dialogue d;
  Screen table;
  d.Enter("3").Enter("4").Enter("10").Enter("10").Enter("100").Enter(".8").Enter("1").Enter(".05");
  d.Enter("10").Enter("5").Enter("50").Enter("0").Snap(table);
  d.Run();
  EXPECT_EQ(table.RowText(8), Line("Slope parameter of the MPF =     0.95          Unit cost =  1371.09")) << DumpScreen(table);
  ExpectQuotedRows(table, 9, {"Slope parameter of the MPF =     1.00          Unit cost =  1505.00"});
  EXPECT_EQ(table.RowText(11), Line("Try another set of data (Y/N) > "));
  EXPECT_EQ(d.values().SlopeParameter, 1.0f);
  EXPECT_TRUE(Says(Manual(), "and the slope parameter is 1 afterwards."));
}

}  // namespace
}  // namespace quelbix
