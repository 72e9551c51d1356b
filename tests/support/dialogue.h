// Runs the real program from its main menu with a scripted keyboard and
// reads the logical screen back.
//
//   Dialogue d;
//   d.Enter("1").Enter("2").Enter("1, 10").Enter("2, 8");
//   d.Run();
//   EXPECT_EQ(d.Row(14), Line("        Direct labor hours ..."));
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "calculations.h"
#include "shell/console.h"
#include "shell/menu.h"
#include "shell/session.h"
#include "support/keyboards.h"

namespace quelbix::test {

// The text padded with blanks to a whole row of 80 characters (counted in
// characters, so box-drawing characters count one).
std::string Line(std::string_view text = "");
// `text` starting at column `col`, padded to a whole row.
std::string LineAt(int col, std::string_view text);
// A row of colours: one hexadecimal digit per cell, "7777aaaa...".
std::string Colours(std::initializer_list<std::pair<int, int>> runs);  // (colour, count)

class ScriptedKeyboard : public Keyboard {
 public:
  // A key that has already gone past the F1 trap (pressed while it was
  // disarmed): it reaches the line whatever the trap is now.
  struct Passed {
    Key key;
  };
  using Item = std::variant<Key, Passed, std::function<void()>>;

  explicit ScriptedKeyboard(F1Trap& trap) : trap_(trap) {}
  Key WaitKey() override;
  void Add(Item item) { items_.push_back(std::move(item)); }
  void AddFront(Item item) { items_.push_front(std::move(item)); }
  bool Exhausted() const { return items_.empty(); }

 private:
  void CatchF1Behind();
  F1Trap& trap_;
  std::deque<Item> items_;
};

// Counts beeps; shows nothing.
class CountingDisplay : public Display {
 public:
  void Present(const Screen&) override {}
  void Redraw(const Screen&) override {}
  void Beep() override { ++beeps; }
  int beeps = 0;
};

// The one test harness: the real session and console with a scripted
// keyboard. It runs the program from its main menu (Run), or any part of it
// on the session (RunOn, ReadLineAt), and reads the logical screen back. Its
// display counts beeps and shows nothing, unless a test gives it one (the
// test terminal of the renderer's tests).
class Dialogue {
 public:
  // The program's own calculations on the menu, or others (a test's own
  // table); `display`, where given, shows the screen in place of the
  // counting one.
  explicit Dialogue(Calculations calculations = kCalculations, Display* display = nullptr);

  // Keys, in order. Every character of `text` is one key.
  Dialogue& Type(std::string_view text);
  // `text`, then Enter.
  Dialogue& Enter(std::string_view text = "");
  // Each of `entries`, each ended by Enter.
  Dialogue& EnterEach(const std::vector<std::string>& entries);
  Dialogue& Press(Key key, int times = 1);
  Dialogue& Press(KeyCode code, int times = 1) { return Press(Key::Of(code), times); }
  Dialogue& F1() { return Press(Key::Function(1)); }
  // A key pressed as the program starts, before the menu arms the F1 trap:
  // it waits in the type-ahead for the first entry.
  Dialogue& PressAtStart(Key key);
  // Runs `action` when the program asks for the key that follows in the
  // script (the screen is then as the program left it before waiting).
  Dialogue& Then(std::function<void()> action);
  // Copies the screen at that point of the script into `into`.
  Dialogue& Snap(Screen& into);
  // Presses F1 once, as soon as a write leaves `text` somewhere on the
  // screen: an F1 pressed while the program is writing.
  Dialogue& F1When(std::string text);
  // Runs `action` at the n-th poll of the F1 trap from this point of the
  // script on (n = 1: the first poll once the key before it is taken).
  Dialogue& AtPoll(long n, std::function<void()> action);
  // Presses F1 at the n-th poll from here: a press that the keyboard layer
  // catches at one exact step of a calculation, between two of its stores.
  Dialogue& F1AtPoll(long n);
  // Polls of the F1 trap since the program started.
  long polls() const { return polls_; }

  // Runs RunMainMenu until the program ends or the script runs out.
  // Returns the exit status, or nullopt when the script ran out. At the end
  // the display is brought up to date, as main() does.
  std::optional<int> Run();
  // The same for `body` in place of the menu (nullopt also when it returns).
  std::optional<int> RunOn(const std::function<void(Session&)>& body);
  // Presses Enter after the keys so far, moves the cursor to (row, col) and
  // reads one line of text straight from the console: one entry by itself.
  std::string ReadLineAt(int row, int col, std::string_view prompt = "> ");
  // Whether every key of the script has been taken.
  bool ScriptDone() const { return keyboard_.Exhausted(); }

  // The screen afterwards.
  std::string Row(int row) const { return console_.screen().RowText(row); }
  std::string RowColours(int row) const;
  int CursorRow() const { return console_.screen().CursorRow(); }
  int CursorCol() const { return console_.screen().CursorCol(); }
  const Screen& screen() const { return console_.screen(); }
  // All rows joined by newlines, trailing blanks kept: for failure messages.
  std::string Dump() const;

  WorkingValues& values() { return session_.StartingValues(); }
  Session& session() { return session_; }
  Console& console() { return console_; }
  int beeps() const { return counting_.beeps; }  // with the counting display
  std::optional<int> exit_status() const { return exit_status_; }

 private:
  Calculations calculations_;
  F1Trap trap_;
  ScriptedKeyboard keyboard_{trap_};
  CountingDisplay counting_;
  Display* display_;
  Console console_;
  Session session_{console_};
  std::optional<std::string> f1_when_;
  long polls_ = 0;
  long poll_action_at_ = 0;
  std::function<void()> poll_action_;
  std::vector<Key> at_start_;
  std::optional<int> exit_status_;
};

std::string DumpScreen(const Screen& screen);
// A row's colours, one hexadecimal digit per cell, as Colours writes them.
std::string RowColours(const Screen& screen, int row);

}  // namespace quelbix::test
