// The figures that docs/quelbix.1 and README.md quote, run through the
// program: each test shows a figure on the screen (or works it out the way
// the documents say) and finds that figure quoted in the document, as a
// number of its own. Nothing of the prose is checked, so that it can be
// worded anew without a test failing; the rows the manual shows as screen
// excerpts are compared whole, on the screen and line by line in the
// manual.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/number_format.h"
#include "support/dialogue.h"
#include "support/item_cost_keys.h"
#include "support/rows.h"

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

// A character that would make a longer number of the figure before or
// after it.
bool PartOfANumber(const std::string& doc, std::size_t at) {
  const auto digit = [&](std::size_t i) { return i < doc.size() && std::isdigit(static_cast<unsigned char>(doc[i])); };
  if (digit(at)) return true;
  return (doc[at] == '.' || doc[at] == ',') && digit(at + 1);
}

// `figure` stands in `doc` as a number of its own ("80" is not quoted by
// "7480.756" nor by "80.5").
::testing::AssertionResult Quotes(const std::string& doc, std::string_view figure) {
  for (std::size_t at = doc.find(figure); at != std::string::npos; at = doc.find(figure, at + 1)) {
    const std::size_t end = at + figure.size();
    const bool starts = at == 0 || !(std::isdigit(static_cast<unsigned char>(doc[at - 1])) ||
                                     ((doc[at - 1] == '.' || doc[at - 1] == '-') && std::isdigit(static_cast<unsigned char>(figure[0]))));
    if (starts && (end >= doc.size() || !PartOfANumber(doc, end))) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the figure " << figure << " is not quoted";
}

// Every one of `figures` stands in `doc`.
void ExpectQuoted(const std::string& doc, const std::vector<std::string>& figures) {
  for (const std::string& figure : figures) EXPECT_TRUE(Quotes(doc, figure));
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

// The working values the fit leaves for the item cost: 100 hours and .8
// (kept there with "n"), the rest not given yet.
constexpr WorkingValues kFitted{.FirstUnitHours = 100, .SlopeParameter = 0.8f};

// The item cost example of the manual after the fit: 25 a period, $10 an
// hour, $50 of materials, 100 % burden, 10 % interest.
WorkingValues ManualItemCost() {
  WorkingValues v = kFitted;
  v.UnitsToProduce = 100;
  v.ProductionRate = 25;
  v.LaborRate = 10;
  v.MaterialCost = 50;
  v.BurdenRatePercent = 100;
  v.InterestRatePercent = 10;
  return v;
}

// A one-period example: 100 hours at .8, 10 a period, $10 an hour, $5 of
// materials, 50 % burden, no interest.
WorkingValues OnePeriodExample(float UnitsToProduce) {
  return {.FirstUnitHours = 100, .SlopeParameter = 0.8f, .UnitsToProduce = UnitsToProduce, .ProductionRate = 10,
          .LaborRate = 10, .MaterialCost = 5, .BurdenRatePercent = 50, .InterestRatePercent = 0};
}

std::string TwoDecimals(long double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2Lf", x);
  return text;
}

// The manual and the README quote the shell's texts as the program writes
// them (shell/texts.h), so that a changed text shows where they no longer do.
TEST(Manual, TheDocumentsQuoteTheShellsTextsAsTheProgramWritesThem) {
  for (const std::string& text : {kOptionsPrompt, kChangeIt, kTryAnother, kHitAnyKey, kBreak, kRedoFromStart,
                                  kChoicePrompt, kOverflow, kResults})
    EXPECT_NE(Manual().find(text), std::string::npos) << "the manual does not quote: " << text;
  for (const std::string& text : {kTitle, kOptionsPrompt, kChangeIt, kBreak, kChoicePrompt})
    EXPECT_NE(Readme().find(text), std::string::npos) << "the README does not quote: " << text;
}

TEST(Manual, TheWorkedExampleShowsTheFiguresTheManualQuotes) {
  Dialogue d;
  Screen fit, hours, table, decision;
  FitTheExample(d).Snap(fit).Enter("n");
  d.Enter("2").Enter("n").Enter("n").Enter("10").Snap(hours).Enter("0").Enter("n");
  d.Enter("3").EnterEach(ItemCostEntries({&WorkingValues::UnitsToProduce, {"100", "300", "100"}}, ManualItemCost(), kFitted));
  d.Snap(table).Enter("n");
  d.Enter("4").Enter("700");
  for (int kept = 1; kept <= 5; ++kept) d.Enter("n");
  d.Enter("200").Snap(decision).Enter("n");
  d.Enter("5");
  EXPECT_EQ(d.Run(), 0);

  ExpectQuotedRows(fit, 18, {
      kResults,
      "",
      "        Direct labor hours for the first unit =   100",
      "                              Slope parameter =   .8",
      "                                            n =  -.3219282",
  });

  EXPECT_EQ(hours.RowText(8), Line("Direct labor hours for the first unit =  100     " + kChangeIt + "n"));
  EXPECT_EQ(hours.RowText(10), Line("Slope parameter of the MPF (in decimal) =  .8   " + kChangeIt + "n"));
  EXPECT_EQ(hours.RowText(12), Line("Enter the unit number (0 to stop): 10"));
  ExpectQuotedRows(hours, 16, {
      "                        Direct labor hours =   47.65099",
      "             Cumulative direct labor hours =   634.2072",
      "     Cumulative average direct labor hours =   63.42072",
  });
  // The same to four digits.
  ExpectQuoted(Manual(), {"47.65", "634.2", "63.42"});

  ExpectQuotedRows(table, 5, {
      "Number of units =      100          Unit cost =   587.76",
      "Number of units =      200          Unit cost =   416.88",
      "Number of units =      300          Unit cost =   326.03",
  });
  EXPECT_EQ(table.RowText(9), Line(kTryAnother));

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
  EXPECT_EQ(TwoDecimals(117156.36L / 200), "585.78");
  ExpectQuoted(Manual(), {"2050", "585.78", "700", "110"});
  ExpectQuoted(Readme(), {"117,156.36", "140,000.00", "110", "700", "200"});

  // Choice 5: a cleared screen and the function-key line on row 25.
  for (int r = 1; r <= 24; ++r) EXPECT_EQ(d.Row(r), Line()) << r;
  EXPECT_EQ(d.Row(25), Line(kKeyLine));
}

TEST(Manual, EachDoublingMultipliesTheHoursByTheSlope) {
  for (const auto& [unit, hours] : {std::pair{"2", "80"}, {"4", "64"}, {"8", "51.2"}}) {
    Dialogue d;
    d.Enter("2").Enter("100").Enter(".8").Enter(unit);
    d.Run();
    EXPECT_EQ(d.Row(15), Line(std::string("                        Direct labor hours =   ") + hours)) << d.Dump();
  }
  ExpectQuoted(Manual(), {"80", "64", "51.2"});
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

  ExpectQuoted(Manual(), {"7480.756", "7478.85", "7543.16", "62", "77", "14", "7,543.17"});
  ExpectQuoted(Readme(), {"7480.756", "7478.85", "7543.16", "7,543.17"});
}

// At a slope of .5 choice 2 shows the limit of its formula.
TEST(Manual, HoursAtASlopeOfHalf) {
  Dialogue d;
  d.Enter("2").Enter("12").Enter(".5").Enter("10");
  d.Run();
  EXPECT_EQ(d.Row(15), Line("                        Direct labor hours =   1.2")) << d.Dump();
  EXPECT_EQ(d.Row(16), Line("             Cumulative direct labor hours =   36.53427"));
  EXPECT_EQ(d.Row(17), Line("     Cumulative average direct labor hours =   3.653427"));
  EXPECT_EQ(TwoDecimals(12.0L * logl(10.5L / 0.5L)), "36.53");
  ExpectQuoted(Manual(), {"12", "1.2", "36.53427", "3.653427"});
  ExpectQuoted(Readme(), {"36.53427"});
}

// Above a slope of 1 making is the cheaper option below the breakeven.
TEST(Manual, ASlopeAboveOneTurnsTheAdviceRound) {
  Dialogue d;
  Screen decision;
  d.Enter("4").Enter("3000").Enter("100").Enter("1.1").Enter("10").Enter("50").Enter("100").Enter("20").Snap(decision);
  d.Run();
  EXPECT_EQ(decision.RowText(16), Line("    the total cost of manufacturing =  $     54,088.87")) << DumpScreen(decision);
  EXPECT_EQ(decision.RowText(17), Line("    the total cost of purchasing    =  $     60,000.00"));
  EXPECT_EQ(decision.RowText(19), Line("For the purchase cost of $ 3000 /unit, the breakeven point is at N =  43 ."));
  EXPECT_EQ(decision.RowText(20), Line("If the demand is less than this number, select the 'MANUFACTURE' option."));
  ExpectQuoted(Manual(), {"3000", "100", "1.1", "50", "20", "54,088.87", "60,000.00", "43"});
}

// A running sum past the upper limit by a rounding error: the last row is
// at the limit.
TEST(Manual, ASweepEndsAtItsUpperLimit) {
  Dialogue d;
  Screen table;
  FitTheExample(d).Enter("n");
  d.Enter("3").EnterEach(ItemCostEntries({&WorkingValues::LaborRate, {".6", "1", ".1"}}, ManualItemCost(), kFitted));
  d.Snap(table);
  d.Run();
  EXPECT_EQ(table.RowText(9).substr(0, 28), "Direct labor cost =     1.00") << DumpScreen(table);
  EXPECT_EQ(table.RowText(11), Line(kTryAnother));
  EXPECT_EQ(d.values().LaborRate, 1.0f);
  // .6 and four steps of .1, each sum kept as a float: the float after 1.
  float sum = 0.6f;
  for (int step = 0; step < 4; ++step) sum = static_cast<float>(static_cast<long double>(sum) + 0.1f);
  EXPECT_EQ(sum, std::nextafter(1.0f, 2.0f));
  EXPECT_EQ(TwoDecimals(sum * 1e7L), "10000001.19");
  ExpectQuoted(Manual(), {".6", "1", ".1", "1.0000001", ".99", ".9"});
}

// With the values of the worked example: the interest rate swept, and
// first-unit hours too wide for the table's field.
TEST(Manual, InterestRatesAndValuesTooWideForTheirField) {
  Dialogue d;
  Screen interest, wide, wider;
  FitTheExample(d).Enter("n");
  constexpr auto kInterest = &WorkingValues::InterestRatePercent;
  constexpr auto kFirstUnit = &WorkingValues::FirstUnitHours;
  WorkingValues v = ManualItemCost();
  d.Enter("3").EnterEach(ItemCostEntries({kInterest, {"0", "20", "10"}}, v, kFitted)).Snap(interest).Enter("y");
  // The interest rate is left at 20 by the table: back to 10.
  WorkingValues left = v;
  left.InterestRatePercent = 20;
  d.EnterEach(ItemCostEntries({kFirstUnit, {"100000", "100000"}}, v, left)).Snap(wide).Enter("y");
  v.FirstUnitHours = 100000;
  d.EnterEach(ItemCostEntries({kFirstUnit, {"1e9", "1e9"}}, v, v)).Snap(wider).Enter("n");
  d.Run();

  EXPECT_EQ(interest.RowText(5), Line("Interest rate (%) =     0.00          Unit cost =   719.73")) << DumpScreen(interest);
  EXPECT_EQ(interest.RowText(6), Line("Interest rate (%) =    10.00          Unit cost =   587.76"));
  EXPECT_EQ(interest.RowText(7), Line("Interest rate (%) =    20.00          Unit cost =   493.27"));
  ExpectQuoted(Manual(), {"719.73", "587.76", "493.27"});
  ExpectQuoted(Readme(), {"719.73", "587.76"});

  EXPECT_EQ(wide.RowText(5), Line("Dir. labor hrs. for the 1st unit = %100000.00          Unit cost = %548178.31"))
      << DumpScreen(wide);
  EXPECT_EQ(wider.RowText(5), Line("Dir. labor hrs. for the 1st unit = % 1000.00E+06          Unit cost = % 5481.39E"))
      << DumpScreen(wider);
  EXPECT_EQ(wider.RowText(6), Line("+06"));
  ExpectQuoted(Manual(), {"%100000.00", "%548178.31", "% 1000.00E+06"});
}

TEST(Manual, ValuesAreKeptToSevenDigits) {
  Dialogue d;
  Screen fit;
  d.Enter("1").Enter("2").Enter("1, 1000").Enter("2, 800").Snap(fit);
  d.Run();
  EXPECT_EQ(fit.RowText(18), Line("        Direct labor hours for the first unit =   1000")) << DumpScreen(fit);
  EXPECT_EQ(fit.RowText(19), Line("                              Slope parameter =   .7999999"));
  for (const std::string* doc : {&Readme(), &Manual()}) ExpectQuoted(*doc, {"1000", "800", ".7999999"});

  char kept[32];
  std::snprintf(kept, sizeof kept, "%.15f", static_cast<double>(0.8f));
  EXPECT_STREQ(kept, "0.800000011920929");
  ExpectQuoted(Manual(), {"0.800000011920929"});
}

// The number text without its sign blank.
std::string Shown(float value) {
  std::string text = NumberText(value);
  if (text.starts_with(' ')) text.erase(0, 1);
  return text;
}

// How many units of the last digit `a` and `b`, shown with as many decimals,
// are apart.
long StepsApart(const std::string& a, const std::string& b) {
  const std::size_t decimals = a.size() - a.find('.') - 1;
  return std::lround((std::stold(a) - std::stold(b)) * powl(10.0L, static_cast<long double>(decimals)));
}

// Each of the fit's sums is stored as a float: against a fit in double
// precision of the same points the results are off by many units of their
// last digit.
TEST(Manual, AFitKeepsItsSumsAsFloats) {
  const std::vector<std::pair<double, double>> points = {{7.5, 606.9}, {25, 465.4}, {12, 549.3}, {20, 480.8},
                                                         {8, 603.7},   {15, 511.3}, {30, 455.1}};
  Dialogue d;
  Screen fit;
  d.Enter("1").Enter(std::to_string(points.size()));
  for (const auto& [unit, hours] : points) {
    char typed[32];
    std::snprintf(typed, sizeof typed, "%g, %g", unit, hours);
    d.Enter(typed);
  }
  d.Snap(fit);
  d.Run();

  // The same least squares in double precision, from the same typed floats.
  double sum_x = 0, sum_y = 0;
  for (const auto& [unit, hours] : points) {
    sum_x += std::log(static_cast<double>(static_cast<float>(unit)));
    sum_y += std::log(static_cast<double>(static_cast<float>(hours)));
  }
  const double mean = sum_x / static_cast<double>(points.size());
  double squares = 0, cross = 0;
  for (const auto& [unit, hours] : points) {
    const double deviation = std::log(static_cast<double>(static_cast<float>(unit))) - mean;
    squares += deviation * deviation;
    cross += std::log(static_cast<double>(static_cast<float>(hours))) * deviation;
  }
  const double n = cross / squares;
  const double first_unit = std::exp((sum_y - n * sum_x) / static_cast<double>(points.size()));

  const std::string shown_first_unit = Shown(d.values().FirstUnitHours);
  const std::string shown_n = Shown(d.values().ProgressExponent);
  EXPECT_EQ(fit.RowText(20), Line("        Direct labor hours for the first unit =   " + shown_first_unit)) << DumpScreen(fit);
  EXPECT_EQ(fit.RowText(22), Line("                                            n =  " + shown_n));
  const std::string double_first_unit = Shown(static_cast<float>(first_unit));
  const std::string double_n = Shown(static_cast<float>(n));
  const long first_unit_steps = StepsApart(shown_first_unit, double_first_unit);
  const long n_steps = StepsApart(shown_n, double_n);
  EXPECT_GE(std::labs(first_unit_steps), 10) << shown_first_unit << " against " << double_first_unit;
  for (const std::string* doc : {&Readme(), &Manual()}) {
    ExpectQuoted(*doc, {shown_first_unit, shown_n, double_first_unit, double_n, std::to_string(std::labs(first_unit_steps)),
                        std::to_string(std::labs(n_steps))});
  }
}

// The slope moves in whole thousandths; the last step from .95 lands on 1.
TEST(Manual, ASweptSlopeEndsAtOneItself) {
  Dialogue d;
  Screen table;
  d.Enter("3").EnterEach(ItemCostEntries({&WorkingValues::SlopeParameter, {".8", "1", ".05"}}, OnePeriodExample(10)));
  d.Snap(table);
  d.Run();
  EXPECT_EQ(table.RowText(8), Line("Slope parameter of the MPF =     0.95          Unit cost =  1371.09")) << DumpScreen(table);
  ExpectQuotedRows(table, 9, {"Slope parameter of the MPF =     1.00          Unit cost =  1505.00"});
  EXPECT_EQ(table.RowText(11), Line(kTryAnother));
  EXPECT_EQ(d.values().SlopeParameter, 1.0f);

}

// A row after the first is computed at the row before, set to its nearest
// thousandth, plus the step: a step of .0001 from .7 gives a second row
// at .7001, shown as 0.70 with a unit cost of its own, and then no more.
// The manual quotes the costs at no interest and at the example's 10 %.
TEST(Manual, ASweptSlopeRowIsComputedAtItsLabelOnlyOnWholeHundredths) {
  for (const char* interest : {"0", "10"}) {
    SCOPED_TRACE(interest);
    Dialogue d;
    Screen table;
    WorkingValues v = OnePeriodExample(100);
    v.InterestRatePercent = std::strtof(interest, nullptr);
    d.Enter("3").EnterEach(ItemCostEntries({&WorkingValues::SlopeParameter, {".7", ".8", ".0001"}}, v));
    d.Snap(table);
    d.Run();
    const std::string first = table.RowText(5);
    const std::string second = table.RowText(6);
    EXPECT_EQ(first.substr(0, 37), "Slope parameter of the MPF =     0.70") << DumpScreen(table);
    EXPECT_EQ(second.substr(0, 37), first.substr(0, 37));
    EXPECT_EQ(table.RowText(7), Line("No result: the step size does not move the value past this row."));
    const std::string first_cost = first.substr(59, 8);
    const std::string second_cost = second.substr(59, 8);
    EXPECT_NE(first_cost, second_cost);
    EXPECT_EQ(d.values().SlopeParameter, 0.7001f);
    ExpectQuoted(Manual(), {".0001", "0.70", first_cost.substr(first_cost.find_first_not_of(' ')),
                            second_cost.substr(second_cost.find_first_not_of(' ')), ".7001"});
  }
}

}  // namespace
}  // namespace quelbix
