#include "terminal/terminal_description.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <sstream>

#include "support/terminfo.h"

namespace quelbix {
namespace {

// A compiled description as the terminal library writes it: `long_numbers`
// picks the newer format (32-bit numbers). Booleans and strings are given
// by their place in the standard order; every string is "\E[H".
struct Entry {
  std::string names = "test|a terminal for tests";
  std::set<int> booleans;
  int boolean_count = 38;
  int number_count = 15;
  std::set<int> strings;
  int string_count = 200;
  bool long_numbers = false;
};

void Short(std::string& out, int value) {
  auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>(v >> 8);
}

std::string Compiled(const Entry& e) {
  std::string table;
  std::string offsets;
  for (int i = 0; i < e.string_count; ++i) {
    if (e.strings.count(i)) {
      Short(offsets, static_cast<int>(table.size()));
      table += std::string("\x1b[H", 3) + '\0';
    } else {
      Short(offsets, -1);
    }
  }
  std::string out;
  Short(out, e.long_numbers ? 01036 : 0432);
  Short(out, static_cast<int>(e.names.size() + 1));
  Short(out, e.boolean_count);
  Short(out, e.number_count);
  Short(out, e.string_count);
  Short(out, static_cast<int>(table.size()));
  out += e.names + '\0';
  for (int i = 0; i < e.boolean_count; ++i) out += e.booleans.count(i) ? '\1' : '\0';
  if (out.size() % 2) out += '\0';
  for (int i = 0; i < e.number_count; ++i) {
    // 80 columns, 24 lines; the rest absent. A number read with the wrong
    // width would move every string offset.
    int n = i == 0 ? 80 : i == 2 ? 24 : -1;
    Short(out, n);
    if (e.long_numbers) Short(out, n < 0 ? -1 : 0);
  }
  return out + offsets + table;
}

constexpr int kBce = 28;
constexpr int kHardCopy = 7;
constexpr int kCursorAddress = 10;

class TerminalDescriptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quelbix-terminfo-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  // Writes `bytes` as `folder`/`letter`/`name` under the test's folder.
  std::string Put(const std::string& folder, const std::string& letter, const std::string& name,
                  const std::string& bytes) {
    std::string path = dir_ + "/" + folder;
    ::mkdir(path.c_str(), 0700);
    path += "/" + letter;
    ::mkdir(path.c_str(), 0700);
    path += "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string Folder(const std::string& folder) const { return dir_ + "/" + folder; }

  std::string dir_;
};

TEST_F(TerminalDescriptionTest, ReadsBothFormats) {
  struct Case {
    const char* what;
    Entry entry;
    bool positions;
    bool fills;
  };
  Entry xterm_like;
  xterm_like.booleans = {1, kBce};
  xterm_like.strings = {5, kCursorAddress, 150};
  Entry screen_like = xterm_like;
  screen_like.booleans = {1};
  Entry dumb_like;
  dumb_like.booleans = {1};
  dumb_like.strings = {1, 2};
  Entry hard_copy = xterm_like;
  hard_copy.booleans.insert(kHardCopy);
  Entry odd = xterm_like;  // names and booleans of odd length: a pad byte
  odd.names = "odd";
  odd.boolean_count = 30;
  Entry few = xterm_like;  // an old description that stops before "bce"
  few.boolean_count = 20;
  const Case cases[] = {
      {"bce and cursor addressing", xterm_like, true, true},
      {"no bce", screen_like, true, false},
      {"no cursor addressing", dumb_like, false, false},
      {"hard copy", hard_copy, false, true},
      {"pad byte", odd, true, true},
      {"few booleans", few, true, false},
  };
  for (bool long_numbers : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (long_numbers ? ", 32-bit numbers" : ", 16-bit numbers"));
      Entry e = c.entry;
      e.long_numbers = long_numbers;
      auto d = ReadTerminfoFile(Put("db", "t", "test", Compiled(e)));
      ASSERT_TRUE(d.has_value());
      EXPECT_EQ(d->positions_cursor, c.positions);
      EXPECT_EQ(d->fills_erased, c.fills);
    }
  }
}

