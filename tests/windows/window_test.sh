#!/usr/bin/env bash
# The Windows program's window under wine, on a virtual X server with a
# window manager, driven by real key events (xdotool):
#   window_test.sh WINDOWS_EXE NATIVE_EXE WORK
# the program is built for the desktop and still writes to a console that
# starts it; the keys reach the ship; the window's pixels read back from the X screen
# equal the native headless capture of the frame it shows; F9 (bound by a
# settings file) and F11 switch to full screen and back; PrintScreen saves
# the frame shown into the Pictures folder, equal to its capture; Pause stops
# the frames with "Paused" over the picture only, PrintScreen then saves the
# paused picture at once, and Pause again goes on;
# Enter after the ship is lost begins a new round; a resized or maximised window fits the picture to it; Esc ends the run; a bad settings
# line is said in a box; the recording made in the window replays headless
# on Linux to the identical trace. A second run opens where the first ended,
# paced at --fps 30, with --integer-scale's picture at 1:1 in the middle, and
# says a missing --display is missing; a third, with --no-vsync, runs faster
# than 60 frames a second.
set -euo pipefail
exe=$1 native=$2 work=$(realpath -m "$3")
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
# Debian's openbox takes PrintScreen for itself (scrot): here the program gets it.
sed '/<keybind key="Print">/,/<\/keybind>/d' /etc/xdg/openbox/rc.xml >"$work/openbox.xml"
openbox --config-file "$work/openbox.xml" >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1
# A wine server started without a display (the stage's, for the suite) keeps
# a monitor of 1024 x 768 for every program: this one starts anew here and
# takes the X screen's.
wineserver -k 2>/dev/null || true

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

# Screenshots go to a Pictures folder of the test's own, named where
# Windows keeps the user's folders (wine's own is a link to $HOME).
pictures=$work/pictures
mkdir -p "$pictures"
wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' /v 'My Pictures' \
  /t REG_EXPAND_SZ /d "$(winepath -w "$pictures")" /f >/dev/null 2>&1

# The window's place from an earlier run in this prefix would move it.
state=$(winepath -u "$(wine cmd /c echo %LOCALAPPDATA% | tr -d '\r')")/Lumaris
rm -f "$state/window.conf"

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
# Full screen, 640 x 480 fits 1280 x 1024 at twice its size, between bars.
full_before=$(lines "$work/window.jsonl")
import -window "$window" "$work/full.png"
full_after=$(lines "$work/window.jsonl")
xdotool key F11
sleep 1.5
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -eq 640 ] && [ "$HEIGHT" -eq 480 ] || fail "F11 again: ${WIDTH}x$HEIGHT, not 640x480"

# PrintScreen: the frame shown, saved where the program says.
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key Print
for _ in $(seq 150); do grep -q "screenshot of frame" "$work/run.out" && break; sleep 0.1; done
said=$(grep -m 1 "screenshot of frame" "$work/run.out" | tr -d '\r') || fail "PrintScreen saved nothing: $(cat "$work/run.out")"
shot_frame=$(sed -E 's/.*screenshot of frame ([0-9]+) saved to .*/\1/' <<<"$said")
shot=$(winepath -u "$(sed -E 's/.* saved to (.*)$/\1/' <<<"$said")")
[ -f "$shot" ] || fail "no picture at $shot ($said)"
[ "$(dirname "$shot")" -ef "$pictures" ] || fail "not in the Pictures folder: $said"
sleep 0.5
import -window "$window" "$work/notice.png"

# Pause: no frame while it lasts, the last one shown with the text over it.
xdotool key Pause
sleep 1
paused_at=$(lines "$work/window.jsonl")
sleep 1
[ "$(lines "$work/window.jsonl")" -eq "$paused_at" ] || fail "frames went on while paused"
import -window "$window" "$work/paused.png"
# PrintScreen while paused saves the paused picture at once.
xdotool key Print
for _ in $(seq 30); do [ "$(grep -c "screenshot of frame" "$work/run.out")" -ge 2 ] && break; sleep 0.1; done
paused_said=$(grep "screenshot of frame" "$work/run.out" | sed -n 2p | tr -d '\r')
[ -n "$paused_said" ] || fail "PrintScreen while paused saved nothing at once"
paused_shot=$(winepath -u "$(sed -E 's/.* saved to (.*)$/\1/' <<<"$paused_said")")
[ "$(lines "$work/window.jsonl")" -eq "$paused_at" ] || fail "PrintScreen ran a frame while paused"
xdotool key Pause
sleep 1
[ "$(lines "$work/window.jsonl")" -gt "$paused_at" ] || fail "Pause again did not go on"

