#!/usr/bin/env bash
# The time from the end of the program's terminal until the program is
# gone, in tmux (80x25), with SIGHUP ignored (as under nohup or a session
# manager that keeps it from the program): the pane is killed while the
# program is busy, and its process is watched every millisecond.
#   table  a table of 100,000,000 rows, rows written all the time
#   row    one row over 100,000,000 production periods, nothing written
#
#   scripts/lost_terminal_timing.sh            # both, 5 times each, ./build
#   BUILD=build-mine RUNS=10 scripts/lost_terminal_timing.sh table
# Prints the times in milliseconds, and their median. A program still
# there after LIMIT seconds (default 120) counts as LIMIT.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${BUILD:-build}
RUNS=${RUNS:-5}
LIMIT=${LIMIT:-120}
PROGRAM="$PWD/$BUILD/quelbix"
[ -x "$PROGRAM" ] || { echo "no $PROGRAM: build first (make, or BUILD=...)" >&2; exit 1; }
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(table row)

WORK=$(mktemp -d)
SOCKET="quelbix-lost-$$"
cleanup() {
  tmux -L "$SOCKET" kill-server 2>/dev/null || true
  [ -z "${pid:-}" ] || kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
printf 'set -g status off\n' >"$WORK/tmux.conf"
tm() { tmux -L "$SOCKET" -f "$WORK/tmux.conf" "$@"; }
wait_text() {
  local limit=$((SECONDS + 20))
  until tm capture-pane -p -t "$1" | grep -qF -- "$2"; do
    [ $SECONDS -lt $limit ] || { echo "timed out waiting for: $2" >&2; exit 1; }
    sleep 0.01
  done
}

for what in "${cases[@]}"; do
  case $what in
    table) entries=(1 1 100000000 1 10 100 .8 10 5 50 0) busy="Number of units =" ;;
    row) entries=(1 100000000 100000000 1 100 .8 10 5 50 .001) busy="Results:" ;;
    *) echo "usage: $0 [table] [row]" >&2; exit 2 ;;
  esac
  times=()
  for run in $(seq "$RUNS"); do
    s="$what$run"
    rm -f "$WORK/pid"
    tm new-session -d -s "$s" -x 80 -y 25 \
      "sh -c \"trap '' HUP; echo \\\$\\\$ > $WORK/pid; exec '$PROGRAM'\""
    wait_text "$s" "Type choice:"
    pid=$(cat "$WORK/pid")
    tm send-keys -t "$s" 3 Enter
    wait_text "$s" "Choose the parameter"
    for value in "${entries[@]}"; do tm send-keys -t "$s" "$value" Enter; done
    wait_text "$s" "$busy"
    sleep 0.5  # well into the table or the row
    start=$(date +%s%N)
    tm kill-pane -t "$s"
    # (a zombie has ended: only its parent, tmux, has not waited for it yet)
    running() { local st; st=$(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null) && [ "$st" != Z ]; }
    while running; do
      [ $(( ($(date +%s%N) - start) / 1000000000 )) -lt "$LIMIT" ] || { kill -KILL "$pid"; break; }
      sleep 0.001
    done
    times+=($(( ($(date +%s%N) - start) / 1000000 )))
    pid=
  done
  sorted=($(printf '%s\n' "${times[@]}" | sort -n))
  echo "$what: ${times[*]} ms; median ${sorted[$(( ${#sorted[@]} / 2 ))]} ms"
done
