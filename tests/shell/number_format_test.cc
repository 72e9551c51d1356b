#include "shell/number_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "shell/decimal_expansion.h"

namespace quelbix {
namespace {

struct PlainCase {
  float value;
  const char* written;  // what WriteNumber writes: the text and one blank
  const char* first6;   // the first 6 characters of the text
};

TEST(NumberText, DocumentedTable) {
  const PlainCase cases[] = {
      {0.0f, " 0 ", " 0"},
      {-1.0f, "-1 ", "-1"},
      {0.5f, " .5 ", " .5"},
      {0.85f, " .85 ", " .85"},
      {1.0f / 3.0f, " .3333333 ", " .3333"},
      {2.0f / 3.0f, " .6666667 ", " .6666"},
      {-0.2344653f, "-.2344653 ", "-.2344"},
      {123.456f, " 123.456 ", " 123.4"},
      {12345.678f, " 12345.68 ", " 12345"},
      {1000000.0f, " 1000000 ", " 10000"},
      {1234567.0f, " 1234567 ", " 12345"},
      {12345678.0f, " 1.234568E+07 ", " 1.234"},
      {10000000.0f, " 1E+07 ", " 1E+07"},
      {0.0000001f, " .0000001 ", " .0000"},
      {0.00000015f, " 1.5E-07 ", " 1.5E-"},
      {0.01234567f, " 1.234567E-02 ", " 1.234"},
      {3.4E+38f, " 3.4E+38 ", " 3.4E+"},
  };
  for (const PlainCase& c : cases) {
    const std::string text = NumberText(c.value);
    EXPECT_EQ(text + " ", c.written) << "value " << c.value;
    EXPECT_EQ(text.substr(0, 6), c.first6) << "value " << c.value;
  }
}

struct TextCase {
  float value;
  const char* text;
};

// Rounding to 7 digits, carries, the fixed/exponent boundaries and the
// extremes of single precision.
TEST(NumberText, RoundingAndForms) {
  const TextCase cases[] = {
      {-0.0f, " 0"},                 // negative zero is zero
      {1.9999999f, " 2"},            // stored 1.99999988...: carry to 2
      {0.99999994f, " .9999999"},    // largest float below 1: no carry
      {9.9999995e-33f, " 1E-32"},    // carry into a new leading digit
      {0.49999997f, " .5"},          // 0.49999997 rounds up at the 8th digit
      {12345.675f, " 12345.67"},     // stored 12345.6748...
      {9999999.0f, " 9999999"},      // 7 digits before the point: fixed
      {99999992.0f, " 9.999999E+07"},
      {-12345678.0f, "-1.234568E+07"},
      {0.00000099999988f, " 9.999999E-07"},
      {1e-45f, " 1.401298E-45"},     // smallest denormal
      {-1e-45f, "-1.401298E-45"},
      {FLT_MAX, " 3.402823E+38"},
      {-FLT_MAX, "-3.402823E+38"},
      {1e20f, " 1E+20"},
      {100.0f, " 100"},
      {0.1f, " .1"},
      {10.0f, " 10"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << "value " << c.value;
}

struct PictureCase {
  const char* picture;
  float value;
  const char* written;
};

TEST(PictureText, DocumentedTable) {
  const PictureCase cases[] = {
      {"########", 0.0f, "       0"},
      {"########", 0.3f, "       0"},
      {"########", -0.3f, "      -0"},
      {"########", 0.7f, "       1"},
      {"########", 12.5f, "      13"},
      {"########", -12.5f, "     -13"},
      {"########", 123.7f, "     124"},
      {"########", 12345678.0f, "12345678"},
      {"########", -12345678.0f, "%-12345678"},
      {"########", 123456789.0f, "%123456792"},
      {"#####.##", 0.0f, "    0.00"},
      {"#####.##", -0.5f, "   -0.50"},
      {"#####.##", 0.125f, "    0.13"},
      {"#####.##", 0.005f, "    0.00"},
      {"#####.##", 12.345f, "   12.35"},
      {"#####.##", -12.345f, "  -12.35"},
      {"#####.##", 99.995f, "  100.00"},
      {"#####.##", -0.001f, "   -0.00"},
      {"#####.##", 12345.67f, "12345.67"},
      {"#####.##", -12345.67f, "%-12345.67"},
      {"#####.##", 1234567.0f, "%1234567.00"},
      {"#####.##", 1.0E+10f, "% 1000.00E+07"},
      {"#,#########.##", 0.0f, "          0.00"},
      {"#,#########.##", -0.25f, "         -0.25"},
      {"#,#########.##", 1000.0f, "      1,000.00"},
      {"#,#########.##", 1234567.875f, "  1,234,567.88"},
      {"#,#########.##", -1234567.5f, " -1,234,567.50"},
      {"#,#########.##", 123456789.0f, "123,456,792.00"},
      {"#,#########.##", 1234567890.0f, "%1,234,567,936.00"},
  };
  for (const PictureCase& c : cases) {
    EXPECT_EQ(PictureText(c.picture, c.value), c.written)
        << "picture " << c.picture << " value " << c.value;
  }
}

// Half away from zero on the stored digits, carries into a new digit, and the
// signs of values that round to zero.
TEST(PictureText, RoundingOnStoredDigits) {
  const PictureCase cases[] = {
      {"#####.##", 2.675f, "    2.67"},  // stored 2.67499995...
      {"########", 2.5f, "       3"},
      {"########", -2.5f, "      -3"},
      {"########", 0.5f, "       1"},
      {"########", 0.49999997f, "       0"},
      {"#####.##", 0.99999994f, "    1.00"},  // carry from no whole digit to one
      {"########", 99999.99f, "  100000"},     // stored 99999.9921875
      {"#####.##", 99999.99f, "99999.99"},
      {"#####.##", -0.0f, "    0.00"},       // negative zero has no sign
      {"########", -0.0f, "       0"},
      {"#####.##", -0.004f, "   -0.00"},
      {"#####.##", -0.005f, "   -0.00"},      // stored just below 0.005
      {"#####.##", -0.0050000004f, "   -0.01"},
      {"#####.##", 1e-45f, "    0.00"},
      {"#####.##", -1e-45f, "   -0.00"},
      {"#,#########.##", 999.995f, "        999.99"},  // stored 999.9949951...
      {"#,#########.##", 999.99506f, "      1,000.00"},
      {"#,#########.##", 123.0f, "        123.00"},
      {"#,#########.##", -999999.94f, "   -999,999.94"},
  };
  for (const PictureCase& c : cases) {
    EXPECT_EQ(PictureText(c.picture, c.value), c.written)
        << "picture " << c.picture << " value " << c.value;
  }
}

// Up to 4 places too many: "%" and the whole value; more: "%" and the
// exponent form, its mantissa rounded at its last digit.
TEST(PictureText, TooWideForThePicture) {
  const PictureCase cases[] = {
      {"#####.##", 123456.0f, "%123456.00"},  // 1 place too many
      {"#####.##", -123456.0f, "%-123456.00"},
      {"#####.##", 999999.94f, "%999999.94"},
      {"#####.##", 123456792.0f, "%123456792.00"},  // 4 too many
      {"#####.##", 1234567936.0f, "% 1234.57E+06"},  // 5 too many
      {"#####.##", -1.0E+10f, "%-1000.00E+07"},
      {"#####.##", -12345678.0f, "%-12345678.00"},
      {"#####.##", -123456792.0f, "%-1234.57E+05"},  // the sign makes it 5
      {"#####.##", 9999998976.0f, "% 1000.00E+07"},  // carry in the mantissa
      {"########", 999999936.0f, "%999999936"},
      {"########", 9.9999999e12f, "% 1000000E+07"},  // stored 9999999827968: carry
      {"########", -1234567954432.0f, "%-1234568E+06"},
      {"########", FLT_MAX, "% 3402823E+32"},
      {"#,#########.##", 12345678848.0f, "%12,345,678,848.00"},
      {"#,#########.##", -12345678848.0f, "%-12,345,678,848.00"},
      {"#,#########.##", 999999995904.0f, "%999,999,995,904.00"},  // 4 too many
      {"#,#########.##", 9999999827968.0f, "% 9999999827.97E+03"},
      {"#,#########.##", FLT_MAX, "% 3402823466.39E+29"},
      {"#,#########.##", -FLT_MAX, "%-3402823466.39E+29"},
  };
  for (const PictureCase& c : cases) {
    EXPECT_EQ(PictureText(c.picture, c.value), c.written)
        << "picture " << c.picture << " value " << c.value;
  }
}

// Every format starts from the magnitude's exact value rounded to 16
// significant digits. Worked out in whole numbers, it must be what printf
// gives for the same float: over floats of every size, and over a stretch
// from 1024 on, where every other float's 17th digit is a 5 and the last
// (a tie, to the even digit).
TEST(DecimalExpansion, IsPrintfsSixteenDigits) {
  // The expansion as printf writes it, "d.ddddddddddddddde+XX".
  auto text = [](const Expansion& x) {
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", x.exp10 < 0 ? '-' : '+', x.exp10 < 0 ? -x.exp10 : x.exp10);
    return std::string(x.digits, 1) + "." + std::string(x.digits + 1, kExpansionDigits - 1) + exponent;
  };
  auto DecimalExpansion = [&](float v) { return text(ExpandMagnitude(v)); };
  auto printf_expansion = [](float v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15e", std::fabs(static_cast<double>(v)));
    return std::string(buf);
  };
  int checked = 0;
  auto check = [&](std::uint32_t bits) {
    const float v = std::bit_cast<float>(bits);
    ASSERT_EQ(DecimalExpansion(v), printf_expansion(v)) << "bits " << std::hex << bits;
    ASSERT_EQ(DecimalExpansion(-v), printf_expansion(v)) << "bits " << std::hex << bits;
    ++checked;
  };
  for (std::uint64_t bits = 1; bits <= 0x7f7fffffu; bits += 9973) check(static_cast<std::uint32_t>(bits));
  const std::uint32_t from_1024 = std::bit_cast<std::uint32_t>(1024.0f);
  for (std::uint32_t bits = from_1024; bits < from_1024 + 4096; ++bits) check(bits);
  for (float v : {0.005f, 0.125f, 2.675f, 99.995f, 1.0f, 16777216.0f, FLT_MAX, FLT_MIN, 1e-7f, 1.5e-7f}) check(std::bit_cast<std::uint32_t>(v));
  EXPECT_EQ(DecimalExpansion(0.0f), "0.000000000000000e+00");
  EXPECT_GT(checked, 200000);
}

// The program never writes a value that is not finite; should one arrive,
// NaN is written as 0 and an infinity as the largest float of its sign.
TEST(NonFiniteValues, WrittenAsZeroOrLargestFloat) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(NumberText(nan), " 0");
  EXPECT_EQ(NumberText(inf), " 3.402823E+38");
  EXPECT_EQ(NumberText(-inf), "-3.402823E+38");
  EXPECT_EQ(PictureText("#####.##", nan), "    0.00");
  EXPECT_EQ(PictureText("#####.##", inf), "% 3402.82E+35");
  EXPECT_EQ(PictureText("#####.##", -inf), "%-3402.82E+35");
}

}  // namespace
}  // namespace quelbix
