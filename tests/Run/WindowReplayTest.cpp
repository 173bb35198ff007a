// A run in the real window, under a virtual X server with real key events,
// and the same run again from its recording: headless and in the window.
// Every field of the trace (the clock's tick and the ship's animation
// frame and frametick too) and every captured picture must come out the
// same, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "support/GameWorld.h"
#include "support/HeadlessSession.h"
#include "support/Process.h"

namespace {

using TestSupport::ProcessResult;
using TestSupport::ReadText;
using TestSupport::TempDir;

#ifdef LUMARIS_HAVE_SDL

size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

bool Have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs inside the virtual X server: starts the program, waits until it
// shows frames, types at its window and ends the run with Esc. The waits
// are generous: a loaded machine may take seconds to show the window.
const char* const KeyboardDriver = R"sh(#!/bin/sh
trace=$1
shift
timeout 150 "$@" &
program=$!
tries=0
until [ "$(cat "$trace" 2>/dev/null | wc -l)" -ge 30 ] || [ $tries -ge 600 ]; do
  tries=$((tries + 1))
  sleep 0.1
done
window=$(xdotool search --name '^Lumaris$' | head -n 1)
[ -n "$window" ] || echo "driver: no Lumaris window" >&2
timeout 30 xdotool windowfocus --sync "$window"
xdotool keydown Right; sleep 0.4
xdotool keydown ctrl; sleep 0.3
xdotool keyup Right keydown Up; sleep 0.3
xdotool keyup ctrl key shift; sleep 0.3
xdotool keyup Up keydown alt; sleep 0.2
xdotool keyup alt keydown Left; sleep 0.3
xdotool keyup Left; sleep 0.2
xdotool key Escape
wait $program
)sh";

// Fires every weapon until the enemy is gone (the trace's last whole line
// has no TEnemy), plays again with Enter, moves in the new round and quits.
const char* const NewRoundDriver = R"sh(#!/bin/sh
trace=$1
shift
timeout 150 "$@" &
program=$!
last() { tail -n 2 "$trace" 2>/dev/null | head -n 1; }
tries=0
until [ "$(cat "$trace" 2>/dev/null | wc -l)" -ge 30 ] || [ $tries -ge 600 ]; do
  tries=$((tries + 1))
  sleep 0.1
done
window=$(xdotool search --name '^Lumaris$' | head -n 1)
[ -n "$window" ] || echo "driver: no Lumaris window" >&2
timeout 30 xdotool windowfocus --sync "$window"
xdotool keydown ctrl keydown alt keydown shift
tries=0
until last | grep -q TPlayer && ! last | grep -q TEnemy || [ $tries -ge 300 ]; do
  tries=$((tries + 1))
  sleep 0.1
done
xdotool keyup shift keyup alt keyup ctrl; sleep 0.3
xdotool key Return; sleep 0.3
xdotool keydown Left; sleep 0.3
xdotool keyup Left; sleep 0.2
xdotool key Escape
wait $program
)sh";

// The keyboard driver's run on the keys of a settings file: every action
// on a key of its own, and quit (Q) pressed once while light balls (J) are
// held, when it does nothing, then once more to end the run.
const char* const ReboundSettings =
    "right = D\nbullets = Space\nup = W\nstreaks = E\nlight-balls = J\nleft = A\nquit = Q\n";
const char* const ReboundDriver = R"sh(#!/bin/sh
trace=$1
shift
timeout 150 "$@" &
program=$!
tries=0
until [ "$(cat "$trace" 2>/dev/null | wc -l)" -ge 30 ] || [ $tries -ge 600 ]; do
  tries=$((tries + 1))
  sleep 0.1
