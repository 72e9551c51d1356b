// The whole program without a terminal: a key script made from the input
// runs through RunMainMenu, with F1 pressed between keys, while output is
// written and during long computations (after counts of writes and of polls
// of the F1 trap; a watchdog thread presses it when a step does neither for
// a while). At every wait for a key, and at the end:
// - the working values are all finite, and no "nan" or "inf" stands on the
//   logical screen (after a key that only edits the entry line, these wait
//   for the next other key: Enter, Esc, F1, ...);
// - the cursor is on the screen;
// and the program ends only by running out of keys or with exit status 0 or
// 130. A step that never comes back to a key (a long output or computation
// that F1 cannot stop) is a fault too.
//
// The input is read as keys, so that a script is almost readable:
//   printable ASCII   that character (letters that could spell "nan" or
//                     "inf" become "x", so the screen check sees only the
//                     program's own text)
//   CR, LF            Enter        0x01 F1            0x02 F1 at the next write
//   0x03 Ctrl+C       0x04 Delete  0x05 Insert        0x06 Left   0x07 Right
//   0x08, 0x7f        Backspace    0x09 Tab           0x0b Home   0x0c End
//   0x0e Ctrl+Left    0x0f Ctrl+Right   0x10 Ctrl+End 0x11 Up     0x12 Down
//   0x13 F2           0x14 Ctrl+T  0x15 a resize
//   0x1b Esc          other controls: a key of no use
//   0x80 to 0xff      a whole entry with its Enter, from the table below.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "calculations.h"
#include "shell/console.h"
#include "shell/menu.h"
#include "shell/session.h"

namespace quelbix {
namespace {

[[noreturn]] void Fail(const char* what, const Screen* screen = nullptr) {
  std::fprintf(stderr, "program_fuzz: %s\n", what);
  if (screen != nullptr)
    for (int r = 1; r <= Screen::kRows; ++r) std::fprintf(stderr, "%2d|%s|\n", r, screen->RowText(r).c_str());
  std::abort();
}

// Whole entries: the numbers and answers the calculations are asked most.
constexpr std::string_view kEntries[] = {
    "1",      "2",     "3",        "4",       "5",     "0",      "10",    "100",   "1000",   "0.8",
    ".5",     "1.0",   "0.999",    "-1",      "-0",    "n",      "y",     "N",     "Y",      "1e30",
    "1e-30",  "3.4e38", "1e-45",   "1e7",     "25",    "50",     "0.85",  "1,100", "2,80",   "4,64",
    "8,51.2", "1,1",   "2,1",      "0,5",     "-3,2",  "1e30,1", "65535", "1e9",   "0.001",  "99.5",
    "2.5",    "6",     "-100",     "1e38",    "1e-7",  "7",      "8",     "9",     "20",     "0.6",
    "0.7",    "0.1",   "0.01",     "1e-5",    "12345678", "3e4", "1.5",   "4,5",   "1e38,1e38", "16,40.96",
    "150.4",  "300",   "0.05",     "1e6"};
constexpr std::size_t kEntryCount = sizeof kEntries / sizeof kEntries[0];
// The most keys one byte of the input makes: the longest entry and its Enter.
constexpr std::size_t kMostKeysAByte = [] {
  std::size_t most = 1;
  for (std::string_view entry : kEntries) most = std::max(most, entry.size() + 1);
  return most;
}();

// A long computation: after this many polls of the F1 trap without a wait
// for a key an F1 press (about 1000 rounds of the period loop, a
// millisecond or two), and after this many more with no prompt, a fault.
// Counted, not timed, so that a long row costs the same on any machine and
// no input waits for a clock.
constexpr long kLongComputation = 2000;
constexpr long kComputationAfterF1 = 1000;
// All the computing and writing one input may ask for: polls (some 5000
// rounds of the period loop) and writes (some 1200 table rows), each a few
// milliseconds, still well past the long computation and the long output
// above; past either the script ends at the next wait for a key. Without
// them the few inputs that answer "continue" hundreds of times to long rows
// or long tables take most of the fuzzer's time.
constexpr long kComputationPerInput = 10000;
constexpr long kOutputPerInput = 5000;
// A stuck step that does not poll at all: no wait for a key for this long
// gets an F1 press; if the prompt still does not come, the step does not
// poll.
constexpr auto kStuck = std::chrono::milliseconds(200);
constexpr auto kNoPoll = std::chrono::seconds(10);
// Output without a wait for a key: after this many writes an F1 press, and
// after this many more with no prompt, a fault.
constexpr long kLongOutput = 1000;
constexpr long kOutputAfterF1 = 200000;

struct ScriptEnd {};

// Watches the program from another thread, as a user who presses F1 when
// nothing seems to happen.
class Watchdog {
 public:
  Watchdog() : thread_([this] { Run(); }) { thread_.detach(); }

