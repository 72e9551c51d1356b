#!/usr/bin/env bash
# The time from an F1 press, made while one table row computes the unit cost
# over 10,000,000 production periods, until "Options: 1.Continue, 2.Main
# Menu, 3.Exit >" shows in a real terminal (tmux, 80x25). Each press is
# answered 1 (continue), and the next one follows a moment later in the same
# row.
#
#   scripts/f1_row_timing.sh           # uses ./build (make)
#   BUILD=build-mine PRESSES=20 scripts/f1_row_timing.sh
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${BUILD:-build}
PRESSES=${PRESSES:-10}
PROGRAM="$PWD/$BUILD/quelbix"
[ -x "$PROGRAM" ] || { echo "no $PROGRAM: build first (make, or BUILD=...)" >&2; exit 1; }

WORK=$(mktemp -d)
SOCKET="quelbix-f1-$$"
cleanup() {
  tmux -L "$SOCKET" kill-server 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
printf 'set -g status off\n' > "$WORK/tmux.conf"
tm() { tmux -L "$SOCKET" -f "$WORK/tmux.conf" "$@"; }
now_ns() { date +%s%N; }
# Waits until the pane shows $2 at least $3 times (captures every 2 ms).
wait_count() {
  local target=$1 text=$2 count=$3 limit=$((SECONDS + 120))
  until [ "$(tm capture-pane -p -t "$target" -S - | grep -cF -- "$text")" -ge "$count" ]; do
    [ $SECONDS -lt $limit ] || { echo "timed out waiting for: $text" >&2; exit 1; }
    sleep 0.002
  done
}

s=row
tm new-session -d -s "$s" -x 80 -y 25 "$PROGRAM"
wait_count "$s" "Type choice:" 1
tm send-keys -t "$s" 3 Enter
wait_count "$s" "Choose the parameter" 1
# 10,000,000 units at 1 a period, interest 0.001 %: one row, discounted.
tm send-keys -t "$s" 1 Enter 10000000 Enter 10000000 Enter
tm send-keys -t "$s" 1 Enter 100 Enter 0.8 Enter 10 Enter 5 Enter 50 Enter
wait_count "$s" "Interest rate (%) =" 1
tm send-keys -t "$s" 0.001 Enter
sleep 1  # the row is computing now (the screen may not show "Results:" before the first prompt)
times=()
for n in $(seq "$PRESSES"); do
  sleep 0.3
  start=$(now_ns)
  tm send-keys -t "$s" F1
  wait_count "$s" "Options: 1.Continue, 2.Main Menu, 3.Exit >" "$n"
  times+=($(( ($(now_ns) - start) / 1000 )))
  tm send-keys -t "$s" 1 Enter
done
if tm capture-pane -p -t "$s" | grep -qF "Try another set of data"; then
  echo "the row ended before the last press: the figures may not all be from within it" >&2
fi
summary() {
  printf '%s\n' "${@:2}" | sort -n | awk -v what="$1" '
    { t[NR] = $1 }
    END { printf "%s over %d presses: median %.1f ms, worst %.1f ms\n", what, NR, t[int((NR + 1) / 2)] / 1000, t[NR] / 1000 }'
}
summary "F1 to the options prompt (goal: 20 ms)" "${times[@]}"

# The floor of this way of measuring: F1 into `cat -v`, which echoes it at
# once as "^[OP".
tm new-session -d -s floor -x 80 -y 25 "cat -v"
sleep 0.3
floor=()
for n in $(seq "$PRESSES"); do
  start=$(now_ns)
  tm send-keys -t floor F1
  until [ "$(tm capture-pane -p -t floor | grep -o 'OP' | wc -l)" -ge "$n" ]; do sleep 0.002; done
  floor+=($(( ($(now_ns) - start) / 1000 )))
done
summary "F1 echoed by cat -v (the floor of the measurement)" "${floor[@]}"
