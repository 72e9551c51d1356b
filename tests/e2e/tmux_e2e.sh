#!/usr/bin/env bash
# The real program in a real terminal emulator: tmux at 80x25 runs it, keys
# are typed with send-keys and the pane is read back with capture-pane.
# Every wait is for screen content (or a file) with a deadline, never a
# fixed sleep.
#
# Usage: tmux_e2e.sh path/to/quelbix (see lib.sh)
. "$(dirname "$0")/lib.sh" "$@"

# Starts the program in its own session; its terminal modes are saved
# before it starts and after it ends, its exit status and pid kept.
start() {
  SCENARIO=$1
  cat >"$WORK/$SCENARIO.sh" <<EOF
stty -g > "$WORK/$SCENARIO.before"
sh -c 'echo \$\$ > "$WORK/$SCENARIO.pid"; exec "$BIN"'
echo \$? > "$WORK/$SCENARIO.status.tmp"
stty -g > "$WORK/$SCENARIO.after"
mv "$WORK/$SCENARIO.status.tmp" "$WORK/$SCENARIO.status"
exec tail -f /dev/null  # keeps the pane, and the program's last screen, until the end
EOF
  "${TMUX_CMD[@]}" new-session -d -s "$SCENARIO" -x 80 -y 25 "sh $WORK/$SCENARIO.sh"
}

# wait_end STATUS: waits for the program to end and checks its status and
# that the terminal's modes are as they were before it started.
wait_end() {
  local want=$1
  wait_file "$WORK/$SCENARIO.status" "the program did not end" || return 1
  local got
  got=$(cat "$WORK/$SCENARIO.status")
  [ "$got" = "$want" ] || fail "exit status $got, wanted $want"
  cmp -s "$WORK/$SCENARIO.before" "$WORK/$SCENARIO.after" ||
    fail "stty -g before [$(cat "$WORK/$SCENARIO.before")] after [$(cat "$WORK/$SCENARIO.after")]"
}

# ---- Not a terminal: one line on standard error, status 1, and not one
# byte (so no escape sequence) on standard output.
SCENARIO=no-terminal
"$BIN" </dev/null >"$WORK/plain.out" 2>"$WORK/plain.err"
status=$?
[ $status -eq 1 ] || fail "stdin not a terminal: exit status $status"
[ ! -s "$WORK/plain.out" ] || fail "stdin not a terminal: wrote [$(cat -v "$WORK/plain.out")]"
[ "$(cat "$WORK/plain.err")" = "quelbix: needs an interactive terminal" ] ||
  fail "stdin not a terminal: said [$(cat "$WORK/plain.err")]"
SCENARIO=output-to-file
cat >"$WORK/$SCENARIO.sh" <<EOF
"$BIN" >"$WORK/$SCENARIO.out" 2>"$WORK/$SCENARIO.err"
echo \$? > "$WORK/$SCENARIO.status"
exec tail -f /dev/null
EOF
"${TMUX_CMD[@]}" new-session -d -s "$SCENARIO" -x 80 -y 25 "sh $WORK/$SCENARIO.sh"
end=$((SECONDS + DEADLINE_SECONDS))
while [ ! -f "$WORK/$SCENARIO.status" ] && [ $SECONDS -lt $end ]; do sleep 0.05; done
if [ -f "$WORK/$SCENARIO.status" ]; then
  [ "$(cat "$WORK/$SCENARIO.status")" = 1 ] || fail "stdout not a terminal: exit status $(cat "$WORK/$SCENARIO.status")"
  [ ! -s "$WORK/$SCENARIO.out" ] || fail "stdout not a terminal: wrote [$(cat -v "$WORK/$SCENARIO.out")]"
  [ "$(cat "$WORK/$SCENARIO.err")" = "quelbix: needs an interactive terminal" ] ||
    fail "stdout not a terminal: said [$(cat "$WORK/$SCENARIO.err")]"
else
  fail "stdout not a terminal: the program did not end"
fi