TEST_F(TerminalDescriptionTest, RefusesWhatIsNotADescription) {
  Entry e;
  e.booleans = {kBce};
  e.strings = {kCursorAddress};
  std::string good = Compiled(e);
  std::string bad_magic = good;
  bad_magic[0] = 'x';
  const std::string files[] = {"", "short", bad_magic, good.substr(0, good.size() - 1), good.substr(0, 11)};
  for (const std::string& bytes : files) EXPECT_FALSE(ReadTerminfoFile(Put("db", "t", "test", bytes)).has_value());
  EXPECT_FALSE(ReadTerminfoFile(Folder("missing")).has_value());
  EXPECT_FALSE(ReadTerminfoFile(dir_).has_value());  // a folder
}

TEST_F(TerminalDescriptionTest, LooksInTheFoldersInOrderUnderTheLetterOrItsCode) {
  Entry with_bce;
  with_bce.booleans = {kBce};
  with_bce.strings = {kCursorAddress};
  Entry without = with_bce;
  without.booleans = {};
  Put("first", "78", "xyz", Compiled(with_bce));
  Put("second", "x", "xyz", Compiled(without));
  Put("second", "a", "abc", Compiled(with_bce));
  const std::vector<std::string> folders = {Folder("missing"), Folder("first"), Folder("second")};
  EXPECT_TRUE(DescribeTerminal("xyz", folders).fills_erased);
  EXPECT_FALSE(DescribeTerminal("xyz", {Folder("second"), Folder("first")}).fills_erased);
  EXPECT_TRUE(DescribeTerminal("abc", folders).fills_erased);  // found in the last folder
  // A name with a "/" is never looked up as a path.
  EXPECT_FALSE(DescribeTerminal("../second/a/abc", {Folder("first")}).fills_erased);
}

TEST_F(TerminalDescriptionTest, NoDescriptionMeansNoBackgroundErase) {
  const std::vector<std::string> none = {Folder("missing")};
  for (const char* term : {"xterm-unknown", "screen", "screen.xterm-256color", "tmux-256color"}) {
    SCOPED_TRACE(term);
    TerminalDescription d = DescribeTerminal(term, none);
    EXPECT_TRUE(d.positions_cursor);
    EXPECT_FALSE(d.fills_erased);
  }
  for (const char* term : {static_cast<const char*>(nullptr), "", "dumb"}) {
    SCOPED_TRACE(term == nullptr ? "no TERM" : term);
    EXPECT_FALSE(DescribeTerminal(term, none).positions_cursor);
  }
}

