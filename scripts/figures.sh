#!/usr/bin/env bash
# The program's headline figures, each against its goal (the table GOALS
# below, the one place the goals are kept), one line each, then a last line
# naming those that fall short (`make figures`). Builds what it needs first:
# the program, the item cost's answers (quelbix_texts), the table's text
# and the benchmarks in build-figures (RelWithDebInfo, as `make` builds the
# program), and the render and program fuzz targets in build-fuzz (clang++
# with libFuzzer, as `make fuzz` builds them).
#
#   scripts/figures.sh                       # about 8 minutes once built
#   FIGURES_RUNS=7 FIGURES_TMUX_RUNS=15 FIGURES_FUZZ_TIME=60 scripts/figures.sh
#   FIGURES_ONLY="table xterm f1" scripts/figures.sh   # parts: table xterm f1 gone bench fuzz
#   FIGURES_QUICK=1 scripts/figures.sh       # every part once, briefly (CI)
#   FIGURES_DISPLAYS="71 72" FIGURES_TMUX_PREFIX=me TMPDIR=/tmp/me scripts/figures.sh
#                        # the X displays tried for xterm (default :90 to :99), the
#                        # tmux socket's name before its "-PID", the scratch folders
#
# FIGURES_QUICK=1: every part runs once, briefly (tables of 300 rows, one
# run each, two F1 presses, the benchmarks shortly, no fuzz targets, no
# unit cost ratios), so that a changed prompt or dialogue fails here, not at
# the next real run; its figures are shown with no verdict. It exits 1 when
# something could not be measured.
#
# How each figure is taken:
# - table: the 400,000-row table (choice 3, parameter 1, units 1 to 400000
#   by 1, then the keys of table_keys below) at 80x25 in tmux, with
#   TERM=screen-256color (whose description has no background-colour
#   erase, which the program takes from tmux itself) and with
#   TERM=xterm-256color (whose description has it), and in GNU screen
#   inside tmux (TERM=screen: no background-colour erase, every blank of
#   a row painted; a table of 100,000 rows), against `cat` of the same
#   text (bench/table_text.cc) and against `cat` of the program's own
#   bytes of that table (captured once, in a run of its own), the three in
#   turn in each of FIGURES_TMUX_RUNS runs (FIGURES_RUNS + 6; in GNU
#   screen four more): the median of each run's ratios, with the
#   medians of the times. Each time is taken by
#   bench/tty_timer.py, the pane's command: from the key that starts the
#   output until the terminal (tmux, or GNU screen) answers a
#   cursor-position request sent right after the last byte. In the same runs: the program's CPU time,
#   all threads, against cat's time (a figure with no goal); the bytes it
#   wrote a row; its peak memory (VmHWM, the largest of all runs).
#   In GNU screen the table against cat is a figure with no goal: every
#   blank of a row is painted (about 82 bytes a row against cat's 57, the
#   least that paints a row), GNU screen answers no question about its
#   background, and cat of those same bytes takes about as long as the
#   program (painting-gnu shows what the painting itself costs); the goal
#   there is the program against cat of its own bytes.
# - xterm: the same three in a real xterm under Xvfb (bench/emulators.sh,
#   on a display of its own, the first free one of FIGURES_DISPLAYS), timed
#   to xterm's own answer, so that it measures what the terminal has taken
#   in, not what was handed to it.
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
QUICK=${FIGURES_QUICK:-0}
RUNS=${FIGURES_RUNS:-5}
# In tmux a run is short and its time moves the most: more of them (with
# seven, the pairs of one run went from 0.98 to 1.38, and their median
# across the goal).
TMUX_RUNS=${FIGURES_TMUX_RUNS:-$((RUNS + 6))}
# GNU screen's times of the same bytes fall into two groups from run to run
# (cat of the program's bytes: about 650 or about 1,150 ms), and the
# program against them moved from 0.88 to 1.17 over six pairs: more runs.
SCREEN_RUNS=$((TMUX_RUNS + 4))
FUZZ_TIME=${FIGURES_FUZZ_TIME:-20}
STRICT=${FIGURES_STRICT:-0}
ONLY=${FIGURES_ONLY:-}
ROWS=400000
# GNU screen takes in the table about four times as slowly as tmux: a
# quarter of the rows takes it as long.
SCREEN_ROWS=100000
F1_PRESSES=10
GONE_LIMIT_MS=10000
DISPLAYS=${FIGURES_DISPLAYS:-$(seq 90 99)}
if [ "$QUICK" = 1 ]; then
  RUNS=1 TMUX_RUNS=1 SCREEN_RUNS=1 ROWS=300 SCREEN_ROWS=300 F1_PRESSES=2
  [ -n "$ONLY" ] || ONLY="table xterm f1 gone bench"