# ---- The menu in its colours; an entry edited with the arrow, Home,
# Insert and Backspace keys; choice 5 ends with status 0.
start menu
if wait_menu; then
  colours=$(colour_screen)
  esc=$'\e'
  top=$(printf '%s' "$colours" | sed -n 2p)
  title=$(printf '%s' "$colours" | sed -n 5p)
  line=$(printf '%s' "$colours" | sed -n 9p)
  [[ "$top" == *"${esc}[92m╔══"* ]] || fail "frame not light green: $(printf '%s' "$top" | cat -v)"
  [[ "$title" == *"${esc}[91m$TITLE"* ]] || fail "title not light red: $(printf '%s' "$title" | cat -v)"
  [[ "$line" =~ ${esc}\[37m\ *"1. MPF determination from empirical data" ]] ||
    fail "menu line not white: $(printf '%s' "$line" | cat -v)"
  [[ "$colours" == *"${esc}[40m"* && "$colours" != *"${esc}[49m"* ]] || fail "not all on black"
  [ "$(row 25)" = "" ] || fail "the function-key line is not hidden: [$(row 25)]"

  keys 7 8 Left BSpace
  wait_row 19 "$(frame_row 17 "$CHOICE_PROMPT 8")"
  keys Home IC 5
  wait_row 19 "$(frame_row 17 "$CHOICE_PROMPT 58")"
  keys Right BSpace
  wait_row 19 "$(frame_row 17 "$CHOICE_PROMPT 5")"
  keys Enter
  wait_end 0
  wait_row 25 "$KEY_LINE"
  [ "$(screen | sed -n 1,24p | tr -d ' \n')" = "" ] || fail "the screen is not cleared at the end"
fi

# ---- F1 while a choice is typed, then the three answers.
start options
if wait_menu; then
  keys 2 F1 . 5 Enter
  wait_row 20 "$OPTIONS"
  wait_row 19 "$(frame_row 17 "$CHOICE_PROMPT 2.5")"
  keys 1 Enter  # continue: 2.5 runs nothing and the menu is drawn again
  wait_row 20 "$BLANK_FRAME_ROW"
  wait_row 19 "$(frame_row 17 "$CHOICE_PROMPT")"
  keys 3 F1 Enter
  wait_row 20 "$OPTIONS"
  keys 2 Enter  # back to the main menu: the item cost calculation never starts
  wait_row 20 "$BLANK_FRAME_ROW"
  wait_menu
  keys 4 F1 Enter
  wait_row 20 "$OPTIONS"
  keys 3 Enter  # exit
  wait_end 0
  wait_row 25 "$KEY_LINE"
fi

# ---- Ctrl+C during an entry: "*Break*", a key, the end.
start break
if wait_menu; then
  keys 4 C-c
  wait_row 19 "$(frame_row 17 "$CHOICE_PROMPT 4$BREAK")"
  wait_row 20 "$(over_frame_row "$HIT_ANY_KEY")"
  keys x
  wait_end 130
fi

# ---- Ctrl+C, then F1 as the key at "Hit any key": the program ends.
start break-f1
if wait_menu; then
  keys 4 C-c
  wait_row 20 "$(over_frame_row "$HIT_ANY_KEY")"
  keys F1
  wait_end 130
fi

# ---- Ctrl+Z during an entry, from an interactive shell with job control
# (dash, which leaves the terminal's modes as a stopped job left them): the
# job stops with the terminal given back (its modes as before, autowrap on,
# the cursor shown, the whole screen scrolling); `fg` draws the screen again
# and the entry goes on where it was.
SCENARIO=suspend
if command -v dash >/dev/null 2>&1; then
  "${TMUX_CMD[@]}" new-session -d -s "$SCENARIO" -x 80 -y 25 "env PS1='$ ' ENV= dash -i"
  # A shell command, typed; waits until the file it writes is there.
  shell_line() {
    keys "$2" Enter
    wait_file "$1" "the shell did not run [$2]"
  }
  if wait_row 1 '$' && shell_line "$WORK/suspend.before" "stty -g > $WORK/suspend.before"; then
    keys "sh -c 'echo \$\$ > $WORK/suspend.pid; exec \"$BIN\"'" Enter
    if wait_menu; then
      keys 1
      wait_row 19 "$(frame_row 17 "$CHOICE_PROMPT 1")"
      keys C-z
      pid=$(cat "$WORK/suspend.pid")
      end=$((SECONDS + DEADLINE_SECONDS))
      # Stopped, and the shell has the terminal back and has said so.
      stopped() {
        [ "$(ps -o stat= -p "$pid" | cut -c1)" = T ] &&
          [ "$(ps -o tpgid= -p "$pid")" != "$(ps -o pgid= -p "$pid")" ] &&
          screen | grep -q Stopped
      }
      while ! stopped && [ $SECONDS -lt $end ]; do sleep 0.05; done
      if ! stopped; then
        fail "Ctrl+Z did not stop the program"
        show_screen
      else
        flags=$("${TMUX_CMD[@]}" display -p -t "$SCENARIO" \
          '#{cursor_flag} #{wrap_flag} #{scroll_region_upper} #{scroll_region_lower} #{keypad_cursor_flag} #{keypad_flag}')
        [ "$flags" = "1 1 0 24 0 0" ] ||
          fail "stopped: cursor, autowrap, scroll region, keypad [$flags], wanted [1 1 0 24 0 0]"
        if shell_line "$WORK/suspend.stopped" "stty -g > $WORK/suspend.stopped"; then
          cmp -s "$WORK/suspend.before" "$WORK/suspend.stopped" ||
            fail "stopped: stty -g [$(cat "$WORK/suspend.stopped")], before [$(cat "$WORK/suspend.before")]"
        fi
        keys fg Enter
        wait_row 5 "$(frame_row 30 "$TITLE")"
        wait_row 19 "$(frame_row 17 "$CHOICE_PROMPT 1")"
        flags=$("${TMUX_CMD[@]}" display -p -t "$SCENARIO" '#{keypad_cursor_flag} #{keypad_flag}')
        [ "$flags" = "1 1" ] || fail "continued: the keypad's transmit mode [$flags], wanted [1 1]"
        keys BSpace 5
        wait_row 19 "$(frame_row 17 "$CHOICE_PROMPT 5")"
        keys Enter
        wait_row 25 "$KEY_LINE"
        # Keys typed before the program is gone are its own (it reads them
        # and ends with them): the shell's line only once it is gone.
        gone() { ! kill -0 "$pid" 2>/dev/null; }
        wait_until "the program did not end" gone
        shell_line "$WORK/suspend.status" \
          "echo \$? > $WORK/suspend.status.tmp; stty -g > $WORK/suspend.after; mv $WORK/suspend.status.tmp $WORK/suspend.status"
        wait_end 0
      fi
    fi
  fi
else
  echo "dash not found: Ctrl+Z not tried"
fi

# ---- SIGTERM: the terminal's modes as they were.
start sigterm
if wait_menu; then
  keys 1 2
  wait_row 19 "$(frame_row 17 "$CHOICE_PROMPT 12")"
  kill -TERM "$(cat "$WORK/sigterm.pid")"
  wait_end 143
fi

e2e_finish "all end-to-end checks passed"
