// The first step of both number formats: a float's magnitude, written out
// exactly in decimal and rounded to 16 significant digits, as printf's
// "%.15e" rounds it (to nearest, a tie to the even digit), worked out in
// whole numbers where they hold it.
#pragma once

namespace quelbix {

constexpr int kExpansionDigits = 16;

// The magnitude as d[0].d[1]...d[15] times 10 to the power exp10; d[0] is not
// '0' unless the value is zero.
struct Expansion {
  char digits[kExpansionDigits];
  int exp10 = 0;
  bool zero = true;
};

// The expansion of |value|, a finite float.
Expansion ExpandMagnitude(float value);

// Adds one at the last of the count digits; returns true when the carry runs
// out of the first digit (all digits are then '0' and a leading 1 is implied).
bool IncrementDigits(char* digits, int count);

}  // namespace quelbix
