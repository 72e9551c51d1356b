#!/usr/bin/env bash
# The session's transcript in a real xterm (under an Xvfb of the script's
# own) after resizes: at a prompt after a table (shrunk below 80x25 and
# back), in the middle of a long table (grown to 100x30 and back, shrunk
# to 70x18 and back), at the menu (shrunk and back, grown and back). xterm
# takes rows back from its history when it grows and moves rows into it
# when it shrinks (and loses those it takes back while its alternate
# screen shows: the notice stays on its normal screen); its whole history,
# dumped as text by its print-everything action, must still hold every row
# of the session once, in order, and no row of the menu.
#
# Usage: xterm_e2e.sh path/to/quelbix [rows of the long table] (see lib.sh;
# skipped where Xvfb, xterm or xdotool is missing)
. "$(dirname "$0")/lib.sh" "$1" -- Xvfb xterm xdotool
LONG_TABLE=${2:-20000}
DEADLINE_SECONDS=20

# An X server on a display number no other one has: Xvfb picks it itself.
SCENARIO=xvfb
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
wait_file "$WORK/display" "no display from Xvfb" || exit 1
export DISPLAY=:$(head -1 "$WORK/display")

# xterm, its history large enough for the whole session; F12 prints all of
# it (history and screen) to dump.txt, whole once it is there.
cat >"$WORK/run" <<RUN
#!/bin/sh
"$BIN"
echo "status \$?"
exec sleep 600
RUN
chmod +x "$WORK/run"
xterm -geometry 80x25+0+0 -xrm 'XTerm*allowSendEvents: true' -xrm 'XTerm*saveLines: 100000' \
  -xrm "XTerm*printerCommand: cat >$WORK/dump.new && mv $WORK/dump.new $WORK/dump.txt" -xrm 'XTerm*printAttributes: 0' \
  -xrm 'XTerm*VT100.translations: #override <Key>F12: print-everything()' -e "$WORK/run" >"$WORK/xterm.log" 2>&1 &
XTERM_PID=$!
has_window() { WID=$(xdotool search --pid "$XTERM_PID" 2>/dev/null | head -1); [ -n "$WID" ]; }
wait_until "no xterm window" has_window || exit 1

# dump: xterm's history and screen, now, in dump.txt.
dump() {
  rm -f "$WORK/dump.txt"
  xdotool key --window "$WID" F12
  local end=$((SECONDS + 5))
  until [ -s "$WORK/dump.txt" ]; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.05
  done
}
# Whether the screen (the dump's last 25 lines) shows TEXT. (dump runs in
# the script's own shell, never in a pipeline's: a subshell that loops
# would outlive a killed script.)
shows() { dump && tail -n 25 "$WORK/dump.txt" | grep -qF -- "$1"; }
wait_shows() { wait_until "xterm never showed [$1]" shows "$1"; }
type_keys() { xdotool type --window "$WID" --delay 5 "$1"; xdotool key --window "$WID" Return; }
resize() { xdotool windowsize --usehints "$WID" "$1" "$2"; sleep 0.4; }
show_screen() {
  echo "---- xterm's screen:"
  dump && tail -n 25 "$WORK/dump.txt" | cat -n
  echo "----"
}

SCENARIO=xterm
wait_shows "Type choice:" || exit 1
# The menu grown and back, shrunk and back.
resize 100 30; resize 80 25; resize 60 20; resize 80 25
wait_shows "Type choice:"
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
resize 70 18; resize 80 25
type_keys 5
wait_shows "status 0"
dump || fail "no dump of xterm's history"
FILE=$WORK/dump.txt
check_resized_session "$FILE" 0
if [ $failures -ne 0 ]; then
  cp "$FILE" "$WORK/history.txt"
  e2e_keep_work
fi

e2e_finish "xterm's history holds the session once and in order after resizes at the menu, a prompt and in a long table"