  void Start(F1Trap* trap) {
    std::lock_guard<std::mutex> lock(mutex_);
    trap_ = trap;
    seen_waits_ = waits_.load(std::memory_order_relaxed);
    last_wait_ = std::chrono::steady_clock::now();
    pressed_ = false;
  }
  void Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    trap_ = nullptr;
  }
  // At every wait for a key: only counted here, the watchdog's thread sees
  // the count move on (no clock and no lock for each key).
  void Waited() { waits_.fetch_add(1, std::memory_order_relaxed); }

 private:
  void Run() {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      std::lock_guard<std::mutex> lock(mutex_);
      if (trap_ == nullptr) continue;
      auto now = std::chrono::steady_clock::now();
      const std::uint64_t waits = waits_.load(std::memory_order_relaxed);
      if (waits != seen_waits_) {
        seen_waits_ = waits;
        last_wait_ = now;
        pressed_ = false;
      }
      if (!pressed_ && now - last_wait_ > kStuck) {
        pressed_ = true;
        pressed_at_ = now;
        trap_->Catch();  // ignored while disarmed, as the real keyboard's
      } else if (pressed_ && now - pressed_at_ > kNoPoll && trap_->Pending()) {
        Fail("a step ran for 10 s after F1 without polling the F1 trap");
      }
    }
  }

  std::mutex mutex_;
  std::atomic<std::uint64_t> waits_{0};
  std::uint64_t seen_waits_ = 0;
  F1Trap* trap_ = nullptr;
  std::chrono::steady_clock::time_point last_wait_{}, pressed_at_{};
  bool pressed_ = false;
  std::thread thread_;
};

Watchdog& TheWatchdog() {
  static Watchdog* watchdog = new Watchdog;  // lives as long as the process
  return *watchdog;
}

// The checks are not part of the code under test: no coverage for them, so
// that the fuzzer's features come from the program alone, and no sanitizer
// (they only read what the program left, at every key).
// (g++, which builds this target only to run it over its seeds, has no
// coverage sanitizer to leave out.)
#if defined(__clang__)
#define QUELBIX_NOT_FUZZED __attribute__((no_sanitize("coverage", "address", "undefined")))
#else
#define QUELBIX_NOT_FUZZED
#endif

// The characters of the screen at the last look: a row that has not
// changed since is not read again (at most keys only the entry's row has).
std::array<Screen::Cell, Screen::kRows * Screen::kCols> looked_at;

constexpr std::size_t kRowBytes = sizeof(Screen::Cell) * Screen::kCols;
static_assert(kRowBytes % 8 == 0);

// Compared eight bytes at a time, without a library call (the sanitizers'
// interceptors of memcmp cost as much as the look itself).
QUELBIX_NOT_FUZZED bool SameRow(const Screen::Cell* a, const Screen::Cell* b) {
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  for (std::size_t i = 0; i < kRowBytes; i += 8) {
    std::uint64_t u, v;
    __builtin_memcpy(&u, x + i, 8);
    __builtin_memcpy(&v, y + i, 8);
    if (u != v) return false;
  }
  return true;
}

// A run of letters that reads "nan", "inf" or "infinity" in any case, on a
// row that changed since the last look. The cells are read in place, a row
// at a time: Screen::At is the program's code, built with coverage, and
// 2000 calls of it at every key cost more than the rest of a dialogue.
QUELBIX_NOT_FUZZED bool ShowsNotANumber(const Screen& screen) {
  bool found = false;
  for (int r = 1; r <= Screen::kRows; ++r) {
    const Screen::Cell* row = &screen.At(r, 1);
    if (&screen.At(r, Screen::kCols) != row + Screen::kCols - 1) Fail("a row's cells are not one array");
    Screen::Cell* last = looked_at.data() + (r - 1) * Screen::kCols;
    if (SameRow(row, last)) continue;
    __builtin_memcpy(last, row, kRowBytes);
    char word[9];
    int length = 0;
    for (int c = 1; c <= Screen::kCols + 1; ++c) {
      unsigned char ch = c <= Screen::kCols ? row[c - 1].ch : ' ';
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<unsigned char>(ch - 'A' + 'a');
      if (ch >= 'a' && ch <= 'z') {
        if (length < 9) word[length] = static_cast<char>(ch);
        ++length;
        continue;
      }
      if ((length == 3 && (std::memcmp(word, "nan", 3) == 0 || std::memcmp(word, "inf", 3) == 0)) ||
          (length == 8 && std::memcmp(word, "infinity", 8) == 0))
        found = true;
      length = 0;
    }
  }
  return found;
}

