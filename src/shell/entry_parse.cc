#include "shell/entry_parse.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace quelbix {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// How a field was taken: whole, refused, or a number beyond the float range.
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

// The first position from `pos` on that is not a blank.
std::size_t SkipBlanks(std::string_view line, std::size_t pos) {
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  return pos;
}

// Where the field from `pos` ends: at the next comma, or at the line's end.
std::size_t FieldEnd(std::string_view line, std::size_t pos) {
  const std::size_t comma = line.find(',', pos);
  return comma == std::string_view::npos ? line.size() : comma;
}

// A number field from `pos` to its comma; `pos` is left at that comma.
NumberStatus TakeNumber(std::string_view line, std::size_t& pos, float& number) {
  const std::size_t end = FieldEnd(line, pos);
  const NumberStatus status = ConvertNumber(line.substr(pos, end - pos), number);
  pos = end;
  return status;
}

// A text field: blanks before it are dropped; then either a quoted text (up
// to the closing quote, which only blanks may follow before the comma; an
// unclosed quote runs to the line's end) or the field up to its comma
// without the blanks after it. `pos` is left after the field.
NumberStatus TakeText(std::string_view line, std::size_t& pos, std::string& text) {
  pos = SkipBlanks(line, pos);
  if (pos < line.size() && line[pos] == '"') {
    const std::size_t close = line.find('"', pos + 1);
    if (close == std::string_view::npos) {
      text = std::string(line.substr(pos + 1));
      pos = line.size();
      return NumberStatus::kOk;
    }
    text = std::string(line.substr(pos + 1, close - pos - 1));
    pos = SkipBlanks(line, close + 1);
    return pos < line.size() && line[pos] != ',' ? NumberStatus::kBad : NumberStatus::kOk;
  }
  const std::size_t end = FieldEnd(line, pos);
  std::size_t last = end;
  while (last > pos && IsBlank(line[last - 1])) --last;
  text = std::string(line.substr(pos, last - pos));
  pos = end;
  return NumberStatus::kOk;
}

}  // namespace

ParsedEntry ParseEntryLine(std::string_view line, std::span<const ValueKind> kinds) {
  ParsedEntry result;
  std::size_t pos = 0;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    // Every field but the first begins after the comma that ended the one before.
    if (k > 0) {
      if (pos >= line.size() || line[pos] != ',') return result;
      ++pos;
    }
    EntryValue value;
    const NumberStatus status = kinds[k] == ValueKind::kNumber ? TakeNumber(line, pos, value.number)
                                                               : TakeText(line, pos, value.text);
    if (status == NumberStatus::kOverflow) result.status = ParsedEntry::Status::kOverflow;
    if (status != NumberStatus::kOk) return result;
    result.values.push_back(std::move(value));
  }
  // Nothing but blanks may follow the last value, not even a comma.
  if (SkipBlanks(line, pos) != line.size()) {
    result.values.clear();
    return result;
  }
  result.status = ParsedEntry::Status::kAccepted;
  return result;
}

}  // namespace quelbix
