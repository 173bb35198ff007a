#!/usr/bin/env bash
# One place for all set-up: installs what is missing (Debian 12), builds,
# and then either starts the demo or runs every test.
#   tools/lumaris.sh run [lumaris options]
#   tools/lumaris.sh web        the web page, built and served on 127.0.0.1
#   tools/lumaris.sh test
#   tools/lumaris.sh package    the Debian package, in build/package/
#   tools/lumaris.sh test-arm64   only the arm64 build under qemu-user
#   tools/lumaris.sh test-windows only the Windows build under wine
#   tools/lumaris.sh package-windows  the Windows zip and installer, in build/windows/package/
set -euo pipefail
cd "$(dirname "$0")/.."

# What building and playing need (with what the error box and a window's
# title bar need: core fonts for X11, zenity for Wayland, a libdecor plugin
# for GNOME); the tests and the other builds need the rest. A player
# installs only the first list.
RUN_PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core libx11-dev libpng-dev
  libavcodec-dev libavformat-dev libswscale-dev libavutil-dev
  xfonts-base zenity libdecor-0-plugin-1-cairo
)
# Building the Debian package needs no more than that and file (for cpack).
PACKAGE_PACKAGES=("${RUN_PACKAGES[@]}" file)
# The page needs its compiler, a host compiler for the bitmap generator, and
# python3 to serve it.
WEB_PACKAGES=(build-essential cmake python3 emscripten)
PACKAGES=(
  "${RUN_PACKAGES[@]}"
  libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format-14
  xvfb xauth xdotool openbox xserver-xorg-video-dummy
  sway swaybg wtype grim
  desktop-file-utils appstream lintian file
  apngasm imagemagick ffmpeg
  g++-aarch64-linux-gnu qemu-user libpng-dev:arm64
  emscripten chromium python3
  g++-mingw-w64-x86-64-posix wine wine64 nsis
)
# The Windows zip and installer: the cross compiler, wine to run the bitmap
# generator, and makensis.
WINDOWS_PACKAGE_PACKAGES=(build-essential cmake g++-mingw-w64-x86-64-posix wine wine64 nsis)
JOBS=$(nproc 2>/dev/null || echo 2)

