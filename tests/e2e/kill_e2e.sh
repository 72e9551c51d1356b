#!/usr/bin/env bash
# Each end-to-end script, and the soak, killed with SIGKILL in the middle of
# its run (once the program runs under it, and up to 0.3 s later): a
# second after, no process of it is left (no tmux server, no GNU screen
# session, no program, nothing in their panes).
#
# Usage: kill_e2e.sh path/to/quelbix (see lib.sh; also skipped where GNU
# screen is missing)
. "$(dirname "$0")/lib.sh" "$@" -- screen

HERE=$(cd "$(dirname "$0")" && pwd)
# A script may take a while to start the program: the one in xterm starts an
# X server and xterm first, slowly on a machine busy with other tests.
DEADLINE_SECONDS=30
# A process of `tag`'s that is the program (or its emulator).
program_runs() {
  local pid
  for pid in $(e2e_tagged "$1"); do
    case $(cat "/proc/$pid/comm" 2>/dev/null) in quelbix | qemu-*) return 0 ;; esac
  done
  return 1
}

scripts=("$HERE/tmux_e2e.sh" "$HERE/terminal_e2e.sh" "$HERE/screen_e2e.sh" "$HERE/transcript_e2e.sh" "$HERE/../../scripts/soak.sh")
# (the one in xterm where it runs at all)
command -v Xvfb >/dev/null && command -v xterm >/dev/null && command -v xdotool >/dev/null && scripts+=("$HERE/xterm_e2e.sh")
for script in "${scripts[@]}"; do
  SCENARIO=$(basename "$script" .sh)
  args=("$PROGRAM")
  [ "$SCENARIO" = soak ] && args+=(8 4)
  bash "$script" "${args[@]}" >"$WORK/$SCENARIO.log" 2>&1 &
  pid=$!
  tag="quelbix-$SCENARIO-$pid"
  wait_until "the program never ran under $SCENARIO" program_runs "$tag"
  delay=$((RANDOM % 300))  # (the shortest script runs for less than a second)
  sleep "$((delay / 1000)).$(printf '%03d' $((delay % 1000)))"
  if ! kill -KILL "$pid" 2>/dev/null; then
    fail "ended by itself before it was killed: $(tail -12 "$WORK/$SCENARIO.log" | tr "\n" " ")"
  fi
  wait "$pid" 2>/dev/null
  sleep 1
  left=$(e2e_tagged "$tag")
  if [ -n "$left" ]; then
    # shellcheck disable=SC2086
    fail "killed ${delay} ms after the program started; still there a second later: $(ps -o pid=,args= -p "$(echo $left | tr ' ' ,)" | tr '\n' ';')"
    kill -KILL $left 2>/dev/null
  fi
done

e2e_finish "no process left behind by a killed end-to-end script"
