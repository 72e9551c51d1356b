/*
 * Builds one query string for the terminal, writes it whole, then polls and reads until the device
 * attributes arrive or the deadline passes. Each chunk read goes to AnswerReader, a byte-by-byte
 * state machine whose state and partial sequence last between chunks, so an answer may be split
 * anywhere. A finished sequence either fills a field of the answers or joins the typed bytes in
 * arrival order. AskTerminal must flush the reader before taking the answers, or an unfinished
 * sequence would be lost.
 */
#include "terminal/terminal_query.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace quelbix {
namespace {

constexpr char kEsc = '\x1b';
constexpr std::string_view kAskCursorShape = "\x1bP$q q\x1b\\";
constexpr std::string_view kAskPosition = "\x1b[6n";
constexpr std::string_view kAskKind = "\x1b[>c";
constexpr std::string_view kAskAttributes = "\x1b[c";
// Back to the start of the row, which is erased again.
constexpr std::string_view kEraseProbe = "\r\x1b[K";

// An empty string is refused as well as signs and spaces, so std::stoi never gets text it would
// throw on.
bool Digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::string QueryBytes(bool shape, std::string_view frame_character) {
  std::string bytes;
  if (shape) bytes += kAskCursorShape;
  if (!frame_character.empty()) {
    // Starting from column 1 makes the reported column the width plus one: after a character two
    // columns wide the report ends in ";3R", and FinishCsi stores 2.
    bytes += '\r';
    bytes += frame_character;
    bytes += kAskPosition;
    bytes += kEraseProbe;
  }
  bytes += kAskKind;
  bytes += kAskAttributes;
  return bytes;
}

void AnswerReader::Feed(std::string_view bytes) {
  for (char byte : bytes) Step(byte);
}

// Also the way out for sequences that prove to be keys. With nothing pending it adds nothing.
void AnswerReader::Flush() {
  answers_.typed += sequence_;
  sequence_.clear();
  state_ = State::kGround;
}

void AnswerReader::Step(char byte) {
  switch (state_) {
    case State::kGround:
      if (byte == kEsc) {
        sequence_.assign(1, byte);
        state_ = State::kEsc;
      } else {
        answers_.typed += byte;
      }
      return;
    case State::kEsc:
      sequence_ += byte;
      if (byte == '[') {
        state_ = State::kCsi;
      } else if (byte == 'P') {
        state_ = State::kString;
      } else if (byte == kEsc) {
        answers_.typed += kEsc;  // the first was a lone Esc
        sequence_.assign(1, byte);
      } else {
        Flush();
      }
      return;
    case State::kCsi:
      sequence_ += byte;
      // Digits, ';', '?' and '>' lie below 0x40, so parameters keep collecting. The '[' of the
      // introducer lies inside the range but was consumed in kEsc.
      if (byte >= 0x40 && byte <= 0x7e) FinishCsi();
      return;
    case State::kString:
      sequence_ += byte;
      if (byte == kEsc) state_ = State::kStringEsc;
      if (byte == '\a') FinishString();
      return;
    case State::kStringEsc:
      sequence_ += byte;
      if (byte == '\\') {
        FinishString();
      } else {
        // After a second Esc a backslash may still end the string, so the state stays; another
        // byte is ordinary content.
        state_ = byte == kEsc ? State::kStringEsc : State::kString;
      }
      return;
  }
}

// "CSI row ; col R": where the frame character left the cursor;
// "CSI ? ... c": the device attributes; "CSI > kind ; ... c": the
// secondary ones. Any other sequence is a key.
void AnswerReader::FinishCsi() {
  // At least Esc, '[' and the final byte are present, so the length cannot underflow. "\x1b[12;3R"
  // leaves "12;3".
  const std::string_view params = std::string_view(sequence_).substr(2, sequence_.size() - 3);
  const char final_byte = sequence_.back();
  if (final_byte == 'R') {
    const std::size_t semicolon = params.find(';');
    if (semicolon != std::string_view::npos && Digits(params.substr(0, semicolon)) &&
        Digits(params.substr(semicolon + 1))) {
      const std::string_view col = params.substr(semicolon + 1);
      // Four digits at most keep std::stoi in range; a longer number is consumed with the width
      // left unchanged.
      if (col.size() <= 4) answers_.frame_width = std::stoi(std::string(col)) - 1;
      sequence_.clear();
      state_ = State::kGround;
      return;
    }
  }
  if (final_byte == 'c' && params.starts_with('?')) {
    answers_.complete = true;
    sequence_.clear();
    state_ = State::kGround;
    return;
  }
  if (final_byte == 'c' && params.starts_with('>')) {
    // From ">41;330;0" this takes "41". Without a semicolon the count is npos - 1, which substr
    // cuts to the rest.
    const std::string_view kind = params.substr(1, params.find(';') - 1);
    if (Digits(kind) && kind.size() <= 4) answers_.kind = std::stoi(std::string(kind));
    sequence_.clear();
    state_ = State::kGround;
    return;
  }
  Flush();
}

// "DCS Ps $ r Pt ST": the setting asked for, "Pt" being "n SP q" for the
// cursor's shape n. A report of an unknown request ("DCS 0 $ r ST") has no
// "SP q".
void AnswerReader::FinishString() {
  std::string_view body(sequence_);
  body.remove_prefix(2);  // Esc P
  // BEL is one byte, Esc backslash two.
  body.remove_suffix(body.ends_with('\a') ? 1 : 2);
  const std::size_t at = body.find("$r");
  if (at != std::string_view::npos) {
    std::string_view setting = body.substr(at + 2);
    // "1$r4 q" gives the setting "4 q", stored as "\x1b[4 q".
    if (setting.ends_with(" q") && Digits(setting.substr(0, setting.size() - 2)) && setting.size() <= 6)
      answers_.cursor_shape = "\x1b[" + std::string(setting);
  }
  sequence_.clear();
  state_ = State::kGround;
}

TerminalAnswers AskTerminal(int in, int out, bool shape, std::string_view frame_character,
                            std::chrono::milliseconds deadline) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + deadline;
  const std::string query = QueryBytes(shape, frame_character);
  std::string_view left = query;
  while (!left.empty()) {
    ssize_t n = ::write(out, left.data(), left.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {};
    left.remove_prefix(static_cast<std::size_t>(n));
  }
  AnswerReader reader;
  char buffer[256];
  while (!reader.Done()) {
    // Rounded up, so 0.3 ms left still polls for 1 ms instead of ending early.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
    if (wait <= 0) break;
    pollfd input{in, POLLIN, 0};
    int ready = ::poll(&input, 1, static_cast<int>(wait));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (input.revents & POLLIN) == 0) break;
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    reader.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  reader.Flush();
  return reader.answers();
}

}  // namespace quelbix