fi

# ---- the goals ----------------------------------------------------------------

# Every figure, in the order shown: its key, the comparison and the goal
# ("-" for a figure to compare, with no goal), and its name.
GOALS='
table-screen   <=  1.2   table / cat, tmux, TERM=screen-256color (bce known of tmux)
table-bce      <=  1.2   table / cat, tmux, TERM=xterm-256color (bce)
table-gnu      -   -     table / cat, GNU screen in tmux, 100,000 rows (blanks painted)
table-xterm    <=  1.2   table / cat, xterm under Xvfb
replay-bce     <=  1.1   table / cat of its own bytes, tmux, TERM=xterm-256color
replay-xterm   <=  1.1   table / cat of its own bytes, xterm under Xvfb
replay-gnu     <=  1.1   table / cat of its own bytes, GNU screen in tmux (100,000 rows)
painting-gnu   -   -     cat of the table bytes / cat of the text, GNU screen in tmux
bytes-screen   <=  60    bytes a table row, tmux, TERM=screen-256color
bytes-bce      <=  60    bytes a table row, tmux, TERM=xterm-256color
bytes-gnu      <=  84    bytes a table row, GNU screen in tmux (no bce: blanks painted)
cpu            -   -     program CPU for the table / cat, tmux (bce)
menu-bytes     <=  1.5   main menu bytes from the start (bce) / visible
f1             <=  20    F1 to options prompt, 3*10^7-period row (worst, ms)
memory         <=  4     peak memory (VmHWM, in the table, MiB)
period         <=  0.7   unit cost: time a period / bare three-power loop
labor-table    <=  1.2   unit cost: 20-row labor rate table / one row
units-table    <=  1.2   unit cost: 20-row units table / its last row
render-fuzz    -   -     render fuzz target, executions a second
program-fuzz   >=  2000  program fuzz target, executions a second
gone           <=  100   exit after the terminal is gone, SIGHUP ignored (ms, status 1)
poll           <   2     PollF1Trap with nothing pending (ns)
poll-loop      <   5     a poll in a loop of three powl calls (%)
render-1-bce   -   -     renderer: scrolled rows, 1 an update (bce)
render-1-nobce -   -     renderer: scrolled rows, 1 an update (no bce)
render-24-bce  -   -     renderer: scrolled rows, 24 an update (bce)
render-24-nobce -  -     renderer: scrolled rows, 24 an update (no bce)
'
declare -A goal_op goal_value goal_name goal_place
place=0
while read -r key op value name; do
  [ -n "$key" ] || continue
  place=$((place + 1))
  goal_op[$key]=$op goal_value[$key]=$value goal_name[$key]=$name goal_place[$key]=$place
done <<<"$GOALS"

# part NAME: whether this part of the figures is wanted (FIGURES_ONLY).
part() { [ -z "$ONLY" ] || [[ " $ONLY " == *" $1 "* ]]; }

command -v tmux >/dev/null || { echo "figures: tmux is needed: install it with: sudo apt-get install tmux" >&2; exit 1; }

mkdir -p "$BUILD"
LOG="$PWD/$BUILD/figures.log"
: >"$LOG"
log() { printf '%s\n' "$*" >>"$LOG"; }
say() { printf 'figures: %s\n' "$*" >&2; log "== $* (at ${SECONDS} s)"; }
log "scripts/figures.sh on $(hostname) at $(date '+%F %T'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
log "commit $(git rev-parse --short HEAD 2>/dev/null)$(git diff --quiet HEAD 2>/dev/null || echo ' (with changes)')"

