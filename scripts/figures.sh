#!/usr/bin/env bash
# The program's headline figures, each against the goal an issue set for it,
# one line each, then a last line naming those that fall short (`make
# figures`). Builds what it needs first: the program, the table's text and
# the benchmarks in build-figures (RelWithDebInfo, as `make` builds the
# program), and the render and program fuzz targets in build-fuzz (clang++
# with libFuzzer, as `make fuzz` builds them).
#
#   scripts/figures.sh                       # about 1.5 minutes once built
#   FIGURES_RUNS=5 FIGURES_FUZZ_TIME=60 scripts/figures.sh
#   FIGURES_ONLY="table f1" scripts/figures.sh   # parts: table f1 gone bench fuzz
#
# How each figure is taken:
# - table: the 100,000-row table (choice 3, parameter 1, units 1 to 100000
#   by 1, then 10, 100, .8, 10, 5, 50, 0) in tmux at 80x25, against `cat` of
#   the same text (bench/table_text.cc) in a pane of its own, the program
#   and cat in turn in each of FIGURES_RUNS runs, medians: with TERM=screen
#   (no background-colour erase) and with TERM=xterm-256color (with it; the
#   program reads the terminal description of $TERM for "bce"). Each time
#   runs from the Enter that starts the output until a capture of the pane
#   (every 5 ms) shows the "Try another" prompt. In the same runs: the
#   program's CPU time, user and system, of all its threads
#   (/proc/PID/task/*/schedstat), against cat's time (TERM=screen); the
#   bytes it wrote (/proc/PID/io, wchar) a row; its peak memory (VmHWM, the
#   largest of all runs).
# - f1: F1 pressed 10 times in the middle of a row of 3*10^7 periods, each
#   answered 1 (continue): from just before `tmux send-keys` until the
#   options prompt's bytes reach tmux (read from `tmux pipe-pane`), the
#   worst press; with the median, and the floor of this way of measuring
#   (F1 echoed by the terminal into `cat -v`, mostly the start of a tmux
#   client).
# - gone: the program started with SIGHUP ignored, in a table of 10^8 rows,
#   its pane killed: the time until it is gone (kill -0 every 5 ms; given
#   up after 10 s, when it is killed) and its exit status.
# - bench: Google Benchmark programs: the main menu's bytes from the
#   program's start (bench/terminal_bench.cc), PollF1Trap
#   (bench/poll_bench.cc), the unit cost ratios (bench/unit_cost_bench.cc),
#   and the renderer's time and bytes a scrolled row, one and 24 rows an
#   update (bench/render_bench.cc; no goal, a figure to compare).
# - fuzz: the render and program fuzz targets' executions a second in a run
#   of FIGURES_FUZZ_TIME seconds each, from the seeds in fuzz/corpus (what
#   they find goes to a scratch folder; an input that fails is kept in
#   build-fuzz/fuzz-artifacts).
#
# Exit status: 0 when every figure was measured, whether or not each meets
# its goal (printing the shortfalls is the point); 1 when a build or a
# measurement failed (its line says "not measured"); with FIGURES_STRICT=1
# also 1 when a figure falls short. The details (every run, the build's
# output, the benchmarks' JSON) go to build-figures/figures.log. The tmux
# server has a socket of its own and is killed at the end, also when a run
# fails or the script is interrupted or killed; so is the program that
# ignores SIGHUP.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

BUILD=${FIGURES_BUILD:-build-figures}
FUZZ=${FUZZ_BUILD:-build-fuzz}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
RUNS=${FIGURES_RUNS:-3}
FUZZ_TIME=${FIGURES_FUZZ_TIME:-20}
STRICT=${FIGURES_STRICT:-0}
ONLY=${FIGURES_ONLY:-}
ROWS=100000
F1_PRESSES=10
GONE_LIMIT_MS=10000

