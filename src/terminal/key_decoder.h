// Turns the bytes a terminal sends into keys, one byte at a time. No I/O:
// the caller feeds each byte with the time it arrived and calls Tick when
// nothing came before Deadline(), so a lone Esc is told apart from the
// start of a sequence by the time since the last byte, and a sequence split
// across two reads still decodes.
//
// Choices the program relies on:
// - Enter is CR or LF; an LF right after a CR (within the Esc delay) belongs
//   to the same Enter, so pasted CR LF text gives one Enter per line.
// - Esc followed within the Esc delay by a byte that cannot go on a
//   sequence is Esc, then that byte as a key of its own: a key typed right
//   after Esc is never lost. Alt with a key, which terminals send the same
//   way, is thus Esc and that key. Esc Esc followed by a sequence is that
//   key with Alt.
// - A sequence the program does not know is swallowed whole; a control byte
//   or Esc inside a sequence ends it and counts as itself.
// - A UTF-8 character becomes one kChar with its code point; malformed
//   UTF-8 is dropped, never passed on as stray bytes.
// - Control bytes without a meaning of their own become kOther with `ch`
//   holding the byte (Ctrl+Z is Key{kOther, 0x1a}).
// - F1 to F12 with any modifier are kFunction 1 to 12. The shifted function
//   keys some terminals send as F13 to F20 come out as 13 to 20.
// - The keys the terminal's description names are decoded as it names
//   them, before the common forms: where the two disagree, the description
//   decides. Outside the keypad's transmit mode st sends "CSI 4 h" for
//   Insert, "CSI P" for Delete and "CSI J" for Ctrl+End: these are common
//   forms too (F1 with a modifier is "CSI 1 ; m P", never a bare "CSI P").
// - After ExpectAnswers(), the terminal's answers to the start-up queries
//   (a report of a setting, "DCS ... ST"; a cursor position, "CSI r;c R")
//   are swallowed until its device attributes ("CSI ? ... c") come: an
//   answer that arrives late never counts as keys.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "terminal/keys.h"
#include "terminal/terminal_description.h"

namespace quelbix {

class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;
  // How long an Esc waits for the rest of a sequence.
  static constexpr std::chrono::milliseconds kEscDelay{50};

  KeyDecoder() = default;
  // `described`: the keys as the terminal's description names them.
  explicit KeyDecoder(std::vector<DescribedKey> described) : described_(std::move(described)) {}

  // The terminal has not yet answered every start-up query.
  void ExpectAnswers() { answers_expected_ = true; }

  // Feeds one byte that arrived at `now`; appends the keys it completes to
  // `keys` (none while a sequence is incomplete or when one is dropped). A
  // sequence that waited longer than kEscDelay is completed first, as Tick
  // would have done.
  void Feed(std::uint8_t byte, Clock::time_point now, std::vector<Key>& keys);
  // Completes a waiting sequence if its last byte is kEscDelay old at `now`.
  void Tick(Clock::time_point now, std::vector<Key>& keys);
  // When a sequence waits for more bytes: the time at which Tick completes it.
  std::optional<Clock::time_point> Deadline() const;

 private:
  enum class State : std::uint8_t { kGround, kEsc, kEscEsc, kCsi, kSs3, kLinuxF, kUtf8, kAnswer, kAnswerEsc };

  void Step(std::uint8_t byte, std::vector<Key>& keys);
  void AfterEsc(std::uint8_t byte, bool second, std::vector<Key>& keys);
  void InCsi(std::uint8_t byte, std::vector<Key>& keys);
  void InSs3(std::uint8_t byte, std::vector<Key>& keys);
  void InLinuxF(std::uint8_t byte, std::vector<Key>& keys);
  void InUtf8(std::uint8_t byte, std::vector<Key>& keys);
  void Interrupted(std::uint8_t byte, std::vector<Key>& keys);
  void Ground(std::uint8_t byte, std::vector<Key>& keys);
  void Expire(std::vector<Key>& keys);
  void EscThen(std::uint8_t byte, std::vector<Key>& keys);
  void StartSequence(State state, bool alt);
  void Collect(std::uint8_t byte);
  void FinishCsi(std::uint8_t final_byte, std::vector<Key>& keys);
  void FinishSs3(std::uint8_t final_byte, std::vector<Key>& keys);
  void FinishUtf8(std::vector<Key>& keys);
  void InAnswer(std::uint8_t byte);
  // The key the description names for the sequence read (its last byte
  // `final_byte`), if any, appended to `keys`.
  bool Described(std::uint8_t final_byte, std::vector<Key>& keys);
  // The numbers of the collected parameters ("1;5" gives 1 and 5); false
  // when the parameters are not plain numbers.
  bool Params(int& first, int& second) const;
  bool OneNumber() const;

  State state_ = State::kGround;
  Clock::time_point last_byte_{};
  bool after_cr_ = false;  // the last byte was a CR (an LF now is its pair)
  bool alt_ = false;       // the sequence came after an extra Esc
  // Parameter and intermediate bytes of the sequence being read; a longer
  // sequence is still swallowed, its parameters just no longer matter.
  std::array<std::uint8_t, 16> param_{};
  int param_len_ = 0;
  bool overlong_ = false;
  bool intermediate_ = false;
  // The sequence being read as it came, from its Esc, for the described keys.
  std::array<std::uint8_t, 16> raw_{};
  int raw_len_ = 0;
  std::vector<DescribedKey> described_;
  bool answers_expected_ = false;
  // UTF-8 being read.
  char32_t code_point_ = 0;
  int utf8_need_ = 0;
  int utf8_len_ = 0;
};

}  // namespace quelbix
