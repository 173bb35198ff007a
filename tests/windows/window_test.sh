#!/usr/bin/env bash
# The Windows program's window under wine, on a virtual X server with a
# window manager, driven by real key events (xdotool):
#   window_test.sh WINDOWS_EXE NATIVE_EXE WORK
# the program is built for the desktop and still writes to a console that
# starts it; the keys reach the ship; the window's pixels read back from the X screen
# equal the native headless capture of the frame it shows; F9 (bound by a
# settings file) and F11 switch to full screen and back; Esc ends the run; a
# bad settings line is said in a box; the recording made in the window
# replays headless on Linux to the identical trace.
set -euo pipefail
exe=$1 native=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
fail() { echo "window test: $*" >&2; exit 1; }
lines() { if [ -f "$1" ]; then wc -l <"$1"; else echo 0; fi; }

exec 5>"$work/display"
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
pids=("$xvfb")
cleanup() { kill "${pids[@]}" 2>/dev/null || true; }
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n 1 "$work/display")
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

# Built for the desktop (Explorer opens no console beside it), the program
# still writes to the console it was started from; wine shows a console only
# with a display, so the suite's tests of it run here.
[[ $(x86_64-w64-mingw32-objdump -p "$exe") == *"(Windows GUI)"* ]] || fail "the program is not built for the desktop"
timeout 120 wine "$(dirname "$exe")/lumaris_tests.exe" --gtest_filter='*OnDisplayTest.*' >"$work/on-display.log" 2>&1 ||
  fail "the tests on the display failed: $(grep -A8 Failure "$work/on-display.log")"
grep -q "^\[  PASSED  \] [1-9]" "$work/on-display.log" || fail "no test ran on the display"

# A bad settings line is said in a box, since nobody reads standard error
# from a desktop, and the run ends with status 2.
printf 'scale = 2\nfps = fast\n' >"$work/bad.conf"
timeout 60 wine "$exe" --window --config "$work/bad.conf" >"$work/bad.out" 2>&1 &
program=$!
box=""
for _ in $(seq 300); do
  box=$(xdotool search --name '^Lumaris$' 2>/dev/null | head -n 1) && [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || fail "no box for a bad settings line: $(cat "$work/bad.out")"
xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
xdotool key Return
status=0
wait "$program" || status=$?
[ "$status" -eq 2 ] || fail "a bad settings line ended with status $status, not 2"
grep -q "bad.conf:2: 'fps' takes 30 to 240 or display, not 'fast'" "$work/bad.out" ||
  fail "a bad settings line said: $(cat "$work/bad.out")"

# The settings bind full screen to F9 beside F11.
printf 'full-screen = F9 F11\n' >"$work/lumaris.conf"
timeout 120 wine "$exe" --window --scale 1 --config "$work/lumaris.conf" --record "$work/rec.keys" \
  --trace "$work/window.jsonl" >"$work/run.out" 2>&1 &
program=$!
for _ in $(seq 600); do [ "$(lines "$work/window.jsonl")" -ge 30 ] && break; sleep 0.1; done
[ "$(lines "$work/window.jsonl")" -ge 30 ] || fail "the window showed no frames: $(cat "$work/run.out")"
window=$(xdotool search --name '^Lumaris$' | head -n 1)
[ -n "$window" ] || fail "no window named Lumaris"

xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool keydown Right; sleep 0.6; xdotool keyup Right
xdotool keydown Control_L; sleep 0.3; xdotool keyup Control_L
xdotool keydown Up; sleep 0.4; xdotool keyup Up

# The screen read back while frames go on: the frame shown then is one of
# those traced around the moment.
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -eq 640 ] && [ "$HEIGHT" -eq 480 ] || fail "window of ${WIDTH}x$HEIGHT, not 640x480"
before=$(lines "$work/window.jsonl")
import -window "$window" "$work/screen.png"
after=$(lines "$work/window.jsonl")
[ "$(identify -format %wx%h "$work/screen.png")" = 640x480 ] || fail "read back $(identify "$work/screen.png")"
convert "$work/screen.png" rgb:"$work/screen.rgb"

xdotool key F9
sleep 1.5
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -eq 1280 ] && [ "$HEIGHT" -eq 1024 ] || fail "F9: ${WIDTH}x$HEIGHT, not the whole screen"
xdotool key F11
sleep 1.5
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -eq 640 ] && [ "$HEIGHT" -eq 480 ] || fail "F11 again: ${WIDTH}x$HEIGHT, not 640x480"

xdotool key Escape
wait "$program" || fail "the run did not end well with Esc: status $?: $(cat "$work/run.out")"

grep -q 'Right' "$work/rec.keys" && grep -q 'Ctrl' "$work/rec.keys" && grep -q 'Up' "$work/rec.keys" ||
  fail "the keys did not reach the ship: $(grep -v '^#' "$work/rec.keys" | awk '{print $2}' | sort -u | tr '\n' ' ')"
frames=$(seq -s, $((before - 1)) $((after + 1)))
"$native" --headless --input "$work/rec.keys" --trace "$work/replay.jsonl" --capture "$work/replay" \
  --capture-frames "$frames"
cmp "$work/window.jsonl" "$work/replay.jsonl" || fail "the replay's trace differs from the window's"
shown=""
for frame in $(seq $((before - 1)) $((after + 1))); do
  picture=$work/replay/$(printf '%06d' "$frame").png
  [ -f "$picture" ] && cmp -s "$work/screen.rgb" <(convert "png:$picture" rgb:-) && shown=$frame
done
[ -n "$shown" ] || fail "the window's pixels equal no capture of frames $frames"
echo "window under wine: keys reached the ship, frame $shown read back from the screen equals its capture," \
  "F9 (rebound), F11 and Esc work, a bad settings line shows a box, $(lines "$work/window.jsonl") frames replayed headless to the identical trace"
