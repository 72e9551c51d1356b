#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/line_editor.h"
#include "shell/screen.h"

namespace quelbix {
namespace {

using namespace std::chrono_literals;
using Clock = KeyDecoder::Clock;
using Names = std::vector<std::string>;

const Clock::time_point kStart = Clock::time_point{} + 1h;

std::string Name(const Key& key) {
  switch (key.code) {
    case KeyCode::kChar: {
      if (key.ch >= 0x20 && key.ch < 0x7f) return std::string(1, static_cast<char>(key.ch));
      char buf[16];
      std::snprintf(buf, sizeof buf, "U+%X", static_cast<unsigned>(key.ch));
      return buf;
    }
    case KeyCode::kEnter: return "Enter";
    case KeyCode::kBackspace: return "Backspace";
    case KeyCode::kDelete: return "Delete";
    case KeyCode::kInsert: return "Insert";
    case KeyCode::kLeft: return "Left";
    case KeyCode::kRight: return "Right";
    case KeyCode::kUp: return "Up";
    case KeyCode::kDown: return "Down";
    case KeyCode::kHome: return "Home";
    case KeyCode::kEnd: return "End";
    case KeyCode::kCtrlLeft: return "CtrlLeft";
    case KeyCode::kCtrlRight: return "CtrlRight";
    case KeyCode::kCtrlEnd: return "CtrlEnd";
    case KeyCode::kEsc: return "Esc";
    case KeyCode::kTab: return "Tab";
    case KeyCode::kCtrlT: return "CtrlT";
    case KeyCode::kCtrlC: return "CtrlC";
    case KeyCode::kFunction: return "F" + std::to_string(key.ch);
    case KeyCode::kOther: {
      if (key.ch == 0) return "Other";
      char buf[16];
      std::snprintf(buf, sizeof buf, "Other(%02x)", static_cast<unsigned>(key.ch));
      return buf;
    }
    case KeyCode::kResize: return "Resize";
    case KeyCode::kInputLost: return "InputLost";
  }
  return "?";
}

Names NamesOf(const std::vector<Key>& keys) {
  Names names;
  for (const Key& k : keys) names.push_back(Name(k));
  return names;
}

// Feeds `bytes` as two reads, the second `gap` after the first, then lets
// the Esc delay pass.
Names DecodeWith(KeyDecoder decoder, std::string_view bytes, std::size_t split = 0, Clock::duration gap = 10ms) {
  std::vector<Key> keys;
  Clock::time_point t = kStart;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == split && i != 0) t += gap;
    decoder.Feed(static_cast<std::uint8_t>(bytes[i]), t, keys);
  }
  decoder.Tick(t + KeyDecoder::kEscDelay, keys);
  EXPECT_FALSE(decoder.Deadline().has_value()) << "still waiting after the delay";
  return NamesOf(keys);
}

Names Decode(std::string_view bytes, std::size_t split = 0, Clock::duration gap = 10ms) {
  return DecodeWith(KeyDecoder(), bytes, split, gap);
}

struct Case {
  std::string_view bytes;
  Names keys;
};

