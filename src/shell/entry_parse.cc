#include "shell/entry_parse.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace quelbix {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

enum class NumberStatus { kOk, kBad, kOverflow };

// A number field: blanks anywhere are ignored; then an optional sign, digits
// with at most one point, and an optional exponent (E or D, either case,
// optional sign, digits). An empty field is 0.
NumberStatus ConvertNumber(std::string_view field, float& out) {
  std::string s;
  s.reserve(field.size());
  for (char c : field)
    if (!IsBlank(c)) s += c;
  if (s.empty()) {
    out = 0.0f;
    return NumberStatus::kOk;
  }
  std::size_t i = 0;
  if (s[i] == '+' || s[i] == '-') ++i;
  std::size_t mantissa_digits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (IsDigit(s[i])) {
      ++mantissa_digits;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (mantissa_digits == 0) return NumberStatus::kBad;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    s[i] = 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < s.size() && IsDigit(s[i])) {
      ++i;
      ++exponent_digits;
    }
    if (exponent_digits == 0) return NumberStatus::kBad;
  }
  if (i != s.size()) return NumberStatus::kBad;

  // strtof rounds correctly to the nearest float; it reports overflow with
  // ERANGE and an infinite result (underflow gives 0 or a tiny value, which
  // is what we want, also with ERANGE).
  errno = 0;
  char* end = nullptr;
  float value = std::strtof(s.c_str(), &end);
  if (end != s.c_str() + s.size()) return NumberStatus::kBad;
  if (std::isinf(value)) return NumberStatus::kOverflow;
  out = value;
  return NumberStatus::kOk;
}

}  // namespace

ParsedEntry ParseEntryLine(std::string_view line, std::span<const ValueKind> kinds) {
  ParsedEntry result;
  std::size_t pos = 0;
  const std::size_t n = line.size();
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    if (k > 0) {
      // The previous field must have stopped at a comma.
      if (pos >= n || line[pos] != ',') return result;
      ++pos;
    }
    EntryValue value;
    if (kinds[k] == ValueKind::kNumber) {
      std::size_t end = line.find(',', pos);
      if (end == std::string_view::npos) end = n;
      switch (ConvertNumber(line.substr(pos, end - pos), value.number)) {
        case NumberStatus::kOk: break;
        case NumberStatus::kBad: return result;
        case NumberStatus::kOverflow: result.status = ParsedEntry::Status::kOverflow; return result;
      }
      pos = end;
    } else {
      while (pos < n && IsBlank(line[pos])) ++pos;
      if (pos < n && line[pos] == '"') {
        std::size_t close = line.find('"', pos + 1);
        if (close == std::string_view::npos) {
          value.text = std::string(line.substr(pos + 1));
          pos = n;
        } else {
          value.text = std::string(line.substr(pos + 1, close - pos - 1));
          pos = close + 1;
          while (pos < n && IsBlank(line[pos])) ++pos;
          if (pos < n && line[pos] != ',') return result;
        }
      } else {
        std::size_t end = line.find(',', pos);
        if (end == std::string_view::npos) end = n;
        std::size_t last = end;
        while (last > pos && IsBlank(line[last - 1])) --last;
        value.text = std::string(line.substr(pos, last - pos));
        pos = end;
      }
    }
    result.values.push_back(std::move(value));
  }
  // Nothing but blanks may follow the last value, not even a comma.
  while (pos < n && IsBlank(line[pos])) ++pos;
  if (pos != n) {
    result.values.clear();
    return result;
  }
  result.status = ParsedEntry::Status::kAccepted;
  return result;
}

}  // namespace quelbix
