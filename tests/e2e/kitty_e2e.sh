#!/usr/bin/env bash
# The session's transcript in a real kitty (under an Xvfb of the script's
# own) after resizes at a prompt after a table (shrunk below 80x25 and
# back) and in the middle of a long table (grown to 100x30 and back, shrunk
# to 70x18 and back), as in xterm_e2e.sh but for the menu's: kitty moves
# the rows above its cursor into its history when it shrinks and never
# takes them back, so that rows of the menu, which never scroll off, stay
# there (the manual names it). It re-wraps its rows at a narrower width and
# joins them again when it widens (the notice shows on its alternate
# screen); its whole history, read as text by its remote control
# (get-text), must still hold every row of the session once, in order, and
# no row of the menu.
#
# Usage: kitty_e2e.sh path/to/quelbix [rows of the long table] (see lib.sh;
# skipped where Xvfb, kitty or xdotool is missing)
. "$(dirname "$0")/lib.sh" "$1" -- Xvfb kitty xdotool
LONG_TABLE=${2:-20000}
DEADLINE_SECONDS=20

# An X server on a display number no other one has: Xvfb picks it itself.
SCENARIO=xvfb
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
wait_file "$WORK/display" "no display from Xvfb" || exit 1
export DISPLAY=:$(head -1 "$WORK/display")

# kitty, its history large enough for the whole session, listening for
# its remote control on a socket of the script's own. Keys go to it as a
# person's would (XTEST, to the window with the focus). (kitty draws with
# OpenGL: Mesa's software renderer serves under Xvfb.)
cat >"$WORK/run" <<RUN
#!/bin/sh
"$BIN"
echo "status \$?"
exec sleep 600
RUN
chmod +x "$WORK/run"
export XDG_RUNTIME_DIR=$WORK/xdg
mkdir -m 700 "$XDG_RUNTIME_DIR"
kitty --config NONE -o font_family="DejaVu Sans Mono" -o font_size=11 -o remember_window_size=no \
  -o initial_window_width=80c -o initial_window_height=25c -o window_padding_width=0 -o resize_in_steps=yes \
  -o scrollback_lines=100000 -o allow_remote_control=yes --listen-on "unix:$WORK/kitty" "$WORK/run" >"$WORK/kitty.log" 2>&1 &
KITTY_PID=$!
has_window() { WID=$(xdotool search --onlyvisible --pid "$KITTY_PID" 2>/dev/null | tail -1); [ -n "$WID" ]; }
wait_until "no kitty window" has_window || exit 1
xdotool windowfocus --sync "$WID" 2>/dev/null || true

# dump: kitty's history and screen, now, in dump.txt.
dump() {
  rm -f "$WORK/dump.txt"
  timeout 5 kitty @ --to "unix:$WORK/kitty" get-text --extent all >"$WORK/dump.new" 2>>"$WORK/kitty.log" &&
    mv "$WORK/dump.new" "$WORK/dump.txt" && [ -s "$WORK/dump.txt" ]
}
# Whether the screen (the dump's last 25 lines) shows TEXT. (dump runs in
# the script's own shell, never in a pipeline's: a subshell that loops
# would outlive a killed script.)
shows() { dump && tail -n 25 "$WORK/dump.txt" | grep -qF -- "$1"; }
wait_shows() { wait_until "kitty never showed [$1]" shows "$1"; }
type_keys() { xdotool type --delay 5 "$1"; xdotool key Return; }
resize() { xdotool windowsize --usehints "$WID" "$1" "$2"; sleep 0.4; }
show_screen() {
  echo "---- kitty's screen:"
  dump && tail -n 25 "$WORK/dump.txt" | cat -n
  echo "----"
}

SCENARIO=kitty
wait_shows "Type choice:" || exit 1
# (Not resized at the menu: kitty keeps the rows it moves into its history
# when it shrinks, and the menu's rows never scroll off; the manual names
# it.)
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
type_keys 5
wait_shows "status 0"
dump || fail "no dump of kitty's history"
FILE=$WORK/dump.txt
check_resized_session "$FILE" 0
if [ $failures -ne 0 ]; then
  cp "$FILE" "$WORK/history.txt"
  e2e_keep_work
fi

e2e_finish "kitty's history holds the session once and in order after resizes at a prompt and in a long table"