QUELBIX_NOT_FUZZED void CheckCursor(const Screen& screen) {
  if (screen.CursorRow() < 1 || screen.CursorRow() > Screen::kRows || screen.CursorCol() < 1 ||
      screen.CursorCol() > Screen::kCols + 1)
    Fail("the cursor is off the screen", &screen);
}

QUELBIX_NOT_FUZZED void CheckState(Session& s) {
  const WorkingValues& v = s.values();
  const float all[] = {v.FirstUnitHours, v.SlopeParameter,   v.ProgressExponent,    v.UnitsToProduce,
                       v.ProductionRate, v.LaborRate,        v.MaterialCost,        v.BurdenRatePercent,
                       v.InterestRatePercent, v.PurchaseCost, v.UnitsDemanded};
  const Screen& screen = s.console().screen();
  for (float x : all)
    if (!std::isfinite(x)) Fail("a working value is not finite", &screen);
  if (ShowsNotANumber(screen)) Fail("the screen shows nan or inf", &screen);
  CheckCursor(screen);
}

// Keys that only edit the entry line: after one, the program has written
// nothing but the typed characters (which never spell "nan" or "inf") and
// stored nothing, so the next wait for a key checks only the cursor. The
// rows they changed are read at the next whole check, which follows any
// other key (Enter, Esc, F1, a resize, ...).
bool OnlyEditsTheLine(const Key& key) {
  switch (key.code) {
    case KeyCode::kChar: case KeyCode::kBackspace: case KeyCode::kDelete: case KeyCode::kInsert:
    case KeyCode::kLeft: case KeyCode::kRight: case KeyCode::kHome: case KeyCode::kEnd:
    case KeyCode::kCtrlLeft: case KeyCode::kCtrlRight:
      return true;
    default:
      return false;
  }
}

// The console's clock: a millisecond more at every look, so that long
// output is presented every 15 writes or so, with no system call for the
// time at every write.
class CountingClock final : public Clock {
 public:
  TimePoint Now() const override { return now_ += std::chrono::milliseconds(1); }

 private:
  mutable TimePoint now_{};
};

class FuzzKeyboard : public Keyboard {
 public:
  FuzzKeyboard(F1Trap& trap, const std::uint8_t* data, std::size_t size)
      : trap_(trap), data_(data), size_(size) {}
  void SetSession(Session* s) { session_ = s; }

  Key WaitKey() override {
    if (whole_check_due_) {
      CheckState(*session_);
    } else {
      CheckCursor(session_->console().screen());
    }
    TheWatchdog().Waited();
    writes_ = 0;
    polls_ = 0;
    if (all_polls_ > kComputationPerInput || all_writes_ > kOutputPerInput) throw ScriptEnd{};
    for (;;) {
      while (next_key_ == key_count_) {
        next_key_ = key_count_ = 0;
        if (!Refill()) throw ScriptEnd{};
      }
      Key key = keys_[next_key_++];
      if (key.IsF1() && trap_.Catch()) continue;
      whole_check_due_ = !OnlyEditsTheLine(key);
      return key;
    }
  }

  // At every poll of the F1 trap, before the trap is looked at.
  void Polled() {
    ++polls_;
    ++all_polls_;
    if (polls_ == kLongComputation) {
      if (!trap_.Catch()) Fail("a long computation while F1 cannot stop it", &session_->console().screen());
    } else if (polls_ == kLongComputation + kComputationAfterF1) {
      Fail("a computation goes on after F1 without the options prompt", &session_->console().screen());
    }
  }

  // After every write of text.
  void Wrote() {
    if (f1_at_write_) {
      f1_at_write_ = false;
      trap_.Catch();
    }
    ++writes_;
    ++all_writes_;
    if (writes_ == kLongOutput) {
      if (!trap_.Catch()) Fail("long output while F1 cannot stop it", &session_->console().screen());
    } else if (writes_ == kLongOutput + kOutputAfterF1) {
      Fail("output goes on after F1 without the options prompt", &session_->console().screen());
    }
  }