// The reset of the cursor's style is an extended capability ("Se"), read
// from descriptions as tic writes them, among other extended booleans,
// numbers and strings, in both formats (colours beyond 16 bits make tic
// write 32-bit numbers).
TEST(TerminalDescription, TheCursorStyleResetComesFromTheExtendedCapabilities) {
  const test::CompiledDescriptions db(
      "qx-reset|a reset,\n"
      "\tbce, cup=\\E[%i%p1%d;%p2%dH, XT, U8#1, Ss=\\E[%p1%d q, Se=\\E[2 q, kDC5=\\E[3;5~,\n"
      "qx-wide|a reset and 32-bit numbers,\n\tcolors#0x1000000, use=qx-reset,\n"
      "qx-plain|other extended capabilities,\n\tcup=\\E[%i%p1%d;%p2%dH, XT, Ss=\\E[%p1%d q,\n"
      "qx-none|no extended capabilities,\n\tcup=\\E[%i%p1%d;%p2%dH,\n");
  if (!db.ok()) GTEST_SKIP() << "tic is missing";
  struct Case {
    const char* term;
    std::string reset;
    bool fills;
  };
  for (const Case& c : {Case{"qx-reset", "\x1b[2 q", true}, Case{"qx-wide", "\x1b[2 q", true},
                        Case{"qx-plain", "", false}, Case{"qx-none", "", false}}) {
    SCOPED_TRACE(c.term);
    const TerminalDescription d = DescribeTerminal(c.term, {db.folder()});
    EXPECT_TRUE(d.positions_cursor);
    EXPECT_EQ(d.fills_erased, c.fills);
    EXPECT_EQ(d.cursor_style_reset, c.reset);
  }
  std::ifstream wide(db.folder() + "/q/qx-wide", std::ios::binary);
  std::stringstream bytes;
  bytes << wide.rdbuf();
  EXPECT_EQ(bytes.str().substr(0, 2), "\x1e\x02") << "not the 32-bit format";

  // An extended section cut short is left out; the rest still counts.
  std::ifstream whole(db.folder() + "/q/qx-reset", std::ios::binary);
  std::stringstream reset;
  reset << whole.rdbuf();
  const std::string cut_path = db.folder() + "/cut";
  std::ofstream(cut_path, std::ios::binary) << reset.str().substr(0, reset.str().size() - 1);
  const auto cut = ReadTerminfoFile(cut_path);
  ASSERT_TRUE(cut.has_value());
  EXPECT_TRUE(cut->fills_erased);
  EXPECT_EQ(cut->cursor_style_reset, "");
}

// The keypad's modes, the cursor's colour and the keys the program uses,
// standard and extended, from tic's own output (the value of a capability
// cancelled with "@" is absent; a key that does not start with Esc is left
// out).
TEST(TerminalDescription, KeysKeypadAndCursorColour) {
  const test::CompiledDescriptions db(
      "qx-keys|keys,\n"
      "\tcup=\\E[%i%p1%d;%p2%dH, smkx=\\E[?1h\\E=, rmkx=\\E[?1l\\E>,\n"
      "\tCs=\\E]12;%p1%s\\007, Cr=\\E]112\\007,\n"
      "\tkich1=\\E[4h, kdch1=\\E[P, khome=\\E[1~, kend=\\E[4~, kcuu1=\\EOA, kcud1=\\EOB,\n"
      "\tkcub1=\\EOD, kcuf1=\\EOC, kf1=\\EOP, kf2=\\EOQ, kf10=\\E[21~, kf12=\\E[24~, kbs=^H,\n"
      "\tkLFT5=\\E[1;5D, kRIT5=\\E[1;5C, kEND5=\\E[1;5F, kDC5=\\E[3;5~,\n"
      "qx-less|some cancelled,\n\tkich1@, kf1@, kEND5@, Cs@, use=qx-keys,\n");
  if (!db.ok()) GTEST_SKIP() << "tic is missing";
  const TerminalDescription d = DescribeTerminal("qx-keys", {db.folder()});
  EXPECT_EQ(d.keypad_on, "\x1b[?1h\x1b=");
  EXPECT_EQ(d.keypad_off, "\x1b[?1l\x1b>");
  EXPECT_EQ(d.cursor_colour, "\x1b]12;%p1%s\a");
  EXPECT_EQ(d.cursor_colour_reset, "\x1b]112\a");
  EXPECT_TRUE(d.ask);
  const std::vector<DescribedKey> keys = {
      {"\x1b[4h", Key::Of(KeyCode::kInsert)},       {"\x1b[P", Key::Of(KeyCode::kDelete)},
      {"\x1b[1~", Key::Of(KeyCode::kHome)},         {"\x1b[4~", Key::Of(KeyCode::kEnd)},
      {"\x1bOA", Key::Of(KeyCode::kUp)},            {"\x1bOB", Key::Of(KeyCode::kDown)},
      {"\x1bOD", Key::Of(KeyCode::kLeft)},          {"\x1bOC", Key::Of(KeyCode::kRight)},
      {"\x1bOP", Key::Function(1)},                 {"\x1bOQ", Key::Function(2)},
      {"\x1b[21~", Key::Function(10)},              {"\x1b[24~", Key::Function(12)},
      {"\x1b[1;5D", Key::Of(KeyCode::kCtrlLeft)},   {"\x1b[1;5C", Key::Of(KeyCode::kCtrlRight)},
      {"\x1b[1;5F", Key::Of(KeyCode::kCtrlEnd)},
  };
  EXPECT_EQ(d.keys, keys);
  const TerminalDescription less = DescribeTerminal("qx-less", {db.folder()});
  std::vector<DescribedKey> fewer;
  for (const DescribedKey& key : keys)
    if (key.key != Key::Of(KeyCode::kInsert) && key.key != Key::Function(1) && key.key != Key::Of(KeyCode::kCtrlEnd))
      fewer.push_back(key);
  EXPECT_EQ(less.keys, fewer);
  EXPECT_EQ(less.cursor_colour, "");
  EXPECT_EQ(less.cursor_colour_reset, "\x1b]112\a");
  EXPECT_FALSE(TerminalDescription{}.ask) << "a description of a test's own is not asked";
}

