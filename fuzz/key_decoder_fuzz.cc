// Any byte stream, with any timing: the key decoder gives keys, never a
// crash or undefined behaviour, and
// - printable ASCII that arrives outside a sequence comes out as itself;
// - Esc followed at once by a printable byte that cannot start a sequence
//   gives Esc, then that byte as itself: nothing typed right after an Esc
//   is lost;
// - a well-formed UTF-8 character outside a sequence gives its code point;
// - every key is one the program knows (no stray control bytes as text);
// - a Tick before the deadline does nothing, and waking at the deadline
//   gives the same keys as letting the next byte complete the sequence;
// - after a long pause nothing waits any more.
//
// Input: pairs of bytes, (timing, byte). Timing bits 0-2 pick the pause
// before the byte, bit 3 asks for an early Tick, bit 4 for waking at the
// deadline as the terminal's reader does.
#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "terminal/key_decoder.h"

namespace quelbix {
namespace {

using Clock = KeyDecoder::Clock;
using std::chrono::milliseconds;

[[noreturn]] void Fail(const char* what, std::size_t index) {
  std::fprintf(stderr, "key_decoder_fuzz: %s (at byte pair %zu)\n", what, index);
  std::abort();
}

bool Printable(std::uint8_t b) { return b >= 0x20 && b < 0x7f; }

bool ValidKey(const Key& k) {
  switch (k.code) {
    case KeyCode::kChar:
      return k.ch >= 0x20 && k.ch != 0x7f && !(k.ch >= 0x80 && k.ch < 0xa0) && k.ch <= 0x10ffff &&
             !(k.ch >= 0xd800 && k.ch <= 0xdfff);
    case KeyCode::kFunction: return k.ch >= 1 && k.ch <= 20;
    case KeyCode::kOther: return k.ch < 0x20;  // a control byte, or 0
    case KeyCode::kResize: return false;  // the decoder never makes one
    default: return k.code < KeyCode::kResize && k.ch == 0;
  }
}

// A UTF-8 character being followed from its lead byte.
struct Utf8Watch {
  bool active = false;
  int need = 0;
  int have = 0;
  char32_t cp = 0;
};

const milliseconds kPauses[8] = {milliseconds(0),  milliseconds(0),  milliseconds(1),  milliseconds(10),
                                 milliseconds(49), milliseconds(50), milliseconds(51), milliseconds(300)};

}  // namespace
}  // namespace quelbix

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quelbix;
  FuzzedDataProvider in(data, size);
  KeyDecoder woken;   // Ticks at every deadline, as the terminal's reader does
  KeyDecoder lazy;    // only ever fed
  // With a description's keys (some of them where the common forms differ)
  // and answers to the start-up questions still expected: only fed.
  KeyDecoder described({{"\x1b[P", Key::Function(1)},
                        {"\x1bOP", Key::Of(KeyCode::kDelete)},
                        {"\x1b[2~", Key::Of(KeyCode::kInsert)},
                        {"\x1b[[A", Key::Of(KeyCode::kHome)},
                        {"\x1b[8$", Key::Of(KeyCode::kCtrlEnd)},
                        {"\x1b[1;5F", Key::Of(KeyCode::kCtrlEnd)}});
  described.ExpectAnswers();
  std::vector<Key> described_keys;
  std::vector<Key> woken_keys, lazy_keys, step;
  Clock::time_point now = Clock::time_point{} + std::chrono::hours(1);
  bool esc_alone = false;  // the last byte was an Esc fed outside a sequence
  Utf8Watch utf8;

  for (std::size_t index = 0; in.remaining_bytes() >= 2; ++index) {
    const std::uint8_t timing = in.ConsumeIntegral<std::uint8_t>();
    const std::uint8_t byte = in.ConsumeIntegral<std::uint8_t>();
    const milliseconds pause = kPauses[timing & 7];
    now += pause;

    if (timing & 8) {
      auto deadline = woken.Deadline();
      Clock::time_point early = now - milliseconds(1);
      if (deadline && early < *deadline) {
        step.clear();
        woken.Tick(early, step);
        if (!step.empty()) Fail("a Tick before the deadline gave keys", index);
        if (woken.Deadline() != deadline) Fail("a Tick before the deadline moved it", index);
      }
    }
    if (timing & 16) {
      auto deadline = woken.Deadline();
      if (deadline && *deadline <= now) {
        woken.Tick(*deadline, woken_keys);
        if (woken.Deadline()) Fail("still waiting after a Tick at the deadline", index);
      }
    }

    const bool idle = !lazy.Deadline().has_value();
    const bool ground = idle || *lazy.Deadline() <= now;
    step.clear();
    lazy.Feed(byte, now, step);
    woken.Feed(byte, now, woken_keys);
    described.Feed(byte, now, described_keys);

    for (const Key& k : step)
      if (!ValidKey(k)) Fail("a key the program does not know", index);

    // After an expired sequence its keys may come first; the character
    // itself comes last.
    if (Printable(byte) && ground && (step.empty() || step.back() != Key::Char(byte)))
      Fail("printable text outside a sequence was lost", index);
    if (Printable(byte) && idle && step.size() != 1) Fail("printable text gave more than itself", index);
    if (esc_alone && pause < KeyDecoder::kEscDelay && Printable(byte) && byte != '[' && byte != 'O') {
      if (step.size() != 2 || step[0] != Key::Of(KeyCode::kEsc) || step[1] != Key::Char(byte))
        Fail("Esc and the character right after it did not come out as Esc, then the character", index);
    }
    esc_alone = byte == 0x1b && ground;

    // UTF-8 outside a sequence, all of it within the Esc delay.
    if (utf8.active) {
      if (pause >= KeyDecoder::kEscDelay || (byte & 0xc0) != 0x80) {
        utf8.active = false;
      } else {
        utf8.cp = (utf8.cp << 6) | (byte & 0x3fu);
        if (++utf8.have == utf8.need) {
          utf8.active = false;
          static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
          char32_t cp = utf8.cp;
          bool valid = cp >= kLeast[utf8.need] && cp <= 0x10ffff && !(cp >= 0xd800 && cp <= 0xdfff) &&
                       !(cp >= 0x80 && cp < 0xa0);
          if (valid && (step.size() != 1 || step[0] != Key::Char(cp)))
            Fail("a UTF-8 character did not come out as its code point", index);
          if (!valid && !step.empty()) Fail("malformed UTF-8 came out as keys", index);
        } else if (!step.empty()) {
          Fail("keys in the middle of a UTF-8 character", index);
        }
      }
    } else if (ground && byte >= 0xc2 && byte <= 0xf4) {
      utf8 = Utf8Watch{true, byte >= 0xf0 ? 3 : byte >= 0xe0 ? 2 : 1, 0,
                       static_cast<char32_t>(byte & (byte >= 0xf0 ? 0x07u : byte >= 0xe0 ? 0x0fu : 0x1fu))};
    }
    lazy_keys.insert(lazy_keys.end(), step.begin(), step.end());
  }

  // A long pause completes whatever waits; both ways of waiting agree.
  now += std::chrono::seconds(1);
  lazy.Tick(now, lazy_keys);
  woken.Tick(now, woken_keys);
  described.Tick(now, described_keys);
  if (lazy.Deadline() || woken.Deadline() || described.Deadline()) Fail("still waiting after a long pause", 0);
  for (const Key& k : described_keys)
    if (!ValidKey(k)) Fail("a key the program does not know, with a description", 0);
  if (lazy_keys != woken_keys) Fail("waking at the deadline gave other keys than the next byte", 0);
  for (const Key& k : lazy_keys)
    if (!ValidKey(k)) Fail("a key the program does not know", 0);
  step.clear();
  lazy.Feed('z', now + std::chrono::seconds(1), step);
  if (step.size() != 1 || step[0] != Key::Char(U'z')) Fail("a character after a long pause was not itself", 0);
  step.clear();
  described.Feed('z', now + std::chrono::seconds(1), step);
  if (step.size() != 1 || step[0] != Key::Char(U'z'))
    Fail("a character after a long pause was not itself, with a description", 0);
  return 0;
}
