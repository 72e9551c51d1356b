#!/usr/bin/env bash
# The program and the whole test suite built with clang++ and libc++ (as
# macOS and the BSDs build it) and run: GoogleTest is built from its sources
# (/usr/src/googletest) with the same compiler and library first, into the
# build folder, since Debian's packaged GoogleTest is built for libstdc++.
#
#   scripts/libcxx.sh [build folder [jobs]]   (default build-libcxx, nproc)
# Needs clang++, libc++ and libc++abi (libc++-14-dev, libc++abi-14-dev) and
# googletest's sources (scripts/deps.sh libcxx installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-libcxx}
jobs=${2:-$(nproc 2>/dev/null || echo 2)}
gtest=$PWD/$build/googletest
compiler=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS=-stdlib=libc++
          -DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++)

if [ ! -f "$gtest/install/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$gtest/build" "${compiler[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -DCMAKE_INSTALL_PREFIX="$gtest/install" >/dev/null
  cmake --build "$gtest/build" -j "$jobs" >/dev/null
  cmake --install "$gtest/build" >/dev/null
fi
# The benchmarks are left out: Debian's Google Benchmark is built for libstdc++.
cmake -S . -B "$build" "${compiler[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUELBIX_BENCH=OFF -DCMAKE_PREFIX_PATH="$gtest/install" >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
