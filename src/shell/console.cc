#include "shell/console.h"

#include <time.h>

#include <array>

#include "shell/line_editor.h"
#include "shell/number_format.h"
#include "shell/texts.h"

namespace quelbix {
namespace {
// Long output reaches the terminal at most this often; the rest of the time
// it only changes the logical screen.
constexpr auto kPresentInterval = std::chrono::milliseconds(15);

// The console asks the time after every write; the coarse monotonic clock
// (the same clock, read at the kernel's tick, a few milliseconds) costs a
// fraction of the fine one and is fine enough for the present interval.
class SteadyClock final : public Clock {
 public:
  TimePoint Now() const override {
#ifdef CLOCK_MONOTONIC_COARSE
    timespec now{};
    if (::clock_gettime(CLOCK_MONOTONIC_COARSE, &now) == 0)
      return TimePoint(std::chrono::duration_cast<TimePoint::duration>(std::chrono::seconds(now.tv_sec) +
                                                                        std::chrono::nanoseconds(now.tv_nsec)));
#endif
    return std::chrono::steady_clock::now();
  }
};
const SteadyClock kSteadyClock;

}  // namespace

Console::Console(Keyboard& keyboard, F1Trap& trap, Display* display, const Clock* clock)
    : keyboard_(keyboard), trap_(trap), display_(display), clock_(clock != nullptr ? *clock : kSteadyClock) {}

void Console::ClearScreen() {
  Poll();
  screen_.Clear();
  AfterWrite();
}

void Console::MoveCursor(int row, int col) {
  Poll();
  screen_.MoveCursor(row, col);
}

void Console::SetForeground(int colour) {
  Poll();
  screen_.SetForeground(colour);
}

void Console::Put(std::string_view text) {
  screen_.PutText(text);
}

// A text that does not fit in the rest of the row starts on the next one,
// unless the cursor is already in column 1.
void Console::WriteText(std::string_view text, bool end_line) {
  Poll();
  int room = Screen::kCols + 1 - screen_.CursorCol();
  if (static_cast<int>(text.size()) > room && screen_.CursorCol() != 1) screen_.LineEnd();
  Put(text);
  if (end_line) screen_.LineEnd();
  AfterWrite();
}

void Console::SetKeyLine(bool on) {
  Poll();
  screen_.SetKeyLine(on);
  AfterWrite();
}

void Console::WriteNumber(float value, bool end_line) {
  WriteText(NumberText(value) + " ", end_line);
}

void Console::WritePicture(std::string_view picture, float value, bool end_line) {
  Poll();
  Put(PictureText(picture, value));
  if (end_line) screen_.LineEnd();
  AfterWrite();
}

void Console::AfterWrite() {
  if (write_hook_) write_hook_();
  if (display_ == nullptr) return;
  unpresented_ = true;
  PresentIfStale();
}

// Also before the rows that left the top since the display last saw the
// screen are more than the screen keeps: the display passes each one on to
// the terminal's scrollback.
void Console::PresentIfStale() {
  if (clock_.Now() - last_present_ >= kPresentInterval ||
      screen_.ScrollCount() - presented_scrolls_ >= Screen::kKeptRows / 2)
    Flush();
}

void Console::Flush() {
  if (display_ == nullptr) return;
  display_->Present(screen_);
  presented_scrolls_ = screen_.ScrollCount();
  last_present_ = clock_.Now();
  unpresented_ = false;
}

void Console::Beep() {
  if (display_ != nullptr) display_->Beep();
}

std::vector<EntryValue> Console::ReadEntry(std::string_view prompt,
                                           std::initializer_list<ValueKind> kinds) {
  Poll();
  for (;;) {
    Put(prompt);
    std::string line = EditLine();
    ParsedEntry parsed = ParseEntryLine(line, std::span<const ValueKind>(kinds.begin(), kinds.size()));
    if (parsed.status == ParsedEntry::Status::kAccepted) {
      AfterWrite();
      return std::move(parsed.values);
    }
    screen_.LineEnd();
    if (parsed.status == ParsedEntry::Status::kOverflow) {
      Put(texts::kOverflow);
      screen_.LineEnd();
    }
    Put(texts::kRedoFromStart);
    screen_.LineEnd();
  }
}

// The next key, the screen shown first; a resize shows it all again. When
// the keyboard or the terminal is gone the program ends with status 1.
Key Console::NextKey() {
  for (;;) {
    EndIfTerminalLost();
    Flush();
    Key key = keyboard_.WaitKey();
    if (key.code == KeyCode::kInputLost) EndForLostTerminal();
    if (key.code != KeyCode::kResize) return key;
    if (display_ != nullptr) display_->Redraw(screen_);
  }
}

void Console::EndForLostTerminal() {
  Flush();
  throw ProgramExit{1};
}

std::string Console::EditLine() {
  LineEditor editor(screen_);
  for (;;) {
    Key key = NextKey();
    switch (editor.Feed(key)) {
      case LineEditor::Outcome::kContinue: break;
      case LineEditor::Outcome::kBeep: Beep(); break;
      case LineEditor::Outcome::kDone: return editor.Text();
      case LineEditor::Outcome::kBreak: Break(editor);
    }
  }
}

// Ctrl+C: "*Break*" after the line, then one key, then the end. The screen
// stays as it is.
void Console::Break(LineEditor& editor) {
  StartEnding();
  editor.MoveScreenCursorToEnd();
  Put(texts::kBreak);
  screen_.LineEnd();
  Put(texts::kHitAnyKey);
  trap_.Disarm();  // F1 counts as "any key" here
  NextKey();
  screen_.LineEnd();
  Flush();
  throw ProgramExit{kBreakExitStatus};
}

float Console::ReadNumber(std::string_view prompt) {
  return ReadEntry(prompt, {ValueKind::kNumber})[0].number;
}

std::string Console::ReadText(std::string_view prompt) {
  return std::move(ReadEntry(prompt, {ValueKind::kText})[0].text);
}

std::pair<float, float> Console::ReadTwoNumbers(std::string_view prompt) {
  auto values = ReadEntry(prompt, {ValueKind::kNumber, ValueKind::kNumber});
  return {values[0].number, values[1].number};
}

void WriteHeading(Console& con, int row, int col, std::string_view heading) {
  con.MoveCursor(row, col);
  con.SetForeground(kLightGreen);
  con.WriteText(heading, true);
  con.MoveCursor(row + 1, col);
  con.WriteText(std::string(heading.size(), '-'), true);
  con.SetForeground(kWhite);
}

}  // namespace quelbix
