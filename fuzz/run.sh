#!/usr/bin/env bash
# Runs every fuzz target of a build folder for a bounded time each.
#   fuzz/run.sh <build folder> <seconds per target> [target ...]
# The seeds in fuzz/corpus/<name> are only read; what the fuzzer finds goes
# into <build>/fuzz-corpus/<name>, and a crashing input into
# <build>/fuzz-artifacts/. Exits non-zero when a target finds a fault.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:?build folder}
seconds=${2:-60}
shift 2 || shift $#
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for bin in "$build"/fuzz/*_fuzz; do targets+=("$(basename "$bin" _fuzz)"); done
fi

status=0
for name in "${targets[@]}"; do
  bin="$build/fuzz/${name}_fuzz"
  [ -x "$bin" ] || { echo "fuzz: no target $bin" >&2; status=1; continue; }
  work="$build/fuzz-corpus/$name"
  artifacts="$build/fuzz-artifacts/$name/"
  mkdir -p "$work" "$artifacts"
  options=()
  [ -f "fuzz/$name.options" ] && read -r -a options < "fuzz/$name.options"
  echo "== fuzz $name for ${seconds}s"
  log="$build/fuzz-$name.log"
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
    "$bin" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts" \
    "${options[@]}" "$work" "fuzz/corpus/$name" >"$log" 2>&1
  rc=$?
  grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)' "$log" | sed 's/^/   /'
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$log" | sed 's/^/   /'
  if [ $rc -ne 0 ]; then
    echo "fuzz $name: FAULT (exit $rc); log $log, input in $artifacts" >&2
    grep -E 'ERROR|runtime error|_fuzz: |SUMMARY' "$log" | head -20 >&2
    status=1
  fi
done
exit $status
