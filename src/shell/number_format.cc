#include "shell/number_format.h"

#include "shell/decimal_expansion.h"

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Both formats start from the same place: the magnitude of the stored float,
// written out exactly and rounded to 16 significant digits
// (shell/decimal_expansion). Everything after that is done on the digit strings, never in
// floating point, so that a value such as 2.675f (stored as 2.67499995...)
// rounds the way its stored digits say.
//
// Values that are not finite never come from the program's arithmetic as it is
// stored, but they must not produce garbage either: NaN is written as 0, and
// an infinity as the largest finite float of the same sign (so it shows as
// " 3.402823E+38" or, through a picture, with the "%" of a value too wide).

namespace quelbix {
namespace {

float FiniteOrSubstitute(float value) {
  if (std::isnan(value)) return 0.0f;
  if (std::isinf(value)) return std::signbit(value) ? -FLT_MAX : FLT_MAX;
  return value;
}

// Appends the decimal exponent: sign, then at least two digits.
void AppendExponent(std::string& out, int x) {
  out += (x < 0) ? '-' : '+';
  const unsigned magnitude = static_cast<unsigned>(x < 0 ? -x : x);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u", magnitude);
  out += buf;
}

// The magnitude rounded half away from zero to a whole number of units of
// 10^-F, as a digit string without leading zeros (empty for zero): `length`
// digits, of which the first `stored` are in `digits` and the rest are zeros.
struct Scaled {
  char digits[kExpansionDigits + 1];
  int stored = 0;
  int length = 0;

