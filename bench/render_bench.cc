// Rendering the logical screen to terminal bytes: time and bytes per frame
// for the main menu drawn on a cleared screen and over a table, the rows
// of a long scrolling output one at a time and 24 at a time (on terminals
// with and without background-colour erase: time and bytes a row), one
// typed character, a frame with nothing changed, and a full redraw.
// "per_char" is the bytes of a frame (or a row) over its visible characters
// plus its colour changes; "per_utf8" counts those characters by the bytes
// of their UTF-8 (three for a frame character).
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "shell/console.h"
#include "terminal/renderer.h"
#include "shell/session.h"
#include "support/keyboards.h"

namespace quelbix {
namespace {

using namespace test;

// What a frame must send at the least: its non-blank cells (counted as
// characters, and as the bytes of their UTF-8), and the colour changes
// between them in reading order.
struct Visible {
  double characters = 0, utf8_bytes = 0, colour_changes = 0;
};
Visible VisibleOf(const Screen& screen, int first_row = 1, int last_row = Screen::kRows) {
  Visible v;
  int colour = -1;
  for (int r = first_row; r <= last_row; ++r)
    for (int c = 1; c <= Screen::kCols; ++c) {
      const Screen::Cell& cell = screen.At(r, c);
      if (cell.ch == ' ') continue;
      v.characters += 1;
      v.utf8_bytes += static_cast<double>(std::string_view(Cp437ToUtf8(cell.ch)).size());
      if (cell.colour != colour) v.colour_changes += 1, colour = cell.colour;
    }
  return v;
}

void Ratios(benchmark::State& state, double bytes, const Visible& v) {
  state.counters["bytes_per_frame"] = bytes;
  state.counters["per_char"] = bytes / (v.characters + v.colour_changes);
  state.counters["per_utf8"] = bytes / (v.utf8_bytes + v.colour_changes);
}

// The menu drawn over `before` (the terminal shows it), timed and counted.
// The argument: 1 for a terminal whose erased cells take the background
// (bce), 0 for one where every blank is painted.
void MenuOver(benchmark::State& state, const Screen& before, const Screen& menu) {
  std::string out;
  std::size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Renderer r(true, state.range(0) != 0);
    out.clear();
    r.Present(before, out);
    out.clear();
    state.ResumeTiming();
    r.Present(menu, out);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  Ratios(state, static_cast<double>(bytes), VisibleOf(menu));
}

void BM_RenderMainMenu(benchmark::State& state) {
  Screen menu = MainMenuScreen();
  Screen cleared = menu;
  cleared.Clear();
  cleared.SetKeyLine(false);
  MenuOver(state, cleared, menu);
}
BENCHMARK(BM_RenderMainMenu)->ArgName("bce")->Arg(1)->Arg(0);

// The menu drawn again over a table, as after a calculation: what the
// menu's frame costs on each kind of terminal when the screen was full.
void BM_RenderMainMenuOverATable(benchmark::State& state) {
  Screen menu = MainMenuScreen();
  Screen table = menu;
  table.Clear();
  table.SetKeyLine(false);
  table.MoveCursor(24, 1);
  for (int i = 0; i < 30; ++i) {
    std::string line = "Number of units =     " + std::to_string(100 * (i + 1)) + "          Unit cost =   373.40";
    for (char c : line) table.PutChar(static_cast<std::uint8_t>(c));
    table.LineEnd();
  }
  MenuOver(state, table, menu);
}
BENCHMARK(BM_RenderMainMenuOverATable)->ArgName("bce")->Arg(1)->Arg(0);

// The screens of a long output: one 60-character line more at the bottom
// of the text window each, scrolling it; every `rows`-th screen is kept, as
// the console shows the screen after that many lines when they come fast.
std::vector<Screen> ScrollingScreens(int count, int rows) {
  F1Trap trap;
  EnterForever keys;
  Console con(keys, trap);
  con.SetKeyLine(false);
  con.MoveCursor(24, 1);
  std::vector<Screen> screens;
  for (int i = 0; i < count * rows; ++i) {
    con.WriteText("Number of units", false);
    con.WriteText(" = ", false);
    con.WritePicture("########", static_cast<float>(100 + i), false);
    con.WriteText("          Unit cost = ", false);
    con.WritePicture("#####.##", 5521.01f - static_cast<float>(i % 5000), true);
    if ((i + 1) % rows == 0) screens.push_back(con.screen());
  }
  return screens;
}

// Scrolled rows of a long table through the renderer, one update of `rows`
// rows at a time (1: a row comes slower than the console's cadence; 24: a
// whole text window at once), on a terminal with background-colour erase
// (bce 1) or without (bce 0): the time and the bytes a row.
void BM_RenderScrolledRows(benchmark::State& state) {
  const bool bce = state.range(0) != 0;
  const int rows = static_cast<int>(state.range(1));
  const std::vector<Screen> screens = ScrollingScreens(500, rows);
  Renderer r(true, bce);
  std::string out;
  r.Present(screens[0], out);
  std::size_t i = 1, bytes = 0, updates = 0;
  for (auto _ : state) {
    if (i == screens.size()) {
      state.PauseTiming();
      r.Invalidate();
      out.clear();
      r.Present(screens[0], out);
      i = 1;
      state.ResumeTiming();
    }
    out.clear();
    r.Present(screens[i++], out);
    bytes += out.size();
    ++updates;
    benchmark::DoNotOptimize(out.data());
  }
  const double rows_sent = static_cast<double>(updates) * rows;
  state.counters["time_per_row"] = benchmark::Counter(static_cast<double>(state.iterations()) * rows,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["bytes_per_row"] = static_cast<double>(bytes) / rows_sent;
  // The last row as it came in (row 23, above the cursor's empty row 24).
  const Visible v = VisibleOf(screens[1], 23, 23);
  state.counters["per_char"] = static_cast<double>(bytes) / rows_sent / (v.characters + v.colour_changes);
}
BENCHMARK(BM_RenderScrolledRows)->ArgNames({"bce", "rows"})->Args({1, 1})->Args({0, 1})->Args({1, 24})->Args({0, 24});

// One character typed at the menu's prompt.
void BM_RenderTypedCharacter(benchmark::State& state) {
  Screen before = MainMenuScreen();
  Screen after = before;
  after.PutChar('3');
  Renderer r(true, true);
  std::string out;
  r.Present(before, out);
  std::size_t bytes = 0;
  bool forth = true;
  for (auto _ : state) {
    out.clear();
    r.Present(forth ? after : before, out);
    forth = !forth;
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RenderTypedCharacter);

void BM_RenderUnchanged(benchmark::State& state) {
  Screen menu = MainMenuScreen();
  Renderer r(true, true);
  std::string out;
  r.Present(menu, out);
  for (auto _ : state) {
    out.clear();
    r.Present(menu, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_frame"] = static_cast<double>(out.size());
}
BENCHMARK(BM_RenderUnchanged);

void BM_RenderRedraw(benchmark::State& state) {
  Screen menu = MainMenuScreen();
  Renderer r(true, true);
  std::string out;
  for (auto _ : state) {
    out.clear();
    r.Redraw(menu, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_frame"] = static_cast<double>(out.size());
}
BENCHMARK(BM_RenderRedraw);

}  // namespace
}  // namespace quelbix