# ---- the lines --------------------------------------------------------------

# Each figure has its place in the output, whatever the order of measuring.
lines=() short=() unmeasured=()
# goal_text KEY: the goal as shown.
goal_text() {
  local op=${goal_op[$1]} v=${goal_value[$1]}
  [ "$op" = - ] && { echo "(no goal)"; return; }
  case $1 in
    table-* | replay-* | cpu | menu-bytes) echo "$op ${v}x" ;;
    f1) echo "$op $v ms" ;;
    memory) echo "$op $v MiB" ;;
    gone) echo "$op $v ms, status 1" ;;
    poll) echo "$op $v ns" ;;
    poll-loop) echo "$op $v %" ;;
    *) echo "$op $v" ;;
  esac
}
# figure KEY SHOWN NUMBER: the line of figure KEY, showing SHOWN, its
# verdict from NUMBER against the goal ("SHORT" given as NUMBER: short).
figure() {
  local v
  if [ "$QUICK" = 1 ] || [ "${goal_op[$1]}" = - ]; then
    v=-
  elif [ "$3" = SHORT ]; then
    v=SHORT
  else
    v=$(verdict "$3" "${goal_op[$1]}" "${goal_value[$1]}")
  fi
  line "$1" "$2" "$v"
}
line() {
  local p=${goal_place[$1]}
  lines[$p]=$(printf '%-64s %-32s %-20s %s' "${goal_name[$1]}" "$2" "$(goal_text "$1")" "$3")
  case $3 in
    ok | -) ;;
    "not measured") unmeasured[$p]=${goal_name[$1]} ;;
    *) short[$p]=${goal_name[$1]} ;;
  esac
}
# unmeasured_figure KEY
unmeasured_figure() { line "$1" "not measured" "not measured"; }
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
  cmake --build "$BUILD" -j "$JOBS" --target quelbix quelbix_texts table_text render_bench terminal_bench unit_cost_bench poll_bench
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
SOCKET="${FIGURES_TMUX_PREFIX:-quelbix-figures}-$$"
unset TMUX STY
export LANG=C.UTF-8
unset LC_ALL LC_CTYPE
printf 'set -g status off\nset -g history-limit 2000\n' >"$WORK/tmux.conf"
tm() { tmux -L "$SOCKET" -f "$WORK/tmux.conf" "$@"; }
# GNU screen, in a tmux pane: its sessions' sockets in a folder of their
# own; each ends with its pane (no detaching on the pane's hangup).
export SCREENDIR="$WORK/screens"
mkdir -m 700 "$SCREENDIR"
printf 'startup_message off\ndefutf8 on\nautodetach off\nterm screen\ndefscrollback 2000\n' >"$WORK/screenrc"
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
# table_keys UNITS_FROM UNITS_TO INTEREST [RATE]: the keys of an item cost
# table of units from UNITS_FROM to UNITS_TO by 1 (no step where the two
# are the same; production rate RATE, 10 if not given; first unit 100
# hours, slope .8, labor rate 10, materials 5, burden 50 %), from the main
# menu, one group a line: the choice; the parameter, its limits and step and
# the other parameters, ending at the interest rate's prompt; then the
# interest rate, which starts the table. "\r" is Enter. The answers come
# from quelbix_texts, built beside the program from its table of cost
# parameters, as the end-to-end tests take them.
table_keys() {
  local limits=("$1" "$2" 1) entries n
  [ "$1" = "$2" ] && limits=("$1" "$2")
  mapfile -t entries < <("$BUILD/quelbix_texts" item-cost UnitsToProduce "${limits[@]}" ProductionRate="${4:-10}" \
    FirstUnitHours=100 SlopeParameter=.8 LaborRate=10 MaterialCost=5 BurdenRatePercent=50 InterestRatePercent="$3")
  n=${#entries[@]}
  [ "$n" -gt 1 ] || { log "no answers from $BUILD/quelbix_texts"; return 1; }
  printf '%s\n' '3\r' "$(printf '%s\\r' "${entries[@]:0:n-1}")" "${entries[n-1]}\\r"
}
# type_keys SESSION KEYS: keys as table_keys gives them, into a tmux pane.
type_keys() { tm send-keys -t "$1" -l "$(printf '%b' "$2")"; }
# start_table SESSION UNITS_FROM UNITS_TO [RATE]: the keys of table_keys
# but the last, each group once the prompt it answers shows; the session
# shows the main menu.
start_table() {
  local keys
  mapfile -t keys < <(table_keys "$2" "$3" 0 "${4:-10}")
  type_keys "$1" "${keys[0]}"
  wait_for "$1" "Choose the parameter" 10 || return 1
  type_keys "$1" "${keys[1]}"
  wait_for "$1" "Interest rate (%) =" 10
}

# ---- the table, against cat and against its own bytes ------------------------

PROMPT="Try another set of data (Y/N) >"  # captures drop trailing blanks
TIMER="$PWD/bench/tty_timer.py"

# timed PLACE KIND RUN: one run of the timer at 80x25, in a tmux pane
# whose TERM is PLACE (screen-256color or xterm-256color) or in GNU screen
# in a tmux pane (PLACE gnu-screen); KIND program, capture, cat or replay.
# Prints its result line.
timed() {
  local term=$1 kind=$2 s="$2-$1-$3" result="$WORK/result" args r n=0 keys command rows
  rows=$(rows_in "$term")
  rm -f "$result"
  mapfile -t keys < <(table_keys 1 "$rows" 0)
  case $kind in
    program) args=(--expect "$(stat -c %s "$WORK/replay-$term")" program "$PROGRAM" "${keys[@]}") ;;
    capture) args=(program --capture "$WORK/replay-$term" "$PROGRAM" "${keys[@]}") ;;
    cat) args=(cat "$WORK/table-$rows.txt") ;;
    replay) args=(replay "$WORK/replay-$term") ;;
  esac
  command="python3 $(printf '%q ' "$TIMER" --out "$result" "${args[@]}"); exec sleep 600"
  if [ "$term" = gnu-screen ]; then
    command="env TERM=screen-256color screen -c $(printf '%q' "$WORK/screenrc") -S $(printf '%q' "$SOCKET-$s") sh -c $(printf '%q' "$command")"
  else
    command="env TERM=$term $command"
  fi
  tm new-session -d -s "$s" -x 80 -y 25 "$command"
  until [ -s "$result" ]; do
    n=$((n + 1))
    [ $n -lt 12000 ] || { log "no result of $kind in $term"; tm kill-session -t "$s"; return 1; }
    sleep 0.01
  done
  r=$(cat "$result")
  log "$term $kind run $3: $r"
  [ "$kind" = program ] && tm capture-pane -p -t "$s" >"$WORK/program_screen.txt"
  [ "$kind" = cat ] && tm capture-pane -p -t "$s" >"$WORK/cat_screen.txt"
  tm kill-session -t "$s" 2>/dev/null
  [[ $r != error* ]] || return 1
  echo "$r"
}