# Enter once the ship is lost (an idle ship is, within a few hundred
# frames): a new round, with a new ship.
last() { tail -n 2 "$work/window.jsonl" | head -n 1; }
for _ in $(seq 300); do last | grep -q TPlayer || break; sleep 0.1; done
! last | grep -q TPlayer || fail "the ship was never lost"
lost_at=$(lines "$work/window.jsonl")
xdotool key Return
for _ in $(seq 100); do last | grep -q TPlayer && break; sleep 0.1; done
last | grep -q TPlayer || fail "Enter began no new round"

# Resized, the picture fits the window with its proportions: 800 x 600 in
# the middle of 1000 x 600, black bars beside it.
xdotool windowsize "$window" 1000 600
sleep 1
import -window "$window" "$work/resized.png"
lightest() { convert "$1" -crop "$2" +repage -format '%[fx:maxima]' info:; }
[ "$(identify -format %wx%h "$work/resized.png")" = 1000x600 ] || fail "resized to $(identify "$work/resized.png")"
[ "$(lightest "$work/resized.png" 100x600+0+0)" = 0 ] && [ "$(lightest "$work/resized.png" 100x600+900+0)" = 0 ] ||
  fail "no black bars beside the fitted picture"
[ "$(lightest "$work/resized.png" 800x600+100+0)" != 0 ] || fail "no picture in the resized window"

# Maximised (openbox: a double click on the title bar), the picture fits the
# screen between bars; restored, the window is as it was, and that is what
# is remembered.
xdotool mousemove --window "$window" 300 -8 click --repeat 2 --delay 80 1
sleep 1.5
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -gt 1200 ] && [ "$HEIGHT" -gt 900 ] || fail "not maximised: ${WIDTH}x$HEIGHT"
import -window "$window" "$work/maximised.png"
# The picture as large as fits with its proportions; black where it is not.
if [ $((WIDTH * 3)) -le $((HEIGHT * 4)) ]; then w=$WIDTH h=$((WIDTH * 3 / 4)); else w=$((HEIGHT * 4 / 3)) h=$HEIGHT; fi
x=$(((WIDTH - w) / 2)) y=$(((HEIGHT - h) / 2))
[ $((x + y)) -gt 4 ] || fail "no bars to look at in a ${WIDTH}x$HEIGHT window"
bars_black() {
  if [ "$y" -gt 1 ]; then
    [ "$(lightest "$1" "${WIDTH}x$((y - 1))+0+0")" = 0 ] && [ "$(lightest "$1" "${WIDTH}x$((y - 1))+0+$((y + h + 1))")" = 0 ]
  else
    [ "$(lightest "$1" "$((x - 1))x$HEIGHT+0+0")" = 0 ] && [ "$(lightest "$1" "$((x - 1))x$HEIGHT+$((x + w + 1))+0")" = 0 ]
  fi
}
bars_black "$work/maximised.png" && [ "$(lightest "$work/maximised.png" "${w}x$h+$x+$y")" != 0 ] ||
  fail "the maximised window does not fit the picture between bars"
xdotool mousemove --window "$window" 300 -8 click --repeat 2 --delay 80 1
sleep 1.5
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -eq 1000 ] && [ "$HEIGHT" -eq 600 ] || fail "restored to ${WIDTH}x$HEIGHT, not 1000x600"

xdotool key Escape
wait "$program" || fail "the run did not end well with Esc: status $?: $(cat "$work/run.out")"

grep -q 'Right' "$work/rec.keys" && grep -q 'Ctrl' "$work/rec.keys" && grep -q 'Up' "$work/rec.keys" ||
  fail "the keys did not reach the ship: $(grep -v '^#' "$work/rec.keys" | awk '{print $2}' | sort -u | tr '\n' ' ')"
frames=$(seq -s, $((before - 1)) $((after + 1))),$(seq -s, $((full_before - 1)) $((full_after + 1))),$shot_frame,$paused_at
"$native" --headless --input "$work/rec.keys" --trace "$work/replay.jsonl" --capture "$work/replay" \
  --capture-frames "$frames"
cmp "$work/window.jsonl" "$work/replay.jsonl" || fail "the replay's trace differs from the window's"
shown=""
for frame in $(seq $((before - 1)) $((after + 1))); do
  picture=$work/replay/$(printf '%06d' "$frame").png
  [ -f "$picture" ] && cmp -s "$work/screen.rgb" <(convert "png:$picture" rgb:-) && shown=$frame
done
[ -n "$shown" ] || fail "the window's pixels equal no capture of frames $frames"
capture() { printf '%s/replay/%06d.png' "$work" "$1"; }
convert "$work/full.png" -crop 1280x960+0+32 +repage rgb:"$work/full.rgb"
doubled=""
for frame in $(seq $((full_before - 1)) $((full_after + 1))); do
  [ -f "$(capture "$frame")" ] && cmp -s "$work/full.rgb" <(convert "png:$(capture "$frame")" -scale 200% rgb:-) &&
    doubled=$frame
done
[ -n "$doubled" ] && [ "$(lightest "$work/full.png" 1280x32+0+0)" = 0 ] &&
  [ "$(lightest "$work/full.png" 1280x32+0+992)" = 0 ] ||
  fail "full screen does not show the picture at twice its size between bars"
