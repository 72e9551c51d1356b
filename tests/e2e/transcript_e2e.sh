#!/usr/bin/env bash
# A whole session (a fit, a 40-row table, a make-or-buy) in the real
# program, read back from the terminal's scrollback: each screen once and
# in order, every table row once, no main menu but the one on the screen,
# no screenful of blank lines. In tmux with its scroll-on-clear off and on
# (the program never erases the whole display, so both read the same), and
# in GNU screen inside tmux; after resizes, in tmux (also with the program
# started as over ssh) and in GNU screen.
#
# Usage: transcript_e2e.sh path/to/quelbix (see lib.sh; also skipped where
# GNU screen is missing)
. "$(dirname "$0")/lib.sh" "$@" -- screen

# The session up to the menu after the make-or-buy.
type_session() {
  local entry entries
  # The item cost after the fit of 10 hours and .8, which it keeps.
  mapfile -t entries < <(texts_tool item-cost UnitsToProduce 1 40 1 ProductionRate=10 FirstUnitHours=10 SlopeParameter=.8 \
    LaborRate=10 MaterialCost=5 BurdenRatePercent=50 --before FirstUnitHours=10 SlopeParameter=.8)
  for entry in 1 2 "1, 10" "2, 8" n  3 "${entries[@]}" n  4 100 n n n n n 100 n; do
    keys -l "$entry"
    keys Enter
    sleep 0.05
  done
  wait_menu
}

# check_transcript FILE: the scrollback and the screen below it, as text.
check_transcript() {
  local file=$1 text want
  count() { grep -cF -- "$1" "$file"; }
  [ "$(count "$CHOICE_PROMPT")" = 1 ] || fail "menus in the scrollback: $(count "$CHOICE_PROMPT") (the screen's one only)"
  for text in "MPF Determination From Empirical Data" "Comparison of 'Manufacture' and 'Purchase' Options" \
    "Summary of Inputs:" "Conclusion:"; do
    [ "$(count "$text")" = 1 ] || fail "[$text] $(count "$text") times, not once"
  done
  [ "$(count "$RESULTS")" = 2 ] || fail "$RESULTS $(count "$RESULTS") times, not twice"
  # Each table row once, in order, between the fit and the make-or-buy.
  want=$(printf 'MPF Determination From Empirical Data\n'; for n in $(seq 1 40); do printf 'Number of units = %8d\n' "$n"; done
         printf "Comparison of 'Manufacture' and 'Purchase' Options\n")
  got=$(grep -oE "MPF Determination From Empirical Data|Number of units = +[0-9]+|Comparison of 'Manufacture' and 'Purchase' Options" "$file")
  [ "$got" = "$want" ] || { fail "the table rows and screens are not each once in order"; diff <(echo "$want") <(echo "$got") | head -20; }
  local longest
  longest=$(awk '/^ *$/ {run++; if (run > most) most = run; next} {run = 0} END {print most + 0}' "$file")
  [ "$longest" -lt 6 ] || fail "a run of $longest blank lines"
}

for clear in off on; do
  SCENARIO=tmux-scroll-on-clear-$clear
  "${TMUX_CMD[@]}" new-session -d -s "$SCENARIO" -x 80 -y 25 "$BIN; exec tail -f /dev/null"
  "${TMUX_CMD[@]}" set-option -t "$SCENARIO" -w scroll-on-clear "$clear" 2>/dev/null \
    || "${TMUX_CMD[@]}" set-option -t "$SCENARIO" scroll-on-clear "$clear" 2>/dev/null || true
  wait_menu && type_session && { screen -S - > "$WORK/$SCENARIO.txt"; check_transcript "$WORK/$SCENARIO.txt"; }
  keys 5 Enter
done

SCENARIO=screen
export SCREENDIR="$WORK/screens"
mkdir -m 700 "$SCREENDIR"
printf 'startup_message off\ndefutf8 on\ndefscrollback 1000\n' > "$WORK/screenrc"
"${TMUX_CMD[@]}" new-session -d -s "$SCENARIO" -x 80 -y 25 \
  "SCREENDIR=$SCREENDIR screen -c $WORK/screenrc -S transcript -T screen $BIN; exec tail -f /dev/null"
if wait_menu && type_session; then
  SCREENDIR="$WORK/screens" command screen -S transcript -X hardcopy -h "$WORK/screen.txt"
  wait_file "$WORK/screen.txt" "no hardcopy from GNU screen" && check_transcript "$WORK/screen.txt"
fi
keys 5 Enter