// Every form of every key, as the common terminals send it.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // Plain bytes.
      {"a", {"a"}}, {"~", {"~"}}, {" ", {" "}},
      {"\r", {"Enter"}}, {"\n", {"Enter"}}, {"\r\n", {"Enter"}}, {"\n\r", {"Enter", "Enter"}},
      {"\r\r", {"Enter", "Enter"}}, {"\r\n\n", {"Enter", "Enter"}},
      {"\x7f", {"Backspace"}}, {"\x08", {"Backspace"}}, {"\t", {"Tab"}},
      {"\x14", {"CtrlT"}}, {"\x03", {"CtrlC"}}, {"\x1a", {"Other(1a)"}}, {std::string_view("\0", 1), {"Other"}},
      // Arrows: normal and application mode, xterm modifiers, rxvt forms.
      {"\x1b[A", {"Up"}}, {"\x1b[B", {"Down"}}, {"\x1b[C", {"Right"}}, {"\x1b[D", {"Left"}},
      {"\x1bOA", {"Up"}}, {"\x1bOB", {"Down"}}, {"\x1bOC", {"Right"}}, {"\x1bOD", {"Left"}},
      {"\x1b[1;5D", {"CtrlLeft"}}, {"\x1b[1;5C", {"CtrlRight"}}, {"\x1b[5D", {"CtrlLeft"}},
      {"\x1bOd", {"CtrlLeft"}}, {"\x1bOc", {"CtrlRight"}}, {"\x1bO5D", {"CtrlLeft"}},
      {"\x1b[1;2D", {"Left"}}, {"\x1b[d", {"Left"}}, {"\x1b[c", {"Right"}}, {"\x1b[a", {"Up"}},
      {"\x1b[1;3D", {"Other"}}, {"\x1b\x1b[D", {"Other"}}, {"\x1b[1;5A", {"Other"}}, {"\x1bOa", {"Other"}},
      {"\x1b[1;7C", {"CtrlRight"}},
      // Home and End in all their forms.
      {"\x1b[H", {"Home"}}, {"\x1b[F", {"End"}}, {"\x1bOH", {"Home"}}, {"\x1bOF", {"End"}},
      {"\x1b[1~", {"Home"}}, {"\x1b[4~", {"End"}}, {"\x1b[7~", {"Home"}}, {"\x1b[8~", {"End"}},
      {"\x1b[1;2H", {"Home"}}, {"\x1b[7$", {"Home"}},
      // Ctrl+End: xterm, VT220 with modifier, rxvt.
      {"\x1b[1;5F", {"CtrlEnd"}}, {"\x1b[4;5~", {"CtrlEnd"}}, {"\x1b[8^", {"CtrlEnd"}},
      {"\x1b[8;5~", {"CtrlEnd"}}, {"\x1bO5F", {"CtrlEnd"}}, {"\x1b[8@", {"CtrlEnd"}},
      // Insert, Delete, the keys the program has no use for.
      {"\x1b[2~", {"Insert"}}, {"\x1b[3~", {"Delete"}}, {"\x1b[3;2~", {"Delete"}}, {"\x1b[3$", {"Delete"}},
      {"\x1b[3^", {"Other"}}, {"\x1b[5~", {"Other"}}, {"\x1b[6~", {"Other"}}, {"\x1b[Z", {"Other"}},
      {"\x1b[E", {"Other"}}, {"\x1b[G", {"Other"}},
      // st outside the keypad's transmit mode: Insert, Delete, Ctrl+End.
      {"\x1b[4h", {"Insert"}}, {"\x1b[P", {"Delete"}}, {"\x1b[J", {"CtrlEnd"}},
      {"\x1b[4;5h", {}}, {"\x1b\x1b[P", {"F1"}}, {"\x1b[2J", {}}, {"\x1b[M", {}},
      // F1 in every form, with Shift, Ctrl and Alt.
      {"\x1bOP", {"F1"}}, {"\x1b[11~", {"F1"}}, {"\x1b[[A", {"F1"}},
      {"\x1b[1;2P", {"F1"}}, {"\x1b[1;5P", {"F1"}}, {"\x1b[1;3P", {"F1"}}, {"\x1b[1;8P", {"F1"}},
      {"\x1bO2P", {"F1"}}, {"\x1bO5P", {"F1"}}, {"\x1b[11;2~", {"F1"}}, {"\x1b[11;5~", {"F1"}},
      {"\x1b[11^", {"F1"}}, {"\x1b[11$", {"F1"}}, {"\x1b[11@", {"F1"}}, {"\x1b\x1bOP", {"F1"}},
      {"\x1b\x1b[11~", {"F1"}},
      // F2 to F12.
      {"\x1bOQ", {"F2"}}, {"\x1bOR", {"F3"}}, {"\x1bOS", {"F4"}},
      {"\x1b[1;2Q", {"F2"}}, {"\x1b[1;5R", {"F3"}}, {"\x1b[1;3S", {"F4"}},
      {"\x1b[12~", {"F2"}}, {"\x1b[13~", {"F3"}}, {"\x1b[14~", {"F4"}}, {"\x1b[15~", {"F5"}},
      {"\x1b[17~", {"F6"}}, {"\x1b[18~", {"F7"}}, {"\x1b[19~", {"F8"}}, {"\x1b[20~", {"F9"}},
      {"\x1b[21~", {"F10"}}, {"\x1b[23~", {"F11"}}, {"\x1b[24~", {"F12"}},
      {"\x1b[15;2~", {"F5"}}, {"\x1b[24;5~", {"F12"}}, {"\x1b[24^", {"F12"}},
      {"\x1b[[B", {"F2"}}, {"\x1b[[C", {"F3"}}, {"\x1b[[D", {"F4"}}, {"\x1b[[E", {"F5"}},
      {"\x1b[25~", {"F13"}}, {"\x1b[34~", {"F20"}},
      // Unknown sequences are swallowed whole.
      {"\x1b[200~", {}}, {"\x1b[?1;2c", {}}, {"\x1b[>0;276;0c", {}}, {"\x1b[1;2$y", {}},
      {"\x1bOz", {}}, {"\x1b[[Z", {}}, {"\x1b[99~", {}}, {"\x1b[1:5D", {}},
      {"\x1b[1;2;3;4;5;6;7;8;9;10;11;12~", {}}, {"\x1b[ q", {}},
      // A control byte or an Esc ends a sequence and counts as itself.
      {"\x1b[1\r", {"Enter"}}, {"\x1b[1\x1b[A", {"Up"}}, {"\x1bO\x7f", {"Esc", "O", "Backspace"}},
      {"\x1b[\r", {"Esc", "[", "Enter"}}, {"\x1b[[\x03", {"CtrlC"}},
      // Esc right before a key that cannot go on a sequence: Esc, then that
      // key (Alt with a key comes the same way).
      {"\x1b", {"Esc"}}, {"\x1bx", {"Esc", "x"}}, {"\x1b\r", {"Esc", "Enter"}},
      {"\x1b\x7f", {"Esc", "Backspace"}}, {"\x1b\xc3\xa9", {"Esc", "U+E9"}},
      {"\x1b\x1b", {"Esc", "Esc"}}, {"\x1b\x1bx", {"Esc", "Esc", "x"}}, {"\x1b\x03", {"Esc", "CtrlC"}},
      {"\x1b\x1b\x1b[A", {"Esc", "Other"}}, {"\x1b[", {"Esc", "["}}, {"\x1bO", {"Esc", "O"}},
      {"\x1b\x1b[", {"Esc", "Esc", "["}},
      // UTF-8: one key per character; malformed bytes are dropped.
      {"\xc3\xa9", {"U+E9"}}, {"\xe2\x82\xac", {"U+20AC"}}, {"\xf0\x9f\x98\x80", {"U+1F600"}},
      {"\xe2\x95\x94x", {"U+2554", "x"}}, {"\xc3x", {"x"}}, {"\x80x", {"x"}}, {"\xc0\x80", {}},
      {"\xe0\x80\x80", {}}, {"\xed\xa0\x80", {}}, {"\xf4\x90\x80\x80", {}}, {"\xff\xfe", {}},
      {"\xe2\x82", {}}, {"\xe2\x82\x1b[A", {"Up"}},
  };
  return cases;
}

