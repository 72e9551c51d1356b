#include "shell/decimal_expansion.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace quelbix {
namespace {

__extension__ typedef unsigned __int128 Wide;

// 5^k for k up to 44, the largest whose product with a float's 24-bit
// significand stays below 2^128.
constexpr int kMostFives = 44;
constexpr auto kFives = [] {
  std::array<Wide, kMostFives + 1> fives{};
  fives[0] = 1;
  for (int k = 1; k <= kMostFives; ++k) fives[static_cast<std::size_t>(k)] = fives[static_cast<std::size_t>(k - 1)] * 5;
  return fives;
}();

// The decimal digits of n, most significant first; returns their count.
// "00" to "99".
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

int WholeDigits(Wide n, char* out) {
  char buf[40];
  char* const end = buf + sizeof buf;
  char* p = end;
  while (n > UINT64_MAX) {
    constexpr std::uint64_t kChunk = 10'000'000'000'000'000'000u;  // 10^19
    std::uint64_t low = static_cast<std::uint64_t>(n % kChunk);
    n /= kChunk;
    for (int i = 0; i < 19; ++i, low /= 10) *--p = static_cast<char>('0' + low % 10);
  }
  // Two digits at a time.
  std::uint64_t rest = static_cast<std::uint64_t>(n);
  for (; rest >= 100; rest /= 100) {
    p -= 2;
    std::memcpy(p, &kDigitPairs[static_cast<std::size_t>(rest % 100 * 2)], 2);
  }
  if (rest >= 10) {
    p -= 2;
    std::memcpy(p, &kDigitPairs[static_cast<std::size_t>(rest * 2)], 2);
  } else if (rest != 0) {
    *--p = static_cast<char>('0' + rest);
  }
  const int count = static_cast<int>(end - p);
  std::memcpy(out, p, static_cast<std::size_t>(count));
  return count;
}

// The expansion of a positive normal float worked out exactly: the float is
// m 2^q, that is m 2^q as a whole number for q >= 0, or m 5^-q 10^q; its
// digits are rounded to 16 as printf rounds them (to nearest, a tie to the
// even digit). False where the digits do not fit in 128 bits: the smallest
// values, left to printf.
bool ExpandExactly(float magnitude, Expansion& out) {
  const auto bits = std::bit_cast<std::uint32_t>(magnitude);
  const int biased = static_cast<int>(bits >> 23);
  if (biased == 0 || biased == 255) return false;
  const std::uint64_t m = (bits & 0x7fffffu) | 0x800000u;
  const int q = biased - 150;
  if (q < -kMostFives) return false;
  const Wide n = q >= 0 ? Wide{m} << q : Wide{m} * kFives[static_cast<std::size_t>(-q)];
  char digits[40];
  const int count = WholeDigits(n, digits);
  out.exp10 = count - 1 + (q < 0 ? q : 0);
  out.zero = false;
  if (count <= kExpansionDigits) {
    for (int i = 0; i < kExpansionDigits; ++i) out.digits[i] = i < count ? digits[i] : '0';
    return true;
  }
  for (int i = 0; i < kExpansionDigits; ++i) out.digits[i] = digits[i];
  const char next = digits[kExpansionDigits];
  bool beyond = false;
  for (int i = kExpansionDigits + 1; i < count; ++i) beyond = beyond || digits[i] != '0';
  const bool odd = ((digits[kExpansionDigits - 1] - '0') & 1) != 0;
  if (next > '5' || (next == '5' && (beyond || odd))) {
    if (IncrementDigits(out.digits, kExpansionDigits)) {
      out.digits[0] = '1';
      ++out.exp10;
    }
  }
  return true;
}

}  // namespace

Expansion ExpandMagnitude(float value) {
  Expansion out;
  const double magnitude = std::fabs(static_cast<double>(value));
  if (magnitude == 0.0) {
    for (char& d : out.digits) d = '0';
    return out;
  }
  // A whole number below 2^24 (a count of units): its own digits, as the
  // exact expansion gives them.
  if (magnitude < 16777216.0 && std::floor(magnitude) == magnitude) {
    char digits[kExpansionDigits];
    const int count = WholeDigits(static_cast<std::uint64_t>(magnitude), digits);
    for (int i = 0; i < kExpansionDigits; ++i) out.digits[i] = i < count ? digits[i] : '0';
    out.exp10 = count - 1;
    out.zero = false;
    return out;
  }
  if (ExpandExactly(std::fabs(value), out)) return out;
  // Float to double is exact, and glibc's printf rounds the exact binary value
  // correctly: "d.ddddddddddddddde+XX".
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15e", magnitude);
  out.digits[0] = buf[0];
  for (int i = 1; i < kExpansionDigits; ++i) out.digits[i] = buf[i + 1];
  const char* p = buf + kExpansionDigits + 2;  // just past the 'e'
  const bool negative_exp = (*p == '-');
  ++p;
  int exp10 = 0;
  for (; *p >= '0' && *p <= '9'; ++p) exp10 = exp10 * 10 + (*p - '0');
  out.exp10 = negative_exp ? -exp10 : exp10;
  out.zero = false;
  return out;
}

bool IncrementDigits(char* digits, int count) {
  for (int i = count - 1; i >= 0; --i) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

}  // namespace quelbix
