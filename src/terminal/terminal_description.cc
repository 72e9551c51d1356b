#include "terminal/terminal_description.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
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
constexpr std::size_t kAlternateOn = 28;     // "smcup"
constexpr std::size_t kAlternateOff = 40;    // "rmcup"
constexpr std::size_t kKeypadLocal = 88;    // "rmkx"
constexpr std::size_t kKeypadTransmit = 89;  // "smkx"

// The standard key capabilities the program uses.
struct StandardKey {
  std::size_t index;
  Key key;
};
constexpr StandardKey kStandardKeys[] = {
    {77, Key::Of(KeyCode::kInsert)}, {59, Key::Of(KeyCode::kDelete)}, {76, Key::Of(KeyCode::kHome)},
    {164, Key::Of(KeyCode::kEnd)},   {87, Key::Of(KeyCode::kUp)},     {61, Key::Of(KeyCode::kDown)},
    {79, Key::Of(KeyCode::kLeft)},   {83, Key::Of(KeyCode::kRight)},  {66, Key::Function(1)},
    {68, Key::Function(2)},          {69, Key::Function(3)},          {70, Key::Function(4)},
    {71, Key::Function(5)},          {72, Key::Function(6)},          {73, Key::Function(7)},
    {74, Key::Function(8)},          {75, Key::Function(9)},          {67, Key::Function(10)},
    {216, Key::Function(11)},        {217, Key::Function(12)},
};
// The extended ones: xterm's names of the keys with Ctrl ("5").
struct ExtendedKey {
  std::string_view name;
  Key key;
};
constexpr ExtendedKey kExtendedKeys[] = {
    {"kLFT5", Key::Of(KeyCode::kCtrlLeft)},
    {"kRIT5", Key::Of(KeyCode::kCtrlRight)},
    {"kEND5", Key::Of(KeyCode::kCtrlEnd)},
};
// A key's sequence is taken only if it starts with Esc and is no longer
// than the key decoder follows.
constexpr std::size_t kLongestKey = 16;

