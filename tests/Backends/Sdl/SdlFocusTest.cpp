// The window among other X clients under a window manager: another window
// taking the focus and going away, the window destroyed by another client,
// and an error shown in a window. Each run has a virtual X server and an
// openbox of its own.
#include <gtest/gtest.h>

#if defined(LUMARIS_HAVE_SDL) && defined(LUMARIS_HAVE_X11)
#include <filesystem>

#include "Run/KeyScript.h"
#include "support/GameWorld.h"
#include "support/VirtualX.h"

namespace {

using TestSupport::Background;
using TestSupport::ReadText;
using TestSupport::TempDir;
using TestSupport::VirtualX;
using TestSupport::WaitFor;

const std::string Exe = LUMARIS_EXE;
// Generous: the machine may be loaded.
constexpr double StartSeconds = 30;
constexpr double ChangeSeconds = 20;

// Counts newline characters, so a last line still being written is left out: "a\nb" gives 1.
size_t LineCount(const std::string& path) {
    std::string text = ReadText(path);
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A recording that fails to load gives the largest 64-bit value instead of 0, so it cannot pass
// for a match with an empty trace.
uint64_t RecordedFrames(const std::string& path) {
    std::string error;
    std::optional<Run::KeyScript> recording = Run::KeyScript::Load(path, error);
    return recording ? recording->TotalFrames() : ~uint64_t{0};
}

// The window that has the keyboard, as xdotool names it ("" for none).
std::string ActiveWindow(const VirtualX& x) {
    std::string id;
    if (!x.Xdotool({"getactivewindow"}, &id)) return {};
    return id;
}

// The name keeps the newline that xdotool prints after it, so callers compare with "Error\n", not
// "Error".
std::string ActiveWindowName(const VirtualX& x) {
    std::string name;
    if (!x.Xdotool({"getactivewindow", "getwindowname"}, &name)) return {};
    return name;
}

// The id of the one window of that exact title, or "".
std::string WindowNamed(const VirtualX& x, const std::string& title) {
    std::string ids;
    // xdotool takes the name as a regular expression. The anchors demand the whole title, and the
    // title itself goes in unescaped.
    if (!x.Xdotool({"search", "--name", "^" + title + "$"}, &ids)) return {};
    // Keeps the first id with its newline: "12\n34\n" gives "12\n". Without a newline, npos + 1
    // wraps to 0 and the result is empty.
    return ids.substr(0, ids.find('\n') + 1);
}

// The count starts at the call, so lines written earlier do not help to reach the goal.
bool TraceGrows(const std::string& trace, size_t by) {
    size_t start = LineCount(trace);
    return WaitFor([&] { return LineCount(trace) >= start + by; }, ChangeSeconds);
}

// A macro because GTEST_SKIP and ASSERT_TRUE return from the function they stand in: from a
// helper, the test body would run on.
#define REQUIRE_DESKTOP(x)                                                       \
    if (!VirtualX::Available() || !TestSupport::HaveProgram("/usr/bin/openbox")) \
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";             \
    ASSERT_TRUE((x).Ready()) << "the virtual X server or its window manager did not start"

TEST(SdlFocusTest, FullScreenLosesTheFocusToAnotherWindowAndGetsItBackQuietly) {
    TempDir dir;
    VirtualX x(dir.Path(), 1024, 768, true);
    REQUIRE_DESKTOP(x);
    std::string trace = dir.File("trace");
    Background& game = x.Start(Exe, {"--trace", trace}, {}, "game");
    ASSERT_TRUE(WaitFor([&] { return LineCount(trace) >= 30; }, StartSeconds))
        << LineCount(trace) << " frames; active: " << ActiveWindowName(x) << ReadText(dir.File("game.err"));
    std::string gameWindow;
    // The assignment inside the condition keeps the id from the last poll, which is the one
    // compared with later.
    ASSERT_TRUE(WaitFor([&] { return !(gameWindow = ActiveWindow(x)).empty(); }, ChangeSeconds));

    Background& other = x.Start(Exe, {"--window"}, {}, "other");
    ASSERT_TRUE(WaitFor(
        [&] {
            // While the focus passes from one window to another there may be no active window, so
            // an empty answer does not count as the second window.
            std::string now = ActiveWindow(x);
            return !now.empty() && now != gameWindow;
        },
        StartSeconds))
        << "the second window did not take the focus";
    // The key names no window and goes to the one with the focus. Sent before the wait above had
    // succeeded, it could end the game instead.
    ASSERT_TRUE(x.Key("Escape")) << "the second window is closed by its user";
    EXPECT_EQ(other.Wait(ChangeSeconds), 0);

    EXPECT_TRUE(WaitFor([&] { return ActiveWindow(x) == gameWindow; }, ChangeSeconds))
        << "the game did not come back to the front";
    EXPECT_TRUE(TraceGrows(trace, 30)) << "frames go on after the return";
    ASSERT_TRUE(x.Key("Escape"));
    EXPECT_EQ(game.Wait(ChangeSeconds), 0);
    // Read only after the game has exited, so messages from its shutdown are included.
    std::string errors = ReadText(dir.File("game.err"));
    EXPECT_EQ(errors.find("GetDC failed"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("lumaris:"), std::string::npos) << errors;
}

TEST(SdlFocusTest, AWindowDestroyedByAnotherClientEndsTheRunCleanlyWithItsFilesComplete) {
    struct Case {
        const char* name;
        std::vector<std::string> mode;
    };
    // Full screen is the run without arguments, hence the empty mode.
    for (const Case& c : {Case{"window", {"--window"}}, Case{"full screen", {}}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        VirtualX x(dir.Path(), 1024, 768, true);
        REQUIRE_DESKTOP(x);
        std::string trace = dir.File("trace"), recording = dir.File("rec");
        std::vector<std::string> args = c.mode;
        for (const char* more : {"--trace", trace.c_str(), "--record", recording.c_str()}) args.push_back(more);
        Background& game = x.Start(Exe, args, {}, "game");
        ASSERT_TRUE(WaitFor([&] { return LineCount(trace) >= 30; }, StartSeconds))
            << LineCount(trace) << " frames; active: " << ActiveWindowName(x) << ReadText(dir.File("game.err"));
        std::string window = WindowNamed(x, "Lumaris");
        ASSERT_NE(window, "");
        // Drops the newline to leave a bare id for xdotool. The check above matters here: pop_back
        // on an empty string is undefined.
        window.pop_back();
        // windowclose destroys the window outright, without asking the program to close it.
        ASSERT_TRUE(x.Xdotool({"windowclose", window}));
        EXPECT_EQ(game.Wait(ChangeSeconds), 0) << ReadText(dir.File("game.err"));
        // Compared after the exit, when neither file grows any more.
        EXPECT_EQ(RecordedFrames(recording), LineCount(trace)) << "the recording covers every traced frame";
        EXPECT_EQ(ReadText(dir.File("game.err")).find("X Error"), std::string::npos);
    }
}

TEST(SdlFocusTest, AWindowRunThatShowedAnErrorEndsWithStatus1) {
    struct Case {
        const char* name;
        std::vector<std::string> mode;
    };
    for (const Case& c : {Case{"window", {"--window"}}, Case{"full screen", {}}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        TestSupport::CopyProgram(dir.Path(), {"Test1.BMP"});
        VirtualX x(dir.Path(), 1024, 768, true);
        REQUIRE_DESKTOP(x);
        Background& game = x.Start(dir.File("lumaris"), c.mode, {}, "game");
        // Each error box has the keyboard when it opens: Return closes it.
        // Then Esc to the game ends the run.
        std::optional<int> status;
        // Counts only the polls that found neither an error box nor the game active.
        int idle = 0;
        WaitFor(
            [&] {
                std::string active = ActiveWindowName(x);
                if (active == "Error\n")
                    x.Key("Return");
                else if (active == "Lumaris\n")
                    x.Key("Escape");
                else if (++idle % 5 == 0)
                    x.Focus("Lumaris");
                // The short wait also paces the loop. Status stays empty while the game runs, and
                // a value ends the polling.
                return (status = game.Wait(0.3)).has_value();
            },
            StartSeconds);
        // After a timeout status is still empty, which does not equal 1, so a game that hangs
        // fails here too.
        EXPECT_EQ(status, 1);
    }
}

}  // namespace

#else
// Keeps the suite visible as skipped in such a build, where the tests above are not compiled.
TEST(SdlFocusTest, NeedsTheSdlBackendAndXlib) { GTEST_SKIP() << "built without SDL or Xlib"; }
#endif
