#!/usr/bin/env bash
# The terminal layer's figures, as measured on this machine:
# - F1 pressed during a busy computation, from the key to the options
#   prompt on the terminal (goal: under 20 ms), on an idle machine and with
#   every core busy;
# - bytes sent to draw the main menu on a cleared screen, and per line of a
#   long scrolling output (goal: within 1.5 times the visible characters
#   plus the colour changes, on a terminal with background-colour erase;
#   "bce:0" is a terminal without it, where every blank is painted).
# Usage: scripts/terminal_figures.sh [build folder]   (default build-figures)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-figures}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELBIX_TESTS=OFF -DQUELBIX_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target terminal_bench render_bench >/dev/null
echo "== through the terminal, on a pseudo-terminal"
"$build/bench/terminal_bench"
echo
echo "== the renderer alone, one frame at a time"
"$build/bench/render_bench" --benchmark_filter='MainMenu|ScrolledLine|TypedCharacter|Redraw' --benchmark_min_time=0.2
