#!/usr/bin/env bash
# The session's transcript in a real rxvt-unicode (under an Xvfb of the
# script's own) after resizes: at a prompt after a table (shrunk below
# 80x25 and back), in the middle of a long table (grown to 100x30 and back,
# shrunk to 70x18 and back), at the menu (grown and back, shrunk in height
# and back). urxvt re-wraps its rows at a narrower width and joins them
# again when it widens, and takes rows back from its history when it grows
# (the notice stays on its normal screen); its whole history, written out
# by a small extension of the test's own (urxvt_dump.pl) on a key, must
# still hold every row of the session once, in order, and no row of the
# menu. (Not narrowed at the menu: urxvt then wraps each of the menu's rows
# onto two lines, moves those above the cursor into its history and takes
# back only as many as it grows by; the manual names it.)
#
# Usage: urxvt_e2e.sh path/to/quelbix [rows of the long table [rows of the
# window]] (see lib.sh and run_session in x_session.sh;
# skipped where Xvfb, urxvt or xdotool is missing)
. "$(dirname "$0")/lib.sh" "$1" -- Xvfb urxvt xdotool
. "$(dirname "$0")/x_session.sh"
start_x_session urxvt "${2:-}" "${3:-}"

# urxvt, its history large enough for the whole session, the extension
# loaded from a folder of the script's own; F12 writes the history and the
# screen to dump.txt, whole once it is there.
mkdir "$WORK/perl"
cp "$(dirname "$0")/urxvt_dump.pl" "$WORK/perl/urxvt_dump"
urxvt -geometry "80x$HEIGHT+0+0" -fn "xft:DejaVu Sans Mono:size=11" -sl 100000 -perl-lib "$WORK/perl" -pe urxvt_dump \
  -xrm "URxvt.dumpFile: $WORK/dump.txt" -xrm 'URxvt.keysym.F12: perl:urxvt_dump:dump' -e "$WORK/run" >"$WORK/urxvt.log" 2>&1 &
URXVT_PID=$!
await_window "$URXVT_PID" "$WORK/urxvt.log"

# dump: urxvt's history and screen, now, in dump.txt.
dump() {
  rm -f "$WORK/dump.txt"
  xdotool key --window "$WID" F12 2>/dev/null
  await_dump
}
type_keys() { xdotool type --window "$WID" --delay 5 "$1" 2>/dev/null; xdotool key --window "$WID" Return 2>/dev/null; }

run_session height