std::string Printable(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  return out;
}

TEST(KeyDecoderTest, DecodesEveryFormWhetherReadWholeOrSplitAnywhere) {
  for (const Case& c : Cases()) {
    EXPECT_EQ(Decode(c.bytes), c.keys) << Printable(c.bytes);
    for (std::size_t split = 1; split < c.bytes.size(); ++split)
      EXPECT_EQ(Decode(c.bytes, split), c.keys) << Printable(c.bytes) << " split at " << split;
  }
}

bool EndsComplete(std::string_view bytes) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  for (char b : bytes) decoder.Feed(static_cast<std::uint8_t>(b), kStart, keys);
  return !decoder.Deadline().has_value();
}

// Typed text around every sequence comes through untouched (the forms that
// only end by the Esc delay excepted).
TEST(KeyDecoderTest, KeepsTheTextAroundEverySequence) {
  std::string bytes = "x";
  Names expected = {"x"};
  for (const Case& c : Cases()) {
    if (!EndsComplete(c.bytes)) continue;
    bytes += c.bytes;
    bytes += "y";
    expected.insert(expected.end(), c.keys.begin(), c.keys.end());
    expected.push_back("y");
  }
  EXPECT_EQ(Decode(bytes), expected);
}

TEST(KeyDecoderTest, LoneEscWaitsForTheDelayFromTheLastByte) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  decoder.Feed(0x1b, kStart, keys);
  ASSERT_EQ(decoder.Deadline(), kStart + KeyDecoder::kEscDelay);
  decoder.Tick(kStart + KeyDecoder::kEscDelay - 1ms, keys);
  EXPECT_EQ(NamesOf(keys), Names{});
  decoder.Tick(kStart + KeyDecoder::kEscDelay, keys);
  EXPECT_EQ(NamesOf(keys), Names{"Esc"});
  EXPECT_FALSE(decoder.Deadline().has_value());
}