cmp -s <(convert "png:$shot" rgb:-) <(convert "png:$(capture "$shot_frame")" rgb:-) ||
  fail "the screenshot differs from the capture of frame $shot_frame"
cmp -s <(convert "png:$paused_shot" rgb:-) <(convert "png:$(capture "$paused_at")" rgb:-) ||
  fail "the screenshot taken while paused differs from the capture of frame $paused_at"
# "Paused" (with the round's lines and the screenshot's notice) differs from
# the frame only in the band of its box across the picture's middle.
differing() { compare -metric AE "$@" null: 2>&1 || true; }
centre_hidden() { convert "$1" -fill black -draw 'rectangle 0 150 640 330' "$2"; }
[ "$(differing "$work/paused.png" "$(capture "$paused_at")")" -gt 100 ] || fail "no text over the paused picture"
centre_hidden "$work/paused.png" "$work/paused-rim.png"
centre_hidden "$(capture "$paused_at")" "$work/frame-rim.png"
[ "$(differing "$work/paused-rim.png" "$work/frame-rim.png")" -eq 0 ] ||
  fail "pausing changed the picture outside the band of its text"
grep -q '^width = 1000$' "$state/window.conf" && grep -q '^height = 600$' "$state/window.conf" ||
  fail "the window's place was not remembered: $(cat "$state/window.conf" 2>&1)"

# Where the first run ended, 30 frames a second, the picture whole at 1:1.
timeout 120 wine "$exe" --window --integer-scale --fps 30 --display 7 --record "$work/second.keys" \
  --trace "$work/second.jsonl" >"$work/second.out" 2>&1 &
program=$!
for _ in $(seq 600); do [ "$(lines "$work/second.jsonl")" -ge 30 ] && break; sleep 0.1; done
window=$(xdotool search --name '^Lumaris$' | head -n 1)
[ -n "$window" ] || fail "no second window: $(cat "$work/second.out")"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -eq 1000 ] && [ "$HEIGHT" -eq 600 ] || fail "the second window is ${WIDTH}x$HEIGHT, not the remembered 1000x600"
before=$(lines "$work/second.jsonl")
import -window "$window" "$work/second.png"
after=$(lines "$work/second.jsonl")
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key Escape
wait "$program" || fail "the second run did not end well: $(cat "$work/second.out")"
grep -q "there is no display 7" "$work/second.out" || fail "a missing display was not reported: $(cat "$work/second.out")"
# Ticks of the frames: 30 a second is 33.3 ms a frame.
pace() { grep -o '"tick":[0-9]*' "$1" | cut -d: -f2 | awk 'NR==1{first=$1} {last=$1; n=NR} END{printf "%d", (last-first)*10/(n-1)}'; }
tenths=$(pace "$work/second.jsonl")
[ "$tenths" -ge 310 ] && [ "$tenths" -le 360 ] || fail "--fps 30 gave frames $((tenths / 10)).$((tenths % 10)) ms apart"
"$native" --headless --input "$work/second.keys" --capture "$work/second" \
  --capture-frames "$(seq -s, $((before - 1)) $((after + 1)))"
convert "$work/second.png" -crop 640x480+180+60 +repage rgb:"$work/second.rgb"
whole=""
for frame in $(seq $((before - 1)) $((after + 1))); do
  picture=$work/second/$(printf '%06d' "$frame").png
  [ -f "$picture" ] && cmp -s "$work/second.rgb" <(convert "png:$picture" rgb:-) && whole=$frame
done
[ -n "$whole" ] || fail "--integer-scale did not show the picture at 1:1 in the middle of the window"

# Unpaced: 300 frames well faster than 60 a second.
timeout 120 wine "$exe" --window --no-vsync --frames 300 --trace "$work/unpaced.jsonl" >"$work/unpaced.out" 2>&1 ||
  fail "the unpaced run failed: $(cat "$work/unpaced.out")"
unpaced=$(pace "$work/unpaced.jsonl")
[ "$unpaced" -lt 100 ] || fail "--no-vsync gave frames $((unpaced / 10)).$((unpaced % 10)) ms apart"

echo "window under wine: keys reached the ship, frame $shown read back from the screen equals its capture," \
  "F9 (rebound), F11 (full screen shows frame $doubled at twice its size), PrintScreen (frame $shot_frame), Pause, Enter (after frame $lost_at), resizing," \
  "maximising and Esc work, a bad settings line shows a box, the place is remembered, --integer-scale" \
  "showed frame $whole at 1:1, frames $((tenths / 10)).$((tenths % 10)) ms apart at --fps 30 and" \
  "$((unpaced / 10)).$((unpaced % 10)) ms with --no-vsync, $(lines "$work/window.jsonl") frames replayed" \
  "headless to the identical trace"