int Short(const std::string& data, std::size_t at) {
  auto lo = static_cast<unsigned char>(data[at]);
  auto hi = static_cast<unsigned char>(data[at + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

// The extended capabilities, after the string table at the next even
// offset: a header of five 16-bit numbers (the counts of booleans, numbers
// and strings, the count of the table's items, the size of the table), the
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
  // The fourth number counts the table's items (the values that are not
  // cancelled, and the names), not the offsets: there is one offset for
  // every string's value and every name.
  const int items = Short(data, at + 6);
  const int offsets = 2 * ext.strings + ext.booleans + ext.numbers;
  const int table = Short(data, at + 8);
  if (ext.booleans < 0 || ext.numbers < 0 || ext.strings < 0 || table < 0 || items < 0 || items > offsets)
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
  // The standard string at `index`; empty where it is absent or runs past
  // the table.
  auto string_at = [&](std::size_t index) -> std::string {
    if (!has_string(index)) return {};
    const auto offset = static_cast<std::size_t>(Short(data, strings_at + 2 * index));
    if (offset >= static_cast<std::size_t>(table)) return {};
    const std::string_view rest(data.data() + table_at + offset, static_cast<std::size_t>(table) - offset);
    const std::size_t end = rest.find('\0');
    return end == std::string_view::npos ? std::string() : std::string(rest.substr(0, end));
  };
  auto add_key = [](TerminalDescription& d, std::string sequence, Key key) {
    if (sequence.size() < 2 || sequence.size() > kLongestKey || sequence[0] != '\x1b') return;
    d.keys.push_back({std::move(sequence), key});
  };
  TerminalDescription d;
  d.positions_cursor = has_string(kCursorAddress) && !boolean(kHardCopy);
  d.fills_erased = boolean(kBce);
  d.keypad_on = string_at(kKeypadTransmit);
  d.keypad_off = string_at(kKeypadLocal);
  d.alternate_on = string_at(kAlternateOn);
  d.alternate_off = string_at(kAlternateOff);
  for (const StandardKey& key : kStandardKeys) add_key(d, string_at(key.index), key.key);
  if (auto ext = ReadExtendedSection(data, table_at + static_cast<std::size_t>(table), number_size)) {
    if (auto reset = ext->String("Se")) d.cursor_style_reset = *reset;
    if (auto colour = ext->String("Cs")) d.cursor_colour = *colour;
    if (auto reset = ext->String("Cr")) d.cursor_colour_reset = *reset;
    for (const ExtendedKey& key : kExtendedKeys)
      if (auto sequence = ext->String(key.name)) add_key(d, *sequence, key.key);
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
      if (auto d = ReadTerminfoFile(folder + "/" + letter + "/" + name)) {
        d->ask = true;
        return *d;
      }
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

namespace {

// The parent of process `pid` and its name; 0 where it cannot be read.
long ParentOf(long pid, std::string& name) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
  std::ifstream file(path);
  std::string line;
  if (!std::getline(file, line)) return 0;
  const std::size_t name_start = line.find('(');
  const std::size_t name_end = line.rfind(')');
  if (name_start == std::string::npos || name_end == std::string::npos || name_end < name_start) return 0;
  name = line.substr(name_start + 1, name_end - name_start - 1);
  std::istringstream rest(line.substr(name_end + 1));
  char state = 0;
  long parent = 0;
  return rest >> state >> parent ? parent : 0;
}

}  // namespace

namespace {

// What the program knows of a terminal beyond its description, by the name
// its process has.
struct KnownTerminal {
  std::string_view name;  // as the process's name begins ("gnome-terminal-", cut to 15 characters)
  // It resizes its normal screen while the alternate one shows as it would
  // otherwise (re-wrapping it, moving rows between it and its history, the
  // cursor with them): VTE, tmux, kitty, alacritty, konsole, st. xterm
  // takes rows back from its history onto the alternate screen when it
  // grows there, and they are lost with it; mlterm loses rows of its
  // history there too; urxvt leaves the normal screen as it was re-wrapped
  // to the smaller width; GNU screen by default has no alternate screen.
  bool alternate;
  // Its erased cells take the current background, whatever its TERM's
  // description says: tmux's descriptions ("screen", "tmux") leave it out,
  // as GNU screen's must, but tmux erases so under either. kitty's
  // ("xterm-kitty") leaves it out too: kitty erases a row or the display
  // in the current background, but the row a line feed brings in at its
  // bottom takes its own default background (`fills_scrolled_in` false:
  // such a row is erased after the line feed). Taken not to erase so,
  // kitty would be given rows painted with blanks to their end, which it
  // re-wraps when it narrows and counts as text when it shrinks. The
  // others tried (alacritty, konsole, VTE, urxvt, mlterm, st) have it in
  // the descriptions they set.
  bool fills_erased;
  bool fills_scrolled_in = true;
  // Narrowing, it re-wraps a row's cells erased in a colour as if they
  // were text: a row erased in black to column 100 becomes two rows at 80
  // columns (VTE; not xterm, urxvt, st, mlterm, kitty, alacritty, konsole
  // or tmux, tried so).
  bool wraps_erased = false;
};

constexpr KnownTerminal kKnownTerminals[] = {
    {"xterm", false, false},         {"urxvt", false, false},          {"rxvt", false, false},
    {"screen", false, false},        {"SCREEN", false, false},         {"tmux", true, true},
    {"xfce4-terminal", true, false, true, true}, {"gnome-terminal", true, false, true, true}, {"konsole", true, false},
    {"kitty", true, true, false},   {"alacritty", true, false},       {"mlterm", false, false},
    {"st", true, false},             {"stterm", true, false},          {"foot", true, false},
    {"wezterm", true, false},
};

// The nearest known terminal among the program's forebears (its parent
// first), which is the program's; none beyond an sshd.
const KnownTerminal* NearestTerminal(const std::vector<std::string>& forebears) {
  for (const std::string& name : forebears) {
    if (name == "sshd") break;  // nothing to be known beyond it
    for (const KnownTerminal& known : kKnownTerminals)
      if (known.name == "st" ? name == "st" : std::string_view(name).starts_with(known.name)) return &known;
  }
  return nullptr;
}

// The known terminals by the kind they answer (their secondary device
// attributes), where the kind is theirs alone: kitty, konsole, alacritty
// and others answer 0 or 1, as many terminals do.
constexpr struct {
  int kind;
  std::string_view name;
} kKinds[] = {{41, "xterm"}, {85, "urxvt"}, {24, "mlterm"}, {83, "screen"}, {84, "tmux"}, {65, "gnome-terminal"}};

// The known terminals by the beginning of the TERM they set, where no
// other terminal sets it.
constexpr struct {
  std::string_view term;
  std::string_view name;
} kTerms[] = {{"rxvt", "urxvt"}, {"screen", "screen"}, {"tmux", "tmux"}, {"xterm-kitty", "kitty"}};

const KnownTerminal* Named(std::string_view name) {
  for (const KnownTerminal& known : kKnownTerminals)
    if (known.name == name) return &known;
  return nullptr;
}

// The nearest known terminal among the forebears; else the one of its
// kind; else the one of its TERM.
const KnownTerminal* Known(std::string_view term, const std::vector<std::string>& forebears, int kind) {
  if (const KnownTerminal* known = NearestTerminal(forebears)) return known;
  for (const auto& of_kind : kKinds)
    if (of_kind.kind == kind) return Named(of_kind.name);
  for (const auto& of_term : kTerms)
    if (term.starts_with(of_term.term)) return Named(of_term.name);
  return nullptr;
}

}  // namespace

// Elsewhere the notice stays on the normal screen, as it always did.
bool NoticeOnAlternateScreen(std::string_view term, const std::vector<std::string>& forebears, int kind) {
  const KnownTerminal* known = Known(term, forebears, kind);
  return known == nullptr || known->alternate;
}

bool FillsErasedAnyway(std::string_view term, const std::vector<std::string>& forebears, int kind) {
  const KnownTerminal* known = Known(term, forebears, kind);
  return known != nullptr && known->fills_erased;
}

bool ScrolledInRowsPlain(std::string_view term, const std::vector<std::string>& forebears, int kind) {
  const KnownTerminal* known = Known(term, forebears, kind);
  return known != nullptr && !known->fills_scrolled_in;
}

bool WrapsErasedCells(std::string_view term, const std::vector<std::string>& forebears, bool vte_named, int kind) {
  if (const KnownTerminal* known = NearestTerminal(forebears)) return known->wraps_erased;
  if (vte_named) return true;
  const KnownTerminal* known = Known(term, forebears, kind);
  return known != nullptr && known->wraps_erased;
}

TerminalFacts SettledFacts(const TerminalDescription& d, int kind) {
  return {.fills_erased = d.fills_erased || FillsErasedAnyway(d.term, d.forebears, kind),
          .fills_scrolled_in = !ScrolledInRowsPlain(d.term, d.forebears, kind),
          .wraps_erased = WrapsErasedCells(d.term, d.forebears, d.vte_named, kind),
          .notice_on_alternate = NoticeOnAlternateScreen(d.term, d.forebears, kind)};
}

TerminalDescription DescribeTerminal() {
  TerminalDescription d = DescribeTerminal(
      std::getenv("TERM"), TerminfoFolders(std::getenv("TERMINFO"), std::getenv("HOME"), std::getenv("TERMINFO_DIRS")));
  d.utf8 = LocaleIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  const std::string_view term = std::getenv("TERM") != nullptr ? std::getenv("TERM") : "";
  const char* screen_session = std::getenv("STY");
  d.ask_cursor_shape = d.ask && !term.starts_with("screen") && !term.starts_with("linux") &&
                       (screen_session == nullptr || *screen_session == '\0');
  // The names of the program's forebears, its parent first.
  std::vector<std::string> forebears;
  std::string name;
  for (long pid = ParentOf(::getpid(), name); pid > 1 && forebears.size() < 64;) {
    const long next = ParentOf(pid, name);
    forebears.push_back(name);
    pid = next;
  }
  d.term = term;
  d.forebears = std::move(forebears);
  const char* vte_version = std::getenv("VTE_VERSION");
  d.vte_named = vte_version != nullptr && *vte_version != '\0';
  const TerminalFacts facts = SettledFacts(d, -1);
  d.fills_erased = facts.fills_erased;
  d.fills_scrolled_in = facts.fills_scrolled_in;
  d.wraps_erased = facts.wraps_erased;
  d.notice_on_alternate = facts.notice_on_alternate;
  return d;
}

}  // namespace quelbix
