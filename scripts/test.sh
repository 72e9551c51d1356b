#!/usr/bin/env bash
# make test without the noise: configures (when asked), builds and runs the
# whole suite through CTest with everything they print kept in
# <build>/test.log, and shows only what a user needs: a build's errors and
# warnings, each failed test with its output, and a short summary (tests
# passed, failed and skipped, the slowest few, where the log is).
#
#   scripts/test.sh <build folder> <jobs> [configure command ...]
# The configure command, where given, runs first. Exit status 0 when the
# build and every test passed.
set -uo pipefail
build=${1:?build folder}
jobs=${2:?jobs}
shift 2
mkdir -p "$build"
log=$build/test.log
: >"$log"

# Runs a step with its output appended to the log; on failure shows that
# step's output (at most its last 60 lines) and stops.
quiet() {
  local name=$1 start
  shift
  start=$(wc -l <"$log")
  echo "== $name: $*" >>"$log"
  if ! "$@" >>"$log" 2>&1; then
    echo "$name failed:" >&2
    tail -n +"$((start + 2))" "$log" |
      grep -vE '^g?make(\[[0-9]+\])?: (Entering|Leaving) directory|Built target|^\[ *[0-9]+%\] ' | tail -n 60 >&2
    echo "Full log: $log" >&2
    exit 1
  fi
}

if [ $# -gt 0 ]; then
  quiet configure "$@"
  # What the build leaves out, and why (GoogleTest, Google Benchmark, the
  # fuzz targets' header).
  grep -E '^-- [A-Za-z ]+ skipped: ' "$log" | sed 's/^-- //' >&2
fi
build_start=$(wc -l <"$log")
quiet build cmake --build "$build" -j "$jobs"
# A warning is never noise.
tail -n +"$((build_start + 1))" "$log" | grep -E 'warning:' | sort -u >&2

tests_start=$(wc -l <"$log")
echo "== tests: ctest --output-on-failure -j $jobs" >>"$log"
start_time=$(date +%s)
(cd "$build" && ctest --output-on-failure -j "$jobs") >>"$log" 2>&1
status=$?
seconds=$(($(date +%s) - start_time))

# CTest's line for each test: "  3/207 Test  #12: Name ....   Passed    0.01 sec",
# then, for a failed one, its output up to the next such line.
tail -n +"$((tests_start + 1))" "$log" | awk -v seconds="$seconds" -v logfile="$log" -v status="$status" '
  function flush() { if (in_failed) print block; in_failed = 0; block = "" }
  /^[[:space:]]*[0-9]+\/[0-9]+ Test[[:space:]]+#[0-9]+: / {
    flush()
    name = $0; sub(/^[^:]*: /, "", name); sub(/ .*/, "", name)
    time = $(NF - 1)
    result = $0; sub(/^[^:]*: [^ ]* \.*[[:space:]]*/, "", result); sub(/[[:space:]]+[0-9.]+ sec$/, "", result)
    ++total
    if (result == "Passed") ++passed
    else if (result ~ /Skipped/) { ++skipped; skipped_names = skipped_names " " name }
    else { ++failed; failed_names = failed_names "\n  " name " (" result ")"; in_failed = 1; block = "---- " name ": " result }
    times[name] = time + 0
    next
  }
  /^[0-9]+% tests passed/ || /^The following tests/ || /^Total Test time/ { flush(); next }
  /^[[:space:]]+Start[[:space:]]+[0-9]+: / { next }
  in_failed { block = block "\n" $0 }
  END {
    flush()
    n = 0
    for (t in times) names[++n] = t
    for (i = 1; i <= n; ++i)  # the slowest five, by insertion
      for (j = i; j > 1 && times[names[j]] > times[names[j - 1]]; --j) { s = names[j]; names[j] = names[j - 1]; names[j - 1] = s }
    slowest = ""
    for (i = 1; i <= n && i <= 5; ++i) slowest = slowest (i > 1 ? ", " : "") names[i] " " times[names[i]] " s"
    if (total == 0) print "No test ran (ctest exit status " status ")."
    else printf "Tests: %d passed, %d failed, %d skipped, of %d, in %d s\n", passed, failed, skipped, total, seconds
    if (failed) print "Failed:" failed_names
    if (skipped) print "Skipped:" skipped_names
    if (n) print "Slowest: " slowest
    print "Full log: " logfile
  }'
exit $status
