// The program under a native Wayland compositor (headless sway, no GPU):
// the picture where it belongs full screen and in a window, F11 there and
// back, PrintScreen, keys typed at the window reaching the ship and
// replaying exactly, Esc, the window's size kept between runs, and an end
// with a reason when nothing can be shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#ifdef LUMARIS_HAVE_SDL
#include "support/GameWorld.h"
#include "support/VirtualWayland.h"
#endif

namespace {

#ifdef LUMARIS_HAVE_SDL

using TestSupport::Background;
using TestSupport::ReadText;
using TestSupport::RgbImage;
using TestSupport::TempDir;
using TestSupport::VirtualWayland;
using TestSupport::WaitFor;
using Args = std::vector<std::string>;

constexpr int OutputWidth = 1280;
constexpr int OutputHeight = 1024;

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Box& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << b.w << " x " << b.h << " at " << b.x << ", " << b.y;
}

// Where the picture is: the rows and columns of which a good part is lit.
// The bars and the desktop around it are black.
Box PictureBox(const RgbImage& image) {
    auto lit = [&](int x, int y) {
        const uint8_t* p = &image.rgb[(size_t(y) * image.width + x) * 3];
        return p[0] + p[1] + p[2] > 24;
    };
    std::vector<int> rows(image.height), columns(image.width);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (lit(x, y)) ++rows[y], ++columns[x];
    auto span = [](const std::vector<int>& counts, int threshold, int& from, int& length) {
        auto first = std::find_if(counts.begin(), counts.end(), [&](int c) { return c > threshold; });
        auto last = std::find_if(counts.rbegin(), counts.rend(), [&](int c) { return c > threshold; });
        from = first == counts.end() ? 0 : int(first - counts.begin());
        length = first == counts.end() ? 0 : int(counts.rend() - last) - from;
    };
    Box box;
    span(rows, image.width / 20, box.y, box.h);
    span(columns, image.height / 20, box.x, box.w);
    return box;
}

// The output's picture once it settles within the time; the last one seen.
Box SettledPicture(const VirtualWayland& wayland, const std::function<bool(const Box&)>& wanted) {
    Box box;
    WaitFor(
        [&] {
            std::optional<RgbImage> shot = wayland.Grab();
            if (shot) box = PictureBox(*shot);
            return shot && wanted(box);
        },
        15);
    return box;
}

