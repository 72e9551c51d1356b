#!/usr/bin/env bash
# The program and the whole test suite built for aarch64 (cmake/aarch64.cmake)
# and run under qemu-user: GoogleTest is built from its sources
# (/usr/src/googletest) with the cross compiler first, into the build folder.
#
#   scripts/aarch64.sh [build folder [jobs]]   (default build-aarch64, nproc)
# Needs g++-aarch64-linux-gnu, qemu-user and googletest's sources
# (scripts/deps.sh aarch64 installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-aarch64}
jobs=${2:-$(nproc 2>/dev/null || echo 2)}
toolchain=$PWD/cmake/aarch64.cmake
gtest=$PWD/$build/googletest

if [ ! -f "$gtest/install/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$gtest/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -DCMAKE_INSTALL_PREFIX="$gtest/install" >/dev/null
  cmake --build "$gtest/build" -j "$jobs" >/dev/null
  cmake --install "$gtest/build" >/dev/null
fi
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUELBIX_BENCH=OFF -DCMAKE_FIND_ROOT_PATH="$gtest/install" >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
