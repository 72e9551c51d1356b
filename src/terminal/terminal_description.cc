#include "terminal/terminal_description.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>

namespace quelbix {
namespace {

// The compiled format: a header of six little-endian 16-bit numbers (the
// magic number, then the sizes of the names, the booleans, the numbers, the
// string offsets and the string table), the names, one byte per boolean, a
// pad byte to an even offset, the numbers (2 bytes each in the older
// format, 4 in the newer), one 16-bit offset per string (negative: absent).
constexpr int kMagicShortNumbers = 0432;
constexpr int kMagicLongNumbers = 01036;
constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kLargestFile = 1 << 20;

// Capabilities by their place in the standard order.
constexpr std::size_t kHardCopy = 7;   // boolean "hc"
constexpr std::size_t kBce = 28;       // boolean "bce"
constexpr std::size_t kCursorAddress = 10;  // string "cup"

int Short(const std::string& data, std::size_t at) {
  auto lo = static_cast<unsigned char>(data[at]);
  auto hi = static_cast<unsigned char>(data[at + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

// The extended capabilities, after the string table at the next even
// offset: a header of five 16-bit numbers (the counts of booleans, numbers
// and strings, the count of string offsets, the size of their table), the
// booleans, a pad byte to an even offset, the numbers, then the offsets:
// first those of the string values, then those of all the names (the
// booleans', the numbers', the strings'), into one table that holds the
// values and, after the last value, the names.
struct ExtendedSection {
  const std::string& data;
  std::size_t number_size;
  std::size_t offsets_at = 0;
  std::size_t table_at = 0;
  std::size_t table_end = 0;
  int booleans = 0;
  int numbers = 0;
  int strings = 0;

  // The text at `offset` of the table, if it ends inside it.
  std::optional<std::string_view> Text(std::size_t from) const {
    if (from >= table_end - table_at) return std::nullopt;
    const std::string_view rest(data.data() + table_at + from, table_end - table_at - from);
    const std::size_t end = rest.find('\0');
    if (end == std::string_view::npos) return std::nullopt;
    return rest.substr(0, end);
  }
  int Offset(int index) const { return Short(data, offsets_at + 2 * static_cast<std::size_t>(index)); }

  // The value of the extended string named `name`.
  std::optional<std::string> String(std::string_view name) const {
    // The names begin where the last of the values ends.
    std::size_t names_from = 0;
    for (int i = 0; i < strings; ++i) {
      if (Offset(i) < 0) continue;
      const auto value = Text(static_cast<std::size_t>(Offset(i)));
      if (!value) return std::nullopt;
      names_from = std::max(names_from, static_cast<std::size_t>(Offset(i)) + value->size() + 1);
    }
    for (int i = 0; i < strings; ++i) {
      const int name_offset = Offset(strings + booleans + numbers + i);
      if (name_offset < 0 || Text(names_from + static_cast<std::size_t>(name_offset)) != name) continue;
      if (Offset(i) < 0) return std::nullopt;  // cancelled
      return std::string(*Text(static_cast<std::size_t>(Offset(i))));
    }
    return std::nullopt;
  }
};

// The extended section that starts at `at`, if there is a whole one.
std::optional<ExtendedSection> ReadExtendedSection(const std::string& data, std::size_t at, std::size_t number_size) {
  at += at % 2;
  if (at + 10 > data.size()) return std::nullopt;
  ExtendedSection ext{data, number_size};
  ext.booleans = Short(data, at);
  ext.numbers = Short(data, at + 2);
  ext.strings = Short(data, at + 4);
  const int offsets = Short(data, at + 6);
  const int table = Short(data, at + 8);
  if (ext.booleans < 0 || ext.numbers < 0 || ext.strings < 0 || table < 0 ||
      offsets < 2 * ext.strings + ext.booleans + ext.numbers)
    return std::nullopt;
  std::size_t numbers_at = at + 10 + static_cast<std::size_t>(ext.booleans);
  numbers_at += numbers_at % 2;
  ext.offsets_at = numbers_at + number_size * static_cast<std::size_t>(ext.numbers);
  ext.table_at = ext.offsets_at + 2 * static_cast<std::size_t>(offsets);
  ext.table_end = ext.table_at + static_cast<std::size_t>(table);
  if (ext.table_end > data.size()) return std::nullopt;
  return ext;
}

const char* const kSystemFolders[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo", "/usr/lib/terminfo"};

}  // namespace

std::optional<TerminalDescription> ReadTerminfoFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string data;
  data.reserve(4096);
  char buffer[4096];
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    data.append(buffer, static_cast<std::size_t>(file.gcount()));
    if (data.size() > kLargestFile) return std::nullopt;
  }
  if (data.size() < kHeaderSize) return std::nullopt;
  const int magic = Short(data, 0);
  if (magic != kMagicShortNumbers && magic != kMagicLongNumbers) return std::nullopt;
  const int names = Short(data, 2);
  const int booleans = Short(data, 4);
  const int numbers = Short(data, 6);
  const int strings = Short(data, 8);
  const int table = Short(data, 10);
  if (names < 0 || booleans < 0 || numbers < 0 || strings < 0 || table < 0) return std::nullopt;
  const std::size_t bools_at = kHeaderSize + static_cast<std::size_t>(names);
  std::size_t numbers_at = bools_at + static_cast<std::size_t>(booleans);
  numbers_at += numbers_at % 2;
  const std::size_t number_size = magic == kMagicLongNumbers ? 4 : 2;
  const std::size_t strings_at = numbers_at + number_size * static_cast<std::size_t>(numbers);
  const std::size_t table_at = strings_at + 2 * static_cast<std::size_t>(strings);
  if (table_at + static_cast<std::size_t>(table) > data.size()) return std::nullopt;

  auto boolean = [&](std::size_t index) {
    return index < static_cast<std::size_t>(booleans) && data[bools_at + index] == 1;
  };
  auto has_string = [&](std::size_t index) {
    return index < static_cast<std::size_t>(strings) && Short(data, strings_at + 2 * index) >= 0;
  };
  TerminalDescription d;
  d.positions_cursor = has_string(kCursorAddress) && !boolean(kHardCopy);
  d.fills_erased = boolean(kBce);
  if (auto ext = ReadExtendedSection(data, table_at + static_cast<std::size_t>(table), number_size)) {
    if (auto reset = ext->String("Se")) d.cursor_style_reset = *reset;
  }
  return d;
}

std::vector<std::string> TerminfoFolders(const char* terminfo, const char* home, const char* terminfo_dirs) {
  std::vector<std::string> folders;
  auto system = [&folders] {
    for (const char* folder : kSystemFolders) folders.emplace_back(folder);
  };
  if (terminfo != nullptr && *terminfo != '\0') folders.emplace_back(terminfo);
  if (home != nullptr && *home != '\0') folders.push_back(std::string(home) + "/.terminfo");
  if (terminfo_dirs != nullptr && *terminfo_dirs != '\0') {
    const std::string list = terminfo_dirs;
    std::size_t start = 0;
    for (;;) {
      std::size_t end = list.find(':', start);
      std::string entry = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (entry.empty()) {
        system();
      } else {
        folders.push_back(entry);
      }
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  system();
  return folders;
}

TerminalDescription DescribeTerminal(const char* term, const std::vector<std::string>& folders) {
  TerminalDescription unknown;
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) {
    unknown.positions_cursor = false;
    return unknown;
  }
  const std::string name = term;
  if (name.find('/') != std::string::npos || name == "." || name == "..") return unknown;
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name[0]));
  for (const std::string& folder : folders) {
    for (const std::string& letter : {std::string(1, name[0]), std::string(hex)}) {
      if (auto d = ReadTerminfoFile(folder + "/" + letter + "/" + name)) return *d;
    }
  }
  return unknown;
}

bool LocaleIsUtf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  const char* name = nullptr;
  for (const char* candidate : {lc_all, lc_ctype, lang}) {
    if (candidate != nullptr && *candidate != '\0') {
      name = candidate;
      break;
    }
  }
  if (name == nullptr) return false;
  std::string lower;
  for (const char* p = name; *p != '\0'; ++p)
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

TerminalDescription DescribeTerminal() {
  TerminalDescription d = DescribeTerminal(
      std::getenv("TERM"), TerminfoFolders(std::getenv("TERMINFO"), std::getenv("HOME"), std::getenv("TERMINFO_DIRS")));
  d.utf8 = LocaleIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  return d;
}

}  // namespace quelbix