  char DigitAt(int i) const { return i < stored ? digits[i] : '0'; }
};

Scaled RoundToPlaces(const Expansion& x, int places) {
  Scaled out;
  if (x.zero) return out;
  // Digits from 10^exp10 down to 10^-places.
  const int kept = x.exp10 + places + 1;
  if (kept <= 0) {
    // Everything is dropped; only the digit just after 10^-places can round
    // up, and that digit is the leading one only when kept is exactly 0.
    if (kept == 0 && x.digits[0] >= '5') {
      out.digits[0] = '1';
      out.stored = 1;
      out.length = 1;
    }
    return out;
  }
  const int from_expansion = kept < kExpansionDigits ? kept : kExpansionDigits;
  // Room for a carry into a new leading digit at digits[0].
  for (int i = 0; i < from_expansion; ++i) out.digits[i + 1] = x.digits[i];
  const bool round_up = kept < kExpansionDigits && x.digits[kept] >= '5';
  bool carried = false;
  if (round_up) carried = IncrementDigits(out.digits + 1, from_expansion);
  if (carried) {
    out.digits[0] = '1';
    out.stored = from_expansion + 1;
  } else {
    for (int i = 0; i < from_expansion; ++i) out.digits[i] = out.digits[i + 1];
    out.stored = from_expansion;
  }
  out.length = kept + (carried ? 1 : 0);
  return out;
}

struct PictureShape {
  int before = 0;  // B: characters before the point
  int places = 0;  // F: "#" after the point
  bool grouped = false;
};

PictureShape ShapeOfText(std::string_view picture) {
  PictureShape shape;
  bool after_point = false;
  for (const char c : picture) {
    if (after_point) {
      if (c == '#') ++shape.places;
    } else if (c == '.') {
      after_point = true;
    } else {
      ++shape.before;
      if (c == ',') shape.grouped = true;
    }
  }
  return shape;
}

// The shapes of the last two pictures asked for are kept (a table's rows
// ask for the same two, in turn, again and again), by their characters.
PictureShape ShapeOf(std::string_view picture) {
  struct Kept {
    std::string picture;
    PictureShape shape;
  };
  thread_local std::array<Kept, 2> kept;
  thread_local std::size_t older = 0;
  for (const Kept& k : kept)
    if (!k.picture.empty() && k.picture == picture) return k.shape;
  Kept& k = kept[older];
  older ^= 1;
  k.picture.assign(picture);
  k.shape = ShapeOfText(picture);
  return k.shape;
}

// The value in fixed form with `blanks` leading blanks.
void AppendFixed(std::string& out, const Scaled& scaled, const PictureShape& shape,
                 bool negative, int whole_digits, int blanks) {
  // Written in place, then appended once.
  const std::size_t most = static_cast<std::size_t>(blanks + 3 + whole_digits + whole_digits / 3 + shape.places);
  const std::size_t mark = out.size();
  out.resize(mark + most);
  char* const begin = out.data() + mark;
  char* p = begin;
  for (int i = 0; i < blanks; ++i) *p++ = ' ';
  if (negative) *p++ = '-';
  if (whole_digits == 0) {
    *p++ = '0';
  } else {
    for (int i = 0; i < whole_digits; ++i) {
      if (shape.grouped && i > 0 && (whole_digits - i) % 3 == 0) *p++ = ',';
      *p++ = scaled.DigitAt(i);
    }
  }
  if (shape.places > 0) {
    *p++ = '.';
    // The last F digits of the scaled number, zero-padded on the left.
    const int first = scaled.length - shape.places;
    for (int i = first; i < scaled.length; ++i) *p++ = (i < 0) ? '0' : scaled.DigitAt(i);
  }
  out.resize(mark + static_cast<std::size_t>(p - begin));
}

// The exponent form of a value far too wide for its picture:
// "% 1000.00E+07". The mantissa has B - 1 whole digits (at least one when the
// picture has no decimal places) and F decimals.
void AppendExponentForm(std::string& out, const Expansion& x, const PictureShape& shape,
                        bool negative) {
  int whole = shape.before - 1;
  if (whole < 0) whole = 0;
  if (whole == 0 && shape.places == 0) whole = 1;
  const int significant = whole + shape.places;

  char digits[kExpansionDigits];
  const int from_expansion = significant < kExpansionDigits ? significant : kExpansionDigits;
  for (int i = 0; i < from_expansion; ++i) digits[i] = x.digits[i];
  int exp10 = x.exp10;
  if (significant < kExpansionDigits && x.digits[significant] >= '5' &&
      IncrementDigits(digits, from_expansion)) {
    // 999... became 1000...: the digits are already all '0'.
    digits[0] = '1';
    ++exp10;
  }
  auto digit_at = [&](int i) { return i < from_expansion ? digits[i] : '0'; };

  out += '%';
  out += negative ? '-' : ' ';
  for (int i = 0; i < whole; ++i) out += digit_at(i);
  if (shape.places > 0) {
    out += '.';
    for (int i = whole; i < significant; ++i) out += digit_at(i);
  }
  out += 'E';
  AppendExponent(out, exp10 - (whole - 1));
}

}  // namespace

std::string NumberText(float value) {
  value = FiniteOrSubstitute(value);
  const Expansion x = ExpandMagnitude(value);
  std::string out;
  out += (value < 0.0f) ? '-' : ' ';
  if (x.zero) {
    out += '0';
    return out;
  }

  // Round the 16 digits to 7, half away from zero.
  constexpr int kShown = 7;
  char digits[kShown];
  for (int i = 0; i < kShown; ++i) digits[i] = x.digits[i];
  int exp10 = x.exp10;
  if (x.digits[kShown] >= '5' && IncrementDigits(digits, kShown)) {
    digits[0] = '1';
    ++exp10;
  }
  int n = kShown;
  while (n > 1 && digits[n - 1] == '0') --n;
  // The magnitude is the whole number digits[0..n) times 10^e.
  const int e = exp10 - (n - 1);

  if (e > 7 || e < -7 || n + e > 7) {
    out += digits[0];
    if (n > 1) {
      out += '.';
      out.append(digits + 1, static_cast<size_t>(n - 1));
    }
    out += 'E';
    AppendExponent(out, exp10);
    return out;
  }

  const int k = n + e;  // digits before the point
  if (k <= 0) {
    out += '.';
    out.append(static_cast<size_t>(-k), '0');
    out.append(digits, static_cast<size_t>(n));
  } else if (k < n) {
    out.append(digits, static_cast<size_t>(k));
    out += '.';
    out.append(digits + k, static_cast<size_t>(n - k));
  } else {
    out.append(digits, static_cast<size_t>(n));
    out.append(static_cast<size_t>(k - n), '0');
  }
  return out;
}

std::string PictureText(std::string_view picture, float value) {
  value = FiniteOrSubstitute(value);
  const PictureShape shape = ShapeOf(picture);
  const Expansion x = ExpandMagnitude(value);
  const bool negative = value < 0.0f;
  const int sign = negative ? 1 : 0;

  const Scaled scaled = RoundToPlaces(x, shape.places);
  int whole_digits = scaled.length - shape.places;
  if (whole_digits < 0) whole_digits = 0;
  const int width = whole_digits + (shape.grouped && whole_digits > 0 ? (whole_digits - 1) / 3 : 0);
  const int excess = width + sign - shape.before;

  std::string out;
  if (excess <= 0) {
    int blanks = shape.before - width - sign - (whole_digits == 0 ? 1 : 0);
    if (blanks < 0) blanks = 0;  // only for pictures with no room for "0"
    AppendFixed(out, scaled, shape, negative, whole_digits, blanks);
  } else if (excess <= 4) {
    out += '%';
    AppendFixed(out, scaled, shape, negative, whole_digits, 0);
  } else {
    AppendExponentForm(out, x, shape, negative);
  }
  return out;
}
}  // namespace quelbix
