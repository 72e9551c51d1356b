// Writing onto the logical screen through the console: plain rows, rows that
// scroll the text window, the rows of a sensitivity table, a cleared and
// refilled screen. The display shows nothing, so only the console's own work
// (and its check whether 15 ms have passed since the last present) is timed.
#include <benchmark/benchmark.h>

#include <string>

#include "shell/console.h"
#include "support/keyboards.h"

namespace quelbix {
namespace {

using namespace test;

struct NoDisplay : Display {
  void Present(const Screen&) override { ++presents; }
  void Redraw(const Screen&) override {}
  void Beep() override {}
  long presents = 0;
};

struct Bench {
  F1Trap trap;
  EnterForever keys;
  NoDisplay display;
  Console con{keys, trap, &display};
  Bench() { trap.Arm(); }
};

const std::string kRow = "        Cumulative direct labor hours for units 1 to N =";

// Every line end on row 24 scrolls rows 1 to 24.
void BM_WriteScrollingLine(benchmark::State& state) {
  Bench b;
  b.con.MoveCursor(24, 1);
  for (auto _ : state) b.con.WriteText(kRow, true);
  state.SetItemsProcessed(state.iterations());
  state.counters["presents"] = static_cast<double>(b.display.presents);
}
BENCHMARK(BM_WriteScrollingLine);

// The same row written in place, without a line end.
void BM_WriteLineInPlace(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    b.con.MoveCursor(5, 1);
    b.con.WriteText(kRow, false);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteLineInPlace);

// One row of the sensitivity table: label, picture, text, picture, line end,
// at the bottom of the window (so it scrolls, as a long table does).
void BM_TableRow(benchmark::State& state) {
  Bench b;
  b.con.MoveCursor(24, 1);
  float swept = 100.0f;
  for (auto _ : state) {
    b.con.WriteText("Number of units", false);
    b.con.WriteText(" = ", false);
    b.con.WritePicture("########", swept, false);
    b.con.WriteText("          Unit cost = ", false);
    b.con.WritePicture("#####.##", 5521.01f, true);
    swept += 1.0f;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TableRow);

// A WriteNumber at the end of a result line.
void BM_WriteNumberLine(benchmark::State& state) {
  Bench b;
  b.con.MoveCursor(24, 1);
  for (auto _ : state) {
    b.con.WriteText("                        Direct labor hours = ", false);
    b.con.WriteNumber(47.65103f, true);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteNumberLine);

// ClearScreen and 24 full rows.
void BM_ClearAndFillScreen(benchmark::State& state) {
  Bench b;
  const std::string full(80, 'x');
  for (auto _ : state) {
    b.con.ClearScreen();
    for (int r = 1; r <= 24; ++r) {
      b.con.MoveCursor(r, 1);
      b.con.WriteText(full, false);
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClearAndFillScreen);

// The bare screen scroll, without the console.
void BM_ScreenScroll(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) {
    screen.ScrollTextWindow();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScreenScroll);

}  // namespace
}  // namespace quelbix
