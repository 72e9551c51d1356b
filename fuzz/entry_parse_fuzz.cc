// Any line and any list of value kinds: ParseEntryLine gives accepted values
// or a refusal, never a crash or undefined behaviour, and agrees with a
// plain reading of the entry rules written out again here, field by field.
//
// Input: the first byte chooses the kinds (count = byte % 5, then one bit per
// kind from bit 3 up: 0 a number, 1 a text); the rest is the line.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "shell/entry_parse.h"

namespace quelbix {
namespace {

// Turns fuzzer bytes into a list of value kinds and an entry line, runs ParseEntryLine on them,
// and aborts when the result breaks a rule. General checks on count, finiteness and text come
// first, because the field checkers index got.values and rely on its size. Then a line asking only
// for numbers, or for one text, is worked out a second time and compared with the parser's result.
// A mismatch goes to Fail, which prints the line and aborts so that the fuzzer records the input.
[[noreturn]] void Fail(const char* what, std::string_view line) {
  std::fprintf(stderr, "entry_parse_fuzz: %s\nline: \"", what);
  for (unsigned char c : line) {
    // Since c is unsigned, a byte such as 0xff prints as \xff and not as a sign-extended value.
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') std::fputc(c, stderr);
    else std::fprintf(stderr, "\\x%02x", c);
  }
  std::fprintf(stderr, "\"\n");
  std::abort();
}

bool Blank(char c) { return c == ' ' || c == '\t'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

enum class Field { kOk, kBad, kOverflow };

// One number field: blanks ignored anywhere; sign, digits with at most one
// point, an optional exponent (E or D, sign, digits); empty is 0.
Field ReferenceNumber(std::string_view field, float& out) {
  std::string s;
  for (char c : field)
    if (!Blank(c)) s += c;
  out = 0.0f;
  if (s.empty()) return Field::kOk;
  std::size_t i = 0;
  if (s[i] == '+' || s[i] == '-') ++i;
  // At least one digit is needed, on either side of the point: "5." and ".5" pass, "." and "+" are
  // bad.
  std::size_t digits = 0, points = 0;
  while (i < s.size() && (Digit(s[i]) || s[i] == '.')) {
    if (s[i] == '.') ++points;
    else ++digits;
    ++i;
  }
  if (digits == 0 || points > 1) return Field::kBad;
  // strchr also matches the terminating zero of its list, so a zero byte in the field needs its
  // own test.
  if (i < s.size() && std::strchr("EeDd", s[i]) != nullptr && s[i] != '\0') {
    // strtof knows no D exponent: "1D3" becomes "1e3" and gives 1000.
    s[i] = 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < s.size() && Digit(s[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return Field::kBad;
  }
  // Leftover characters make the field bad, so strtof below sees only plain decimal text, never
  // its own "inf", "nan" or hex forms.
  if (i != s.size()) return Field::kBad;
  out = std::strtof(s.c_str(), nullptr);
  // "1e39" is beyond the float range and comes back infinite; a tiny "1e-60" becomes 0 and is kOk.
  if (std::isinf(out)) return Field::kOverflow;
  return Field::kOk;
}

// Comparing bytes tells -0 from 0, which == would not.
bool SameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Lines that ask only for numbers: fields split at every comma.
void CheckNumbers(std::string_view line, std::size_t count, const ParsedEntry& got) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = line.find(',', start);
    // An empty line still gives one empty field, and "1," gives two, the second read as 0.
    fields.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  ParsedEntry::Status want = ParsedEntry::Status::kAccepted;
  std::vector<float> numbers;
  // The first faulty field decides the status, and fields past count are not read.
  for (std::size_t k = 0; k < count && k < fields.size(); ++k) {
    float v = 0.0f;
    Field f = ReferenceNumber(fields[k], v);
    if (f == Field::kBad) { want = ParsedEntry::Status::kRefused; break; }
    if (f == Field::kOverflow) { want = ParsedEntry::Status::kOverflow; break; }
    numbers.push_back(v);
  }
  // A wrong field count matters only once the fields read are good: for one number, "1e39,2" is an
  // overflow but "1,2" is refused.
  if (want == ParsedEntry::Status::kAccepted && fields.size() != count) want = ParsedEntry::Status::kRefused;
  if (got.status != want) Fail("number entry: status differs from the entry rules", line);
  if (want != ParsedEntry::Status::kAccepted) return;
  for (std::size_t k = 0; k < count; ++k)
    if (!SameFloat(got.values[k].number, numbers[k])) Fail("number entry: value differs from the nearest float", line);
}

// A line that asks for one text.
void CheckOneText(std::string_view line, const ParsedEntry& got) {
  std::size_t pos = 0;
  while (pos < line.size() && Blank(line[pos])) ++pos;
  bool ok = true;
  std::string text;
  // Inside quotes commas and blanks are kept, and a missing closing quote takes the rest of the
  // line. Only blanks may follow a closing quote.
  if (pos < line.size() && line[pos] == '"') {
    std::size_t close = line.find('"', pos + 1);
    if (close == std::string_view::npos) {
      text = line.substr(pos + 1);
    } else {
      text = line.substr(pos + 1, close - pos - 1);
      for (std::size_t i = close + 1; i < line.size(); ++i)
        if (!Blank(line[i])) ok = false;
    }
  } else if (line.find(',', pos) != std::string_view::npos) {
    ok = false;
  } else {
    // Without quotes the trailing blanks are dropped, so a blank line is accepted as an empty
    // text.
    std::size_t last = line.size();
    while (last > pos && Blank(line[last - 1])) --last;
    text = line.substr(pos, last - pos);
  }
  if ((got.status == ParsedEntry::Status::kAccepted) != ok) Fail("text entry: accepted differs from the entry rules", line);
  if (got.status == ParsedEntry::Status::kOverflow) Fail("text entry: overflow without a number", line);
  // values[0] exists here: ok now means accepted, and the caller has checked the count.
  if (ok && got.values[0].text != text) Fail("text entry: text differs from the entry rules", line);
}

}  // namespace
}  // namespace quelbix

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quelbix;
  if (size == 0) return 0;
  const std::size_t count = data[0] % 5;
  std::vector<ValueKind> kinds;
  bool numbers_only = true;
  for (std::size_t k = 0; k < count; ++k) {
    // Byte 42 (binary 101010) gives 42 % 5 = 2 kinds: bit 3 is set, a text, and bit 4 is clear, a
    // number.
    bool text = ((data[0] >> (3 + k)) & 1) != 0;
    kinds.push_back(text ? ValueKind::kText : ValueKind::kNumber);
    if (text) numbers_only = false;
  }
  std::string_view line(reinterpret_cast<const char*>(data + 1), size - 1);

  ParsedEntry got = ParseEntryLine(line, kinds);

  if (got.status == ParsedEntry::Status::kAccepted) {
    if (got.values.size() != kinds.size()) Fail("accepted with a value count other than the kinds asked for", line);
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      const EntryValue& v = got.values[k];
      if (kinds[k] == ValueKind::kNumber && !std::isfinite(v.number)) Fail("accepted a number that is not finite", line);
      if (kinds[k] == ValueKind::kText && line.find(v.text) == std::string_view::npos)
        Fail("accepted a text that is not part of the line", line);
    }
  }
  if (count == 0) {
    bool blank = line.find_first_not_of(" \t") == std::string_view::npos;
    if ((got.status == ParsedEntry::Status::kAccepted) != blank) Fail("no kinds: accepted differs from a blank line", line);
  }
  // Mixed kinds and several texts get only the general checks above.
  if (count > 0 && numbers_only) CheckNumbers(line, count, got);
  if (count == 1 && !numbers_only) CheckOneText(line, got);
  return 0;
}
