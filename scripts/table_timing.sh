#!/usr/bin/env bash
# The time a sensitivity table of 100,000 rows (units from 1 to 100000 in
# steps of 1, undiscounted) takes to appear in a real terminal (tmux, 80x25),
# until "Try another set of data (Y/N) > " shows, against `cat` of the same
# text into the same kind of terminal.
#
#   scripts/table_timing.sh            # uses ./build (make)
#   BUILD=build-mine RUNS=5 scripts/table_timing.sh
#
# Both times are taken the same way: from the Enter that starts the output
# until a capture of the pane shows the prompt (captures every 5 ms). At the
# end the last screens of both are compared, so that cat showed the same
# text.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${BUILD:-build}
RUNS=${RUNS:-3}
PROMPT="Try another set of data (Y/N) >"  # captures drop trailing blanks
PROGRAM="$PWD/$BUILD/quelbix"
[ -x "$PROGRAM" ] || { echo "no $PROGRAM: build first (make, or BUILD=...)" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux is needed" >&2; exit 1; }

WORK=$(mktemp -d)
SOCKET="quelbix-timing-$$"
cleanup() {
  tmux -L "$SOCKET" kill-server 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# The table's text, written by the program's own model and pictures.
g++ -std=c++20 -O2 -I src scripts/table_text.cc "$BUILD/libquelbix_core.a" -lpthread -o "$WORK/table_text"
"$WORK/table_text" > "$WORK/table.txt"

printf 'set -g status off\nset -g history-limit 2000\n' > "$WORK/tmux.conf"
tm() { tmux -L "$SOCKET" -f "$WORK/tmux.conf" "$@"; }

now_ns() { date +%s%N; }
# Waits until the pane shows $2 (somewhere on its 25 rows).
wait_for() {
  local target=$1 text=$2 limit=$((SECONDS + 600))
  until tm capture-pane -p -t "$target" | grep -qF -- "$text"; do
    [ $SECONDS -lt $limit ] || { echo "timed out waiting for: $text" >&2; exit 1; }
    sleep 0.005
  done
}
ms_since() { echo $(( ($(now_ns) - $1) / 1000000 )); }

program_run() {
  local s=prog$1
  tm new-session -d -s "$s" -x 80 -y 25 "$PROGRAM"
  wait_for "$s" "Type choice:"
  tm send-keys -t "$s" 3 Enter
  wait_for "$s" "Choose the parameter"
  tm send-keys -t "$s" 1 Enter 1 Enter 100000 Enter 1 Enter   # units 1 to 100000 by 1
  tm send-keys -t "$s" 100000 Enter 100 Enter 0.8 Enter 10 Enter 5 Enter 50 Enter
  wait_for "$s" "Interest rate (%) ="
  local start; start=$(now_ns)
  tm send-keys -t "$s" 0 Enter
  wait_for "$s" "$PROMPT"
  ms_since "$start"
  tm capture-pane -p -t "$s" > "$WORK/program_screen.txt"
  tm send-keys -t "$s" n Enter 5 Enter
  sleep 0.2
  tm kill-session -t "$s" 2>/dev/null || true
}

cat_run() {
  local s=cat$1
  tm new-session -d -s "$s" -x 80 -y 25 \
    "stty -echo; read _; printf '\\033[H\\033[2J'; cat '$WORK/table.txt'; exec sleep 86400"
  sleep 0.3
  local start; start=$(now_ns)
  tm send-keys -t "$s" Enter
  wait_for "$s" "$PROMPT"
  ms_since "$start"
  tm capture-pane -p -t "$s" > "$WORK/cat_screen.txt"
  tm kill-session -t "$s"
}

echo "table text: $(wc -l < "$WORK/table.txt") lines, $(wc -c < "$WORK/table.txt") bytes"
program_ms=() cat_ms=()
for run in $(seq "$RUNS"); do
  program_ms+=("$(program_run "$run")")
  cat_ms+=("$(cat_run "$run")")
  echo "run $run: program ${program_ms[-1]} ms, cat ${cat_ms[-1]} ms"
done

# The program's text window is rows 1 to 24 (row 25 is its hidden key line);
# cat scrolls all 25 rows.
if diff <(sed -n 1,24p "$WORK/program_screen.txt") <(sed -n 2,25p "$WORK/cat_screen.txt") >/dev/null; then
  echo "last screens: the same text"
else
  echo "last screens differ:"; diff <(sed -n 1,24p "$WORK/program_screen.txt") <(sed -n 2,25p "$WORK/cat_screen.txt") || true
fi

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
pm=$(median "${program_ms[@]}") cm=$(median "${cat_ms[@]}")
awk -v p="$pm" -v c="$cm" 'BEGIN { printf "median: program %d ms, cat %d ms, ratio %.2f (goal: at most 2)\n", p, c, p / c }'