# The same, with resizes: at the menu (shrunk and back, narrowed to 60x20
# and back, in tmux also grown and back), at the prompt after the table
# (shrunk to 18 rows and back, and to 70x18 and back), in the middle of a
# long table (shrunk to 18 rows, in tmux to 70x18, while the table waits,
# then grown and back); in tmux also on a terminal taller than the screen.
# The terminal's own resizing of its history (tmux and GNU screen move
# rows into it when they shrink and take them back when they grow; tmux
# re-wraps its rows, history and screen, at a narrower width, and back,
# while the notice shows on its alternate screen) must leave every row
# once, in order, and no menu row but the screen's.
LONG_TABLE=20000
resize() { "${TMUX_CMD[@]}" resize-window -t "$SCENARIO" -x "$1" -y "$2"; sleep 0.3; }
# The session's parts: the fit and the 40-row table, up to its last
# question; the long table, up to its middle; the rest, up to the menu.
type_entries() { local entry; for entry in "$@"; do keys -l "$entry"; keys Enter; sleep 0.05; done; }
type_fit_and_table() {
  wait_menu || return 1
  type_entries 1 2 "1, 10" "2, 8" n  3 1 1 40 1 10 n n 10 5 50 0
  wait_line "Try another set of data (Y/N) >"
}
# type_long_table SECONDS: then SECONDS into the table.
type_long_table() {
  type_entries y 1 1 "$LONG_TABLE" 1 n n n n n n
  wait_line "Interest rate (%) =" || return 1
  keys 0 Enter
  sleep "$1"
}
type_rest() {
  wait_line "Try another set of data (Y/N) >" || return 1
  type_entries n  4 100 n n n n n 100 n
  wait_menu
}
type_resized_session() {
  resize 80 20; resize 80 25
  # (GNU screen, shrinking, moves its top rows into its history even where
  # its cursor would stay on the screen: the menu's, grown and shrunk back.)
  [ "$SCENARIO" = screen-resized ] || { resize 100 30; resize 80 25; }
  # Narrower than the screen: tmux re-wraps its rows, history and screen.
  resize 60 20; resize 80 25
  type_fit_and_table || return 1
  resize 80 18; resize 80 25; resize 70 18; resize 80 25
  type_long_table 0.1 || return 1
  # Smaller in the middle of the table, which waits, then larger: in tmux
  # narrower too (GNU screen narrowed there lost one row once in some
  # twenty trials, a limit the manual names).
  if [ "$SCENARIO" = screen-resized ]; then resize 80 18; else resize 70 18; fi
  sleep 0.5; resize 80 25
  resize 100 30; resize 80 25
  type_rest
}
# On a terminal taller than the screen, shrunk by 22 rows (still taller)
# and grown back: at the menu, after the table and in the middle of the
# long table, which goes on meanwhile.
type_tall_session() {
  resize 80 28; resize 80 50
  type_fit_and_table || return 1
  resize 80 28; resize 80 50
  type_long_table 0.02 || return 1
  resize 80 28; resize 80 50
  type_rest
}
# A history large enough for the long table, for the panes made from here on.
"${TMUX_CMD[@]}" set-option -g history-limit 30000 2>/dev/null || fail "no tmux server to set the history's size"

SCENARIO=tmux-resized
"${TMUX_CMD[@]}" new-session -d -s "$SCENARIO" -x 80 -y 25 "$BIN; exec tail -f /dev/null"
"${TMUX_CMD[@]}" set-option -t "$SCENARIO" -w scroll-on-clear off 2>/dev/null || true
wait_menu && type_resized_session && { screen -S - > "$WORK/$SCENARIO.txt"; check_resized_session "$WORK/$SCENARIO.txt" 1; }
keys 5 Enter

# The same with the program started as over ssh, from a shell named sshd:
# tmux known then by its answer at the start alone (its TERM, screen, is
# GNU screen's too).
SCENARIO=tmux-unnamed
cp /bin/sh "$WORK/sshd"
"${TMUX_CMD[@]}" new-session -d -s "$SCENARIO" -x 80 -y 25 "$WORK/sshd -c '$BIN; exit'; exec tail -f /dev/null"
"${TMUX_CMD[@]}" set-option -t "$SCENARIO" -w scroll-on-clear off 2>/dev/null || true
wait_menu && type_resized_session && { screen -S - > "$WORK/$SCENARIO.txt"; check_resized_session "$WORK/$SCENARIO.txt" 1; }
keys 5 Enter

SCENARIO=tmux-tall
"${TMUX_CMD[@]}" new-session -d -s "$SCENARIO" -x 80 -y 50 "$BIN; exec tail -f /dev/null"
"${TMUX_CMD[@]}" set-option -t "$SCENARIO" -w scroll-on-clear off 2>/dev/null || true
wait_menu && type_tall_session && { screen -S - > "$WORK/$SCENARIO.txt"; check_resized_session "$WORK/$SCENARIO.txt" 1; }
keys 5 Enter

SCENARIO=screen-resized
printf 'startup_message off\ndefutf8 on\ndefscrollback 30000\n' > "$WORK/screenrc-resized"
"${TMUX_CMD[@]}" new-session -d -s "$SCENARIO" -x 80 -y 25 \
  "SCREENDIR=$SCREENDIR screen -c $WORK/screenrc-resized -S resized -T screen $BIN; exec tail -f /dev/null"
if wait_menu && type_resized_session; then
  SCREENDIR="$WORK/screens" command screen -S resized -X hardcopy -h "$WORK/screen-resized.txt"
  wait_file "$WORK/screen-resized.txt" "no hardcopy from GNU screen" &&
    wait_until "GNU screen's hardcopy never came whole" grep -qF -- "$CHOICE_PROMPT" "$WORK/screen-resized.txt" &&
    check_resized_session "$WORK/screen-resized.txt" 1
fi
keys 5 Enter

e2e_finish "the scrollback holds the session as a transcript, in tmux and GNU screen, also after resizes"
