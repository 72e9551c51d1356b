// The real terminal on a pseudo-terminal, as a user's terminal sees it:
// - F1 pressed during a busy computation (a loop of three powl calls with a
//   poll in every round), from the key written to the options prompt read
//   back: the time of one iteration, on an idle machine and with every core
//   kept busy by other threads;
// - the bytes the terminal receives for the main menu on a cleared screen,
//   from the program's start to its first wait for a key, on a terminal
//   with background-colour erase and on one without;
// - the bytes per line of a long scrolling output, with one line or several
//   in each frame.
// "per_char" divides bytes by the visible (non-blank) characters plus the
// colour changes; "per_cell" by the characters of the lines as written,
// blanks between words included; "per_utf8" counts frame characters by
// their three UTF-8 bytes.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "calculations.h"
#include "shell/console.h"
#include "shell/menu.h"
#include "shell/session.h"
#include "shell/texts.h"
#include "terminal/terminal.h"
#include "support/pty.h"

namespace quelbix {
namespace {

using namespace test;

using Clock = std::chrono::steady_clock;

// A terminal with UTF-8, with or without background-colour erase, and
// nothing else described (nothing asked at the start).
TerminalDescription Described(bool fills_erased) {
  TerminalDescription d;
  d.fills_erased = fills_erased;
  d.utf8 = true;
  return d;
}

// The program stopped answering: no figure can be had.
void ReadUntil(const Pty& pty, std::string& got, std::string_view text) {
  if (!pty.ReadOnUntil(got, text)) std::abort();
}

void Type(const Pty& pty, std::string_view keys) {
  if (!pty.Type(keys)) std::abort();
}

constexpr std::string_view kF1 = "\x1bOP";
constexpr std::string_view kPromptEnd = texts::kOptionsPrompt;

// The argument is the number of other threads spinning meanwhile: 0, or
// one per core, so that the reader thread must win a busy machine.
void BM_F1ToOptionsPrompt(benchmark::State& state) {
  std::atomic<bool> hogs_stop{false};
  std::vector<std::thread> hogs;
  for (int i = 0; i < state.range(0); ++i)
    hogs.emplace_back([&hogs_stop] {
      volatile double x = 1.0;
      while (!hogs_stop.load(std::memory_order_relaxed)) x = x * 1.0000001;
    });
  Pty pty;
  F1Trap trap;
  Terminal terminal(pty.slave, pty.slave, trap, Described(true));
  Console console(terminal, trap, &terminal);
  std::thread program([&] {
    Session session(console);
    // Each prompt on a cleared screen under one line, so that its frame
    // carries the whole prompt.
    auto resume = [&console] {
      console.ClearScreen();
      console.WriteText("Busy", true);
      console.Flush();
    };
    try {
      resume();
      ArmF1Trap(session);
      long double x = 2.0L;
      for (;;) {
        if (trap.Pending()) {
          PollF1Trap(session);
          resume();
        }
        x = powl(x, 1.0000001L) + powl(1.1L, x) - powl(x, 0.9999999L);
        if (x > 4.0L) x = 2.0L;
        benchmark::DoNotOptimize(x);
      }
    } catch (const ProgramExit&) {
    }
  });
  std::string got;
  ReadUntil(pty, got, "Busy");
  std::vector<double> samples;
  for (auto _ : state) {
    got.clear();
    auto start = Clock::now();
    Type(pty, kF1);
    ReadUntil(pty, got, kPromptEnd);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    samples.push_back(seconds * 1000.0);
    Type(pty, "1\r");  // continue
    ReadUntil(pty, got, "Busy");  // the screen cleared and written again: busy again
  }
  got.clear();
  Type(pty, kF1);
  ReadUntil(pty, got, kPromptEnd);
  Type(pty, "3\r");  // exit
  program.join();
  terminal.Close();
  hogs_stop = true;
  for (std::thread& hog : hogs) hog.join();
  std::sort(samples.begin(), samples.end());
  state.counters["median_ms"] = samples[samples.size() / 2];
  state.counters["p99_ms"] = samples[samples.size() * 99 / 100];
  state.counters["max_ms"] = samples.back();
}
BENCHMARK(BM_F1ToOptionsPrompt)
    ->Arg(0)
    ->Arg(static_cast<int>(std::thread::hardware_concurrency()))
    ->ArgName("hogs")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

// The argument: 1 for a terminal whose erased cells take the background
// (bce), 0 for one where every blank is painted.
void BM_MainMenuBytes(benchmark::State& state) {
  double bytes = 0;
  double characters = 0;
  double utf8 = 0;
  double colour_changes = 0;
  for (auto _ : state) {
    Pty pty;
    F1Trap trap;
    Terminal terminal(pty.slave, pty.slave, trap, Described(state.range(0) != 0));
    Console console(terminal, trap, &terminal);
    std::thread program([&] {
      Session session(console);
      try {
        RunMainMenu(session, kCalculations);
      } catch (const ProgramExit&) {
      }
    });
    std::string got;
    // The menu's prompt, up to its blank at the end, which a cleared row need not be sent.
    ReadUntil(pty, got, texts::kChoicePrompt.substr(0, texts::kChoicePrompt.find_last_not_of(' ') + 1));
    ReadUntil(pty, got, "\x1b[?25h");
    bytes = static_cast<double>(terminal.BytesWritten());
    const Screen& menu = console.screen();  // still waiting: nothing changes it
    int colour = -1;
    characters = utf8 = colour_changes = 0;
    for (int r = 1; r <= Screen::kRows; ++r)
      for (int c = 1; c <= Screen::kCols; ++c) {
        const Screen::Cell& cell = menu.At(r, c);
        if (cell.ch == ' ') continue;
        characters += 1;
        utf8 += static_cast<double>(std::string_view(Cp437ToUtf8(cell.ch)).size());
        if (cell.colour != colour) colour_changes += 1, colour = cell.colour;
      }
    Type(pty, "5\r");
    std::atomic<bool> stop{false};
    std::thread drain([&] { pty.Drain(stop); });
    program.join();
    terminal.Close();
    stop = true;
    drain.join();
  }
  state.counters["bytes"] = bytes;
  state.counters["per_char"] = bytes / (characters + colour_changes);
  state.counters["per_utf8"] = bytes / (utf8 + colour_changes);
}
BENCHMARK(BM_MainMenuBytes)->ArgName("bce")->Arg(1)->Arg(0)->Iterations(1);

// Lines like those of a long table: label, figures, blanks between, one
// colour. The argument is the number of lines per frame: 1 when each line
// comes slower than the console's 15 ms cadence, more when they come faster
// (at full speed most lines scroll past between two frames and are never
// sent at all).
void BM_ScrollingOutputBytesPerLine(benchmark::State& state) {
  const int per_frame = static_cast<int>(state.range(0));
  constexpr int kLines = 2400;
  double bytes = 0;
  double characters = 0;
  double cells = 0;
  for (auto _ : state) {
    Pty pty;
    F1Trap trap;
    Terminal terminal(pty.slave, pty.slave, trap, Described(true));
    std::atomic<bool> stop{false};
    std::thread drain([&] { pty.Drain(stop); });
    {
      Console console(terminal, trap, &terminal);
      console.SetKeyLine(false);
      console.ClearScreen();
      console.MoveCursor(24, 1);
      console.Flush();
      std::uint64_t before = terminal.BytesWritten();
      characters = cells = 0;
      for (int i = 0; i < kLines; ++i) {
        std::string line = "Number of units = " + std::to_string(100 + i) + "     Unit cost = " +
                           std::to_string(5521 - i % 1000) + ".01";
        console.WriteText(line, true);
        if ((i + 1) % per_frame == 0) console.Flush();
        cells += static_cast<double>(line.size());
        for (char c : line) characters += c != ' ';
      }
      console.Flush();
      bytes = static_cast<double>(terminal.BytesWritten() - before);
    }
    terminal.Close();
    stop = true;
    drain.join();
  }
  state.counters["bytes_per_line"] = bytes / kLines;
  state.counters["per_char"] = bytes / characters;  // one colour: no colour changes
  state.counters["per_cell"] = bytes / cells;
}
BENCHMARK(BM_ScrollingOutputBytesPerLine)->Arg(1)->Arg(4)->Arg(24)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quelbix