// The alternate screen as the description names it, and whether the notice
// goes there: the nearest known terminal among the program's forebears
// decides, else the TERM.
TEST(TerminalDescription, TheAlternateScreenAndWhereTheNoticeGoes) {
  const test::CompiledDescriptions db(
      "qx-alt|alternate screen,\n\tcup=\\E[%i%p1%d;%p2%dH, smcup=\\E[?1049h, rmcup=\\E[?1049l,\n"
      "qx-none|none,\n\tcup=\\E[%i%p1%d;%p2%dH,\n");
  if (!db.ok()) GTEST_SKIP() << "tic is missing";
  const TerminalDescription alt = DescribeTerminal("qx-alt", {db.folder()});
  EXPECT_EQ(alt.alternate_on, "\x1b[?1049h");
  EXPECT_EQ(alt.alternate_off, "\x1b[?1049l");
  const TerminalDescription none = DescribeTerminal("qx-none", {db.folder()});
  EXPECT_EQ(none.alternate_on, "");
  EXPECT_EQ(none.alternate_off, "");

  // The nearest known terminal among the forebears decides; with none,
  // TERM (or, for the re-wrapping of erased cells, VTE_VERSION). tmux
  // erases in the current background under any TERM; kitty too, but the
  // rows its line feeds bring in take its own colours; VTE re-wraps cells
  // erased in a colour as text.
  using Names = std::vector<std::string>;
  const struct {
    const char* term;
    Names forebears;
    bool alternate;
    bool fills_erased;
    bool scrolled_in_plain = false;
    bool wraps_erased = false;
  } cases[] = {
      {"xterm-256color", {"bash", "xterm"}, false, false},
      {"rxvt-unicode-256color", {"bash", "urxvt"}, false, false},
      {"screen", {"screen", "tmux: server", "bash", "xterm"}, false, false},  // GNU screen inside tmux
      {"screen", {"bash", "SCREEN", "screen", "bash", "xterm"}, false, false},  // its server's name
      {"screen", {"bash", "tmux: server"}, true, true},                       // tmux, its TERM GNU screen's
      {"tmux-256color", {"bash", "tmux: server", "bash", "xterm"}, true, true},
      {"xterm-256color", {"bash", "xfce4-terminal"}, true, false, false, true},
      {"xterm-256color", {"bash", "gnome-terminal-", "systemd"}, true, false, false, true},
      {"xterm-256color", {"bash", "konsole", "bash", "xterm"}, true, false},  // konsole started from an xterm
      {"xterm-kitty", {"bash", "kitty"}, true, true, true},
      {"xterm-256color", {"bash", "kitty"}, true, true, true},  // kitty under another TERM
      {"mlterm", {"bash", "mlterm"}, false, false},
      {"st-256color", {"st"}, true, false},
      {"xterm-256color", {"bash", "stunnel", "xterm"}, false, false},  // "st" only by its whole name
      {"xterm-256color", {"bash", "sshd", "xterm"}, true, false},      // over ssh: its TERM alone
      {"screen", {"bash", "sshd", "tmux: server"}, false, false},
      {"tmux-256color", {"bash", "sshd"}, true, true},
      {"rxvt-unicode", {}, false, false},
      {"xterm", {}, true, false},
  };
  for (const auto& c : cases) {
    std::string names;
    for (const std::string& name : c.forebears) names += " " + name;
    EXPECT_EQ(NoticeOnAlternateScreen(c.term, c.forebears), c.alternate) << c.term << ":" << names;
    EXPECT_EQ(FillsErasedAnyway(c.term, c.forebears), c.fills_erased) << c.term << ":" << names;
    EXPECT_EQ(ScrolledInRowsPlain(c.term, c.forebears), c.scrolled_in_plain) << c.term << ":" << names;
    EXPECT_EQ(WrapsErasedCells(c.term, c.forebears, false), c.wraps_erased) << c.term << ":" << names;
  }
  // VTE_VERSION, which VTE sets for what it starts, where no known
  // terminal is found (a VTE terminal of another name); tmux started from
  // one keeps it in its panes' environment, and is no VTE.
  EXPECT_TRUE(WrapsErasedCells("xterm-256color", {"bash", "tilix"}, true));
  EXPECT_FALSE(WrapsErasedCells("xterm-256color", {"bash", "tilix"}, false));
  EXPECT_FALSE(WrapsErasedCells("screen", {"bash", "tmux: server", "bash", "gnome-terminal-"}, true));
}