install_missing() {  # install_missing [package...]; all of PACKAGES by default
  local wanted=("$@") missing=()
  [ ${#wanted[@]} -eq 0 ] && wanted=("${PACKAGES[@]}")
  for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  # Libraries for the arm64 build come from Debian's multiarch packages.
  if [[ " ${missing[*]}" == *:arm64* ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
    "${sudo[@]}" dpkg --add-architecture arm64
  fi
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

# --- the WebAssembly build ---------------------------------------------------
WEB_BUILD=build/web

build_web() {  # build_web ON|OFF (the unit suite) [cmake --build options...]
  local tests=$1
  shift
  # Debian's emscripten needs Debian's node modules, whichever node is first on PATH.
  export NODE_PATH=/usr/share/nodejs
  emcmake cmake -S . -B "$WEB_BUILD" -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O3 -DNDEBUG" \
    -DLUMARIS_SDL=OFF -DLUMARIS_BENCH=OFF "-DLUMARIS_TESTS=$tests" \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node;--no-experimental-fetch" >/dev/null
  cmake --build "$WEB_BUILD" -j "$JOBS" "$@"
}

serve_web() {
  build_web OFF --target lumaris web_icons
  local port=${WEB_PORT:-8000}
  echo "Lumaris in the browser: http://127.0.0.1:$port/index.html  (Ctrl+C stops the server)"
  exec python3 -m http.server --bind 127.0.0.1 --directory "$WEB_BUILD/bin" "$port"
}

# The unit suite under node, and the page in headless chromium against the
# native headless build (build/release must be built first).
run_web_tests() {
  if ! command -v emcmake >/dev/null || ! command -v chromium >/dev/null; then
    echo "== Web build: skipped (emscripten or chromium missing)"
    return 0
  fi
  echo "== WebAssembly build: the unit suite under node, the page in headless chromium"
  build_web ON
  ctest --test-dir "$WEB_BUILD" --output-on-failure -j "$JOBS"
  timeout 600 python3 tests/web/e2e_test.py --checked "$WEB_BUILD/bin/checked" "$WEB_BUILD/bin" build/release/bin/lumaris \
    tests/data/golden-ship.keys tests/data/golden-enemy.keys
  timeout 300 python3 tests/web/mobile_test.py "$WEB_BUILD/bin" build/release/bin/lumaris
}

run_tests() {
  echo "== Format: every C++ file as .clang-format has it"
  tools/check-format.sh

  echo "== Release build: the whole suite"
  build build/release -DCMAKE_BUILD_TYPE=Release -DLUMARIS_VIDEO=ON -DLUMARIS_TESTS=ON -DLUMARIS_BENCH=ON
  # A test of the desktop that meets a slow moment gets one more try.
  ctest --test-dir build/release --output-on-failure -j "$JOBS" --repeat until-pass:2

  echo "== AddressSanitizer + UndefinedBehaviorSanitizer build: the whole suite and the long soak"
  # -O1 with line tables: readable reports, and a build twice as fast as -O2 -g.
  build build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" -DLUMARIS_SANITIZE=ON -DLUMARIS_BENCH=OFF -DLUMARIS_SDL=OFF -DLUMARIS_VIDEO=OFF
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/sanitize --output-on-failure -j "$JOBS"

  echo "== Bitmap fuzzer (libFuzzer), ${FUZZ_SECONDS:-50} s"
  CXX=clang++ build build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMARIS_FUZZ=ON -DLUMARIS_TESTS=OFF \
    -DLUMARIS_BENCH=OFF -DLUMARIS_SDL=OFF -DLUMARIS_VIDEO=OFF
  local seeds=build/fuzz/seeds corpus=build/fuzz/corpus findings=build/fuzz/findings
  mkdir -p "$seeds" "$corpus" "$findings"
  build/fuzz/bin/make_corpus "$seeds"
  if ! build/fuzz/bin/bitmap_fuzz -max_total_time="${FUZZ_SECONDS:-50}" -rss_limit_mb=2048 -timeout=30 \
      -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$seeds" fuzz/regressions; then
    echo "The fuzzer found a fault; its input is in $findings/. Keep it in fuzz/regressions/." >&2
    exit 1
  fi

  run_web_tests
}

# Builds the release tree and packs it; prints the package's path.
make_package() {  # make_package [cmake options...]
  build build/release -DCMAKE_BUILD_TYPE=Release -DLUMARIS_VIDEO=ON "$@" >&2
  rm -f build/package/lumaris_*.deb
  cpack --config build/release/CPackConfig.cmake -B build/package >&2
  echo build/package/lumaris_*.deb
}

# The package as a user gets it: installed (by apt as root, else unpacked
# into a scratch root), started from elsewhere, its desktop entry, icons and
# metadata checked, and the whole package checked by lintian.
test_package() {
  echo "== Package: build, install, run, validate"
  local deb scratch root=""
  deb=$(make_package)
  scratch=$(mktemp -d)
  # The program's runs here read and keep settings and the window's place in
  # the scratch folder, never the user's own.
  local -x XDG_CONFIG_HOME=$scratch/config XDG_STATE_HOME=$scratch/state
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=600 --reinstall "./$deb" >/dev/null
  else
    root=$scratch/root
    dpkg -x "$deb" "$root"
  fi
  local version; version=$(dpkg-deb -f "$deb" Version)
  local command=$root/usr/bin/lumaris
  [ "$(cd "$scratch" && "$command" --version)" = "lumaris $version" ] || { echo "lumaris --version is not $version" >&2; exit 1; }
  (cd "$scratch" && "$command" --headless --frames 5)
  # The window and the video writer are modules beside the program, loaded
  # only by the runs that need them.
  local loaded
  loaded=$(cd "$scratch" && LD_DEBUG=libs "$command" --headless --frames 1 2>&1 | sed -n 's/.*calling init: //p')
  if grep -E 'lumaris-|libSDL2|libX11|libavcodec' <<<"$loaded"; then
    echo "a headless run of the package loads the libraries above" >&2; exit 1
  fi
  (cd "$scratch" && "$command" --headless --frames 5 --video "$scratch/run.mkv") && [ -s "$scratch/run.mkv" ] ||
    { echo "the package's --video writes no video" >&2; exit 1; }
  if command -v xvfb-run >/dev/null; then
    (cd "$scratch" && xvfb-run -a -s "-screen 0 1024x768x24" "$command" --window --frames 5) ||
      { echo "the package's program shows no window" >&2; exit 1; }
  fi

  local desktop metainfo
  desktop=$root/$(dpkg-deb -c "$deb" | grep -o 'usr/share/applications/.*\.desktop$')
  metainfo=$root/$(dpkg-deb -c "$deb" | grep -o 'usr/share/metainfo/.*\.xml$')
  desktop-file-validate "$desktop"
  local started icon
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  # The entry's command and its actions' ("Play in a window").
  for started in $(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop" | sort -u); do
    [ -x "$root/usr/bin/$started" ] || { echo "the desktop entry's command '$started' is not installed" >&2; exit 1; }
  done
  for size in 64 256; do
    [[ $(file -b "$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png") == "PNG image data, $size x $size,"* ]] ||
      { echo "no $size x $size icon '$icon'" >&2; exit 1; }
  done
  appstreamcli validate --no-net "$metainfo"
  lintian --fail-on error,warning "$deb"
  rm -rf "$scratch"
}

# The scene's arithmetic against the x87, in the fuzz build made above.
run_extended_fuzz() {
  echo "== Arithmetic fuzzer (libFuzzer): Extended against the x87, ${FUZZ_SECONDS:-50} s"
  local corpus=build/fuzz/extended-corpus findings=build/fuzz/findings
  mkdir -p "$corpus" "$findings"
  if ! build/fuzz/bin/extended_fuzz -max_total_time="${FUZZ_SECONDS:-50}" -max_len=20 -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$findings/extended-" "$corpus"; then
    echo "Extended differs from the x87; the input is in $findings/ (two operands of 10 bytes each)." >&2
    exit 1
  fi
}

# --- arm64: cross-compiled, run under qemu-user --------------------------------
ARM64_SYSROOT=/usr/aarch64-linux-gnu

# A long key script of random holds, the same on every run (bash's RANDOM, seeded).
random_keys() {  # random_keys FRAMES
  local keys=(- Left Right Up Down Ctrl Alt Shift Left+Ctrl Right+Alt Up+Shift Down+Ctrl+Alt Left+Up+Shift
              Ctrl+Alt+Shift Right+Down+Ctrl)
  local done=0 run
  RANDOM=4711
  while [ "$done" -lt "$1" ]; do
    run=$((RANDOM % 60 + 1))
    echo "$run ${keys[RANDOM % ${#keys[@]}]}"
    done=$((done + run))
  done
}

# The same runs by the native program and another build of it (compare_with_native
# MACHINE BUILD PICTURES EXE...: PICTURES "bytes" or "pixels", EXE the command
# words that start that build's program); traces and the generated bitmaps must
# be equal byte for byte, captured pictures byte for byte or, for a build with
# another PNG encoder, by their decoded pixels.
compare_with_native() {
  local machine=$1 build_dir=$2 pictures=$3
  shift 3
  local other=("$@") work=$build_dir/compare frames
  rm -rf "$work"
  mkdir -p "$work"
  random_keys 4000 >"$work/random.keys"
  frames=$(seq -s, 1 250 4000)
  local -A runs=(
    [ship]="--input tests/data/golden-ship.keys"
    [enemy]="--input tests/data/golden-enemy.keys --pixel-format rgb --tick-start 4294960000 --tick-step 17"
    [random]="--input $work/random.keys --tick-step 17"
  )
  local name side pids=()
  for name in "${!runs[@]}"; do
    for side in native "$machine"; do
      mkdir -p "$work/$side/$name"
      local exe=(build/release/bin/lumaris)
      [ "$side" = "$machine" ] && exe=("${other[@]}")
      # shellcheck disable=SC2086  # the options are words
      "${exe[@]}" --headless ${runs[$name]} --trace "$work/$side/$name/trace.jsonl" \
        --capture "$work/$side/$name" --capture-frames "$frames" &
      pids+=($!)
    done
  done
  local pid
  for pid in "${pids[@]}"; do
    wait "$pid" || { echo "A run for the comparison failed; see $work" >&2; exit 1; }
  done
  for name in Test1.BMP Test2.BMP; do
    cmp build/release/bin/$name "$build_dir/bin/$name"
  done
  local file files=0 mine
  while IFS= read -r file; do
    mine=$work/$machine/${file#"$work/native/"}
    files=$((files + 1))
    if cmp -s "$file" "$mine"; then continue; fi
    if [ "$pictures" = pixels ] && [[ $file == *.png ]] &&
       cmp -s <(convert "png:$file" rgb:-) <(convert "png:$mine" rgb:-); then continue; fi
    echo "The $machine runs differ from the native ones: $file and $mine" >&2
    exit 1
  done < <(find "$work/native" -type f | sort)
  if [ "$(find "$work/$machine" -type f | wc -l)" -ne "$files" ]; then
    echo "The $machine runs made other files than the native ones: diff -r $work/native $work/$machine" >&2
    exit 1
  fi
  echo "$machine and native: $files files of ${#runs[@]} runs equal (traces byte for byte, pictures by $pictures)"
}

run_arm64() {
  echo "== arm64 build (cross-compiled, run under qemu-aarch64): the whole suite, and the same runs as native"
  configure build/release -DCMAKE_BUILD_TYPE=Release -DLUMARIS_VIDEO=ON
  cmake --build build/release -j "$JOBS" --target lumaris
  build build/arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DCMAKE_BUILD_TYPE=Release \
    -DLUMARIS_SDL=OFF -DLUMARIS_BENCH=OFF -DLUMARIS_GTEST_SOURCE=/usr/src/googletest
  ctest --test-dir build/arm64 --output-on-failure -j "$JOBS"
  compare_with_native arm64 build/arm64 bytes qemu-aarch64 -L "$ARM64_SYSROOT" build/arm64/bin/lumaris
}

# --- Windows: cross-compiled with mingw-w64, run under wine ---------------------
WINDOWS_BUILD=build/windows

# One wine prefix for the stage's run, made fresh, with no crash dialog (a
# crash then exits 5 instead of waiting for a click) and no Mono or Gecko.
start_wine() {
  export WINEPREFIX=$PWD/$WINDOWS_BUILD/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # A server left by an earlier run would outlive its prefix.
  [ -d "$WINEPREFIX" ] && { wineserver -k 2>/dev/null || true; }
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wineboot --init >/dev/null 2>&1
  wineserver -w
  # Kept alive for the stage, so each program starts in a tenth of a second.
  wineserver -p
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
}

stop_wine() {
  wineserver -k 2>/dev/null || true
}

build_windows() {
  build "$WINDOWS_BUILD" -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake -DCMAKE_BUILD_TYPE=Release \
    -DLUMARIS_SDL=OFF -DLUMARIS_BENCH=OFF -DLUMARIS_VIDEO=OFF -DLUMARIS_GTEST_SOURCE=/usr/src/googletest
}

# The zip (the program, its bitmaps, a README with Windows line ends) and the
# installer, named after the build's version, in $WINDOWS_BUILD/package/.
package_windows() {
  local version out=$WINDOWS_BUILD/package
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$WINDOWS_BUILD/CMakeCache.txt")
  local name=lumaris-$version-win64
  local stage=$out/$name
  rm -rf "$out"
  mkdir -p "$stage"
  cp "$WINDOWS_BUILD"/bin/{lumaris.exe,Test1.BMP,Test2.BMP} "$stage/"
  sed -e "s/@VERSION@/$version/" -e 's/$/\r/' packaging/windows/README.txt >"$stage/README.txt"
  (cd "$out" && cmake -E tar cf "$name.zip" --format=zip "$name")
  # The installer's icon sits beside the files, outside the zip (makensis
  # reads its files from the script's folder: the paths are absolute).
  cp "$WINDOWS_BUILD/windows/lumaris.ico" "$out/"
  makensis -V2 -DVERSION="$version" -DSTAGE="$PWD/$stage" -DICON="$PWD/$out/lumaris.ico" -DOUTFILE="$PWD/$out/$name-setup.exe" \
    packaging/windows/lumaris.nsi
  echo "Made $out/$name.zip and $out/$name-setup.exe"
}

run_windows() {
  echo "== Windows build (cross-compiled with mingw-w64, run under wine): the whole suite, the same runs as native, the window, the zip and the installer"
  local started=$SECONDS
  configure build/release -DCMAKE_BUILD_TYPE=Release
  cmake --build build/release -j "$JOBS" --target lumaris
  start_wine
  trap stop_wine EXIT
  build_windows
  # A test that meets wine starting up under load gets one more try.
  ctest --test-dir "$WINDOWS_BUILD" --output-on-failure -j "$JOBS" --repeat until-pass:2
  compare_with_native windows "$WINDOWS_BUILD" pixels wine "$WINDOWS_BUILD/bin/lumaris.exe"
  tests/windows/window_test.sh "$WINDOWS_BUILD/bin/lumaris.exe" build/release/bin/lumaris "$WINDOWS_BUILD/window-test"
  local packaged=$SECONDS
  package_windows
  tests/windows/package_test.sh "$WINDOWS_BUILD/package" "$WINDOWS_BUILD/package-test"
  echo "Windows zip and installer, made and tested: $((SECONDS - packaged)) s"
  stop_wine
  trap - EXIT
  echo "Windows stage: $((SECONDS - started)) s"
}

case "${1:-}" in
  run)
    shift
    install_missing "${RUN_PACKAGES[@]}"
    # A player's build leaves the tests and benchmarks out, and what they need.
    configure build/release -DCMAKE_BUILD_TYPE=Release -DLUMARIS_VIDEO=ON -DLUMARIS_TESTS=OFF -DLUMARIS_BENCH=OFF
    cmake --build build/release -j "$JOBS" --target lumaris
    exec build/release/bin/lumaris "$@"
    ;;
  web)
    install_missing "${WEB_PACKAGES[@]}"
    serve_web
    ;;
  test)
    install_missing
    run_tests
    run_extended_fuzz
    run_arm64
    test_package
    run_windows
    ;;
  test-arm64)
    install_missing
    run_arm64
    ;;
  test-windows)
    install_missing
    run_windows
    ;;
  package-windows)
    install_missing "${WINDOWS_PACKAGE_PACKAGES[@]}"
    start_wine
    trap stop_wine EXIT
    build_windows
    package_windows
    ;;
  package)
    install_missing "${PACKAGE_PACKAGES[@]}"
    make_package -DLUMARIS_TESTS=OFF -DLUMARIS_BENCH=OFF
    ;;
  *)
    echo "usage: $0 run [lumaris options] | web | test | test-arm64 | test-windows | package | package-windows" >&2
    exit 2
    ;;
esac
