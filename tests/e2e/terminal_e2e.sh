#!/usr/bin/env bash
# The program's use of the terminal, in tmux: the terminal's scrollback
# after a long table, the cursor's shape for insert mode and its return on
# every way out (on the raw output), Esc with a key typed right after it,
# the end on a terminal smaller than 80x25, the end in the terminal's own
# colours, and the refusal of a terminal that cannot position the cursor.
# Every wait is for screen content (or a file) with a deadline.
#
# Usage: terminal_e2e.sh path/to/quelbix (see lib.sh)
. "$(dirname "$0")/lib.sh" "$@"

# start NAME [COLS ROWS [TERM]]: the program in a session of its own, its
# raw output recorded from its first byte, its exit status kept.
start() {
  SCENARIO=$1
  local cols=${2:-80} rows=${3:-25} term=${4:-screen}
  cat >"$WORK/$SCENARIO.sh" <<EOF
while [ ! -f "$WORK/$SCENARIO.go" ]; do sleep 0.02; done
sh -c 'echo \$\$ > "$WORK/$SCENARIO.pid"; TERM=$term exec "$BIN"'
echo \$? > "$WORK/$SCENARIO.status"
exec tail -f /dev/null
EOF
  "${TMUX_CMD[@]}" new-session -d -s "$SCENARIO" -x "$cols" -y "$rows" "sh $WORK/$SCENARIO.sh"
  "${TMUX_CMD[@]}" pipe-pane -t "$SCENARIO" -o "cat >> $WORK/$SCENARIO.raw"
  touch "$WORK/$SCENARIO.go"
}

# wait_end STATUS: waits for the program to end, checks its status.
wait_end() {
  wait_file "$WORK/$SCENARIO.status" "the program did not end" || return 1
  [ "$(cat "$WORK/$SCENARIO.status")" = "$1" ] || fail "exit status $(cat "$WORK/$SCENARIO.status"), wanted $1"
}

# The cursor shapes the program sends, in order, from its raw output:
# 4 a steady underline (overwrite), 2 a steady block (insert), and at the
# end the description's reset (2 for xterm; tmux does not report the
# shape). Where the description has none (screen), no shape at all.
shapes() { grep -ao $'\e\[[0-9] q' "$WORK/$SCENARIO.raw" | tr -dc '0-9\n' | tr '\n' ' '; }
# check_shape_given_back [LAST]: the last shape sent is the terminal's own.
check_shape_given_back() {
  local sent
  sent=$(shapes)
  [[ "$sent" == "4 "* && "$sent" == *" ${1:-0} " ]] || fail "cursor shapes sent: [$sent]"
}

# ---- A terminal that cannot position the cursor: one line on standard
# error, status 1, nothing written to the terminal.
for term in dumb unset empty; do
  SCENARIO="term-$term"
  case $term in
    unset) run="unset TERM; " said="(TERM is not set)" ;;
    empty) run="TERM= " said="(TERM is empty)" ;;
    *) run="TERM=$term " said="(TERM=$term)" ;;
  esac
  cat >"$WORK/$SCENARIO.sh" <<EOF
${run}"$BIN" 2>"$WORK/$SCENARIO.err"
echo \$? > "$WORK/$SCENARIO.status"
exec tail -f /dev/null
EOF
  "${TMUX_CMD[@]}" new-session -d -s "$SCENARIO" -x 80 -y 25 "sh $WORK/$SCENARIO.sh"
  if wait_end 1; then
    [ "$(screen | tr -d ' \n')" = "" ] || fail "wrote to the terminal: [$(screen | head -3)]"
    err=$(cat "$WORK/$SCENARIO.err")
    [ "$err" = "quelbix: needs a terminal that can position the cursor $said" ] || fail "said [$err]"
  fi
done

