# What the end-to-end scripts in a real X terminal emulator share, sourced
# after lib.sh: an X server of the script's own, the script the emulator
# runs (the program, then its exit status), and the session typed through
# the emulator with resizes, its history read back and checked.
#
# The sourcing script calls start_x_session, starts the emulator on
# $WORK/run, sets WID (its window), and defines
#   dump        the emulator's whole history and screen, now, in
#               $WORK/dump.txt (false when it does not come in time);
#   type_keys   TEXT typed, then Enter;
# then calls run_session.

# start_x_session EMULATOR [ROWS [HEIGHT [unnamed]]]: the emulator's name,
# the rows of the long table (20,000 if not given), the window's rows
# (HEIGHT, 25 if not given), an X server on a display number no other one
# has (Xvfb picks it itself) and the script the emulator runs. With
# "unnamed" the program is started as over ssh, so that nothing but the
# terminal's answers and TERM tell it which terminal it is in: from a
# shell named sshd, without VTE_VERSION. The emulator is started only once
# a client is seen to reach the server.
x_answers() { xdotool getdisplaygeometry >/dev/null 2>&1; }
start_x_session() {
  EMULATOR=$1 LONG_TABLE=${2:-20000} HEIGHT=${3:-25} DEADLINE_SECONDS=20
  SCENARIO=xvfb
  # (-noreset: by default the server resets itself when its last client
  # goes, the check below's, and a client that comes meanwhile, the
  # emulator, may be turned away: "can't open display".)
  Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x1024x24 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
  wait_file "$WORK/display" "no display from Xvfb" || exit 1
  export DISPLAY=:$(head -1 "$WORK/display")
  wait_until "no X client reaches the display $DISPLAY" x_answers || { tail -n 5 "$WORK/xvfb.log"; exit 1; }
  local start="\"$BIN\""
  if [ "${4:-}" = unnamed ]; then
    cp /bin/sh "$WORK/sshd"
    start="unset VTE_VERSION; \"$WORK/sshd\" -c '\"$BIN\"; exit \$?'"
  fi
  cat >"$WORK/run" <<RUN
#!/bin/sh
$start
echo "status \$?"
exec sleep 600
RUN
  chmod +x "$WORK/run"
}

# await_window PID LOG [visible]: WID set to the window of the emulator
# started as PID (the last of its visible windows with "visible", else the
# first it has), waited for; without one, the end of its LOG shown and the
# script ended.
await_window() {
  local pid=$1 log=$2 visible=${3:-}
  has_window() {
    if [ "$visible" = visible ]; then
      WID=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -1)
    else
      WID=$(xdotool search --pid "$pid" 2>/dev/null | head -1)
    fi
    [ -n "$WID" ]
  }
  if ! wait_until "no $EMULATOR window" has_window; then
    tail -n 12 "$log"
    echo "---- the X server's log:"
    tail -n 12 "$WORK/xvfb.log"
    e2e_keep_work
    exit 1
  fi
}
# await_dump: dump.txt there and not empty within 5 s.
await_dump() {
  local end=$((SECONDS + 5))
  until [ -s "$WORK/dump.txt" ]; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.05
  done
}

# Whether the screen (the dump's last HEIGHT lines) shows TEXT. (dump runs in
# the script's own shell, never in a pipeline's: a subshell that loops
# would outlive a killed script.)
shows() { dump && tail -n "$HEIGHT" "$WORK/dump.txt" | grep -qF -- "$1"; }
wait_shows() { wait_until "$EMULATOR never showed [$1]" shows "$1"; }
resize() { xdotool windowsize --usehints "$WID" "$1" "$2"; sleep 0.4; }
show_screen() {
  [ -n "${WID:-}" ] || return 0  # no window yet
  echo "---- $EMULATOR's screen:"
  dump && tail -n "$HEIGHT" "$WORK/dump.txt" | cat -n
  echo "----"
}