size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// The program and its bitmaps in a folder of the test's own, which the
// user the compositor runs as can read wherever the build lies.
std::string CopyProgram(const TempDir& dir) {
    namespace fs = std::filesystem;
    fs::create_directory(dir.File("app"));
    const std::string program = TestSupport::CopyProgram(dir.File("app"), {"Test1.BMP", "Test2.BMP"});
    fs::permissions(dir.File("app"), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
    return program;
}

bool Shows(const std::string& file, size_t lines) {
    return WaitFor([&] { return Lines(ReadText(file)) >= lines; }, 60);
}

// A whole multiple of the picture, all of it on the output.
bool IsWindowed(const Box& b) {
    return b.w > 0 && b.w < OutputWidth && b.w % 640 == 0 && b.h * 4 == b.w * 3 && b.x > 0 && b.y > 0 &&
           b.x + b.w < OutputWidth && b.y + b.h < OutputHeight;
}

#define START_SWAY(windows)                                                                            \
    if (!VirtualWayland::Available()) GTEST_SKIP() << "sway, wtype, grim or swaymsg is not installed"; \
    TempDir dir;                                                                                       \
    std::string exe = CopyProgram(dir);                                                                \
    VirtualWayland wayland(dir.Path(), OutputWidth, OutputHeight, VirtualWayland::Windows::windows);   \
    ASSERT_TRUE(wayland.Ready()) << ReadText(dir.File("sway.err"))

#endif

TEST(SdlWaylandTest, FullScreenFillsTheOutputF11GoesToAWindowAndBackPrintScreenAndEscEnd) {
#ifndef LUMARIS_HAVE_SDL
    GTEST_SKIP() << "built without the SDL backend";
#else
    START_SWAY(Tiled);
    Background& program = wayland.Start(exe, {"--trace", dir.File("trace")}, {}, "lumaris");
    ASSERT_TRUE(Shows(dir.File("trace"), 30)) << ReadText(dir.File("lumaris.err"));

    // 640 x 480 scaled by two onto 1280 x 1024, bars above and below.
    const Box fullScreen{0, 32, 1280, 960};
    auto isFullScreen = [&](const Box& b) { return b == fullScreen; };
    EXPECT_EQ(SettledPicture(wayland, isFullScreen), fullScreen);
    EXPECT_NE(wayland.Swaymsg({"-t", "get_tree"}).find("\"app_id\": \"io.github.lumaris.Lumaris\""), std::string::npos)
        << "docks match the window to the desktop entry by its app_id";

    // A window (a fixed size: sway floats it, where it chooses).
    ASSERT_TRUE(wayland.Type({"-k", "F11"}));
    Box window = SettledPicture(wayland, IsWindowed);
    EXPECT_TRUE(IsWindowed(window)) << window;

    ASSERT_TRUE(wayland.Type({"-k", "F11"}));
    EXPECT_EQ(SettledPicture(wayland, isFullScreen), fullScreen) << "F11 twice gives the whole output again";

    ASSERT_TRUE(wayland.Type({"-k", "Print"}));
    std::string saved;
    WaitFor(
        [&] {
            std::string out = ReadText(dir.File("lumaris.out"));
            size_t at = out.find(" saved to ");
            if (at != std::string::npos) saved = out.substr(at + 10, out.find('\n', at) - at - 10);
            // Without a pictures folder it goes to the working directory.
            if (!saved.empty() && saved[0] != '/') saved = dir.File(saved);
            return !saved.empty();
        },
        15);
    std::optional<RgbImage> screenshot = TestSupport::ReadPng(saved);
    ASSERT_TRUE(screenshot) << "no screenshot: " << ReadText(dir.File("lumaris.err"));
    EXPECT_EQ(screenshot->width, 640);
    EXPECT_EQ(screenshot->height, 480);

    ASSERT_TRUE(wayland.Type({"-k", "Escape"}));
    EXPECT_EQ(program.Wait(20), std::optional<int>(0)) << ReadText(dir.File("lumaris.err"));
#endif
}

TEST(SdlWaylandTest, KeysTypedAtTheWindowReachTheShipAndTheRunReplaysExactlyHeadlessAndInTheWindow) {
#ifndef LUMARIS_HAVE_SDL
    GTEST_SKIP() << "built without the SDL backend";
#else
    START_SWAY(Floating);
    auto outputs = [&](const std::string& name) {
        return Args{"--trace", dir.File(name + ".trace"), "--capture", dir.File(name), "--capture-frames", "10,40,80"};
    };
    auto with = [](Args a, const Args& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    Background& typed = wayland.Start(
        exe, with({"--window", "--frames", "6000", "--record", dir.File("rec")}, outputs("window")), {}, "typed");
    ASSERT_TRUE(Shows(dir.File("window.trace"), 30)) << ReadText(dir.File("typed.err"));
    // Where a floating window goes is the compositor's choice on Wayland.
    Box window = SettledPicture(wayland, IsWindowed);
    EXPECT_TRUE(IsWindowed(window)) << window;
    ASSERT_TRUE(
        wayland.Type({"-P", "Right", "-s", "400",       "-P", "Control_L", "-s", "300",   "-p", "Right",   "-P", "Up",
                      "-s", "300",   "-p", "Control_L", "-P", "Shift_L",   "-s", "100",   "-p", "Shift_L", "-s", "200",
                      "-p", "Up",    "-P", "Alt_L",     "-s", "200",       "-p", "Alt_L", "-P", "Left",    "-s", "300",
                      "-p", "Left",  "-s", "200",       "-k", "Escape"}));
    ASSERT_EQ(typed.Wait(30), std::optional<int>(0)) << ReadText(dir.File("typed.err"));
    std::string trace = ReadText(dir.File("window.trace"));
    ASSERT_GE(Lines(trace), 80u);
    for (const char* key : {"\"Right\"", "\"Up\"", "\"Ctrl\"", "\"Shift\"", "\"Alt\"", "\"Left\""})
        EXPECT_NE(trace.find(key), std::string::npos) << key << " was typed but not seen";

    Args replay{"--input", dir.File("rec")};
    TestSupport::ProcessResult headless =
        TestSupport::RunProcess(LUMARIS_EXE, with(with({"--headless"}, replay), outputs("headless")));
    ASSERT_EQ(headless.status, 0) << headless.err;
    Background& again = wayland.Start(exe, with(with({"--window"}, replay), outputs("again")), {}, "again");
    ASSERT_EQ(again.Wait(60), std::optional<int>(0)) << ReadText(dir.File("again.err"));
    for (const char* run : {"headless", "again"}) {
        SCOPED_TRACE(run);
        EXPECT_TRUE(trace == ReadText(dir.File(std::string(run) + ".trace"))) << "the replay differs";
        for (const char* picture : {"000010.png", "000040.png", "000080.png"}) {
            std::string captured = ReadText(dir.File(std::string("window/") + picture));
            EXPECT_FALSE(captured.empty());
            EXPECT_TRUE(captured == ReadText(dir.File(std::string(run) + "/" + picture))) << picture << " differs";
        }
    }
#endif
}

// Wayland lets no client place its window, so only the size comes back:
// a window resized by the compositor opens at that size at the next start.
TEST(SdlWaylandTest, AResizedWindowOpensAtItsSizeAtTheNextStart) {
#ifndef LUMARIS_HAVE_SDL
    GTEST_SKIP() << "built without the SDL backend";
#else
    START_SWAY(Floating);
    const Box resized{0, 0, 1200, 900};
    auto isResized = [&](const Box& b) { return b.w == resized.w && b.h == resized.h; };
    Background& first = wayland.Start(exe, {"--window"}, {}, "first");
    Box window = SettledPicture(wayland, IsWindowed);
    ASSERT_TRUE(IsWindowed(window)) << window << ReadText(dir.File("first.err"));
    wayland.Swaymsg({"[app_id=\"io.github.lumaris.Lumaris\"]", "resize", "set", "1200", "900"});
    EXPECT_TRUE(isResized(SettledPicture(wayland, isResized))) << "the compositor resized the window";
    ASSERT_TRUE(wayland.Type({"-k", "Escape"}));
    ASSERT_EQ(first.Wait(20), std::optional<int>(0)) << ReadText(dir.File("first.err"));
    const std::string kept = ReadText(dir.File("state/lumaris/window.conf"));
    EXPECT_NE(kept.find("width = 1200\nheight = 900\n"), std::string::npos) << kept;

    // The place counts for nothing here: one kept on X11 that would leave
    // the output gives the size all the same.
    for (const char* place : {"", "x = 900\ny = 600\n"}) {
        SCOPED_TRACE(place);
        if (*place)
            TestSupport::WriteText(dir.File("state/lumaris/window.conf"),
                                   place + std::string("width = 1200\nheight = 900\n"));
        Background& again = wayland.Start(exe, {"--window"}, {}, "again");
        Box shown = SettledPicture(wayland, isResized);
        EXPECT_TRUE(isResized(shown)) << shown << " instead of " << resized;
        ASSERT_TRUE(wayland.Type({"-k", "Escape"}));
        ASSERT_EQ(again.Wait(20), std::optional<int>(0)) << ReadText(dir.File("again.err"));
        EXPECT_EQ(ReadText(dir.File("again.err")), "");
    }
#endif
}

// Without EGL SDL can make no Wayland window; the message box cannot be
// shown either (no zenity on the path): the message and its cause go to
// standard error and the program ends with 1 instead of waiting, unseen,
// for an Esc.
TEST(SdlWaylandTest, WithNoWayToShowAPictureTheProgramSaysWhyAndEnds) {
#ifndef LUMARIS_HAVE_SDL
    GTEST_SKIP() << "built without the SDL backend";
#else
    START_SWAY(Floating);
    Background& program = wayland.Start(
        exe, {"--frames", "100"}, {"SDL_VIDEO_EGL_DRIVER=/nonexistent/libEGL.so", "PATH=/nonexistent"}, "lumaris");
    EXPECT_EQ(program.Wait(30), std::optional<int>(1));
    std::string err = ReadText(dir.File("lumaris.err"));
    EXPECT_NE(err.find("Error: 배타적 풀스크린 얻기 실패\n"), std::string::npos)
        << "the program's own message: " << err;
    EXPECT_NE(err.find("lumaris: SDL's wayland video driver cannot make a window: "), std::string::npos) << err;
    EXPECT_NE(err.find("Nothing can be shown on this display, so the program ends."), std::string::npos) << err;
#endif
}

}  // namespace
