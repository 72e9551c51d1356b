/*
 * Turns a script of keys and actions into a run of the real program. The chained calls only queue
 * items; Run or RunOn then lets the program pull them through WaitKey, which runs actions on the
 * way and throws when the queue is empty, and that ends the run. The keyboard, the console and the
 * hooks set in the constructor share one F1 trap, so an F1 can come from the script, from a write
 * to the screen or from a counted poll. The screen stays readable afterwards.
 */
#include "support/dialogue.h"

#include <stdexcept>

#include "calculations.h"
#include "shell/menu.h"

namespace quelbix::test {

namespace {
std::size_t CharCount(std::string_view s) {
  std::size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: a box-drawing character of
  // bytes E2 94 80 counts once, for its E2.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}
}  // namespace

std::string Line(std::string_view text) {
  std::size_t n = CharCount(text);
  if (n > 80) throw std::invalid_argument("row text longer than 80 characters");
  return std::string(text) + std::string(80 - n, ' ');
}

// Columns start at 1, so col 9 puts 8 blanks before the text; a col below 1 would wrap to a huge
// count.
std::string LineAt(int col, std::string_view text) {
  return Line(std::string(static_cast<std::size_t>(col - 1), ' ') + std::string(text));
}

std::string Colours(std::initializer_list<std::pair<int, int>> runs) {
  std::string out;
  for (auto [colour, count] : runs) out += std::string(static_cast<std::size_t>(count), "0123456789abcdef"[colour]);
  return out;
}

// Keys handed out so far were "typed" before the program asked for them; an
// F1 right behind the key just taken is caught at once, as the real keyboard
// layer catches it while the program works on that key.
void ScriptedKeyboard::CatchF1Behind() {
  while (!items_.empty()) {
    const Key* key = std::get_if<Key>(&items_.front());
    // The first item that is not an F1 stops the loop, an action included, so an F1 queued behind
    // an action waits for the next WaitKey.
    if (key == nullptr || !key->IsF1() || !trap_.Armed()) return;
    trap_.Catch();
    items_.pop_front();
  }
}

Key ScriptedKeyboard::WaitKey() {
  for (;;) {
    if (items_.empty()) throw ScriptExhausted{};
    Item item = std::move(items_.front());
    items_.pop_front();
    if (auto* action = std::get_if<std::function<void()>>(&item)) {
      (*action)();
      continue;
    }
    // Returned before the trap is tried, and without catching an F1 behind it.
    if (auto* passed = std::get_if<Passed>(&item)) return passed->key;
    Key key = std::get<Key>(item);
    // A caught F1 never reaches the caller; one that the trap does not take is returned like an
    // ordinary key.
    if (key.IsF1() && trap_.Catch()) continue;
    CatchF1Behind();
    return key;
  }
}

// display_ is declared before console_, so it is already set when console_ takes it.
Dialogue::Dialogue(Calculations calculations, Display* display)
    : calculations_(calculations),
      display_(display != nullptr ? display : &counting_),
      console_(keyboard_, trap_, display_) {
  session_.SetPollProbe([this] {
    ++polls_;
    if (poll_action_ && polls_ == poll_action_at_) {
      // Emptied before the call, so that an action which sets a new poll action does not have it
      // wiped afterwards.
      std::function<void()> action = std::move(poll_action_);
      poll_action_ = nullptr;
      action();
    }
  });
  console_.SetWriteHook([this] {
    if (!f1_when_) return;
    for (int r = 1; r <= Screen::kRows; ++r) {
      if (console_.screen().RowText(r).find(*f1_when_) != std::string::npos) {
        // Reset first, so that later writes with the text still on the screen do not press F1
        // again.
        f1_when_.reset();
        trap_.Catch();
        return;
      }
    }
  });
}

Dialogue& Dialogue::Type(std::string_view text) {
  for (char c : text) keyboard_.Add(Key::Char(static_cast<unsigned char>(c)));
  return *this;
}

Dialogue& Dialogue::Enter(std::string_view text) {
  Type(text);
  return Press(KeyCode::kEnter);
}

Dialogue& Dialogue::EnterEach(const std::vector<std::string>& entries) {
  for (const std::string& entry : entries) Enter(entry);
  return *this;
}

Dialogue& Dialogue::Press(Key key, int times) {
  for (int i = 0; i < times; ++i) keyboard_.Add(key);
  return *this;
}

Dialogue& Dialogue::Then(std::function<void()> action) {
  keyboard_.Add(std::move(action));
  return *this;
}

// The copy is made during the run, so `into` must outlive it.
Dialogue& Dialogue::Snap(Screen& into) {
  return Then([this, &into] { into = console_.screen(); });
}

Dialogue& Dialogue::F1When(std::string text) {
  return Then([this, t = std::move(text)] { f1_when_ = t; });
}

Dialogue& Dialogue::AtPoll(long n, std::function<void()> action) {
  return Then([this, n, a = std::move(action)] {
    // Counted from when the script gets here: with 40 polls done and n = 3, the action runs at
    // poll 43. A later AtPoll replaces one still pending.
    poll_action_at_ = polls_ + n;
    poll_action_ = a;
  });
}

Dialogue& Dialogue::F1AtPoll(long n) {
  return AtPoll(n, [this] { trap_.Catch(); });
}

Dialogue& Dialogue::PressAtStart(Key key) {
  at_start_.push_back(key);
  return *this;
}

std::optional<int> Dialogue::Run() {
  return RunOn([this](Session& s) { RunMainMenu(s, calculations_); });
}

std::optional<int> Dialogue::RunOn(const std::function<void(Session&)>& body) {
  // Walked backwards because each key goes to the front: for A then B, B is added first and A
  // lands before it.
  for (auto it = at_start_.rbegin(); it != at_start_.rend(); ++it)
    if (!(it->IsF1() && trap_.Catch())) keyboard_.AddFront(ScriptedKeyboard::Passed{*it});
  at_start_.clear();
  try {
    body(session_);
  } catch (const ScriptExhausted&) {
    return std::nullopt;
  } catch (const ProgramExit& e) {
    // Reached only when the program exits; a script that runs out leaves the display as it was.
    display_->Present(console_.screen());
    exit_status_ = e.status;
    return e.status;
  }
  return std::nullopt;
}

std::string Dialogue::ReadLineAt(int row, int col, std::string_view prompt) {
  Press(KeyCode::kEnter);
  // Stays empty if the script runs out before ReadText returns.
  std::string text;
  RunOn([&](Session& s) {
    s.console().MoveCursor(row, col);
    text = s.console().ReadText(prompt);
  });
  return text;
}

std::string RowColours(const Screen& screen, int row) {
  std::string out;
  for (int c = 1; c <= Screen::kCols; ++c) out += "0123456789abcdef"[screen.At(row, c).colour & 15];
  return out;
}

std::string Dialogue::RowColours(int row) const { return test::RowColours(console_.screen(), row); }

std::string DumpScreen(const Screen& screen) {
  std::string out = "\n";
  for (int r = 1; r <= Screen::kRows; ++r) {
    char num[8];
    std::snprintf(num, sizeof num, "%2d|", r);
    out += num + screen.RowText(r) + "|\n";
  }
  return out;
}

std::string Dialogue::Dump() const { return DumpScreen(console_.screen()); }

}  // namespace quelbix::test