# resized_session MENU: the session with resizes at a prompt after a table
# (shrunk below 80x25 and back) and in the middle of a long table of
# LONG_TABLE rows (grown to 100x30 and back, shrunk to 70x18 and back),
# with MENU 1 also at the menu (grown and back, shrunk and back, at the
# start and at the end), with MENU height the same but shrunk at the menu
# in height only (to 80x18); then end_session.
resized_session() {
  local menu=$1 done_what entry first_small="60 20" last_small="70 18"
  SCENARIO=$EMULATOR
  wait_shows "Type choice:" || exit 1
  [ "$menu" = height ] && menu=1 first_small="80 20" last_small="80 18"
  if [ "$menu" = 1 ]; then
    resize 100 30; resize 80 25; resize $first_small; resize 80 25
    wait_shows "Type choice:"
  fi
  for entry in 1 2 "1, 10" "2, 8" n  3 1 1 40 1 10 n n 10 5 50 0; do type_keys "$entry"; sleep 0.05; done
  wait_shows "Try another set of data (Y/N) >"
  # At a prompt after a table: shrunk below 80x25 and back.
  resize 70 18; resize 80 25
  type_keys y
  wait_shows "Choose the parameter for sensitivity analysis:"
  # A long table, grown to 100x30 and back while it runs.
  for entry in 1 1 "$LONG_TABLE" 1 n n n n n n; do type_keys "$entry"; sleep 0.05; done
  wait_shows "Interest rate (%) ="
  type_keys 0
  sleep 0.3
  resize 100 30; resize 80 25
  # Then shrunk below 80x25 (the table waits) and back.
  resize 70 18; sleep 0.5; resize 80 25
  wait_shows "Try another set of data (Y/N) >"
  type_keys n
  wait_shows "Type choice:"
  for entry in 4 100 n n n n n 100 n; do type_keys "$entry"; sleep 0.05; done
  wait_shows "Type choice:"
  # At the menu again: shrunk below 80x25 and back.
  [ "$menu" = 1 ] && { resize $last_small; resize 80 25; }
  done_what="at a prompt and in a long table"
  [ "$menu" = 1 ] && done_what="at the menu (shrunk to ${last_small/ /x}), a prompt and in a long table"
  end_session "after resizes $done_what"
}

# end_session WHAT: choice 5, then the emulator's history checked: every
# row of the session once, in order, no row of the menu; WHAT says after
# which resizes.
end_session() {
  type_keys 5
  wait_shows "status 0"
  dump || fail "no dump of $EMULATOR's history"
  check_resized_session "$WORK/dump.txt" 0
  if [ $failures -ne 0 ]; then
    cp "$WORK/dump.txt" "$WORK/history.txt"
    e2e_keep_work
  fi
  e2e_finish "$EMULATOR's history holds the session once and in order $1"
}

# tall_session MENU: on a window of HEIGHT rows (more than 25), the session
# shrunk by 22 rows (still taller than the screen) and grown back: at a
# prompt after a table, in the middle of a long table of LONG_TABLE rows
# while it goes on, and with MENU 1 or height at the menu; then
# end_session.
tall_session() {
  local menu=$1 entry
  [ "$menu" = height ] && menu=1
  SCENARIO=$EMULATOR
  wait_shows "Type choice:" || exit 1
  [ "$menu" = 1 ] && { resize 80 $((HEIGHT - 22)); resize 80 "$HEIGHT"; wait_shows "Type choice:"; }
  for entry in 1 2 "1, 10" "2, 8" n  3 1 1 40 1 10 n n 10 5 50 0; do type_keys "$entry"; sleep 0.05; done
  wait_shows "Try another set of data (Y/N) >"
  resize 80 $((HEIGHT - 22)); resize 80 "$HEIGHT"
  type_keys y
  wait_shows "Choose the parameter for sensitivity analysis:"
  for entry in 1 1 "$LONG_TABLE" 1 n n n n n n; do type_keys "$entry"; sleep 0.05; done
  wait_shows "Interest rate (%) ="
  type_keys 0
  sleep 0.05
  resize 80 $((HEIGHT - 22)); resize 80 "$HEIGHT"
  wait_shows "Try another set of data (Y/N) >"
  type_keys n
  wait_shows "Type choice:"
  for entry in 4 100 n n n n n 100 n; do type_keys "$entry"; sleep 0.05; done
  wait_shows "Type choice:"
  [ "$menu" = 1 ] && { resize 80 $((HEIGHT - 22)); resize 80 "$HEIGHT"; }
  end_session "with 80x$HEIGHT shrunk by 22 rows and back at a prompt and in a long table$([ "$menu" = 1 ] && echo ", and at the menu")"
}

# run_session MENU: on a window of 25 rows resized_session, on a taller one
# tall_session.
run_session() { if [ "$HEIGHT" -gt 25 ]; then tall_session "$1"; else resized_session "$1"; fi; }