// In absolute time: a lone Esc is given within 150 ms, whether the reader
// wakes up for it or the next key comes first, and the key typed 150 ms
// after it is that key, so the line is erased and then typed.
TEST(KeyDecoderTest, EscAndAKeyTypedAHundredAndFiftyMillisecondsLater) {
  const auto later = kStart + 150ms;
  for (bool woken : {true, false}) {
    SCOPED_TRACE(woken ? "the reader wakes at 150 ms" : "the next byte comes first");
    KeyDecoder decoder;
    std::vector<Key> keys;
    for (char c : std::string_view("12")) decoder.Feed(static_cast<std::uint8_t>(c), kStart - 300ms, keys);
    decoder.Feed(0x1b, kStart, keys);
    ASSERT_TRUE(decoder.Deadline().has_value());
    EXPECT_LE(*decoder.Deadline(), later);
    if (woken) {
      decoder.Tick(later, keys);
      EXPECT_EQ(NamesOf(keys), (Names{"1", "2", "Esc"}));
    }
    decoder.Feed('4', later, keys);
    EXPECT_EQ(NamesOf(keys), (Names{"1", "2", "Esc", "4"}));

    Screen screen;
    LineEditor line(screen);
    for (const Key& k : keys) line.Feed(k);
    EXPECT_EQ(line.Text(), "4");
    EXPECT_EQ(screen.RowText(1), "4" + std::string(79, ' '));
  }
}

TEST(KeyDecoderTest, SequenceWithGapsJustUnderTheDelayStillDecodes) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  auto gap = KeyDecoder::kEscDelay - 1ms;
  Clock::time_point t = kStart;
  for (char c : std::string_view("\x1b[11~")) {
    decoder.Tick(t, keys);  // the reader wakes up between reads
    decoder.Feed(static_cast<std::uint8_t>(c), t, keys);
    t += gap;
  }
  EXPECT_EQ(NamesOf(keys), Names{"F1"});
}

TEST(KeyDecoderTest, ByteAfterTheDelayStartsAfresh) {
  auto delay = KeyDecoder::kEscDelay;
  // Esc, then "[A" typed later: Esc, and the two characters as typed.
  EXPECT_EQ(Decode("\x1b[A", 1, delay), (Names{"Esc", "[", "A"}));
  EXPECT_EQ(Decode("\x1b[A", 1, delay - 1ms), Names{"Up"});
  // Esc, then a letter typed later: Esc and the letter.
  EXPECT_EQ(Decode("\x1bx", 1, delay), (Names{"Esc", "x"}));
  // A sequence cut short by the delay is dropped; what follows is typed.
  EXPECT_EQ(Decode("\x1b[1;5A", 3, delay), (Names{";", "5", "A"}));
  // An LF long after a CR is an Enter of its own.
  EXPECT_EQ(Decode("\r\n", 1, delay), (Names{"Enter", "Enter"}));
  EXPECT_EQ(Decode("\r\n", 1, delay - 1ms), Names{"Enter"});
}

