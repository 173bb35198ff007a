#!/usr/bin/env bash
# One place for all set-up: installs what is missing (Debian 12), builds,
# and then either starts the demo or runs every test.
#   tools/lumaris.sh run [lumaris options]
#   tools/lumaris.sh test
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev xfonts-base
  libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev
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

build() {  # build DIR [cmake options...]
  local dir=$1
  shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

run_tests() {
  build build/release -DCMAKE_BUILD_TYPE=Release
  ctest --test-dir build/release --output-on-failure -j "$JOBS"
}

case "${1:-}" in
  run)
    shift
    install_missing
    build build/release -DCMAKE_BUILD_TYPE=Release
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
