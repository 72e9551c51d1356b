#!/usr/bin/env bash
# Line and branch coverage reached by the fuzz corpora: builds the fuzz
# targets once more with source-based coverage, replays the seeds and what
# `make fuzz` found (<fuzz build>/fuzz-corpus), and prints llvm-cov's report
# of the program's sources for each target (lines and branches reached).
#   fuzz/coverage.sh <coverage build folder> [fuzz build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?coverage build folder}
found=${2:-build-fuzz}
tool() { command -v "$1-$(clang++ -dumpversion | cut -d. -f1)" || command -v "$1"; }
profdata=$(tool llvm-profdata)
cov=$(tool llvm-cov)
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUELBIX_FUZZ=ON -DQUELBIX_TESTS=OFF -DQUELBIX_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
  -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
for bin in "$build"/fuzz/*_fuzz; do
  name=$(basename "$bin" _fuzz)
  dirs=("fuzz/corpus/$name")
  [ -d "$found/fuzz-corpus/$name" ] && dirs+=("$found/fuzz-corpus/$name")
  rm -f "$build/$name".profraw
  LLVM_PROFILE_FILE="$build/$name.profraw" ASAN_OPTIONS=detect_leaks=0 \
    "$bin" -runs=0 "${dirs[@]}" >"$build/$name.replay.log" 2>&1
  "$profdata" merge -sparse -o "$build/$name.profdata" "$build/$name.profraw"
  echo "== $name ($(find "${dirs[@]}" -type f | wc -l) inputs)"
  "$cov" report "$bin" -instr-profile="$build/$name.profdata" -ignore-filename-regex='fuzz/|/usr/' \
    | awk 'NF >= 13 && $1 != "Filename" { printf "   %-32s lines %5s of %5s  %8s   branches %8s\n", $1, $8 - $9, $8, $10, $13 }' 
done