# rows_in PLACE: the rows of the table timed there.
rows_in() { if [ "$1" = gnu-screen ]; then echo "$SCREEN_ROWS"; else echo "$ROWS"; fi; }
# table_file ROWS: $WORK/table-ROWS.txt, cat's text of a table of ROWS rows.
table_file() {
  [ -s "$WORK/table-$1.txt" ] || "$BUILD/bench/table_text" "$1" >"$WORK/table-$1.txt"
  echo "$WORK/table-$1.txt"
}

# whole_table FILE [ROWS]: whether the program's bytes hold its whole table
# (of ROWS rows, ROWS if not given), the last row and the prompt after it.
whole_table() {
  grep -aqF "$(printf '%8d' "${2:-$ROWS}")" "$1" && grep -aqF "Try another set of data (Y/N) >" "$1" ||
    { log "the program's bytes ($1) do not end with the whole table: a changed dialogue?"; return 1; }
}

declare -A table_ms cat_ms replay_ms cpu_ms row_bytes
peaks=()
# table_runs PLACE REPLAY: the runs (with cat of the program's bytes when
# REPLAY is 1), their medians kept by PLACE (as timed takes it).
table_runs() {
  local term=$1 replay=$2 run got c r=0 p=() q=() y=() u=() b=() where="tmux with TERM=$1" what= runs=$TMUX_RUNS rows
  rows=$(rows_in "$term")
  [ "$term" = gnu-screen ] && where="GNU screen in tmux" runs=$SCREEN_RUNS
  [ "$replay" = 1 ] && what=" and cat of its bytes"
  say "the table of $rows rows in $where, $runs runs of the program, cat$what"
  table_file "$rows" >/dev/null
  timed "$term" capture 0 >/dev/null && whole_table "$WORK/replay-$term" "$rows" || return 1
  for run in $(seq "$runs"); do
    got=$(timed "$term" program "$run") || return 1
    c=$(timed "$term" cat "$run") || return 1
    if [ "$replay" = 1 ]; then r=$(timed "$term" replay "$run") || return 1; fi
    read -r -a got <<<"$got"
    p+=("${got[0]}") b+=("$(calc %.2f "${got[1]} / $rows")") u+=("${got[3]}") peaks+=("${got[4]}")
    q+=("${c%% *}") y+=("${r%% *}")
  done
  # The program's text window is rows 1 to 24 (row 25 is its hidden key
  # line); cat scrolls all 25 rows.
  if ! diff <(sed -n 1,24p "$WORK/program_screen.txt") <(sed -n 2,25p "$WORK/cat_screen.txt") >>"$LOG"; then
    say "warning: the program's last screen differs from cat's ($where; see the log)"
  fi
  table_ms[$term]=${p[*]} cat_ms[$term]=${q[*]} replay_ms[$term]=${y[*]}
  cpu_ms[$term]=${u[*]} row_bytes[$term]=$(median "${b[@]}")
}

