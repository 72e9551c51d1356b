// Splitting and converting a typed entry line into the values asked for.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quelbix {

enum class ValueKind { kNumber, kText };

struct EntryValue {
  float number = 0.0f;
  std::string text;
};

struct ParsedEntry {
  enum class Status { kAccepted, kRefused, kOverflow };
  Status status = Status::kRefused;
  std::vector<EntryValue> values;  // one per kind asked for, when accepted
};

// Fields are separated by commas; there must be exactly one per kind. An
// empty field is 0 or the empty text.
ParsedEntry ParseEntryLine(std::string_view line, std::span<const ValueKind> kinds);

}  // namespace quelbix
