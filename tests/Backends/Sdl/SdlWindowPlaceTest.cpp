// The window's place between runs, as a player sees it: moved and resized
// under a window manager, quit, and found there again at the next start (or
// at F11 after a start in full screen); maximised, it is not kept.
#include <gtest/gtest.h>

#if defined(LUMARIS_HAVE_SDL) && defined(LUMARIS_HAVE_X11)
#include <chrono>
#include <filesystem>
#include <thread>

#include "support/VirtualX.h"

namespace {

using TestSupport::Background;
using TestSupport::ReadText;
using TestSupport::TempDir;
using TestSupport::VirtualX;
using TestSupport::WaitFor;
using TestSupport::WindowPlace;

const std::string Exe = LUMARIS_EXE;
const std::string Title = "Lumaris";
// Generous: the machine may be loaded.
constexpr double StartSeconds = 30;
constexpr double ChangeSeconds = 15;

// The window manager may still move a window after it shows: its place
// counts once it has stayed put for a moment.
std::optional<WindowPlace> SettledPlace(const VirtualX& x, double seconds) {
    std::optional<WindowPlace> place;
    WaitFor(
        [&] {
            std::optional<WindowPlace> before = x.PlaceOf(Title);
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            place = x.PlaceOf(Title);
            return before && place && *before == *place;
        },
        seconds);
    return place;
}

std::string Describe(const std::optional<WindowPlace>& place) {
    if (!place) return "no window";
    return std::to_string(place->x) + "," + std::to_string(place->y) + " " + std::to_string(place->width) + "x" +
           std::to_string(place->height);
}

TEST(SdlWindowPlaceTest, AWindowMovedAndResizedOpensThereAtTheNextStart) {
    if (!VirtualX::Available()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    if (!TestSupport::HaveProgram("/usr/bin/openbox")) GTEST_SKIP() << "openbox is not installed";
    TempDir dir;
    VirtualX x(dir.Path(), 1024, 768, true);
    ASSERT_TRUE(x.Ready()) << ReadText(dir.File("xvfb.err")) << ReadText(dir.File("openbox.err"));
    const std::vector<std::string> env{"XDG_STATE_HOME=" + dir.File("state")};
    const std::string file = dir.File("state/lumaris/window.conf");

    Background& first = x.Start(Exe, {"--window"}, env, "first");
    std::optional<WindowPlace> opened = SettledPlace(x, StartSeconds);
    ASSERT_TRUE(opened) << ReadText(dir.File("first.err"));
    EXPECT_EQ(opened->width, 640);
    EXPECT_EQ(opened->height, 480);
    std::string id;
    ASSERT_TRUE(x.Xdotool({"search", "--name", "^Lumaris$"}, &id));
    id = id.substr(0, id.find('\n'));
    ASSERT_TRUE(x.Xdotool({"windowsize", id, "800", "560"}));
    ASSERT_TRUE(x.Xdotool({"windowmove", id, "52", "90"}));
    std::optional<WindowPlace> moved;
    ASSERT_TRUE(WaitFor(
        [&] {
            moved = SettledPlace(x, ChangeSeconds);
            return moved && moved->width == 800 && moved->height == 560 && moved->x != opened->x;
        },
        ChangeSeconds))
        << Describe(moved);
    x.Focus(Title);
    ASSERT_TRUE(x.Key("Escape"));
    ASSERT_EQ(first.Wait(ChangeSeconds), 0) << ReadText(dir.File("first.err"));
    const std::string kept = ReadText(file);
    EXPECT_NE(kept.find("width = 800\n"), std::string::npos) << kept;

    // The next start in a window opens there, quietly; a run in full screen leaves the file as it was.
    Background& second = x.Start(Exe, {"--window"}, env, "second");
    std::optional<WindowPlace> again = SettledPlace(x, StartSeconds);
    EXPECT_TRUE(again && *again == *moved) << Describe(again) << " instead of " << Describe(moved);
    x.Focus(Title);
    ASSERT_TRUE(x.Key("Escape"));
    ASSERT_EQ(second.Wait(ChangeSeconds), 0) << ReadText(dir.File("second.err"));
    EXPECT_EQ(ReadText(dir.File("second.err")), "");

    Background& full = x.Start(Exe, {}, env, "full");
    EXPECT_TRUE(WaitFor(
        [&] {
            return x.PlaceOf(Title) == WindowPlace{0, 0, 1024, 768};
        },
        StartSeconds))
        << Describe(x.PlaceOf(Title));
    x.Focus(Title);
    ASSERT_TRUE(x.Key("Escape"));
    ASSERT_EQ(full.Wait(ChangeSeconds), 0) << ReadText(dir.File("full.err"));
    EXPECT_EQ(ReadText(file), kept);
}

// A start in full screen leaves the remembered place for F11: the first
// switch to a window opens there, by the same rule as a start in a window,
// and a monitor asked for by number or a scale asked for still wins over it.
TEST(SdlWindowPlaceTest, F11FromAFullScreenStartOpensTheRememberedWindow) {
    if (!VirtualX::Available()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    if (!TestSupport::HaveProgram("/usr/bin/openbox")) GTEST_SKIP() << "openbox is not installed";
    TempDir dir;
    VirtualX x(dir.Path(), 1024, 768, true);
    ASSERT_TRUE(x.Ready()) << ReadText(dir.File("xvfb.err")) << ReadText(dir.File("openbox.err"));
    const WindowPlace remembered{52, 90, 800, 560};
    const WindowPlace screen{0, 0, 1024, 768};
    struct Case {
        const char* name;
        const char* file;                 // window.conf's text
        std::vector<std::string> args;    // besides the full-screen start
        std::optional<WindowPlace> want;  // the window F11 gives; none: the default one
    };
    const Case cases[] = {
        {"kept", "x = 52\ny = 90\nwidth = 800\nheight = 560\n", {}, remembered},
        {"display", "x = 52\ny = 90\nwidth = 800\nheight = 560\n", {"--display", "0"}, std::nullopt},
        {"scale", "x = 52\ny = 90\nwidth = 800\nheight = 560\n", {"--scale", "1"}, std::nullopt},
        {"gone", "x = 2000\ny = 90\nwidth = 800\nheight = 560\n", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string state = dir.File(std::string(c.name) + "-state");
        std::filesystem::create_directories(state + "/lumaris");
        TestSupport::WriteText(state + "/lumaris/window.conf", c.file);
        Background& game = x.Start(Exe, c.args, {"XDG_STATE_HOME=" + state}, c.name);
        const std::string err = dir.File(std::string(c.name) + ".err");
        ASSERT_TRUE(WaitFor([&] { return x.PlaceOf(Title) == screen; }, StartSeconds))
            << Describe(x.PlaceOf(Title)) << ReadText(err);
        x.Focus(Title);
        ASSERT_TRUE(x.Key("F11"));
        std::optional<WindowPlace> window;
        WaitFor(
            [&] {
                window = SettledPlace(x, ChangeSeconds);
                return window && !(*window == screen);
            },
            ChangeSeconds);
        ASSERT_TRUE(window) << ReadText(err);
        if (c.want) {
            EXPECT_TRUE(*window == *c.want) << Describe(window);
        } else {
            EXPECT_EQ(window->width, 640) << Describe(window);
            EXPECT_EQ(window->height, 480) << Describe(window);
        }
        x.Focus(Title);
        ASSERT_TRUE(x.Key("Escape"));
        EXPECT_EQ(game.Wait(ChangeSeconds), 0) << ReadText(err);
        EXPECT_EQ(ReadText(err), "");
        EXPECT_FALSE(x.PlaceOf(Title)) << "the window is gone before the next case";
    }
}

// The first column from the left of the window's area that is not all black.
int FirstLitColumn(const TestSupport::RgbImage& screen, const WindowPlace& window) {
    for (int x = window.x; x < window.x + window.width; ++x)
        for (int y = window.y; y < window.y + window.height; ++y) {
            const uint8_t* p = &screen.rgb[(size_t(y) * screen.width + x) * 3];
            if (p[0] != 0 || p[1] != 0 || p[2] != 0) return x - window.x;
        }
    return window.width;
}

// Maximised, the window fills the desktop and the picture fits it with its
// proportions, bars at the sides; the window ends maximised, which is no
// place to open at: the remembered place stays as it was.
TEST(SdlWindowPlaceTest, AMaximisedWindowFitsThePictureAndLeavesTheRememberedPlace) {
    if (!VirtualX::Available()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    if (!TestSupport::HaveProgram("/usr/bin/openbox")) GTEST_SKIP() << "openbox is not installed";
    TempDir dir;
    VirtualX x(dir.Path(), 1024, 768, true);
    ASSERT_TRUE(x.Ready()) << ReadText(dir.File("xvfb.err")) << ReadText(dir.File("openbox.err"));
    const std::string file = dir.File("state/lumaris/window.conf");
    const std::string kept = "x = 52\ny = 90\nwidth = 800\nheight = 560\n";
    std::filesystem::create_directories(dir.File("state/lumaris"));
    TestSupport::WriteText(file, kept);
    Background& game = x.Start(Exe, {"--window"}, {"XDG_STATE_HOME=" + dir.File("state")}, "game");
    std::optional<WindowPlace> opened = SettledPlace(x, StartSeconds);
    ASSERT_TRUE(opened && *opened == (WindowPlace{52, 90, 800, 560})) << Describe(opened);

    ASSERT_TRUE(x.Maximise(Title));
    std::optional<WindowPlace> maximised;
    ASSERT_TRUE(WaitFor(
        [&] {
            maximised = SettledPlace(x, ChangeSeconds);
            return maximised && maximised->width == 1024 && maximised->height > 700;
        },
        ChangeSeconds))
        << Describe(maximised);
    // Wider than 4:3: the picture is as tall as the window, centred.
    const int bar = (maximised->width - maximised->height * 4 / 3) / 2;
    int lit = 0;
    WaitFor(
        [&] {
            lit = FirstLitColumn(x.Grab(), *maximised);
            return std::abs(lit - bar) <= 1;
        },
        ChangeSeconds);
    EXPECT_NEAR(lit, bar, 1) << Describe(maximised);

    x.Focus(Title);
    ASSERT_TRUE(x.Key("Escape"));
    ASSERT_EQ(game.Wait(ChangeSeconds), 0) << ReadText(dir.File("game.err"));
    EXPECT_EQ(ReadText(file), kept);
}

// A state file from a display that is gone opens the default window; a
// state folder that cannot be written loses the place with one note and
// keeps the exit status.
TEST(SdlWindowPlaceTest, APlaceOffTheDisplayOrAFolderThatCannotBeWrittenChangesNothingElse) {
    if (!VirtualX::Available()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    if (!TestSupport::HaveProgram("/usr/bin/openbox")) GTEST_SKIP() << "openbox is not installed";
    TempDir dir;
    VirtualX x(dir.Path(), 1024, 768, true);
    ASSERT_TRUE(x.Ready()) << ReadText(dir.File("xvfb.err")) << ReadText(dir.File("openbox.err"));
    // A file where the folder should be: nothing can be written under it.
    TestSupport::WriteText(dir.File("blocked"), "");
    std::filesystem::create_directories(dir.File("gone/lumaris"));
    TestSupport::WriteText(dir.File("gone/lumaris/window.conf"), "x = 2000\ny = 100\nwidth = 800\nheight = 600\n");
    struct Case {
        const char* state;
        const char* err;  // what stderr must start with; empty: nothing
    };
    const Case cases[] = {
        {"gone", ""},
        {"blocked", "lumaris: the window's place is not remembered: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Background& game = x.Start(Exe, {"--window"}, {"XDG_STATE_HOME=" + dir.File(c.state)}, c.state);
        std::optional<WindowPlace> opened = SettledPlace(x, StartSeconds);
        ASSERT_TRUE(opened) << ReadText(dir.File(std::string(c.state) + ".err"));
        EXPECT_EQ(opened->width, 640);
        EXPECT_EQ(opened->height, 480);
        x.Focus(Title);
        ASSERT_TRUE(x.Key("Escape"));
        EXPECT_EQ(game.Wait(ChangeSeconds), 0);
        std::string err = ReadText(dir.File(std::string(c.state) + ".err"));
        EXPECT_EQ(err.rfind(c.err, 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), *c.err ? 1 : 0) << err;
        EXPECT_FALSE(x.PlaceOf(Title)) << "the window is gone before the next case";
    }
}

}  // namespace

#endif