# ratio_figure KEY "A..." "B...": the median of the ratios A / B of the
# runs taken in turn (so that a change of the machine's load falls on both
# of a pair), with the medians of A and B in ms.
ratio_figure() {
  local a b r ratios=() i
  read -r -a a <<<"$2"
  read -r -a b <<<"$3"
  for i in "${!a[@]}"; do ratios+=("$(calc %.4f "${a[$i]} / ${b[$i]}")"); done
  r=$(calc %.2f "$(median "${ratios[@]}")")
  figure "$1" "$(calc %.0f "$(median "${a[@]}")") / $(calc %.0f "$(median "${b[@]}")") ms, pairs ${r}x" "$r"
}

table_figures() {
  local term kind replay
  for term in screen-256color xterm-256color gnu-screen; do
    case $term in
      screen-256color) kind=screen replay=0 ;;
      xterm-256color) kind=bce replay=1 ;;
      gnu-screen) kind=gnu replay=1 ;;
    esac
    if table_runs $term $replay; then
      ratio_figure "table-$kind" "${table_ms[$term]}" "${cat_ms[$term]}"
      figure "bytes-$kind" "${row_bytes[$term]} B" "${row_bytes[$term]}"
      [ $replay = 1 ] && ratio_figure "replay-$kind" "${table_ms[$term]}" "${replay_ms[$term]}"
      [ $kind = gnu ] && ratio_figure painting-gnu "${replay_ms[$term]}" "${cat_ms[$term]}"
      [ $kind = bce ] && ratio_figure cpu "${cpu_ms[$term]}" "${cat_ms[$term]}"
    else
      log "the runs in $term failed"
      unmeasured_figure "table-$kind"
      unmeasured_figure "bytes-$kind"
      [ $replay = 1 ] && unmeasured_figure "replay-$kind"
      [ $kind = gnu ] && unmeasured_figure painting-gnu
      [ $kind = bce ] && unmeasured_figure cpu
    fi
  done
  if [ ${#peaks[@]} -gt 0 ]; then
    local peak
    peak=$(calc %.2f "$(largest "${peaks[@]}") / 1024")
    figure memory "$peak MiB" "$peak"
  else
    unmeasured_figure memory
  fi
}

# ---- the table in a real xterm ----------------------------------------------

xterm_figures() {
  local n display="" out="$WORK/xterm.txt" p=() q=() y=() text
  say "the table in xterm under Xvfb, $RUNS runs of the program, cat and cat of its bytes"
  for n in $DISPLAYS; do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=$n; break; }
  done
  if [ -z "$display" ] || ! command -v Xvfb >/dev/null || ! command -v xterm >/dev/null; then
    log "no Xvfb, no xterm, or no free display among: $DISPLAYS"
    unmeasured_figure table-xterm
    unmeasured_figure replay-xterm
    return
  fi
  text=$(table_file "$ROWS")
  DISPLAY_NUMBER=$display WORK="$WORK/xterm" TABLE_TEXT="$text" TMUX_SOCKET="$SOCKET-x" \
    TABLE_KEYS="$(table_keys 1 "$ROWS" 0 | tr '\n' ' ')" bench/emulators.sh "$PROGRAM" "$ROWS" "$RUNS" xterm >"$out" 2>>"$LOG"
  cat "$out" >>"$LOG"
  mapfile -t p < <(awk '$2 == "program" && $3 ~ /^[0-9.]+$/ { print $3 }' "$out")
  mapfile -t q < <(awk '$2 == "cat" && $3 ~ /^[0-9.]+$/ { print $3 }' "$out")
  mapfile -t y < <(awk '$2 == "replay" && $3 ~ /^[0-9.]+$/ { print $3 }' "$out")
  if [ ${#p[@]} -eq "$RUNS" ] && [ ${#q[@]} -eq "$RUNS" ] && [ ${#y[@]} -eq "$RUNS" ] &&
    whole_table "$WORK/xterm/replay-xterm"; then
    ratio_figure table-xterm "${p[*]}" "${q[*]}"
    ratio_figure replay-xterm "${p[*]}" "${y[*]}"
  else
    log "the runs in xterm failed"
    unmeasured_figure table-xterm
    unmeasured_figure replay-xterm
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
  # 30,000,000 units at 1 a period, interest 0.001 %: one discounted row of
  # about half a minute, left by "2" (Main Menu) long before it ends.
  start_table "$s" 30000000 30000000 1 || return 1
  watch_pane "$s" 3
  type_keys "$s" "$(table_keys 30000000 30000000 0.001 1 | tail -1)"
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
  if f1_runs; then
    figure f1 "$f1_worst ms (median $f1_median, floor $f1_floor)" "$f1_worst"
  else
    unmeasured_figure f1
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
  start_table "$s" 1 100000000 || return 1
  type_keys "$s" "$(table_keys 1 100000000 0 | tail -1)"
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
  if ! gone_run; then
    unmeasured_figure gone
  elif [ "$gone_status" = "-" ]; then
    figure gone "$gone_ms" SHORT
  elif [ "$gone_status" != 1 ]; then
    figure gone "$gone_ms ms, status $gone_status" SHORT
  else
    figure gone "$gone_ms ms, status $gone_status" "$gone_ms"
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
  local bytes ratio t b args kind polled min_time=0.2
  [ "$QUICK" = 1 ] && min_time=0.01
  say "benchmarks: the menu's bytes, PollF1Trap, the renderer's scrolled rows"
  if bench terminal_bench 'BM_MainMenuBytes/bce:1'; then
    bytes=$(calc %.0f "$(counter terminal_bench BM_MainMenuBytes/bce:1/iterations:1 bytes)")
    ratio=$(calc %.3f "$(counter terminal_bench BM_MainMenuBytes/bce:1/iterations:1 per_utf8)")
    figure menu-bytes "$bytes B = ${ratio}x" "$ratio"
  else
    unmeasured_figure menu-bytes
  fi

  if bench poll_bench '.' --benchmark_min_time=$min_time; then
    t=$(calc %.2f "$(counter poll_bench BM_PollF1TrapIdle cpu_time)")
    ratio=$(calc %.1f "($(counter poll_bench BM_ThreePowersWithPoll cpu_time) / $(counter poll_bench BM_ThreePowers cpu_time) - 1) * 100")
    figure poll "$t ns" "$t"
    figure poll-loop "$ratio %" "$ratio"
  else
    unmeasured_figure poll
    unmeasured_figure poll-loop
  fi

  if bench render_bench 'BM_RenderScrolledRows' --benchmark_min_time=$min_time; then
    for args in bce:1/rows:1 bce:0/rows:1 bce:1/rows:24 bce:0/rows:24; do
      t=$(counter render_bench "BM_RenderScrolledRows/$args" time_per_row)
      b=$(counter render_bench "BM_RenderScrolledRows/$args" bytes_per_row)
      kind=bce
      [ "${args%%/*}" = bce:0 ] && kind=nobce
      figure "render-${args#*rows:}-$kind" "$(calc %.0f "$t * 1e9") ns, $(calc %.1f "$b") B a row" -
    done
  else
    for args in 1-bce 1-nobce 24-bce 24-nobce; do unmeasured_figure "render-$args"; done
  fi

  # (Not in a quick run: these take their time.)
  [ "$QUICK" = 1 ] && return
  say "benchmarks: the unit cost ratios (about 45 s)"
  if bench unit_cost_bench 'BM_PeriodTime|Table'; then
    ratio=$(calc %.3f "$(counter unit_cost_bench BM_PeriodTimeAgainstBareLoop/iterations:1/real_time ratio)")
    polled=$(calc %.3f "$(counter unit_cost_bench BM_PeriodTimeAgainstBareLoop/iterations:1/real_time ratio_polled)")
    # The goal holds for the model with and without the checkpoint's polls.
    figure period "$ratio (with polls $polled)" "$(largest "$ratio" "$polled")"
    ratio=$(calc %.3f "$(counter unit_cost_bench BM_LaborRateTableAgainstOneRow/iterations:1/real_time ratio)")
    figure labor-table "$ratio" "$ratio"
    ratio=$(calc %.3f "$(counter unit_cost_bench BM_UnitsTableAgainstLastRow/iterations:1/real_time ratio)")
    figure units-table "$ratio" "$ratio"
  else
    unmeasured_figure period
    unmeasured_figure labor-table
    unmeasured_figure units-table
  fi
}

# ---- fuzz targets -----------------------------------------------------------

# fuzz_figure NAME: the executions a second of one target's short run.
fuzz_figure() {
  local name=$1 bin="$FUZZ/fuzz/${1}_fuzz" options=() rc rate
  if [ $fuzz_built -eq 0 ] || [ ! -x "$bin" ]; then
    unmeasured_figure "$name-fuzz"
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
    line "$name-fuzz" "${rate:-?}, a fault: $FUZZ/fuzz-$name-figures.log" FAULT
  else
    figure "$name-fuzz" "$rate ($FUZZ_TIME s run)" "$rate"
  fi
}

# ---- the figures ------------------------------------------------------------

# The timings in tmux first, on a machine not yet warmed by the others.
part table && table_figures
part xterm && xterm_figures
part f1 && f1_figures
part gone && gone_figures
tm kill-server >/dev/null 2>&1
part bench && bench_figures
if part fuzz; then
  fuzz_figure render
  fuzz_figure program
fi

kill "$WATCHDOG" 2>/dev/null
printf '%s\n' "${lines[@]}" | tee -a "$LOG"
listed() {
  local IFS=';'
  echo "$*" | sed 's/;/; /g'
}
if [ "$QUICK" = 1 ]; then
  last="A quick run: every part once, briefly, no verdicts."
elif [ ${#short[@]} -eq 0 ]; then
  last="None falls short of its goal."
else
  last="Fall short (${#short[@]}): $(listed "${short[@]}")."
fi
[ ${#unmeasured[@]} -gt 0 ] && last="$last Not measured (${#unmeasured[@]}): $(listed "${unmeasured[@]}")."
echo "$last" | tee -a "$LOG"
[ ${#unmeasured[@]} -gt 0 ] && exit 1
[ "$STRICT" = 1 ] && [ ${#short[@]} -gt 0 ] && exit 1
exit 0