// Esc typed a moment before a key, however short the moment: nothing is
// lost, the key comes right after the Esc (which erases the line), and it
// comes at once, not after the Esc delay.
TEST(KeyDecoderTest, EscThenAKeyTypedQuicklyGivesBoth) {
  for (auto gap : {0ms, 1ms, 10ms, 49ms}) {
    SCOPED_TRACE(std::to_string(gap.count()) + " ms");
    for (std::string_view bytes : {"\x1b" "4", "\x1b" "x", "\x1b" " ", "\x1b\x1b" "7"}) {
      KeyDecoder decoder;
      std::vector<Key> keys;
      Clock::time_point t = kStart;
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == bytes.size() - 1) t += gap;
        decoder.Feed(static_cast<std::uint8_t>(bytes[i]), t, keys);
      }
      Names expected(bytes.size() - 1, "Esc");
      expected.push_back(std::string(1, bytes.back()));
      EXPECT_EQ(NamesOf(keys), expected) << Printable(bytes);
      EXPECT_FALSE(decoder.Deadline().has_value());
    }
  }
}

// Random bytes never bring a control character or a broken code point
// into the line, and the decoder never stays stuck in a sequence.
TEST(KeyDecoderTest, RandomBytesGiveOnlyWellFormedKeys) {
  std::mt19937 random(12345);
  KeyDecoder decoder;
  std::vector<Key> keys;
  Clock::time_point t = kStart;
  for (int i = 0; i < 200000; ++i) {
    auto byte = static_cast<std::uint8_t>(random() & 0xff);
    if (random() % 4 == 0) byte = static_cast<std::uint8_t>("\x1b[O;1~P"[random() % 7]);
    decoder.Feed(byte, t, keys);
    t += std::chrono::milliseconds(random() % 60);
  }
  decoder.Tick(t + KeyDecoder::kEscDelay, keys);
  EXPECT_FALSE(decoder.Deadline().has_value());
  for (const Key& k : keys) {
    if (k.code != KeyCode::kChar) continue;
    EXPECT_TRUE((k.ch >= 0x20 && k.ch < 0x7f) || (k.ch >= 0xa0 && k.ch <= 0x10ffff && (k.ch < 0xd800 || k.ch > 0xdfff)))
        << std::hex << static_cast<unsigned>(k.ch);
  }
}

}  // namespace
}  // namespace quelbix

