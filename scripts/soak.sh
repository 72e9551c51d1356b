#!/usr/bin/env bash
# Soak: many sessions of the real program in tmux at 80x25, each with a few
# hundred random keys (text, numbers, answers, the editing keys, F1 and its
# answers, Ctrl+T, other function keys, resizes), each ended by one of the
# known ways out, taken in turn:
#   choice 5   F1, option 2 back to the menu, then 5 at "Type choice: "
#   option 3   F1, then 3 at the options prompt
#   Ctrl+C     at whatever entry waits, then a key after "*Break*"
#   SIGTERM    at any moment, busy or not
# Every session must end with the status of its way out (0, 0, 130, 143),
# within its time bound, with `stty -g` as it was before the program
# started, and, after choice 5 or option 3, with the function-key line on
# row 25. Random keys may themselves end a session early with choice 5 or
# option 3 (a "3" typed at the options prompt); such a session must show
# the same signs of a clean exit with status 0.
#
# Usage: scripts/soak.sh path/to/quelbix [sessions [parallel]]
#   (default 200 sessions, 4 at a time). SOAK_SEED fixes the random keys:
#   session i of seed s always types the same keys. Exit status 0 when every
#   session passed, 1 otherwise, 77 when tmux is missing.
set -u
# The sessions run in background subshells of this script: started again
# with the end-to-end tests' tag (tests/e2e/lib.sh) in its environment, so
# that they carry it too and nothing of the soak outlives it.
[ "${QUELBIX_E2E_TAG:-}" = "quelbix-soak-$$" ] || exec env QUELBIX_E2E_TAG="quelbix-soak-$$" bash "$0" "$@"

