#!/usr/bin/env bash
# The long table against cat in real terminal emulators under Xvfb (80x25,
# DejaVu Sans Mono 11), each time taken by bench/tty_timer.py to the
# emulator's answer to a cursor-position request after the last byte.
#
#   bench/emulators.sh PROGRAM ROWS RUNS EMULATOR...
#
# Emulators: xterm mlterm urxvt st xfce4-terminal kitty alacritty konsole
# tmux-screen tmux-xterm (tmux inside xterm, its panes' TERM screen-256color
# or xterm-256color). For each emulator, RUNS rounds of: the program, cat of
# the same table's text (TABLE_TEXT, made by build-figures/bench/table_text
# unless given), and cat of the program's own bytes (captured once, in a run
# of the program through the timer, in the same emulator); the three in
# turn, so that the machine's load falls on all alike. One line a run to
# stdout: "EMULATOR KIND MS BYTES SIZE". DISPLAY_NUMBER (default 51), WORK
# (a scratch folder) and TMUX_SOCKET may be given.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
PROGRAM=$1 ROWS=$2 RUNS=$3
shift 3
DNUM=${DISPLAY_NUMBER:-51}
WORK=${WORK:-$(mktemp -d)}
SOCK=${TMUX_SOCKET:-emu-$$}
mkdir -p "$WORK"
TEXT=${TABLE_TEXT:-$WORK/table.txt}
[ -s "$TEXT" ] || "$here/../build-figures/bench/table_text" "$ROWS" >"$TEXT"
FONT="DejaVu Sans Mono"

Xvfb ":$DNUM" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
XPID=$!
cleanup() {
  tmux -L "$SOCK" kill-server >/dev/null 2>&1
  kill "$XPID" 2>/dev/null
  wait "$XPID" 2>/dev/null  # its display free for the next run
}
trap cleanup EXIT
export DISPLAY=":$DNUM"
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$DNUM" ] && break; sleep 0.05; done
sleep 0.2
export LANG=C.UTF-8 XDG_RUNTIME_DIR=$WORK/xdg
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
printf 'set -g status off\nset -g history-limit 2000\nset -g default-terminal %s\n' screen-256color >"$WORK/tmux-screen.conf"
printf 'set -g status off\nset -g history-limit 2000\nset -g default-terminal %s\n' xterm-256color >"$WORK/tmux-xterm.conf"
printf '[Configuration]\nMiscDefaultGeometry=80x25\nFontName=DejaVu Sans Mono 11\nMiscMenubarDefault=FALSE\nMiscToolbarDefault=FALSE\nScrollingBar=TERMINAL_SCROLLBAR_NONE\n' \
  >"$WORK/xfce4-terminalrc"
mkdir -p "$WORK/xdgconfig/xfce4/terminal" && cp "$WORK/xfce4-terminalrc" "$WORK/xdgconfig/xfce4/terminal/terminalrc"
mkdir -p "$WORK/konsole"
printf '[Appearance]\nFont=DejaVu Sans Mono,11,-1,5,50,0,0,0,0,0\n[General]\nName=bench\nTerminalColumns=80\nTerminalRows=25\n[Scrolling]\nScrollBarPosition=2\n' \
  >"$WORK/konsole/bench.profile"

# in_emulator EMULATOR COMMAND...: runs COMMAND as the emulator's own
# command and waits for it (60 s at most after it should have ended).
in_emulator() {
  local emu=$1 pid
  shift
  case $emu in
    xterm) xterm -geometry 80x25 -fa "$FONT" -fs 11 -e "$@" & ;;
    mlterm) mlterm -g 80x25 --aa --fontsize=11 --deffont="$FONT" -e "$@" & ;;
    urxvt) urxvt -geometry 80x25 -fn "xft:$FONT:size=11" -e "$@" & ;;
    st) st -g 80x25 -f "$FONT:size=11" -e "$@" & ;;
    xfce4-terminal) XDG_CONFIG_HOME=$WORK/xdgconfig xfce4-terminal --disable-server --geometry 80x25 \
      --hide-menubar --hide-toolbar --hide-scrollbar -x "$@" & ;;
    kitty) kitty --config NONE -o font_family="$FONT" -o font_size=11 -o remember_window_size=no \
      -o initial_window_width=80c -o initial_window_height=25c -o window_padding_width=0 "$@" & ;;
    alacritty) alacritty -o window.dimensions.columns=80 -o window.dimensions.lines=25 \
      -o "font.normal.family=\"$FONT\"" -o font.size=11 -e "$@" & ;;
    konsole) QT_QPA_PLATFORM=xcb konsole --separate --nofork --profile "$WORK/konsole/bench.profile" \
      --hide-menubar --hide-tabbar -e "$@" & ;;
    tmux-screen | tmux-xterm)
      local conf="$WORK/$emu.conf" q
      q=$(printf '%q ' "$@")
      xterm -geometry 80x25 -fa "$FONT" -fs 11 -e tmux -L "$SOCK" -f "$conf" new-session "$q" & ;;
  esac
  pid=$!
  wait "$pid"
}

# one EMULATOR KIND: one timed run; prints its line.
one() {
  local emu=$1 kind=$2 result="$WORK/result" r
  rm -f "$result"
  case $kind in
    program) in_emulator "$emu" python3 "$here/tty_timer.py" --out "$result" --expect "$(stat -c %s "$WORK/replay-$emu")" \
      program "$PROGRAM" $KEYS ;;
    capture) in_emulator "$emu" python3 "$here/tty_timer.py" --out "$result" program --capture "$WORK/replay-$emu" "$PROGRAM" $KEYS ;;
    cat) in_emulator "$emu" python3 "$here/tty_timer.py" --out "$result" cat "$TEXT" ;;
    replay) in_emulator "$emu" python3 "$here/tty_timer.py" --out "$result" replay "$WORK/replay-$emu" ;;
  esac
  r=$(cat "$result" 2>/dev/null || echo "error no result")
  echo "$emu $kind $r"
}

# The keys of the table (each group typed after a pause; the last starts it).
KEYS=${TABLE_KEYS:-'3\r 1\r1\r'"$ROWS"'\r1\r10\r100\r0.8\r10\r5\r50\r 0\r'}
for emu in "$@"; do
  one "$emu" capture >/dev/null
  for run in $(seq "$RUNS"); do
    one "$emu" program
    one "$emu" cat
    one "$emu" replay
  done
done