// Where no known terminal is among the forebears (over ssh), the kind the
// terminal answers decides, then TERM; a kind many terminals answer (1:
// kitty, konsole and others; 0: alacritty), or none, leaves it to TERM.
// Known forebears decide before either.
TEST(TerminalDescription, TheTerminalsKindDecidesWhereNoForebearIsKnown) {
  using Names = std::vector<std::string>;
  const Names ssh = {"bash", "sshd", "sshd"};
  const struct {
    const char* term;
    Names forebears;
    int kind;
    bool alternate;
    bool fills_erased;
    bool wraps_erased;
    bool scrolled_in_plain = false;
  } cases[] = {
      {"xterm-256color", ssh, 41, false, false, false},  // xterm
      {"xterm-256color", ssh, 85, false, false, false},  // urxvt under xterm's TERM
      {"xterm-256color", ssh, 24, false, false, false},  // mlterm
      {"xterm-256color", ssh, 83, false, false, false},  // GNU screen under xterm's TERM
      {"screen-256color", ssh, 84, true, true, false},          // tmux under GNU screen's TERM
      {"xterm-256color", ssh, 65, true, false, true},           // VTE
      {"xterm-256color", ssh, 1, true, false, false},           // konsole and others: nothing known
      {"xterm-kitty", ssh, 1, true, true, false, true},         // kitty, by its TERM
      {"xterm-256color", ssh, 0, true, false, false},           // alacritty
      {"screen-256color", ssh, -1, false, false, false},        // no answer: TERM's
      {"tmux-256color", ssh, -1, true, true, false},
      {"rxvt-unicode", ssh, -1, false, false, false},
      {"xterm-256color", {"bash", "xterm"}, 65, false, false, false},  // known forebears first
      {"screen", {"bash", "tmux: server"}, 83, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.term) + ", kind " + std::to_string(c.kind) + ", parent " + c.forebears[1]);
    EXPECT_EQ(NoticeOnAlternateScreen(c.term, c.forebears, c.kind), c.alternate);
    EXPECT_EQ(FillsErasedAnyway(c.term, c.forebears, c.kind), c.fills_erased);
    EXPECT_EQ(WrapsErasedCells(c.term, c.forebears, false, c.kind), c.wraps_erased);
    EXPECT_EQ(ScrolledInRowsPlain(c.term, c.forebears, c.kind), c.scrolled_in_plain);
    // Settled in a description so: erased cells taking the background are
    // never taken back from what the description says.
    for (const bool described_bce : {false, true}) {
      TerminalDescription d;
      d.fills_erased = described_bce;
      d.term = c.term;
      d.forebears = c.forebears;
      const TerminalFacts facts = SettledFacts(d, c.kind);
      EXPECT_EQ(facts.notice_on_alternate, c.alternate);
      EXPECT_EQ(facts.fills_erased, described_bce || c.fills_erased);
      EXPECT_EQ(facts.wraps_erased, c.wraps_erased);
      EXPECT_EQ(facts.fills_scrolled_in, !c.scrolled_in_plain);
    }
  }
}

