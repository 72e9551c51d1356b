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
# Usage: kitty_e2e.sh path/to/quelbix [rows of the long table [rows of the
# window [unnamed]]] (see lib.sh, and start_x_session and run_session in
# x_session.sh; skipped where Xvfb, kitty or xdotool is missing)
. "$(dirname "$0")/lib.sh" "$1" -- Xvfb kitty xdotool
. "$(dirname "$0")/x_session.sh"
start_x_session kitty "${2:-}" "${3:-}" "${4:-}"

# kitty, its history large enough for the whole session, listening for
# its remote control on a socket of the script's own. Keys go to it as a
# person's would (XTEST, to the window with the focus). (kitty draws with
# OpenGL: Mesa's software renderer serves under Xvfb.)
export XDG_RUNTIME_DIR=$WORK/xdg
mkdir -m 700 "$XDG_RUNTIME_DIR"
kitty --config NONE -o font_family="DejaVu Sans Mono" -o font_size=11 -o remember_window_size=no \
  -o initial_window_width=80c -o initial_window_height="${HEIGHT}c" -o window_padding_width=0 -o resize_in_steps=yes \
  -o scrollback_lines=100000 -o allow_remote_control=yes --listen-on "unix:$WORK/kitty" "$WORK/run" >"$WORK/kitty.log" 2>&1 &
KITTY_PID=$!
await_window "$KITTY_PID" "$WORK/kitty.log" visible
xdotool windowfocus --sync "$WID" 2>/dev/null || true

# dump: kitty's history and screen, now, in dump.txt.
dump() {
  rm -f "$WORK/dump.txt"
  timeout 5 kitty @ --to "unix:$WORK/kitty" get-text --extent all >"$WORK/dump.new" 2>>"$WORK/kitty.log" &&
    mv "$WORK/dump.new" "$WORK/dump.txt" && [ -s "$WORK/dump.txt" ]
}
type_keys() { xdotool type --delay 5 "$1"; xdotool key Return; }

# (Not resized at the menu: kitty keeps the rows it moves into its history
# when it shrinks, and the menu's rows never scroll off; the manual names
# it.)
run_session 0