done
window=$(xdotool search --name '^Lumaris$' | head -n 1)
[ -n "$window" ] || echo "driver: no Lumaris window" >&2
timeout 30 xdotool windowfocus --sync "$window"
xdotool keydown d; sleep 0.4
xdotool keydown space; sleep 0.3
xdotool keyup d keydown w; sleep 0.3
xdotool keyup space key e; sleep 0.3
xdotool keyup w keydown j; sleep 0.2
xdotool key q; sleep 0.2
xdotool keyup j keydown a; sleep 0.3
xdotool keyup a; sleep 0.2
xdotool key q
wait $program
)sh";

// Runs the program in a window on a virtual X server; with a driver when
// it is to be typed at.
ProcessResult RunInWindow(const TempDir& dir, const std::vector<std::string>& options, const char* driver) {
    std::vector<std::string> args{"-a", "-s", "-screen 0 1024x768x24"};
    if (driver != nullptr) {
        std::ofstream(dir.File("driver.sh")) << driver;
        args.insert(args.end(), {"/bin/sh", dir.File("driver.sh"), dir.File("window.trace")});
    }
    args.insert(args.end(), {LUMARIS_EXE, "--window"});
    args.insert(args.end(), options.begin(), options.end());
    return TestSupport::RunProcess("/usr/bin/xvfb-run", args);
}

const std::vector<std::string> Captured = {"000010.png", "000040.png", "000080.png"};

using Args = std::vector<std::string>;

