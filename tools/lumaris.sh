#!/usr/bin/env bash
# One place for all set-up: installs what is missing (Debian 12), builds,
# and then either starts the demo or runs every test.
#   tools/lumaris.sh run [lumaris options]
#   tools/lumaris.sh test
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libx11-dev xfonts-base libpng-dev
  libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool openbox
)
JOBS=$(nproc 2>/dev/null || echo 2)

install_missing() {
  local missing=()
  for package in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

configure() {  # configure DIR [cmake options...]
  local dir=$1
  shift
  cmake -S . -B "$dir" "$@" >/dev/null
}

build() {  # build DIR [cmake options...]
  configure "$@"
  cmake --build "$1" -j "$JOBS"
}

run_tests() {
  echo "== Release build: the whole suite"
  build build/release -DCMAKE_BUILD_TYPE=Release
  ctest --test-dir build/release --output-on-failure -j "$JOBS"

  echo "== AddressSanitizer + UndefinedBehaviorSanitizer build: the whole suite and the long soak"
  build build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMARIS_SANITIZE=ON -DLUMARIS_BENCH=OFF -DLUMARIS_SDL=OFF
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/sanitize --output-on-failure -j "$JOBS"

  echo "== Bitmap fuzzer (libFuzzer), ${FUZZ_SECONDS:-60} s"
  CXX=clang++ build build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMARIS_FUZZ=ON -DLUMARIS_TESTS=OFF \
    -DLUMARIS_BENCH=OFF -DLUMARIS_SDL=OFF
  local seeds=build/fuzz/seeds corpus=build/fuzz/corpus findings=build/fuzz/findings
  mkdir -p "$seeds" "$corpus" "$findings"
  build/fuzz/bin/make_corpus "$seeds"
  if ! build/fuzz/bin/bitmap_fuzz -max_total_time="${FUZZ_SECONDS:-60}" -rss_limit_mb=2048 -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$seeds" fuzz/regressions; then
    echo "The fuzzer found a fault; its input is in $findings/. Keep it in fuzz/regressions/." >&2
    exit 1
  fi
}

case "${1:-}" in
  run)
    shift
    install_missing
    configure build/release -DCMAKE_BUILD_TYPE=Release
    cmake --build build/release -j "$JOBS" --target lumaris
    exec build/release/bin/lumaris "$@"
    ;;
  test)
    install_missing
    run_tests
    ;;
  *)
    echo "usage: $0 run [lumaris options] | test" >&2
    exit 2
    ;;
esac
