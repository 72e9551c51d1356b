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
# Usage: xterm_e2e.sh path/to/quelbix [rows of the long table [rows of the
# window [unnamed]]] (see lib.sh, and start_x_session and run_session in
# x_session.sh; skipped where Xvfb, xterm or xdotool is missing)
. "$(dirname "$0")/lib.sh" "$1" -- Xvfb xterm xdotool
. "$(dirname "$0")/x_session.sh"
start_x_session xterm "${2:-}" "${3:-}" "${4:-}"

# xterm, its history large enough for the whole session; F12 prints all of
# it (history and screen) to dump.txt, whole once it is there.
xterm -geometry "80x$HEIGHT+0+0" -xrm 'XTerm*allowSendEvents: true' -xrm 'XTerm*saveLines: 100000' \
  -xrm "XTerm*printerCommand: cat >$WORK/dump.new && mv $WORK/dump.new $WORK/dump.txt" -xrm 'XTerm*printAttributes: 0' \
  -xrm 'XTerm*VT100.translations: #override <Key>F12: print-everything()' -e "$WORK/run" >"$WORK/xterm.log" 2>&1 &
XTERM_PID=$!
await_window "$XTERM_PID" "$WORK/xterm.log"

# dump: xterm's history and screen, now, in dump.txt.
dump() {
  rm -f "$WORK/dump.txt"
  xdotool key --window "$WID" F12
  await_dump
}
type_keys() { xdotool type --window "$WID" --delay 5 "$1"; xdotool key --window "$WID" Return; }

run_session 1
