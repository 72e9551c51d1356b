#!/usr/bin/env bash
# The program's ends and job control, many times over: the random tests of
# tests/terminal/program_ends_test.cc (ending signals at random moments of a
# long table and of coloured frames, the terminal stalled at random; pastes
# with suspend bytes where the stop is discarded) with RUNS runs each, and
# the timed ones (SIGTERM and Ctrl+Z with a terminal that reads nothing,
# the bytes after fg) RUNS times, their figures printed.
#   scripts/ends_soak.sh [build folder] [runs]     (defaults: build, 100)
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-100}
TESTS=$BUILD/quelbix_tests
[ -x "$TESTS" ] || { echo "no $TESTS: build the tests first (make test)" >&2; exit 2; }
QUELBIX_SOAK_RUNS=$RUNS "$TESTS" --gtest_brief=1 \
  --gtest_filter='ProgramEnds.EndingSignals*:ProgramEnds.Pastes*'
out=$("$TESTS" --gtest_brief=1 --gtest_repeat="$RUNS" \
  --gtest_filter='ProgramEnds.ATerminalThatReadsNothingHoldsNoEnd:UnderBash.*')
grep FAILED <<<"$out" || true
# summary "what" "unit": the median and the worst of the numbers on stdin.
summary() {
  sort -n | awk -v what="$1" -v unit="$2" '{v[NR] = $1} END {
    if (NR) printf "%s: median %d %s, worst %d %s (%d runs)\n", what, v[int((NR + 1) / 2)], unit, v[NR], unit, NR }'
}
grep '^ms from SIGTERM' <<<"$out" | awk '{print $NF}' | summary "SIGTERM to the end, the terminal reading nothing" ms
grep '^ms from Ctrl+Z' <<<"$out" | awk '{print $NF}' | summary "Ctrl+Z to the stop, the terminal reading nothing" ms
grep '^bytes after fg' <<<"$out" | awk '{sub(",", "", $(NF-2)); print $(NF-2)}' | summary "bytes after fg to the end of the table" bytes
echo "runs after fg with other than one redraw: $(grep '^bytes after fg' <<<"$out" | awk '$NF != 1' | wc -l)"
