# What the end-to-end scripts share: the real program in tmux, keys typed
# with send-keys, the pane read back with capture-pane, and every wait one
# for screen content (or a file) with a deadline, never a fixed sleep.
#
# A script sources this file with its arguments and the tools it needs
# besides tmux:  . "$(dirname "$0")/lib.sh" "$@" -- screen
# It then starts its sessions itself (each sets SCENARIO) and ends with
# e2e_finish. Exit status 0 when all pass, 1 on a failure, 2 on a wrong
# call, 77 when a tool is missing.
set -u

if [ $# -lt 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 path/to/quelbix" >&2
  exit 2
fi
BIN=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
[ "${1:-}" = -- ] && shift
for tool in tmux "$@"; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool not found: skipped"
    exit 77
  fi
done

WORK=$(mktemp -d)
SOCKET="quelbix-$(basename "$0" .sh)-$$"
unset TMUX STY
export LANG=C.UTF-8
unset LC_ALL LC_CTYPE
TMUX_CMD=(tmux -L "$SOCKET" -f "$WORK/tmux.conf")
cat >"$WORK/tmux.conf" <<'CONF'
set -g status off
set -g default-terminal screen
set -g history-limit 1000
CONF
# A program built for another machine runs under its emulator (qemu-user,
# set by the build for a cross build): BIN is then a wrapper that starts it,
# and PROGRAM the program itself.
PROGRAM=$BIN
if [ -n "${QUELBIX_E2E_EMULATOR:-}" ]; then
  printf '#!/bin/sh\nexec %s "%s" "$@"\n' "$QUELBIX_E2E_EMULATOR" "$BIN" >"$WORK/quelbix"
  chmod +x "$WORK/quelbix"
  BIN=$WORK/quelbix
fi

# The program's texts and the item cost's answers, from the program's own
# sources: quelbix_texts, built beside the program (under the emulator too).
# A text of the screen as capture-pane gives it, without its blanks at the
# end.
TEXTS_BIN=$(dirname "$PROGRAM")/quelbix_texts
if [ ! -x "$TEXTS_BIN" ]; then
  echo "$0: no $TEXTS_BIN beside the program (cmake --build builds it)" >&2
  exit 2
fi
texts_tool() { ${QUELBIX_E2E_EMULATOR:-} "$TEXTS_BIN" "$@"; }
trim_end() { printf '%s' "${1%"${1##*[! ]}"}"; }
program_text() {
  local text
  text=$(texts_tool "$1") || exit 2
  trim_end "$text"
}
TITLE=$(program_text title)
CHOICE_PROMPT=$(program_text choice-prompt)
OPTIONS_PROMPT=$(program_text options-prompt)
TRY_ANOTHER=$(program_text try-another)
RESULTS=$(program_text results)
BREAK=$(program_text break)
HIT_ANY_KEY=$(program_text hit-any-key)
KEY_LINE=$(program_text key-line)
ENLARGE_NOTICE=$(texts_tool enlarge-notice)

# Nothing of the script outlives it. Every program it starts from here on
# (the tmux server and all in its panes, GNU screen and its sessions, the
# program itself) carries QUELBIX_E2E_TAG in its environment, and the sweep
# ends them all by it (a script that runs parts of itself in the background
# starts itself again with the tag, so that those carry it too, as
# scripts/soak.sh does): at the script's exit, and, should the script be
# killed before its exit trap can run (SIGKILL, a test timeout), from a
# watchdog of its own that waits for the script to be gone.
export QUELBIX_E2E_TAG="$SOCKET"
# e2e_tagged TAG: the processes that carry TAG, one PID a line.
# (Only grep runs, and without the tag, so that it does not find itself;
# the shell that asks is left out.)
e2e_tagged() {
  local file pid
  for file in $(env -u QUELBIX_E2E_TAG grep -lsxzF "QUELBIX_E2E_TAG=$1" /proc/[0-9]*/environ); do
    pid=${file#/proc/}
    pid=${pid%/environ}
    [ "$pid" = "$$" ] || echo "$pid"
  done
}
# e2e_sweep TAG SOCKET WORK: ends the tmux server, then every process that
# carries TAG (SIGTERM, then SIGKILL for any still there), then removes WORK
# unless it is to be kept.
e2e_sweep() {
  local tag=$1 socket=$2 work=$3 round pids
  env -u QUELBIX_E2E_TAG tmux -L "$socket" kill-server >/dev/null 2>&1
  for round in 1 2 3 4 5 6 7 8 9 10; do
    pids=$(e2e_tagged "$tag")
    [ -n "$pids" ] || break
    # shellcheck disable=SC2086
    if [ $round = 1 ]; then kill -TERM $pids 2>/dev/null; else kill -KILL $pids 2>/dev/null; fi
    sleep 0.05
  done
  if [ -e "$work/.keep" ]; then echo "kept: $work"; else rm -rf "$work"; fi
}
# The watchdog: a session of its own (no process group, job or test runner
# that ends the script reaches it), without the tag; it checks every 0.1 s
# that the script is still the same process (its start time), then sweeps.
e2e_start_watchdog() {
  local start
  start=$(cut -d' ' -f22 "/proc/$$/stat")
  env -u QUELBIX_E2E_TAG setsid -f bash -c "$(declare -f e2e_tagged e2e_sweep)"'
    while [ "$(cut -d" " -f22 "/proc/$1/stat" 2>/dev/null)" = "$2" ]; do sleep 0.1; done
    e2e_sweep "$3" "$4" "$5"' watchdog "$$" "$start" "$QUELBIX_E2E_TAG" "$SOCKET" "$WORK" \
    </dev/null >/dev/null 2>&1
}
e2e_start_watchdog
# Keeps the work folder (the logs of a failure) after the script.
e2e_keep_work() { touch "$WORK/.keep"; }
e2e_cleanup() { e2e_sweep "$QUELBIX_E2E_TAG" "$SOCKET" "$WORK"; }
trap e2e_cleanup EXIT
trap 'exit 1' INT TERM HUP

DEADLINE_SECONDS=10
SCENARIO=setup
failures=0
fail() {
  echo "FAIL [$SCENARIO]: $*"
  failures=$((failures + 1))
}

keys() { "${TMUX_CMD[@]}" send-keys -t "$SCENARIO" "$@"; }
screen() { "${TMUX_CMD[@]}" capture-pane -p -t "$SCENARIO" "$@"; }
colour_screen() { "${TMUX_CMD[@]}" capture-pane -e -p -t "$SCENARIO"; }
row() { screen | sed -n "${1}p"; }
cursor() { "${TMUX_CMD[@]}" display -p -t "$SCENARIO" '#{cursor_y},#{cursor_x}'; }

show_screen() {
  echo "---- screen of $SCENARIO:"
  screen | cat -n
  echo "----"
}

# wait_until WHAT COMMAND...: waits until COMMAND succeeds; fails with WHAT
# (and shows the screen) when it does not by the deadline.
wait_until() {
  local what=$1 end=$((SECONDS + DEADLINE_SECONDS))
  shift
  until "$@"; do
    if [ $SECONDS -ge $end ]; then
      fail "$what"
      show_screen
      return 1
    fi
    sleep 0.05
  done
}

some_row_reads() { screen | grep -qxF -- "$1"; }
file_there() { [ -s "$1" ]; }

# wait_row N TEXT: waits until row N reads TEXT (capture-pane drops the
# trailing blanks of a row).
wait_row() {
  local n=$1 want=$2 end=$((SECONDS + DEADLINE_SECONDS))
  while [ "$(row "$n")" != "$want" ]; do
    if [ $SECONDS -ge $end ]; then
      fail "row $n: wanted [$want], got [$(row "$n")]"
      show_screen
      return 1
    fi
    sleep 0.05
  done
}
# wait_line TEXT: waits until some row reads TEXT.
wait_line() { wait_until "no row reads [$1]" some_row_reads "$1"; }
# wait_file FILE WHAT: waits until FILE is there and not empty.
wait_file() { wait_until "$2" file_there "$1"; }

# A row of the menu's frame: the frame's sides in columns 2 and 77, and
# TEXT from column COL (3 to 76).
frame_row() {
  local col=$1 text=$2
  printf ' \xe2\x95\x91%-74s\xe2\x95\x91' "$(printf '%*s%s' $((col - 3)) '' "$text")"
}
# TEXT from column 1, over the frame's left side, up to its right side.
over_frame_row() { printf '%-76s\xe2\x95\x91' "$1"; }
BLANK_FRAME_ROW=$(frame_row 3 "")
OPTIONS=$(over_frame_row "$OPTIONS_PROMPT")

# type_units_table UPPER: from the menu, choice 3 and a table of the units
# from 100 to UPPER by 100 at 25 a period, 1000 hours, .8, $10 an hour, $50
# of materials, 100 % burden and 10 % interest, every value typed (the
# answers from quelbix_texts, in the order of the program's table).
type_units_table() {
  local value
  keys 3 Enter
  wait_line "Choose the parameter for sensitivity analysis:"
  for value in $(texts_tool item-cost UnitsToProduce 100 "$1" 100 ProductionRate=25 FirstUnitHours=1000 \
                   SlopeParameter=.8 LaborRate=10 MaterialCost=50 BurdenRatePercent=100 InterestRatePercent=10); do
    keys "$value" Enter
    sleep 0.05
  done
}

wait_menu() {
  wait_row 5 "$(frame_row 30 "$TITLE")" && wait_row 19 "$(frame_row 17 "$CHOICE_PROMPT")"
}

# The script's last word: its status from the failures counted.
# check_resized_session FILE MENUS: the history and screen in FILE hold the
# session of a run with resizes (a fit, a 40-row table, a long table of
# LONG_TABLE rows, a make-or-buy): each screen and table row once and in
# order, never the notice of a small terminal, and the main menu MENUS
# times (1: the one on the screen; 0: the program has ended).
check_resized_session() {
  local file=$1 menus=$2 want got text
  count() { grep -cF -- "$1" "$file"; }
  [ "$(count "Type choice:")" = "$menus" ] || fail "menus in the history: $(count "Type choice:") (not $menus)"
  [ "$(count "Q U E L B I X")" = "$menus" ] || fail "menu titles in the history: $(count "Q U E L B I X") (not $menus)"
  [ "$(count "Please enlarge")" = 0 ] || fail "the notice in the history: $(count "Please enlarge")"
  for text in "MPF Determination From Empirical Data" "Comparison of 'Manufacture' and 'Purchase' Options" "Conclusion:"; do
    [ "$(count "$text")" = 1 ] || fail "[$text] $(count "$text") times, not once"
  done
  want=$(printf 'MPF Determination From Empirical Data\n'
         for n in $(seq 1 40) $(seq 1 "$LONG_TABLE"); do printf 'Number of units = %8d\n' "$n"; done
         printf "Comparison of 'Manufacture' and 'Purchase' Options\n")
  got=$(grep -oE "MPF Determination From Empirical Data|Number of units = +[0-9]+|Comparison of 'Manufacture' and 'Purchase' Options" "$file")
  [ "$got" = "$want" ] || { fail "the table rows and screens are not each once in order"; diff <(echo "$want") <(echo "$got") | head -20; }
}

e2e_finish() {
  if [ $failures -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
  fi
  echo "$1"
}
