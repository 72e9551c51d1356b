#!/usr/bin/env bash
# The session's transcript in a real VTE terminal (the widget of GNOME
# Terminal and xfce4-terminal, in a bare window of the script's own:
# vte_window.py, under an Xvfb of the script's own) after resizes, as in
# xterm_e2e.sh: at a prompt after a table, in the middle of a long table,
# at the menu. VTE re-wraps its rows at a narrower width and joins them
# again when it widens, moves rows into its history when it shrinks and
# takes them back when it grows (the notice shows on its alternate
# screen); its whole history, written out as text by the widget itself,
# must still hold every row of the session once, in order, and no row of
# the menu.
#
# Usage: vte_e2e.sh path/to/quelbix [rows of the long table [rows of the
# window [unnamed]]] (see lib.sh, and start_x_session and run_session in
# x_session.sh; skipped where Xvfb, xdotool or VTE's GObject bindings for
# Python are missing)
. "$(dirname "$0")/lib.sh" "$1" -- Xvfb xdotool
VTE_PYTHON=/usr/bin/python3
if ! "$VTE_PYTHON" -c 'import gi; gi.require_version("Gtk", "3.0"); gi.require_version("Vte", "2.91")' 2>/dev/null; then
  echo "VTE's GObject bindings for Python (gir1.2-vte-2.91) not found: skipped"
  exit 77
fi
. "$(dirname "$0")/x_session.sh"
start_x_session vte "${2:-}" "${3:-}" "${4:-}"

"$VTE_PYTHON" "$(dirname "$0")/vte_window.py" 80 "$HEIGHT" "$WORK/dump.txt" "$WORK/run" >"$WORK/vte.log" 2>&1 &
VTE_PID=$!
await_window "$VTE_PID" "$WORK/vte.log" visible
xdotool windowfocus --sync "$WID" 2>/dev/null || true

# dump: VTE's history and screen, now, in dump.txt (the NULs it writes for
# cells passed over by cursor moves written as the blanks they show).
dump() {
  rm -f "$WORK/dump.txt"
  kill -USR1 "$VTE_PID" 2>/dev/null || return 1
  await_dump || return 1
  tr '\000' ' ' <"$WORK/dump.txt" >"$WORK/dump.text" && mv "$WORK/dump.text" "$WORK/dump.txt"
}
# resize COLS ROWS: the window to so many cells, as a user's drag would.
resize() { echo "$1 $2" >"$WORK/dump.txt.size"; kill -USR2 "$VTE_PID"; sleep 0.4; }
type_keys() { xdotool type --delay 5 "$1"; xdotool key Return; }

run_session 1