# part NAME: whether this part of the figures is wanted (FIGURES_ONLY).
part() { [ -z "$ONLY" ] || [[ " $ONLY " == *" $1 "* ]]; }

command -v tmux >/dev/null || { echo "figures: tmux is needed: install it with: sudo apt-get install tmux" >&2; exit 1; }

mkdir -p "$BUILD"
LOG="$PWD/$BUILD/figures.log"
: >"$LOG"
log() { printf '%s\n' "$*" >>"$LOG"; }
say() { printf 'figures: %s\n' "$*" >&2; log "== $*"; }
log "scripts/figures.sh on $(hostname) at $(date '+%F %T'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
log "commit $(git rev-parse --short HEAD 2>/dev/null)$(git diff --quiet HEAD 2>/dev/null || echo ' (with changes)')"

# ---- the lines --------------------------------------------------------------

# Each figure has its place in the output, whatever the order of measuring.
lines=() short=() unmeasured=()
# figure PLACE NAME VALUE GOAL VERDICT: one line of the result.
figure() {
  lines[$1]=$(printf '%-52s %-32s %-20s %s' "$2" "$3" "$4" "$5")
  case $5 in
    ok | -) ;;
    "not measured") unmeasured[$1]=$2 ;;
    *) short[$1]=$2 ;;
  esac
}
# unmeasured_figure PLACE NAME GOAL
unmeasured_figure() { figure "$1" "$2" "not measured" "$3" "not measured"; }
# verdict VALUE OP GOAL: "ok" when VALUE OP GOAL holds (OP one of <= < >=),
# "not measured" when VALUE is not a number.
verdict() {
  awk -v v="$1" -v g="$3" -v op="$2" 'BEGIN {
    if (v !~ /^-?[0-9.]+([eE][-+]?[0-9]+)?$/) { print "not measured"; exit }
    v += 0; ok = op == "<=" ? v <= g : op == "<" ? v < g : v >= g; print ok ? "ok" : "SHORT" }'
}
# calc FORMAT EXPRESSION: an expression of numbers worked out by awk.
calc() { awk "BEGIN { printf \"$1\", $2 }" 2>/dev/null; }
median() { printf '%s\n' "$@" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
largest() { printf '%s\n' "$@" | sort -g | tail -1; }

# ---- building ---------------------------------------------------------------

say "building the program, the table's text and the benchmarks in $BUILD (details: $LOG)"
if ! { cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELBIX_TESTS=OFF -DQUELBIX_BENCH=ON &&
  cmake --build "$BUILD" -j "$JOBS" --target quelbix table_text render_bench terminal_bench unit_cost_bench poll_bench
} >>"$LOG" 2>&1; then
  echo "figures: the build in $BUILD failed; see $LOG" >&2
  exit 1
fi
PROGRAM="$PWD/$BUILD/quelbix"
fuzz_built=0
if part fuzz; then
  say "building the render and program fuzz targets in $FUZZ"
  if { cmake -S . -B "$FUZZ" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUELBIX_FUZZ=ON -DQUELBIX_TESTS=OFF -DQUELBIX_BENCH=OFF &&
    cmake --build "$FUZZ" -j "$JOBS" --target render_fuzz program_fuzz; } >>"$LOG" 2>&1; then
    fuzz_built=1
  else
    echo "figures: the fuzz build in $FUZZ failed (see $LOG); its figures are not measured" >&2
  fi
fi

# ---- tmux, and nothing left at the end --------------------------------------

WORK=$(mktemp -d)
SOCKET="quelbix-figures-$$"
unset TMUX STY
export LANG=C.UTF-8
unset LC_ALL LC_CTYPE
printf 'set -g status off\nset -g history-limit 2000\n' >"$WORK/tmux.conf"
tm() { tmux -L "$SOCKET" -f "$WORK/tmux.conf" "$@"; }
# The program that ignores SIGHUP outlives its tmux server: its pid is kept
# here while it runs.
STRAY="$WORK/stray.pid"
cleanup() {
  tmux -L "$SOCKET" kill-server >/dev/null 2>&1
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$SOCKET"
  if [ -s "$STRAY" ]; then
    local pid
    pid=$(cat "$STRAY")
    kill -TERM "$pid" 2>/dev/null && sleep 0.2 && kill -KILL "$pid" 2>/dev/null
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
# Should the script be killed outright, a watchdog does the same cleaning.
(
  trap '' INT HUP
  while kill -0 $$ 2>/dev/null; do sleep 1; done
  cleanup
) >/dev/null 2>&1 &
WATCHDOG=$!
# One session stays for the whole run, so that the server never ends (and
# is never half ended) between two sessions.
tm new-session -d -s keep "exec sleep 3600"

# The time in microseconds (bash 5's clock, where it has one).
now_us() {
  if [ -n "${EPOCHREALTIME:-}" ]; then
    echo "${EPOCHREALTIME/[.,]/}"
  else
    echo $(($(date +%s%N) / 1000))
  fi
}
# wait_for SESSION TEXT [SECONDS]: until the pane shows TEXT; 1 when it
# does not within the time (120 s).
wait_for() {
  local limit=$((SECONDS + ${3:-120}))
  until tm capture-pane -p -t "$1" 2>/dev/null | grep -qF -- "$2"; do
    [ $SECONDS -lt $limit ] || { log "timed out waiting for: $2"; return 1; }
    sleep 0.005
  done
}
pane_pid() { tm display -p -t "$1" '#{pane_pid}'; }
# The CPU time of all threads of a process so far, in ns.
cpu_ns() {
  local total=0 run _ t
  for t in /proc/"$1"/task/*/schedstat; do
    read -r run _ <"$t" 2>/dev/null && total=$((total + run))
  done
  echo "$total"
}
written() { awk '$1 == "wchar:" { print $2 }' /proc/"$1"/io; }
peak_kib() { awk '$1 == "VmHWM:" { print $2 }' /proc/"$1"/status; }
# The keys of an item cost table of units from 1 to $2 by 1, rate 10, up
# to the interest rate; session $1 shows the main menu.
start_table() {
  tm send-keys -t "$1" 3 Enter
  wait_for "$1" "Choose the parameter" 10 || return 1
  tm send-keys -t "$1" 1 Enter 1 Enter "$2" Enter 1 Enter
  tm send-keys -t "$1" 10 Enter 100 Enter 0.8 Enter 10 Enter 5 Enter 50 Enter
  wait_for "$1" "Interest rate (%) =" 10
}

# ---- the table, against cat -------------------------------------------------

PROMPT="Try another set of data (Y/N) >"  # captures drop trailing blanks

# program_run TERM RUN: prints "wall_ms cpu_ms bytes_a_row peak_kib".
program_run() {
  local s="prog-$1-$2" pid start cpu0 bytes0 wall cpu bytes peak
  tm new-session -d -s "$s" -x 80 -y 25 "exec env TERM=$1 '$PROGRAM'"
  wait_for "$s" "Type choice:" 10 || return 1
  pid=$(pane_pid "$s")
  start_table "$s" $ROWS || return 1
  cpu0=$(cpu_ns "$pid") bytes0=$(written "$pid")
  start=$(now_us)
  tm send-keys -t "$s" 0 Enter
  wait_for "$s" "$PROMPT" || return 1
  wall=$((($(now_us) - start) / 1000))
  cpu=$((($(cpu_ns "$pid") - cpu0) / 1000000)) bytes=$(($(written "$pid") - bytes0)) peak=$(peak_kib "$pid")
  log "program TERM=$1 run $2: $wall ms, CPU $cpu ms" \
    "($(awk '{ print $14 + $15 }' /proc/"$pid"/stat) ticks since its start), $bytes bytes, VmHWM $peak kB"
  tm capture-pane -p -t "$s" >"$WORK/program_screen.txt"
  tm send-keys -t "$s" n Enter 5 Enter
  tm kill-session -t "$s" 2>/dev/null
  echo "$wall $cpu $(calc %.2f "$bytes / $ROWS") $peak"
}

# cat_run TERM RUN: prints cat's time in ms.
cat_run() {
  local s="cat-$1-$2" start wall
  tm new-session -d -s "$s" -x 80 -y 25 \
    "stty -echo; echo ready; read _; printf '\\033[H\\033[2J'; cat '$WORK/table.txt'; exec sleep 600"
  wait_for "$s" ready 10 || return 1
  start=$(now_us)
  tm send-keys -t "$s" Enter
  wait_for "$s" "$PROMPT" || return 1
  wall=$((($(now_us) - start) / 1000))
  log "cat TERM=$1 run $2: $wall ms"
  tm capture-pane -p -t "$s" >"$WORK/cat_screen.txt"
  tm kill-session -t "$s" 2>/dev/null
  echo "$wall"
}

declare -A table_ms cat_ms cpu_ms row_bytes
peaks=()
# table_runs TERM: the runs, their medians kept by TERM.
table_runs() {
  local term=$1 run got c p=() q=() u=() b=()
  say "the table in tmux with TERM=$term, $RUNS runs of the program and cat"
  for run in $(seq "$RUNS"); do
    got=$(program_run "$term" "$run") || { log "the program's run failed"; return 1; }
    c=$(cat_run "$term" "$run") || { log "cat's run failed"; return 1; }
    read -r -a got <<<"$got"
    p+=("${got[0]}") u+=("${got[1]}") b+=("${got[2]}") peaks+=("${got[3]}") q+=("$c")
  done
  # The program's text window is rows 1 to 24 (row 25 is its hidden key
  # line); cat scrolls all 25 rows.
  if ! diff <(sed -n 1,24p "$WORK/program_screen.txt") <(sed -n 2,25p "$WORK/cat_screen.txt") >>"$LOG"; then
    say "warning: the program's last screen differs from cat's (TERM=$term; see the log)"
  fi
  table_ms[$term]=$(median "${p[@]}") cat_ms[$term]=$(median "${q[@]}")
  cpu_ms[$term]=$(median "${u[@]}") row_bytes[$term]=$(median "${b[@]}")
}

# table_lines TERM KIND GOAL BYTES_GOAL PLACE BYTES_PLACE
table_lines() {
  local term=$1 kind=$2 goal=$3 bytes_goal=$4 ratio
  local name="100,000-row table / cat, TERM=$term ($kind)" bytes_name="bytes a table row, TERM=$term ($kind)"
  if [ -z "${table_ms[$term]:-}" ]; then
    unmeasured_figure "$5" "$name" "<= ${goal}x"
    unmeasured_figure "$6" "$bytes_name" "<= $bytes_goal"
    return
  fi
  ratio=$(calc %.2f "${table_ms[$term]} / ${cat_ms[$term]}")
  figure "$5" "$name" "${table_ms[$term]} / ${cat_ms[$term]} ms = ${ratio}x" "<= ${goal}x" \
    "$(verdict "$ratio" "<=" "$goal")"
  figure "$6" "$bytes_name" "${row_bytes[$term]} B" "<= $bytes_goal" "$(verdict "${row_bytes[$term]}" "<=" "$bytes_goal")"
}

table_figures() {
  "$BUILD/bench/table_text" >"$WORK/table.txt"
  table_runs screen
  table_runs xterm-256color
  table_lines screen "no bce" 1.5 84 1 4
  table_lines xterm-256color bce 1.2 60 2 5
  local name="program's CPU for the table / cat, TERM=screen" ratio peak
  if [ -n "${cpu_ms[screen]:-}" ]; then
    ratio=$(calc %.2f "${cpu_ms[screen]} / ${cat_ms[screen]}")
    figure 3 "$name" "${cpu_ms[screen]} / ${cat_ms[screen]} ms = ${ratio}x" "<= 0.3x" "$(verdict "$ratio" "<=" 0.3)"
  else
    unmeasured_figure 3 "$name" "<= 0.3x"
  fi
  name="peak memory (VmHWM, in the table)"
  if [ ${#peaks[@]} -gt 0 ]; then
    peak=$(calc %.2f "$(largest "${peaks[@]}") / 1024")
    figure 8 "$name" "$peak MiB" "<= 4 MiB" "$(verdict "$peak" "<=" 4)"
  else
    unmeasured_figure 8 "$name" "<= 4 MiB"
  fi
}

# ---- F1 in the middle of a long row -----------------------------------------

# The bytes a pane receives, as tmux reads them, into a pipe read on fd $2.
watch_pane() {
  local fifo="$WORK/$1.fifo"
  mkfifo "$fifo"
  eval "exec $2<>'$fifo'"
  tm pipe-pane -t "$1" -o "exec cat >'$fifo'"
}
# drain FD: reads what has come so far.
drain() {
  local _
  while read -r -t 0.05 -N 65536 -u "$1" _; do :; done
}
# until_seen FD DELIMITER TEXT: reads until DELIMITER comes shortly after
# TEXT; 1 when it does not within 10 s.
until_seen() {
  local chunk
  while read -r -d "$2" -t 10 -u "$1" chunk; do
    [ ${#chunk} -gt 16 ] && chunk=${chunk: -16}
    [[ $chunk == *"$3"* ]] && return 0
  done
  return 1
}

# f1_runs: sets f1_worst, f1_median and f1_floor (ms).
f1_runs() {
  local s=row n start times=() floor=()
  say "F1 pressed $F1_PRESSES times in a row of 3*10^7 periods"
  tm new-session -d -s "$s" -x 80 -y 25 "exec env TERM=screen '$PROGRAM'"
  wait_for "$s" "Type choice:" 10 || return 1
  tm send-keys -t "$s" 3 Enter
  wait_for "$s" "Choose the parameter" 10 || return 1
  # 30,000,000 units at 1 a period, interest 0.001 %: one discounted row of
  # about half a minute, left by "2" (Main Menu) long before it ends.
  tm send-keys -t "$s" 1 Enter 30000000 Enter 30000000 Enter
  tm send-keys -t "$s" 1 Enter 100 Enter 0.8 Enter 10 Enter 5 Enter 50 Enter
  wait_for "$s" "Interest rate (%) =" 10 || return 1
  watch_pane "$s" 3
  tm send-keys -t "$s" 0.001 Enter
  sleep 1  # the row is computing now
  # Each time: from just before the key is sent until the prompt's last
  # bytes reach tmux.
  for n in $(seq "$F1_PRESSES"); do
    sleep 0.3
    drain 3
    start=$(now_us)
    tm send-keys -t "$s" F1
    until_seen 3 ">" "3.Exit" || { log "no options prompt after F1 $n"; return 1; }
    times+=($(($(now_us) - start)))
    tm send-keys -t "$s" 1 Enter
  done
  log "F1 to the options prompt, us: ${times[*]}"
  # The floor of this way of measuring: F1 into `cat -v`, echoed at once by
  # the terminal as "^[OP" (measured while the row computes).
  tm new-session -d -s floor -x 80 -y 25 "echo ready; exec cat -v"
  wait_for floor ready 10 || return 1
  watch_pane floor 4
  for n in $(seq "$F1_PRESSES"); do
    sleep 0.05
    drain 4
    start=$(now_us)
    tm send-keys -t floor F1
    until_seen 4 P "^[O" || { log "no echo of F1 $n"; return 1; }
    floor+=($(($(now_us) - start)))
  done
  log "F1 echoed into cat -v, us: ${floor[*]}"
  if tm capture-pane -p -t "$s" | grep -qF "Try another set of data"; then
    say "warning: the 3*10^7-period row ended before the last F1"
  fi
  drain 3
  tm send-keys -t "$s" F1
  until_seen 3 ">" "3.Exit" && tm send-keys -t "$s" 2 Enter &&
    wait_for "$s" "Type choice:" 10 && tm send-keys -t "$s" 5 Enter
  tm kill-session -t floor 2>/dev/null
  exec 3<&- 4<&-
  f1_worst=$(calc %.1f "$(largest "${times[@]}") / 1000") f1_median=$(calc %.1f "$(median "${times[@]}") / 1000")
  f1_floor=$(calc %.1f "$(median "${floor[@]}") / 1000")
}

f1_figures() {
  local name="F1 to options prompt, 3*10^7-period row (worst)"
  if f1_runs; then
    figure 7 "$name" "$f1_worst ms (median $f1_median, floor $f1_floor)" "<= 20 ms" "$(verdict "$f1_worst" "<=" 20)"
  else
    unmeasured_figure 7 "$name" "<= 20 ms"
  fi
}

# ---- the terminal gone in the middle of a table -----------------------------

# gone_run: sets gone_ms and gone_status ("-" when given up).
gone_run() {
  local s=gone pid start n=0
  say "the terminal killed under a long table, SIGHUP ignored"
  # As a launcher that ignores SIGHUP starts it; the shell stays to note the
  # program's exit status.
  tm new-session -d -s "$s" -x 80 -y 25 "trap '' HUP; env TERM=screen '$PROGRAM'; echo \$? >'$WORK/gone.status'"
  wait_for "$s" "Type choice:" 10 || return 1
  pid=$(ps -o pid= --ppid "$(pane_pid "$s")" | tr -d ' ')
  [ -n "$pid" ] || return 1
  echo "$pid" >"$STRAY"
  start_table "$s" 100000000 || return 1
  tm send-keys -t "$s" 0 Enter
  wait_for "$s" "Number of units =" 10 || return 1
  sleep 0.5  # well into the table
  start=$(now_us)
  tm kill-pane -t "$s"
  while kill -0 "$pid" 2>/dev/null; do
    if [ $((($(now_us) - start) / 1000)) -ge $GONE_LIMIT_MS ]; then
      kill -TERM "$pid" 2>/dev/null
      sleep 0.5
      kill -KILL "$pid" 2>/dev/null
      : >"$STRAY"
      log "still running $GONE_LIMIT_MS ms after its terminal was gone: killed"
      gone_ms="> $((GONE_LIMIT_MS / 1000)) s" gone_status="-"
      return 0
    fi
    sleep 0.005
  done
  gone_ms=$((($(now_us) - start) / 1000))
  : >"$STRAY"
  while [ ! -s "$WORK/gone.status" ] && [ $n -lt 200 ]; do
    sleep 0.01
    n=$((n + 1))
  done
  gone_status=$(cat "$WORK/gone.status" 2>/dev/null || echo "?")
  log "gone $gone_ms ms after its terminal, status $gone_status"
}

gone_figures() {
  local name="exit after the terminal is gone, SIGHUP ignored" goal="<= 100 ms, status 1" v=SHORT
  if ! gone_run; then
    unmeasured_figure 14 "$name" "$goal"
  elif [ "$gone_status" = "-" ]; then
    figure 14 "$name" "$gone_ms" "$goal" SHORT
  else
    [ "$gone_ms" -le 100 ] && [ "$gone_status" = 1 ] && v=ok
    figure 14 "$name" "$gone_ms ms, status $gone_status" "$goal" "$v"
  fi
}

# ---- benchmarks -------------------------------------------------------------

# bench PROGRAM FILTER [ARGS...]: runs a benchmark program, its JSON to a file.
bench() {
  local name=$1 filter=$2 rc
  shift 2
  "$BUILD/bench/$name" --benchmark_filter="$filter" --benchmark_format=json "$@" >"$WORK/$name.json" 2>>"$LOG"
  rc=$?
  cat "$WORK/$name.json" >>"$LOG"
  return $rc
}
# counter PROGRAM BENCHMARK FIELD: one field of one benchmark's run.
counter() {
  awk -v want="$2" -v field="\"$3\":" '
    $1 == "\"name\":" { name = $2; gsub(/[",]/, "", name) }
    name == want && $1 == field { v = $2; sub(/,$/, "", v); print v; exit }' "$WORK/$1.json"
}

bench_figures() {
  local name bytes ratio t b args kind rows
  say "benchmarks: the menu's bytes, PollF1Trap, the renderer's scrolled rows"
  name="main menu's bytes from the start (bce) / visible"
  if bench terminal_bench 'BM_MainMenuBytes/bce:1'; then
    bytes=$(calc %.0f "$(counter terminal_bench BM_MainMenuBytes/bce:1/iterations:1 bytes)")
    ratio=$(calc %.3f "$(counter terminal_bench BM_MainMenuBytes/bce:1/iterations:1 per_utf8)")
    figure 6 "$name" "$bytes B = ${ratio}x" "<= 1.5x" "$(verdict "$ratio" "<=" 1.5)"
  else
    unmeasured_figure 6 "$name" "<= 1.5x"
  fi

  if bench poll_bench '.' --benchmark_min_time=0.2; then
    t=$(calc %.2f "$(counter poll_bench BM_PollF1TrapIdle cpu_time)")
    ratio=$(calc %.1f "($(counter poll_bench BM_ThreePowersWithPoll cpu_time) / $(counter poll_bench BM_ThreePowers cpu_time) - 1) * 100")
    figure 15 "PollF1Trap with nothing pending" "$t ns" "< 2 ns" "$(verdict "$t" "<" 2)"
    figure 16 "a poll in a loop of three powl calls" "$ratio %" "< 5 %" "$(verdict "$ratio" "<" 5)"
  else
    unmeasured_figure 15 "PollF1Trap with nothing pending" "< 2 ns"
    unmeasured_figure 16 "a poll in a loop of three powl calls" "< 5 %"
  fi

  if bench render_bench 'BM_RenderScrolledRows' --benchmark_min_time=0.2; then
    local place=17
    for args in bce:1/rows:1 bce:0/rows:1 bce:1/rows:24 bce:0/rows:24; do
      t=$(counter render_bench "BM_RenderScrolledRows/$args" time_per_row)
      b=$(counter render_bench "BM_RenderScrolledRows/$args" bytes_per_row)
      kind=bce rows=${args#*rows:}
      [ "${args%%/*}" = bce:0 ] && kind="no bce"
      figure $place "renderer: scrolled rows, $rows an update ($kind)" \
        "$(calc %.0f "$t * 1e9") ns, $(calc %.1f "$b") B a row" "(no goal)" "-"
      place=$((place + 1))
    done
  else
    unmeasured_figure 17 "renderer: scrolled rows" "(no goal)"
  fi

  say "benchmarks: the unit cost ratios (about 20 s)"
  local period="unit cost: time a period / bare three-power loop" labor="unit cost: 20-row labor rate table / one row"
  local units="unit cost: 20-row units table / its last row" polled
  if bench unit_cost_bench 'BM_PeriodTime|Table'; then
    ratio=$(calc %.3f "$(counter unit_cost_bench BM_PeriodTimeAgainstBareLoop/iterations:1/real_time ratio)")
    polled=$(calc %.3f "$(counter unit_cost_bench BM_PeriodTimeAgainstBareLoop/iterations:1/real_time ratio_polled)")
    # The goal holds for the model with and without the checkpoint's polls.
    figure 9 "$period" "$ratio (with polls $polled)" "<= 0.7" "$(verdict "$(largest "$ratio" "$polled")" "<=" 0.7)"
    ratio=$(calc %.3f "$(counter unit_cost_bench BM_LaborRateTableAgainstOneRow/iterations:1/real_time ratio)")
    figure 10 "$labor" "$ratio" "<= 1.2" "$(verdict "$ratio" "<=" 1.2)"
    ratio=$(calc %.3f "$(counter unit_cost_bench BM_UnitsTableAgainstLastRow/iterations:1/real_time ratio)")
    figure 11 "$units" "$ratio" "<= 1.2" "$(verdict "$ratio" "<=" 1.2)"
  else
    unmeasured_figure 9 "$period" "<= 0.7"
    unmeasured_figure 10 "$labor" "<= 1.2"
    unmeasured_figure 11 "$units" "<= 1.2"
  fi
}

# ---- fuzz targets -----------------------------------------------------------

# fuzz_figure NAME PLACE: the executions a second of one target's short run.
fuzz_figure() {
  local name=$1 bin="$FUZZ/fuzz/${1}_fuzz" options=() rc rate
  local title="$name fuzz target, executions a second"
  if [ $fuzz_built -eq 0 ] || [ ! -x "$bin" ]; then
    unmeasured_figure "$2" "$title" ">= 2000"
    return
  fi
  say "the $name fuzz target for $FUZZ_TIME s"
  mkdir -p "$WORK/corpus-$name" "$WORK/artifacts-$name"
  [ -f "fuzz/$name.options" ] && read -r -a options <"fuzz/$name.options"
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
    "$bin" -max_total_time="$FUZZ_TIME" -print_final_stats=1 -artifact_prefix="$WORK/artifacts-$name/" \
    "${options[@]}" "$WORK/corpus-$name" "fuzz/corpus/$name" >"$WORK/fuzz-$name.log" 2>&1
  rc=$?
  grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::' "$WORK/fuzz-$name.log" >>"$LOG"
  rate=$(awk '$1 == "stat::average_exec_per_sec:" { print $2 }' "$WORK/fuzz-$name.log")
  if [ $rc -ne 0 ]; then
    mkdir -p "$FUZZ/fuzz-artifacts/$name"
    cp "$WORK/artifacts-$name"/* "$FUZZ/fuzz-artifacts/$name/" 2>/dev/null
    cp "$WORK/fuzz-$name.log" "$FUZZ/fuzz-$name-figures.log"
    figure "$2" "$title" "${rate:-?}, a fault: $FUZZ/fuzz-$name-figures.log" ">= 2000" FAULT
  else
    figure "$2" "$title" "$rate ($FUZZ_TIME s run)" ">= 2000" "$(verdict "$rate" ">=" 2000)"
  fi
}

# ---- the figures ------------------------------------------------------------

# The timings in tmux first, on a machine not yet warmed by the others.
part table && table_figures
part f1 && f1_figures
part gone && gone_figures
tm kill-server >/dev/null 2>&1
part bench && bench_figures
if part fuzz; then
  fuzz_figure render 12
  fuzz_figure program 13
fi

kill "$WATCHDOG" 2>/dev/null
printf '%s\n' "${lines[@]}" | tee -a "$LOG"
listed() {
  local IFS=';'
  echo "$*" | sed 's/;/; /g'
}
if [ ${#short[@]} -eq 0 ]; then
  last="None falls short of its goal."
else
  last="Fall short (${#short[@]}): $(listed "${short[@]}")."
fi
[ ${#unmeasured[@]} -gt 0 ] && last="$last Not measured (${#unmeasured[@]}): $(listed "${unmeasured[@]}")."
echo "$last" | tee -a "$LOG"
[ ${#unmeasured[@]} -gt 0 ] && exit 1
[ "$STRICT" = 1 ] && [ ${#short[@]} -gt 0 ] && exit 1
exit 0