TEST(TerminfoFolders, TheLibrarysOrder) {
  using Folders = std::vector<std::string>;
  const Folders system = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo", "/usr/lib/terminfo"};
  auto with_system = [&system](Folders first) {
    first.insert(first.end(), system.begin(), system.end());
    return first;
  };
  EXPECT_EQ(TerminfoFolders(nullptr, nullptr, nullptr), system);
  EXPECT_EQ(TerminfoFolders("/t", "/home/u", nullptr), with_system({"/t", "/home/u/.terminfo"}));
  EXPECT_EQ(TerminfoFolders("", "", "/a:/b"), with_system({"/a", "/b"}));
  Folders empty_entry = with_system({"/a"});  // the empty entry: the system's folders, in their place
  empty_entry.push_back("/b");
  EXPECT_EQ(TerminfoFolders(nullptr, nullptr, "/a::/b"), with_system(empty_entry));
}

// The descriptions installed on this machine, where there are any.
TEST(InstalledDescriptions, XtermHasBackgroundEraseScreenHasNot) {
  const std::vector<std::string> folders = TerminfoFolders(nullptr, nullptr, nullptr);
  struct Case {
    const char* term;
    bool positions;
    bool fills;
  };
  // Whether the system's library would find a description of `term`.
  auto installed = [&folders](const std::string& term) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
    for (const std::string& folder : folders)
      for (const std::string& letter : {term.substr(0, 1), std::string(hex)})
        if (ReadTerminfoFile(folder + "/" + letter + "/" + term)) return true;
    return false;
  };
  int found = 0;
  for (const Case& c : {Case{"xterm", true, true}, Case{"xterm-256color", true, true}, Case{"linux", true, true},
                        Case{"screen", true, false}, Case{"screen-256color", true, false},
                        Case{"tmux-256color", true, false}, Case{"vt100", true, false}}) {
    if (!installed(c.term)) continue;
    TerminalDescription d = DescribeTerminal(c.term, folders);
    ++found;
    EXPECT_EQ(d.positions_cursor, c.positions) << c.term;
    EXPECT_EQ(d.fills_erased, c.fills) << c.term;
  }
  if (found == 0) GTEST_SKIP() << "no terminal descriptions installed";
}

TEST(LocaleTest, TakesTheFirstVariableThatIsSet) {
  EXPECT_TRUE(LocaleIsUtf8(nullptr, nullptr, "en_US.UTF-8"));
  EXPECT_TRUE(LocaleIsUtf8("", "de_DE.utf8", "C"));
  EXPECT_TRUE(LocaleIsUtf8(nullptr, nullptr, "C.UTF-8"));
  EXPECT_FALSE(LocaleIsUtf8("C", "en_US.UTF-8", "en_US.UTF-8"));
  EXPECT_FALSE(LocaleIsUtf8(nullptr, nullptr, "en_US.ISO-8859-1"));
  EXPECT_FALSE(LocaleIsUtf8(nullptr, nullptr, nullptr));
  EXPECT_FALSE(LocaleIsUtf8("", "", ""));
}

}  // namespace
}  // namespace quelbix
