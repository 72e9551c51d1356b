#!/usr/bin/env bash
# Installs what the tests, the benchmarks, the fuzz targets or CI need beyond
# the program's own build (a C++20 compiler, CMake and make), when it can:
# as root on a machine with apt-get (Debian and its kin). Otherwise it names
# what is missing and the command that installs it, in one line, and fails.
#
#   scripts/deps.sh tests   GoogleTest, tmux, GNU screen, Xvfb, xterm, kitty,
#                           rxvt-unicode, xdotool and VTE's bindings for Python
#                           (make test, make soak)
#   scripts/deps.sh bench   Google Benchmark (make bench)
#   scripts/deps.sh fuzz    clang++ and its libFuzzer runtime (make fuzz)
#   scripts/deps.sh figures Google Benchmark, tmux, GNU screen, Python 3, Xvfb and xterm
#                           (make figures: the table in a real xterm too)
#   scripts/deps.sh aarch64 the aarch64 cross compiler, qemu-user and
#                           GoogleTest's sources (scripts/aarch64.sh)
#   scripts/deps.sh libcxx  clang++, libc++ and libc++abi and GoogleTest's
#                           sources (scripts/libcxx.sh)
#   scripts/deps.sh ci      all of them, and CMake and g++ (.ci/run)
#
# Prints nothing when everything is there.
set -euo pipefail

have_header() {
  local dir
  for dir in /usr/include /usr/local/include; do
    [ -f "$dir/$1" ] && return 0
  done
  return 1
}
have_command() { command -v "$1" >/dev/null 2>&1; }

# libFuzzer comes with clang's runtime package, which Debian names after
# clang's major version (libclang-rt-14-dev).
have_fuzzer_runtime() {
  local dir
  dir=$(clang++ -print-resource-dir 2>/dev/null) || return 1
  compgen -G "$dir/lib/linux/libclang_rt.fuzzer-*.a" >/dev/null ||
    compgen -G "$dir/lib/*/libclang_rt.fuzzer.a" >/dev/null
}
fuzzer_runtime_package() { echo "libclang-rt-$(clang++ -dumpversion | cut -d. -f1)-dev"; }

missing=()
want_tests() {
  have_header gtest/gtest.h || missing+=(libgtest-dev)
  have_command tmux || missing+=(tmux)
  have_command screen || missing+=(screen)
  # the end-to-end test in a real xterm under a virtual X server
  have_command Xvfb || missing+=(xvfb)
  have_command xterm || missing+=(xterm)
  have_command xdotool || missing+=(xdotool)
  # and in a real kitty and rxvt-unicode
  have_command kitty || missing+=(kitty)
  have_command urxvt || missing+=(rxvt-unicode)
  # and in a window of the VTE widget (GNOME Terminal's, xfce4-terminal's),
  # by way of its GObject bindings for the system's Python
  /usr/bin/python3 -c 'import gi; gi.require_version("Gtk", "3.0"); gi.require_version("Vte", "2.91")' 2>/dev/null ||
    missing+=(python3-gi gir1.2-vte-2.91)
}
want_bench() { have_header benchmark/benchmark.h || missing+=(libbenchmark-dev); }
want_figures() {
  want_bench
  have_command tmux || missing+=(tmux)
  have_command python3 || missing+=(python3)
  have_command screen || missing+=(screen)
  have_command Xvfb || missing+=(xvfb)
  have_command xterm || missing+=(xterm)
  # DejaVu Sans Mono, the font xterm draws the table in
  [[ $(fc-list 2>/dev/null) == *"DejaVu Sans Mono"* ]] || missing+=(fonts-dejavu-core)
}
want_aarch64() {
  have_command aarch64-linux-gnu-g++ || missing+=(g++-aarch64-linux-gnu)
  have_command qemu-aarch64 || missing+=(qemu-user)
  [ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
}
# libc++ and libc++abi come in packages named after clang's major version
# too (libc++-14-dev, libc++abi-14-dev).
want_libcxx() {
  if ! have_command clang++; then
    missing+=(clang)
    return
  fi
  local version
  version=$(clang++ -dumpversion | cut -d. -f1)
  [ -f "/usr/lib/llvm-$version/include/c++/v1/vector" ] || missing+=("libc++-$version-dev")
  [ -f "/usr/lib/llvm-$version/lib/libc++abi.so" ] || missing+=("libc++abi-$version-dev")
  [ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
}
want_fuzz() {
  if ! have_command clang++; then
    missing+=(clang)
  elif ! have_fuzzer_runtime; then
    missing+=("$(fuzzer_runtime_package)")
  fi
}

what=${1:-tests}
case "$what" in
  tests) purpose="The tests"; want_tests ;;
  bench) purpose="The benchmarks"; want_bench ;;
  figures) purpose="The figures"; want_figures ;;
  fuzz) purpose="The fuzz targets"; want_fuzz ;;
  aarch64) purpose="The aarch64 build"; want_aarch64 ;;
  libcxx) purpose="The libc++ build"; want_libcxx ;;
  ci)
    purpose="CI and all its checks"
    have_command cmake || missing+=(cmake)
    have_command g++ || missing+=(g++)
    want_tests
    want_figures
    want_fuzz
    want_aarch64
    want_libcxx
    ;;
  *)
    echo "usage: $0 tests|bench|figures|fuzz|aarch64|libcxx|ci" >&2
    exit 2
    ;;
esac

install() {
  if [ "$(id -u)" != 0 ] || ! have_command apt-get; then
    echo "$purpose need ${missing[*]}: install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "installing ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

[ ${#missing[@]} -eq 0 ] && exit 0
install
# clang's runtime and libc++ can only be named once clang itself is there.
if [ "$what" = fuzz ] || [ "$what" = libcxx ] || [ "$what" = ci ]; then
  missing=()
  [ "$what" = libcxx ] || want_fuzz
  [ "$what" = fuzz ] || want_libcxx
  [ ${#missing[@]} -eq 0 ] || install
fi