 private:
  bool Refill() {
    if (pos_ >= size_) return false;
    const std::uint8_t b = data_[pos_++];
    auto key = [this](Key k) { keys_[key_count_++] = k; };
    if (b >= 0x80) {
      for (char c : kEntries[(b - 0x80) % kEntryCount]) key(Key::Char(static_cast<unsigned char>(c)));
      key(Key::Of(KeyCode::kEnter));
      return true;
    }
    if (b >= 0x20 && b < 0x7f) {
      unsigned char c = b;
      if (c == 'a' || c == 'A' || c == 'i' || c == 'I' || c == 'f' || c == 'F') c = 'x';
      key(Key::Char(c));
      return true;
    }
    switch (b) {
      case '\r': case '\n': key(Key::Of(KeyCode::kEnter)); break;
      case 0x01: key(Key::Function(1)); break;
      case 0x02: f1_at_write_ = true; break;
      case 0x03: key(Key::Of(KeyCode::kCtrlC)); break;
      case 0x04: key(Key::Of(KeyCode::kDelete)); break;
      case 0x05: key(Key::Of(KeyCode::kInsert)); break;
      case 0x06: key(Key::Of(KeyCode::kLeft)); break;
      case 0x07: key(Key::Of(KeyCode::kRight)); break;
      case 0x08: case 0x7f: key(Key::Of(KeyCode::kBackspace)); break;
      case '\t': key(Key::Of(KeyCode::kTab)); break;
      case 0x0b: key(Key::Of(KeyCode::kHome)); break;
      case 0x0c: key(Key::Of(KeyCode::kEnd)); break;
      case 0x0e: key(Key::Of(KeyCode::kCtrlLeft)); break;
      case 0x0f: key(Key::Of(KeyCode::kCtrlRight)); break;
      case 0x10: key(Key::Of(KeyCode::kCtrlEnd)); break;
      case 0x11: key(Key::Of(KeyCode::kUp)); break;
      case 0x12: key(Key::Of(KeyCode::kDown)); break;
      case 0x13: key(Key::Function(2)); break;
      case 0x14: key(Key::Of(KeyCode::kCtrlT)); break;
      case 0x15: key(Key::Of(KeyCode::kResize)); break;
      case 0x1b: key(Key::Of(KeyCode::kEsc)); break;
      default: key(Key{KeyCode::kOther, b}); break;
    }
    return true;
  }

  F1Trap& trap_;
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  // The keys of the last byte read not yet taken (Refill comes only when
  // all are): at most a whole entry and its Enter.
  std::array<Key, kMostKeysAByte> keys_{};
  std::size_t next_key_ = 0;
  std::size_t key_count_ = 0;
  Session* session_ = nullptr;
  bool f1_at_write_ = false;
  bool whole_check_due_ = true;
  long writes_ = 0;
  long polls_ = 0;
  long all_polls_ = 0;
  long all_writes_ = 0;
};

// Shows nothing; a resize asks for a redraw, which must work at any time.
struct NoDisplay : Display {
  void Present(const Screen&) override {}
  void Redraw(const Screen&) override {}
  void Beep() override {}
};

}  // namespace
}  // namespace quelbix

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quelbix;
  F1Trap trap;
  FuzzKeyboard keyboard(trap, data, size);
  NoDisplay display;
  CountingClock clock;
  Console console(keyboard, trap, &display, &clock);
  Session session(console);
  keyboard.SetSession(&session);
  console.SetWriteHook([&keyboard] { keyboard.Wrote(); });
  session.SetPollProbe([&keyboard] { keyboard.Polled(); });

  looked_at.fill(Screen::Cell{0, 0});  // a row of 0 bytes holds no word: every other row is read at first
  TheWatchdog().Start(&trap);
  try {
    RunMainMenu(session, kCalculations);
  } catch (const ScriptEnd&) {
  } catch (const ProgramExit& e) {
    if (e.status != 0 && e.status != kBreakExitStatus) Fail("an exit status other than 0 or 130");
  }
  TheWatchdog().Stop();
  CheckState(session);
  if (std::getenv("QUELBIX_FUZZ_SHOW") != nullptr)  // for a look at what an input does
    for (int r = 1; r <= Screen::kRows; ++r) std::fprintf(stderr, "%2d|%s|\n", r, console.screen().RowText(r).c_str());
  return 0;
}