if [ $# -lt 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 path/to/quelbix [sessions [parallel]]" >&2
  exit 2
fi
BIN=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
SESSIONS=${2:-200}
PARALLEL=${3:-4}
SEED=${SOAK_SEED:-$(( $(date +%s) % 100000 ))}
TIME_BOUND=${SOAK_TIME_BOUND:-90}   # seconds for one session, start to end
# The tmux server, its socket and work folder, and the sweep that leaves
# nothing of the soak behind, as the end-to-end tests have them.
. "$(dirname "$0")/../tests/e2e/lib.sh" "$1"
echo "set -g history-limit 0" >>"$WORK/tmux.conf"

# The prompt with its blank at the end, as the rows are read here (lib.sh
# gives the program's texts without it).
OPTIONS_PROMPT=$(texts_tool options-prompt)
ENDINGS=(choice5 option3 ctrlc sigterm)

# ---- one session; runs in a subshell of its own --------------------------------

# Pieces of random input: whole entries, fragments, editing keys.
ENTRIES=(1 2 3 4 1 2 4 0 10 100 1000 25 50 0.8 .85 0.9 1.0 .5 -1 -0 1e3 1e30 1e-30 2.5 6 y n Y N yes no x ""
         "1,100" "2, 80" "4,64" "8, 51.2" "1,1" "0,5" "3 ,4" "1e30,1" "  7 " "1 000" abc "\"a,b\"" 12abc 1.2.3 99999999)
EDIT_KEYS=(BSpace BSpace DC IC Left Left Right Home End C-Left C-Right C-End Escape Tab Up Down)
OTHER_KEYS=(F2 F5 F10 F12 PPage NPage C-a C-z)
F1_KEYS=(F1 F1 F1 S-F1 C-F1 M-F1)
F1_ANSWERS=(1 1 2 1.5 2.5 0 4 x "")
SIZES=("100 30" "81 26" "70 20" "80 24" "120 40")

session_main() {
  local i=$1 ending=$2
  local name="s$i" dir="$WORK/s$i" log
  mkdir -p "$dir"
  log="$dir/keys"
  RANDOM=$(( (SEED * 7919 + i * 104729) % 32768 ))
  cat >"$dir/run.sh" <<EOF
stty -g > "$dir/before"
sh -c 'echo \$\$ > "$dir/pid"; exec "$BIN"'
echo \$? > "$dir/status.tmp"
stty -g > "$dir/after"
stty -echo
tmux -L "$SOCKET" capture-pane -p -t "\$TMUX_PANE" > "$dir/exit_screen"
tmux -L "$SOCKET" display -p -t "\$TMUX_PANE" '#{pane_width} #{pane_height}' > "$dir/exit_size"
mv "$dir/status.tmp" "$dir/status"
exec tail -f /dev/null
EOF
  local started=$SECONDS
  "${TMUX_CMD[@]}" new-session -d -s "$name" -x 80 -y 25 "sh $dir/run.sh"
  local t="$name"

  sk() { echo "$*" >>"$log"; "${TMUX_CMD[@]}" send-keys -t "$t" "$@" 2>/dev/null; }
  skl() { echo "literal [$1]" >>"$log"; [ -n "$1" ] && "${TMUX_CMD[@]}" send-keys -t "$t" -l -- "$1" 2>/dev/null; }
  screen() { "${TMUX_CMD[@]}" capture-pane -p -t "$t" 2>/dev/null; }
  ended() { [ -f "$dir/status" ]; }
  late() { [ $((SECONDS - started)) -ge "$TIME_BOUND" ]; }
  result() { echo "$*" >"$dir/result"; }

  # The options prompt is where the cursor stands, nothing typed after it.
  at_options_prompt() {
    local pos row x y
    pos=$("${TMUX_CMD[@]}" display -p -t "$t" '#{cursor_x} #{cursor_y}' 2>/dev/null) || return 1
    x=${pos% *}
    y=${pos#* }
    row=$(screen | sed -n "$((y + 1))p")
    row="${row}$(printf '%*s' 80 '')"
    row=${row:0:$x}
    [ "${row: -${#OPTIONS_PROMPT}}" = "$OPTIONS_PROMPT" ]
  }
  at_menu_choice() {
    local pos
    pos=$("${TMUX_CMD[@]}" display -p -t "$t" '#{cursor_x} #{cursor_y}' 2>/dev/null) || return 1
    [ "$pos" = "29 18" ] && screen | sed -n 19p | grep -q "^ ║              $CHOICE_PROMPT *║\$"
  }
  # wait_for SECONDS CONDITION...: polls the screen until the condition
  # holds or the session has ended; false after SECONDS.
  wait_for() {
    local end=$((SECONDS + $1))
    shift
    while ! "$@"; do
      ended && return 1
      [ $SECONDS -ge $end ] && return 1
      sleep 0.05
    done
  }
  wait_end() {
    local end=$((SECONDS + $1))
    while ! ended; do
      [ $SECONDS -ge $end ] && return 1
      sleep 0.05
    done
  }

  # Waits for the first menu, so that F1 is armed from then on.
  if ! wait_for 15 at_menu_choice; then
    result "FAIL no menu at start"
    return
  fi

  # ---- the random keys
  local goal=$((200 + RANDOM % 200)) typed=0 batch r k
  while [ $typed -lt $goal ] && ! ended && ! late; do
    batch=0
    while [ $batch -lt 20 ]; do
      r=$((RANDOM % 100))
      if [ $r -lt 45 ]; then
        k=${ENTRIES[RANDOM % ${#ENTRIES[@]}]}
        skl "$k"
        batch=$((batch + ${#k}))
        if [ $((RANDOM % 10)) -lt 7 ]; then sk Enter; batch=$((batch + 1)); fi
      elif [ $r -lt 55 ]; then
        sk Enter; batch=$((batch + 1))
      elif [ $r -lt 75 ]; then
        sk "${EDIT_KEYS[RANDOM % ${#EDIT_KEYS[@]}]}"; batch=$((batch + 1))
      elif [ $r -lt 85 ]; then
        k=${F1_ANSWERS[RANDOM % ${#F1_ANSWERS[@]}]}
        sk "${F1_KEYS[RANDOM % ${#F1_KEYS[@]}]}"; skl "$k"; sk Enter
        batch=$((batch + 2 + ${#k}))
      elif [ $r -lt 90 ]; then
        skl "$(printf '%s' "qwertyuiop asdfghjkl;'zxcvbnm,./QWERTYUIP01246789-=+*&^%\$#@!()" | cut -c$((1 + RANDOM % 58)))"
        batch=$((batch + 1))
      elif [ $r -lt 94 ]; then
        sk "${OTHER_KEYS[RANDOM % ${#OTHER_KEYS[@]}]}"; batch=$((batch + 1))
      elif [ $r -lt 97 ]; then
        sk C-t; batch=$((batch + 1))
      else
        local size=${SIZES[RANDOM % ${#SIZES[@]}]}
        echo "resize $size" >>"$log"
        "${TMUX_CMD[@]}" resize-window -t "$t" -x "${size% *}" -y "${size#* }" 2>/dev/null
        batch=$((batch + 1))
      fi
    done
    typed=$((typed + batch))
  done
  echo "resize 80 25" >>"$log"
  "${TMUX_CMD[@]}" resize-window -t "$t" -x 80 -y 25 2>/dev/null
  # Let the program take the keys still queued (the screen stays the same
  # for 300 ms), so that a way out the random keys took is seen as such.
  local last="" now_ same=0 end=$((SECONDS + 10))
  while [ $same -lt 3 ] && [ $SECONDS -lt $end ] && ! ended; do
    sleep 0.1
    now_="$(screen)$("${TMUX_CMD[@]}" display -p -t "$t" '#{cursor_x} #{cursor_y}' 2>/dev/null)"
    if [ "$now_" = "$last" ]; then same=$((same + 1)); else same=0; last=$now_; fi
  done

  local how=$ending
  if ended; then
    how=early
  elif [ "$ending" = sigterm ]; then
    echo "SIGTERM" >>"$log"
    kill -TERM "$(cat "$dir/pid")" 2>/dev/null
  elif [ "$ending" = ctrlc ]; then
    # At an entry it stops the program at once; in a long computation it
    # waits in the queue, and F1 brings the entry that takes it.
    sk C-c
    if ! wait_for 5 eval 'screen | grep -qF -- "$HIT_ANY_KEY"'; then
      ended || sk F1
      wait_for $((TIME_BOUND)) eval 'screen | grep -qF -- "$HIT_ANY_KEY"'
    fi
    ended || sk x
  else
    # Reach the options prompt: F1, then lines that end any entry (an empty
    # line, or two numbers where two are asked), until the prompt waits.
    local attempt=0 done_=0
    while [ $attempt -lt 40 ] && ! ended && ! late && [ $done_ = 0 ]; do
      sk F1
      if ! wait_for 1 at_options_prompt; then
        # Esc alone erases the line (a key right behind it would count
        # too, after the Esc; the pause keeps the two apart anyway).
        sk Escape
        sleep 0.1
        if [ $((attempt % 2)) = 0 ]; then sk Enter; else skl "1,1"; sk Enter; fi
        wait_for 2 at_options_prompt || { attempt=$((attempt + 1)); continue; }
      fi
      if [ "$ending" = option3 ]; then
        sk 3 Enter
        wait_end 3 && done_=1
      else
        sk 2 Enter
        if wait_for 3 at_menu_choice; then
          sk 5 Enter
          wait_end 3 && done_=1
        fi
      fi
      attempt=$((attempt + 1))
    done
  fi

  local left=$((TIME_BOUND - (SECONDS - started)))
  [ $left -lt 1 ] && left=1
  if ! wait_end "$left"; then
    result "FAIL $how: did not end within ${TIME_BOUND}s"
    screen >"$dir/screen"
    return
  fi
  # The last screen was cleared but for the key line, which a later
  # resize may have moved up: it is the last row with text. (Rows above it
  # may hold the echo of keys sent after the program ended, before run.sh
  # turned echo off.)
  only_key_line_moved() {
    grep -q resize "$log" || return 1
    [ "$(grep -v '^ *$' "$dir/exit_screen" | tail -1)" = "$KEY_LINE" ]
  }
  # An end while the terminal was too small leaves the key line cut to the
  # terminal's width on its bottom row: the last row with text.
  key_line_cut() {
    local last
    last=$(grep -v '^ *$' "$dir/exit_screen" | tail -1)
    [ -n "$last" ] && [ "${KEY_LINE#"$last"}" != "$KEY_LINE" ]
  }
  large_at_exit() {
    local size
    size=$(cat "$dir/exit_size" 2>/dev/null) || return 0
    [ "${size% *}" -ge 80 ] && [ "${size#* }" -ge 25 ]
  }
  local want status
  case $how in early|choice5|option3) want=0 ;; ctrlc) want=130 ;; sigterm) want=143 ;; esac
  status=$(cat "$dir/status")
  local seconds=$((SECONDS - started))
  screen >"$dir/screen"
  if [ "$status" != "$want" ]; then
    result "FAIL $how: exit status $status, wanted $want"
  elif ! cmp -s "$dir/before" "$dir/after"; then
    result "FAIL $how: stty -g before [$(cat "$dir/before")] after [$(cat "$dir/after")]"
  elif [ "$want" = 0 ] && [ "$(sed -n 25p "$dir/exit_screen")" != "$KEY_LINE" ] && large_at_exit &&
       ! { [ $how = early ] && { head -1 "$dir/exit_screen" | grep -q '^Please enlarge the terminal' ||
                                 only_key_line_moved || key_line_cut; }; }; then
    # (a session that ends itself while the terminal is, or was still seen
    # as, too small leaves its last screen cut to that size; tmux
    # may apply a resize only after keys sent behind it, and a resize that
    # comes after the program has gone moves its last screen: a shrink to
    # fewer rows scrolls the key line up, and it stays there)
    result "FAIL $how: exit 0 without the function-key line on row 25"
  else
    result "ok $how $status ${seconds}s $typed"
  fi
  "${TMUX_CMD[@]}" kill-session -t "$t" 2>/dev/null
}

# ---- all sessions, PARALLEL at a time -----------------------------------------
echo "soak: $SESSIONS sessions of $BIN, seed $SEED, $PARALLEL at a time"
started=$SECONDS
"${TMUX_CMD[@]}" new-session -d -s keeper "tail -f /dev/null"  # keeps the server up
running=0
for ((i = 1; i <= SESSIONS; i++)); do
  session_main "$i" "${ENDINGS[(i - 1) % 4]}" &
  running=$((running + 1))
  if [ $running -ge "$PARALLEL" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

failures=0
declare -A count
max_seconds=0
keys_typed=0
for ((i = 1; i <= SESSIONS; i++)); do
  line=$(cat "$WORK/s$i/result" 2>/dev/null || echo "FAIL no result")
  if [[ $line == ok* ]]; then
    read -r _ how status secs typed <<<"$line"
    count[$how]=$((${count[$how]:-0} + 1))
    keys_typed=$((keys_typed + typed))
    secs=${secs%s}
    [ "$secs" -gt $max_seconds ] && max_seconds=$secs
  else
    failures=$((failures + 1))
    echo "session $i (seed $SEED): $line"
    echo "  keys: $WORK/s$i/keys"
    screen_file="$WORK/s$i/exit_screen"
    [ -f "$screen_file" ] || screen_file="$WORK/s$i/screen"
    sed 's/^/  | /' "$screen_file" 2>/dev/null | head -25
    e2e_keep_work
  fi
done
echo "soak: $((SESSIONS - failures)) of $SESSIONS sessions passed in $((SECONDS - started))s" \
  "(choice 5: ${count[choice5]:-0}, option 3: ${count[option3]:-0}, Ctrl+C: ${count[ctrlc]:-0}," \
  "SIGTERM: ${count[sigterm]:-0}, ended early by their own keys: ${count[early]:-0};" \
  "$keys_typed random keys; longest ${max_seconds}s)"
[ $failures -eq 0 ]