# ---- A 40-row table: its heading and first rows stay in the terminal's
# scrollback, with and without background-colour erase. The cursor is an
# underline, a block after Insert, and the terminal's own at the end.
for term in screen xterm; do
  start "scrollback-$term" 80 25 "$term"
  if wait_menu; then
    type_units_table 4000
    if wait_row 24 "$TRY_ANOTHER"; then
      history=$(screen -S -100)
      for line in "$RESULTS" \
        "Number of units =      100          Unit cost =  5521.01" \
        "Number of units =      200          Unit cost =  3868.68"; do
        printf '%s\n' "$history" | grep -qxF -- "$line" || fail "not in the scrollback: [$line]"
      done
      [ "$(row 22)" = "Number of units =     4000          Unit cost =   280.05" ] || fail "the last row: [$(row 22)]"
      keys IC y
      wait_row 24 "$TRY_ANOTHER y"
      keys BSpace n Enter
      wait_menu && keys 5 Enter
      wait_end 0
      sent=$(shapes)
      if [ $term = xterm ]; then
        [[ "$sent" == *"4 2 "* ]] || fail "no block cursor after Insert: [$sent]"
        check_shape_given_back 2
      else
        [ -z "$sent" ] || fail "cursor shapes sent where none can be given back: [$sent]"
      fi
    fi
  fi
done

# ---- Every other way out gives the cursor's shape back: F1 option 3,
# Ctrl+C, SIGTERM, SIGHUP. Insert is on each time.
for way in option ctrl-c sigterm sighup; do
  start "shape-$way" 80 25 xterm
  wait_menu || continue
  keys IC 2
  wait_row 19 "$(frame_row 17 "$CHOICE_PROMPT 2")"
  case $way in
    option)
      keys F1 Enter
      wait_row 20 "$OPTIONS"
      keys 3 Enter
      wait_end 0
      ;;
    ctrl-c)
      keys C-c
      wait_row 20 "$(over_frame_row "$HIT_ANY_KEY")"
      keys x
      wait_end 130
      ;;
    sigterm)
      kill -TERM "$(cat "$WORK/$SCENARIO.pid")"
      wait_end 143
      ;;
    sighup)
      kill -HUP "$(cat "$WORK/$SCENARIO.pid")"
      wait_end 129
      ;;
  esac
  check_shape_given_back 2
done

# ---- Esc, then a key 10 ms later: the line is erased and the key typed.
start esc
if wait_menu; then
  keys 1 2
  wait_row 19 "$(frame_row 17 "$CHOICE_PROMPT 12")"
  keys Escape
  sleep 0.01
  keys 4
  wait_row 19 "$(frame_row 17 "$CHOICE_PROMPT 4")"
  keys Escape 3  # at once
  wait_row 19 "$(frame_row 17 "$CHOICE_PROMPT 3")"
  keys BSpace 5 Enter
  wait_end 0
fi

# ---- The end leaves nothing on black: after choice 5 every cell has the
# terminal's own colours.
start own-colours 80 25 xterm
if wait_menu; then
  keys 5 Enter
  wait_end 0
  wait_row 25 "$KEY_LINE"
  coloured=$("${TMUX_CMD[@]}" capture-pane -p -e -t "$SCENARIO" | grep -c $'\e\[[0-9;]*4[0-7]m')
  [ "$coloured" -eq 0 ] || fail "$coloured rows still have a background colour after the end"
  [ "$(cursor)" = "0,0" ] || fail "cursor at $(cursor) after the end"
fi

# ---- An end while the terminal is too small (70x20) leaves the normal
# last screen at its size: the cleared screen with the function-key line,
# or the Ctrl+C lines, and the cursor on a line of its own.
start small-exit 70 20
if wait_row 1 "${ENLARGE_NOTICE}70x20)"; then
  keys 5 Enter
  wait_end 0
  wait_row 20 "$(trim_end "${KEY_LINE:0:70}")"
  [ "$(screen | sed -n 1,19p | tr -d ' \n')" = "" ] || fail "the screen is not cleared: [$(screen | head -3)]"
  [ "$(cursor)" = "0,0" ] || fail "cursor at $(cursor), wanted the start of row 1"
fi
start small-break 70 20
if wait_row 1 "${ENLARGE_NOTICE}70x20)"; then
  keys 4 C-c
  wait_row 20 "$HIT_ANY_KEY"
  keys x
  wait_end 130
  wait_row 18 "$(printf ' \xe2\x95\x91%-14s%s' '' "$CHOICE_PROMPT 4$BREAK")"
  wait_row 19 "$HIT_ANY_KEY"
  [ "$(cursor)" = "19,0" ] || fail "cursor at $(cursor), wanted the start of row 20"
fi

e2e_finish "all terminal end-to-end checks passed"