namespace quelbix {
namespace {

// The keys of st's description (st-256color), as the description reader
// gives them.
std::vector<DescribedKey> StKeys() {
  return {
      {"\x1b[2~", Key::Of(KeyCode::kInsert)}, {"\x1b[3~", Key::Of(KeyCode::kDelete)},
      {"\x1b[1~", Key::Of(KeyCode::kHome)},   {"\x1b[4~", Key::Of(KeyCode::kEnd)},
      {"\x1bOA", Key::Of(KeyCode::kUp)},      {"\x1bOB", Key::Of(KeyCode::kDown)},
      {"\x1bOD", Key::Of(KeyCode::kLeft)},    {"\x1bOC", Key::Of(KeyCode::kRight)},
      {"\x1bOP", Key::Function(1)},           {"\x1b[1;5D", Key::Of(KeyCode::kCtrlLeft)},
      {"\x1b[1;5C", Key::Of(KeyCode::kCtrlRight)},
  };
}

// What st sends for the keys of the README's table, in both of its keypad
// modes, decoded with its description and without one (a description
// without smkx leaves st in the mode it starts in).
TEST(KeyDecoderDescribed, StInBothKeypadModesWithAndWithoutItsDescription) {
  const Case transmit[] = {
      {"\x1b[2~", {"Insert"}}, {"\x1b[3~", {"Delete"}}, {"\x1b[1~", {"Home"}}, {"\x1b[4~", {"End"}},
      {"\x1bOD", {"Left"}}, {"\x1bOC", {"Right"}}, {"\x1bOA", {"Up"}}, {"\x1bOB", {"Down"}},
      {"\x1b[1;5D", {"CtrlLeft"}}, {"\x1b[1;5C", {"CtrlRight"}}, {"\x1b[1;5F", {"CtrlEnd"}},
      {"\x1bOP", {"F1"}}, {"\x1b[1;2P", {"F1"}}, {"\x1b[1;5P", {"F1"}},
  };
  const Case local[] = {
      {"\x1b[4h", {"Insert"}}, {"\x1b[P", {"Delete"}}, {"\x1b[H", {"Home"}}, {"\x1b[4~", {"End"}},
      {"\x1b[D", {"Left"}}, {"\x1b[C", {"Right"}}, {"\x1b[A", {"Up"}}, {"\x1b[B", {"Down"}},
      {"\x1b[1;5D", {"CtrlLeft"}}, {"\x1b[1;5C", {"CtrlRight"}}, {"\x1b[J", {"CtrlEnd"}},
      {"\x1bOP", {"F1"}}, {"\x1b[1;2P", {"F1"}},
  };
  for (std::span<const Case> cases : {std::span<const Case>(transmit), std::span<const Case>(local)}) {
    for (const Case& c : cases) {
      EXPECT_EQ(DecodeWith(KeyDecoder(StKeys()), c.bytes), c.keys) << Printable(c.bytes);
      EXPECT_EQ(DecodeWith(KeyDecoder(), c.bytes), c.keys) << Printable(c.bytes) << " without a description";
      for (std::size_t split = 1; split < c.bytes.size(); ++split)
        EXPECT_EQ(DecodeWith(KeyDecoder(StKeys()), c.bytes, split), c.keys) << Printable(c.bytes) << " split at " << split;
    }
  }
}

// Where the description and the common forms disagree, the description
// decides; with Alt a described key is the key the program has no use
// for, a described function key stays that key.
TEST(KeyDecoderDescribed, TheDescriptionDecidesWhereItDisagrees) {
  const std::vector<DescribedKey> keys = {
      {"\x1b[P", Key::Function(1)},      // F1 where the common forms say Delete
      {"\x1bOP", Key::Function(4)},      // F4 where they say F1
      {"\x1b[11~", Key::Of(KeyCode::kDelete)},
      {"\x1b[[A", Key::Of(KeyCode::kHome)},   // the Linux console's form
      {"\x1b[8$", Key::Of(KeyCode::kCtrlEnd)},
      {"\x1b[2 q", Key::Of(KeyCode::kInsert)},   // with an intermediate byte
  };
  const Case cases[] = {
      {"\x1b[P", {"F1"}}, {"\x1bOP", {"F4"}}, {"\x1b[11~", {"Delete"}}, {"\x1b[[A", {"Home"}},
      {"\x1b[8$", {"CtrlEnd"}}, {"\x1b[2 q", {"Insert"}},
      {"\x1b\x1b[11~", {"Other"}}, {"\x1b\x1bOP", {"F4"}},
      {"\x1b[3~", {"Delete"}}, {"\x1b[1;5P", {"F1"}}, {"\x1b[[B", {"F2"}},  // the common forms still
      {"x\x1b[Py", {"x", "F1", "y"}},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeWith(KeyDecoder(keys), c.bytes), c.keys) << Printable(c.bytes);
}

// Answers to the start-up questions that come after the program stopped
// waiting for them never count as keys; once the device attributes came,
// the same bytes are keys again (a cursor position report looks like
// Ctrl+F3, a report of a setting like Esc and "P").
TEST(KeyDecoderDescribed, LateAnswersAreSwallowedUntilTheDeviceAttributes) {
  KeyDecoder decoder;
  decoder.ExpectAnswers();
  std::vector<Key> keys;
  Clock::time_point t = kStart;
  auto feed = [&](std::string_view bytes) {
    for (char b : bytes) decoder.Feed(static_cast<std::uint8_t>(b), t, keys);
    t += 10ms;
  };
  feed("a\x1bP1$r4 q\x1b\\b\x1b[12;3Rc\x1bP0$r\x1b\\");
  feed("\x1b[?62;22c");
  feed("\x1b[12;3R\x1b[1;5Rd");
  t += KeyDecoder::kEscDelay;
  feed("\x1bP");
  decoder.Tick(t + KeyDecoder::kEscDelay, keys);
  EXPECT_EQ(NamesOf(keys), (Names{"a", "b", "c", "F3", "F3", "d", "Esc", "P"}));
}

}  // namespace
}  // namespace quelbix
