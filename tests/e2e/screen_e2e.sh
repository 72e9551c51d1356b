#!/usr/bin/env bash
# The program under GNU screen (`screen -T screen`, whose erased cells take
# the outer terminal's own background, not the current one) inside tmux at
# 80x25: every one of the 2,000 cells is on black at the menu, after a
# 30-row table and back at the menu, as `tmux capture-pane -p -e -N` shows
# them.
#
# Usage: screen_e2e.sh path/to/quelbix (see lib.sh; also skipped where GNU
# screen is missing)
. "$(dirname "$0")/lib.sh" "$@" -- screen

export SCREENDIR="$WORK/screens"
mkdir -m 700 "$SCREENDIR"
cat >"$WORK/screenrc" <<'EOF'
startup_message off
defutf8 on
EOF
SCENARIO=screen

cat >"$WORK/run.sh" <<EOF
screen -c "$WORK/screenrc" -T screen "$BIN"
echo done > "$WORK/ended"
exec tail -f /dev/null
EOF
"${TMUX_CMD[@]}" new-session -d -s "$SCENARIO" -x 80 -y 25 "sh $WORK/run.sh"

# Reads `capture-pane -p -e -N` on standard input and prints how many of
# the 80x25 cells are not on black. The capture gives the colours as SGR
# sequences wherever they change, the background carrying over from one
# row to the next; a cell the capture leaves out was never written and
# shows the terminal's own background.
cells_not_black() {
  local line bg=default cells=0 others=0 i n seq codes code skip
  while IFS= read -r line; do
    i=0
    n=${#line}
    while [ "$i" -lt "$n" ]; do
      if [ "${line:i:2}" = $'\e[' ]; then
        seq=${line:i}
        seq=${seq%%m*}
        i=$((i + ${#seq} + 1))
        codes=${seq:2}
        [ -n "$codes" ] || codes=0
        skip=0
        for code in ${codes//;/ }; do
          if [ "$skip" -gt 0 ]; then skip=$((skip - 1)); continue; fi
          case $code in
            0 | 00 | 49) bg=default ;;
            40) bg=black ;;
            4[1-7] | 10[0-7]) bg=other ;;
            38) skip=2 ;;
            48) bg=other; skip=2 ;;
          esac
        done
      else
        cells=$((cells + 1))
        [ "$bg" = black ] || others=$((others + 1))
        i=$((i + 1))
      fi
    done
  done
  echo $((others + 2000 - cells))
}

check_black() {
  local what=$1 not_black
  not_black=$("${TMUX_CMD[@]}" capture-pane -p -e -N -t "$SCENARIO" | cells_not_black)
  [ "$not_black" = 0 ] || fail "$what: $not_black of the 2000 cells not on black"
}

MENU_PROMPT=$(frame_row 17 "$CHOICE_PROMPT")
if wait_line "$MENU_PROMPT"; then
  check_black "at the menu"
  type_units_table 3000
  if wait_line "$TRY_ANOTHER"; then
    wait_line "Number of units =     3000          Unit cost =   373.40"
    check_black "after a 30-row table"
    keys n Enter
    wait_line "$MENU_PROMPT"
    check_black "back at the menu"
  fi
  keys 5 Enter
  wait_file "$WORK/ended" "the program did not end"
fi

e2e_finish "all checks under GNU screen passed"