Args operator+(Args a, const Args& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The trace and the captures of one of the runs compared, named `name`.
Args Outputs(const TempDir& dir, const std::string& name) {
    return {"--trace", dir.File(name + ".trace"), "--capture", dir.File(name), "--capture-frames", "10,40,80"};
}

void ExpectSamePictures(const TempDir& dir, const std::string& a, const std::string& b) {
    for (const std::string& name : Captured) {
        SCOPED_TRACE(name);
        std::string picture = ReadText(dir.File(a + "/" + name));
        EXPECT_FALSE(picture.empty());
        EXPECT_TRUE(picture == ReadText(dir.File(b + "/" + name))) << a << " and " << b << " differ";
    }
}

// The frame of the first trace line after `from` that holds `text`, or 0.
size_t FirstLineWith(const std::string& trace, const std::string& text, size_t from = 0) {
    size_t at = trace.find(text, from);
    return at == std::string::npos ? 0 : Lines(trace.substr(0, at)) + 1;
}

// Where the trace's line of that frame starts.
size_t LineStart(const std::string& trace, size_t frame) {
    size_t at = 0;
    for (size_t n = 1; n < frame && at != std::string::npos; ++n) at = trace.find('\n', at) + 1;
    return at;
}

#endif

TEST(WindowReplayTest, ARunTypedInTheWindowReplaysExactlyHeadlessAndInTheWindow) {
#ifndef LUMARIS_HAVE_SDL
    GTEST_SKIP() << "built without the SDL backend";
#else
    if (!Have("xvfb-run") || !Have("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    struct Case {
        const char* what;
        const char* driver;
        bool newRound;
        const char* settings;  // the keys of the window's run, when not the defaults
    };
    for (const Case& c :
         {Case{"moving and firing", KeyboardDriver, false, nullptr}, Case{"a new round", NewRoundDriver, true, nullptr},
          Case{"moving and firing on rebound keys", ReboundDriver, false, ReboundSettings}}) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // The driver's Esc ends the run; the frame limit only if the Esc never arrives.
        Args record{"--frames", "6000", "--record", dir.File("rec")};
        if (c.settings != nullptr) {
            std::ofstream(dir.File("lumaris.conf")) << c.settings;
            record = record + Args{"--config", dir.File("lumaris.conf")};
        }
        ProcessResult typed = RunInWindow(dir, record + Outputs(dir, "window"), c.driver);
        ASSERT_EQ(typed.status, 0) << typed.err;
        std::string trace = ReadText(dir.File("window.trace"));
        ASSERT_GE(Lines(trace), 80u);
        if (!c.newRound) {
            // Rebound, the ship sees the actions' own keys, and Left after
            // the first Q: quit did nothing while light balls were held.
            for (const char* key : {"\"Right\"", "\"Up\"", "\"Ctrl\"", "\"Alt\"", "\"Left\""})
                EXPECT_NE(trace.find(key), std::string::npos) << key << " was typed but not seen";
        } else {
            // The enemy gone, then back with a new ship: a new round.
            size_t gone = 0;
            for (size_t frame = 1; frame <= Lines(trace) && gone == 0; ++frame) {
                size_t start = LineStart(trace, frame);
                std::string line = trace.substr(start, trace.find('\n', start) - start);
                if (line.find("TEnemy") == std::string::npos) gone = frame;
            }
            ASSERT_NE(gone, 0u) << "the enemy was never destroyed";
            EXPECT_NE(FirstLineWith(trace, "TEnemy", LineStart(trace, gone)), 0u) << "no new round";
            EXPECT_NE(ReadText(dir.File("rec")).find("Enter"), std::string::npos);
        }

        Args replay{"--input", dir.File("rec")};
        ProcessResult headless =
            TestSupport::RunProcess(LUMARIS_EXE, Args{"--headless"} + replay + Outputs(dir, "headless"));
        ASSERT_EQ(headless.status, 0) << headless.err;
        EXPECT_TRUE(trace == ReadText(dir.File("headless.trace"))) << "the headless replay differs";
        ExpectSamePictures(dir, "window", "headless");
        // The trace alone, its keys and readings, replays the same (a new
        // round's Enter is the recording's, not the trace's).
        if (!c.newRound) {
            TestSupport::WriteFile(dir.File("trace.keys"), TestSupport::ScriptOfTrace(trace));
            ProcessResult fromTrace = TestSupport::RunProcess(
                LUMARIS_EXE, {"--headless", "--input", dir.File("trace.keys"), "--trace", dir.File("fromtrace.trace")});
            ASSERT_EQ(fromTrace.status, 0) << fromTrace.err;
            EXPECT_TRUE(trace == ReadText(dir.File("fromtrace.trace"))) << "the trace's own replay differs";
        }
        ProcessResult verify = TestSupport::RunProcess(LUMARIS_EXE, {"--verify", dir.File("rec")});
        EXPECT_EQ(verify.out, dir.File("rec") + ": " + std::to_string(Lines(trace)) + " frames, in step\n")
            << verify.err;

        ProcessResult again = RunInWindow(dir, replay + Outputs(dir, "again"), nullptr);
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_TRUE(trace == ReadText(dir.File("again.trace"))) << "the replay in the window differs";
        ExpectSamePictures(dir, "window", "again");
    }
#endif
}

TEST(WindowReplayTest, AKeyScriptPlaysToItsEndInTheWindowAsItDoesHeadless) {
#ifndef LUMARIS_HAVE_SDL
    GTEST_SKIP() << "built without the SDL backend";
#else
    if (!Have("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    TempDir dir;
    std::ofstream(dir.File("keys")) << "20 Right+Ctrl\n15 Alt+Down\n30 Shift+Up\n25 Left+Ctrl+Alt+Shift\n";
    // The clock wraps during the script.
    Args script{"--input", dir.File("keys"), "--tick-start", "4294966000", "--tick-step", "17"};
    ProcessResult window = RunInWindow(dir, script + Outputs(dir, "window"), nullptr);
    ProcessResult headless =
        TestSupport::RunProcess(LUMARIS_EXE, Args{"--headless"} + script + Outputs(dir, "headless"));
    ASSERT_EQ(window.status, 0) << window.err;
    ASSERT_EQ(headless.status, 0) << headless.err;
    std::string trace = ReadText(dir.File("window.trace"));
    EXPECT_EQ(Lines(trace), 90u) << "the script's end ends the run";
    EXPECT_TRUE(trace == ReadText(dir.File("headless.trace")));
    ExpectSamePictures(dir, "window", "headless");
#endif
}

}  // namespace
