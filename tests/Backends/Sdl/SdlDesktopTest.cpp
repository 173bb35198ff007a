// The window as a player uses it, on a virtual X server of the test's own
// with real key presses: F11 to full screen and back, PrintScreen, Pause and
// the lines over the picture, and what each scaling choice puts on the
// screen, with and without a window manager.
#include <gtest/gtest.h>

#if defined(LUMARIS_HAVE_SDL) && defined(LUMARIS_HAVE_X11)
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "Formats/BmpFault.h"
#include "Platform/PictureScaling.h"
#include "support/GameWorld.h"
#include "support/VirtualX.h"

namespace {

using TestSupport::Background;
using TestSupport::ReadText;
using TestSupport::RgbImage;
using TestSupport::TempDir;
using TestSupport::VirtualX;
using TestSupport::WaitFor;
using TestSupport::WindowPlace;

const std::string Exe = LUMARIS_EXE;
const std::string Title = "Lumaris";
// Generous: the machine may be loaded.
constexpr double StartSeconds = 30;
constexpr double ChangeSeconds = 15;

size_t LineCount(const std::string& path) {
    std::string text = ReadText(path);
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::string Line(const std::string& text, uint64_t number) {
    std::istringstream lines(text);
    std::string line;
    for (uint64_t n = 1; std::getline(lines, line); ++n)
        if (n == number) return line;
    return {};
}

struct PictureCheck {
    size_t blackInside = 0;  // on the picture's outermost rows and columns
    size_t litOutside = 0;   // on the bars around it
    size_t blocks = 0;       // 2 x 2 blocks inside the picture
    size_t blocksOfOneColour = 0;
};

bool IsBlack(const RgbImage& image, int x, int y) {
    const uint8_t* p = &image.rgb[(size_t(y) * image.width + x) * 3];
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

bool SameColour(const RgbImage& image, int x1, int y1, int x2, int y2) {
    const uint8_t* a = &image.rgb[(size_t(y1) * image.width + x1) * 3];
    const uint8_t* b = &image.rgb[(size_t(y2) * image.width + x2) * 3];
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// The background has no black pixel, so the picture is where nothing is black.
PictureCheck CheckPicture(const RgbImage& screen, const WindowPlace& area, const WindowPlace& picture) {
    PictureCheck check;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) {
            bool inside =
                x >= picture.x && x < picture.x + picture.width && y >= picture.y && y < picture.y + picture.height;
            bool edge = x == picture.x || x == picture.x + picture.width - 1 || y == picture.y ||
                        y == picture.y + picture.height - 1;
            if (!inside && !IsBlack(screen, x, y)) ++check.litOutside;
            if (inside && edge && IsBlack(screen, x, y)) ++check.blackInside;
        }
    for (int y = picture.y; y + 1 < picture.y + picture.height; y += 2)
        for (int x = picture.x; x + 1 < picture.x + picture.width; x += 2) {
            ++check.blocks;
            if (SameColour(screen, x, y, x + 1, y) && SameColour(screen, x, y, x, y + 1) &&
                SameColour(screen, x, y, x + 1, y + 1))
                ++check.blocksOfOneColour;
        }
    return check;
}

// The screen once the picture has settled there after a change of size
// (the next frames draw it), or as it is when the time is up.
PictureCheck SettledPicture(const VirtualX& x, const WindowPlace& area, const WindowPlace& picture) {
    PictureCheck check;
    WaitFor(
        [&] {
            check = CheckPicture(x.Grab(), area, picture);
            return check.blackInside == 0 && check.litOutside == 0;
        },
        ChangeSeconds);
    return check;
}

TEST(SdlDesktopTest, F11SwitchesToFullScreenAndBackAndPrintScreenSavesTheShownFrame) {
    if (!VirtualX::Available()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    if (!TestSupport::HaveProgram("/usr/bin/openbox")) GTEST_SKIP() << "openbox is not installed";
    TempDir dir;
    std::filesystem::create_directory(dir.File("pictures"));
    VirtualX x(dir.Path(), 1024, 768, true);
    ASSERT_TRUE(x.Ready()) << ReadText(dir.File("xvfb.err")) << ReadText(dir.File("openbox.err"));
    std::string trace = dir.File("trace");
    Background& game = x.Start(Exe, {"--window", "--trace", trace, "--record", dir.File("recording")},
                               {"XDG_PICTURES_DIR=" + dir.File("pictures")}, "lumaris");
    std::optional<WindowPlace> window;
    ASSERT_TRUE(WaitFor([&] { return LineCount(trace) >= 20 && (window = x.PlaceOf(Title)); }, StartSeconds))
        << x.Display() << ": " << LineCount(trace) << " frames, " << (window ? "a" : "no") << " window; "
        << ReadText(dir.File("lumaris.err"));
    // The window manager may still move the window after it first shows:
    // its place counts once it has stayed put for a moment.
    ASSERT_TRUE(WaitFor(
        [&] {
            std::optional<WindowPlace> before = x.PlaceOf(Title);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            window = x.PlaceOf(Title);
            return before && window && *before == *window;
        },
        ChangeSeconds));
    EXPECT_EQ(window->width, 640);
    EXPECT_EQ(window->height, 480);
    x.Focus(Title);

    const WindowPlace screen{0, 0, 1024, 768};
    ASSERT_TRUE(x.Key("F11"));
    EXPECT_TRUE(WaitFor([&] { return x.PlaceOf(Title) == screen; }, ChangeSeconds)) << "full screen";
    size_t framesBefore = LineCount(trace);
    EXPECT_TRUE(WaitFor([&] { return LineCount(trace) > framesBefore + 10; }, ChangeSeconds)) << "frames go on";
    PictureCheck full = SettledPicture(x, screen, screen);
    EXPECT_EQ(full.blackInside, 0u) << "the picture fills a display of its proportions";

    ASSERT_TRUE(x.Key("F11"));
    EXPECT_TRUE(WaitFor([&] { return x.PlaceOf(Title) == window; }, ChangeSeconds))
        << "back at " << x.PlaceOf(Title).value_or(WindowPlace{}).x << "," << x.PlaceOf(Title).value_or(WindowPlace{}).y
        << " " << x.PlaceOf(Title).value_or(WindowPlace{}).width << "x"
        << x.PlaceOf(Title).value_or(WindowPlace{}).height;

    // Moving and firing, so the frame saved shows more than the background;
    // the keys go to the game even if the window manager moved the focus.
    x.Focus(Title);
    ASSERT_TRUE(x.Xdotool({"keydown", "Right", "keydown", "ctrl"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(x.Key("Print"));
    std::smatch saved;
    const std::regex savedLine(R"(screenshot of frame (\d+) saved to (\S+))");
    std::string out;
    EXPECT_TRUE(WaitFor(
        [&] {
            out = ReadText(dir.File("lumaris.out"));
            return std::regex_search(out, saved, savedLine);
        },
        ChangeSeconds));
    ASSERT_TRUE(x.Xdotool({"keyup", "ctrl", "keyup", "Right"}));
    ASSERT_TRUE(x.Key("Escape"));
    ASSERT_EQ(game.Wait(ChangeSeconds), 0) << ReadText(dir.File("lumaris.err"));
    ASSERT_EQ(saved.size(), 3u) << ReadText(dir.File("lumaris.out"));
    uint64_t n = std::stoull(saved[1].str());
    std::string shown = ReadText(trace);
    EXPECT_NE(Line(shown, n).find("\"Ctrl\""), std::string::npos) << "Ctrl was held for the shot";

    // The recording replayed headless: the scene ran on through both
    // switches as if nothing had happened, and the screenshot is exactly
    // the frame of that number.
    std::string frameText = std::to_string(n);
    TestSupport::ProcessResult headless = TestSupport::RunProcess(
        Exe, {"--headless", "--input", dir.File("recording"), "--trace", dir.File("replay.trace"), "--capture",
              dir.File("replay"), "--capture-frames", frameText});
    ASSERT_EQ(headless.status, 0) << headless.err;
    EXPECT_TRUE(shown == ReadText(dir.File("replay.trace"))) << "the scene differs";
    std::string path = saved[2].str();
    EXPECT_EQ(path.rfind(dir.File("pictures/lumaris-"), 0), 0u) << path;
    std::optional<RgbImage> shot = TestSupport::ReadPng(path);
    ASSERT_TRUE(shot) << path;
    EXPECT_EQ(shot->width, 640);
    EXPECT_EQ(shot->height, 480);
    char name[32];
    std::snprintf(name, sizeof name, "/%06llu.png", static_cast<unsigned long long>(n));
    std::optional<RgbImage> expected = TestSupport::ReadPng(dir.File("replay") + name);
    ASSERT_TRUE(expected) << "frame " << n;
    EXPECT_TRUE(shot->rgb == expected->rgb) << "frame " << n << " differs";
}

// Where the screen's window differs from a frame: the bounds of the pixels
// that differ, and how many do.
struct Difference {
    int left = 0, top = 0, right = -1, bottom = -1;
    size_t pixels = 0;
    int Height() const { return bottom - top + 1; }
};

Difference DifferenceFrom(const RgbImage& screen, const WindowPlace& window, const RgbImage& frame) {
    Difference d{frame.width, frame.height};
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const uint8_t* shown = &screen.rgb[(size_t(window.y + y) * screen.width + window.x + x) * 3];
            const uint8_t* drawn = &frame.rgb[(size_t(y) * frame.width + x) * 3];
            if (std::equal(shown, shown + 3, drawn)) continue;
            ++d.pixels;
            d.left = std::min(d.left, x), d.right = std::max(d.right, x);
            d.top = std::min(d.top, y), d.bottom = std::max(d.bottom, y);
        }
    return d;
}

// Pause stops the frames until Pause again, with "Paused" over the picture;
// a round's end adds its lines. Both are on the screen only: the window
// shows the frame the game drew (the same run headless, frame by frame)
// but for a box of text in the middle.
TEST(SdlDesktopTest, PauseAndARoundsEndShowTheirLinesOverThePictureOnly) {
    if (!VirtualX::Available()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    if (!TestSupport::HaveProgram("/usr/bin/openbox")) GTEST_SKIP() << "openbox is not installed";
    TempDir dir;
    VirtualX x(dir.Path(), 1024, 768, true);
    ASSERT_TRUE(x.Ready()) << ReadText(dir.File("xvfb.err")) << ReadText(dir.File("openbox.err"));
    // All three weapons: the enemy is gone by frame 100, and the round over.
    TestSupport::WriteText(dir.File("keys"), "40 -\n100 Ctrl+Alt+Shift\n100000 -\n");
    const std::string trace = dir.File("trace");
    Background& game = x.Start(Exe, {"--window", "--input", dir.File("keys"), "--trace", trace}, {}, "lumaris");
    const std::string err = dir.File("lumaris.err");
    ASSERT_TRUE(WaitFor([&] { return LineCount(trace) >= 20 && x.PlaceOf(Title); }, StartSeconds)) << ReadText(err);
    x.Focus(Title);

    // Pressed once the trace has this many frames: where it stops, and what shows.
    auto pauseAfter = [&](size_t frames, size_t& stoppedAt, RgbImage& shown, WindowPlace& window) {
        EXPECT_TRUE(WaitFor([&] { return LineCount(trace) >= frames; }, StartSeconds)) << ReadText(err);
        ASSERT_TRUE(x.Key("Pause"));
        ASSERT_TRUE(WaitFor(
            [&] {
                size_t before = LineCount(trace);
                std::this_thread::sleep_for(std::chrono::milliseconds(600));
                stoppedAt = LineCount(trace);
                return stoppedAt == before;
            },
            ChangeSeconds))
            << "the frames go on";
        window = x.PlaceOf(Title).value_or(WindowPlace{});
        shown = x.Grab();
        ASSERT_TRUE(x.Key("Pause"));
        EXPECT_TRUE(WaitFor([&] { return LineCount(trace) > stoppedAt + 10; }, ChangeSeconds)) << "Pause again goes on";
    };
    size_t during = 0, over = 0;
    RgbImage shownDuring, shownOver;
    WindowPlace windowDuring, windowOver;
    pauseAfter(30, during, shownDuring, windowDuring);
    pauseAfter(160, over, shownOver, windowOver);
    ASSERT_TRUE(x.Key("Escape"));
    ASSERT_EQ(game.Wait(ChangeSeconds), 0) << ReadText(err);
    ASSERT_EQ(windowDuring.width, 640);
    ASSERT_EQ(windowOver.width, 640);

    const std::string frames = std::to_string(during) + "," + std::to_string(over);
    TestSupport::ProcessResult headless =
        TestSupport::RunProcess(Exe, {"--headless", "--input", dir.File("keys"), "--frames", std::to_string(over),
                                      "--capture", dir.File("frames"), "--capture-frames", frames});
    ASSERT_EQ(headless.status, 0) << headless.err;
    auto frame = [&](size_t n) {
        char name[32];
        std::snprintf(name, sizeof name, "/%06zu.png", n);
        return TestSupport::ReadPng(dir.File("frames") + name).value_or(RgbImage{});
    };
    const Difference paused = DifferenceFrom(shownDuring, windowDuring, frame(during));
    const Difference ended = DifferenceFrom(shownOver, windowOver, frame(over));
    for (const Difference& d : {paused, ended}) {
        SCOPED_TRACE(d.pixels);
        EXPECT_GT(d.pixels, 500u) << "no text";
        // A box in the middle of the picture; the rest is the frame itself.
        EXPECT_NEAR(d.left + d.right, 639, 2) << d.left << " to " << d.right;
        EXPECT_NEAR(d.top + d.bottom, 479, 2) << d.top << " to " << d.bottom;
        EXPECT_LT(d.right - d.left, 600);
    }
    // "Paused", then "Enemy destroyed" and "Enter: play again   Esc: quit".
    EXPECT_GE(ended.Height(), 2 * paused.Height()) << paused.Height() << " and " << ended.Height() << " rows";
}

// At twice the size, sharp pixels make every 2 x 2 block one colour; smooth
// ones blend many (the background's gentle gradients leave about half alike).
enum class Pixels { Sharp, Smooth, AnyScale };

TEST(SdlDesktopTest, EachScalingChoiceShowsThePictureAtItsSize) {
    if (!VirtualX::Available()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    struct Case {
        const char* what;
        int screenWidth, screenHeight;
        std::vector<std::string> args;
        WindowPlace window;   // where the window must be
        WindowPlace picture;  // and the picture in it, on the screen
        Pixels pixels;
        std::optional<WindowPlace> afterF11 = std::nullopt;   // the window F11 then gives
        std::optional<WindowPlace> resizedTo = std::nullopt;  // the window resized so, by another client
    };
    const Case cases[] = {
        {"a window at twice the size, sharp",
         1600,
         1200,
         {"--window", "--scale", "2"},
         {160, 120, 1280, 960},
         {160, 120, 1280, 960},
         Pixels::Sharp},
        {"a window at twice the size, smooth",
         1600,
         1200,
         {"--window", "--scale=2", "--scale-filter", "linear"},
         {160, 120, 1280, 960},
         {160, 120, 1280, 960},
         Pixels::Smooth},
        {"full screen with no window manager, letterboxed",
         1280,
         800,
         {},
         {0, 0, 1280, 800},
         {107, 0, 1066, 800},
         Pixels::AnyScale,
         WindowPlace{320, 160, 640, 480}},
        {"full screen in whole multiples",
         1280,
         800,
         {"--integer-scale"},
         {0, 0, 1280, 800},
         {320, 160, 640, 480},
         Pixels::AnyScale},
        {"a window resized wider: the picture fits its height, bars at the sides",
         1600,
         1200,
         {"--window", "--scale", "1"},
         {480, 360, 640, 480},
         {480, 360, 640, 480},
         Pixels::AnyScale,
         std::nullopt,
         WindowPlace{480, 360, 1000, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        VirtualX x(dir.Path(), c.screenWidth, c.screenHeight, false);
        ASSERT_TRUE(x.Ready()) << ReadText(dir.File("xvfb.err"));
        std::string trace = dir.File("trace");
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--trace", trace});
        Background& game = x.Start(Exe, args, {}, "lumaris");
        std::optional<WindowPlace> window;
        EXPECT_TRUE(
            WaitFor([&] { return LineCount(trace) >= 20 && (window = x.PlaceOf(Title)) == c.window; }, StartSeconds))
            << window.value_or(WindowPlace{}).x << "," << window.value_or(WindowPlace{}).y << " "
            << window.value_or(WindowPlace{}).width << "x" << window.value_or(WindowPlace{}).height;
        PictureCheck check = SettledPicture(x, c.window, c.picture);
        EXPECT_EQ(check.blackInside, 0u);
        EXPECT_EQ(check.litOutside, 0u);
        if (c.pixels == Pixels::Sharp) {
            EXPECT_EQ(check.blocksOfOneColour, check.blocks);
        }
        if (c.pixels == Pixels::Smooth) {
            EXPECT_LT(check.blocksOfOneColour, check.blocks * 9 / 10);
        }
        x.Focus(Title);
        if (c.resizedTo) {
            std::string id;
            ASSERT_TRUE(x.Xdotool({"search", "--name", "^Lumaris$"}, &id));
            id = id.substr(0, id.find('\n'));
            ASSERT_TRUE(
                x.Xdotool({"windowsize", id, std::to_string(c.resizedTo->width), std::to_string(c.resizedTo->height)}));
            EXPECT_TRUE(WaitFor([&] { return x.PlaceOf(Title) == c.resizedTo; }, ChangeSeconds));
            Platform::Rect fit = Platform::PictureRect(c.resizedTo->width, c.resizedTo->height, 640, 480, false);
            WindowPlace picture{c.resizedTo->x + fit.x, c.resizedTo->y + fit.y, fit.w, fit.h};
            PictureCheck resized = SettledPicture(x, *c.resizedTo, picture);
            EXPECT_EQ(resized.blackInside, 0u) << "the picture does not fill its place";
            EXPECT_EQ(resized.litOutside, 0u) << "the picture spills over its bars";
        }
        if (c.afterF11) {
            ASSERT_TRUE(x.Key("F11"));
            EXPECT_TRUE(WaitFor([&] { return x.PlaceOf(Title) == c.afterF11; }, ChangeSeconds));
            EXPECT_EQ(SettledPicture(x, *c.afterF11, *c.afterF11).blackInside, 0u);
            ASSERT_TRUE(x.Key("F11"));
            EXPECT_TRUE(WaitFor([&] { return x.PlaceOf(Title) == c.window; }, ChangeSeconds)) << "full screen again";
        }
        ASSERT_TRUE(x.Key("Escape"));
        EXPECT_EQ(game.Wait(ChangeSeconds), 0) << ReadText(dir.File("lumaris.err"));
    }
}

// Without a GPU: a deep-colour screen shows the game, and a colour-map one
// says in words why it cannot, in the box a player started from a desktop
// sees (its text is echoed on standard error as shown: the program's
// message, then the cause).
TEST(SdlDesktopTest, ATrueColourDisplayOfAnyDepthShowsTheGameAndAColourMapOneSaysWhy) {
    if (!VirtualX::Available()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    if (!TestSupport::HaveProgram("/usr/bin/openbox")) GTEST_SKIP() << "openbox is not installed";
    struct Case {
        int depth;
        bool shows;
    };
    for (const Case& c : {Case{30, true}, Case{8, false}}) {
        SCOPED_TRACE(c.depth);
        TempDir dir;
        TestSupport::XChoice choice;
        choice.depth = c.depth;
        // The box is found as the window with the focus, which needs a window manager.
        VirtualX x(dir.Path(), 800, 600, !c.shows, choice);
        ASSERT_TRUE(x.Ready()) << ReadText(dir.File("xvfb.err"));
        std::string trace = dir.File("trace");
        Background& game = x.Start(Exe, {"--window", "--trace", trace}, {}, "lumaris");
        if (!c.shows) {
            std::string box;
            auto boxShown = [&] { return x.Xdotool({"getactivewindow", "getwindowname"}, &box) && box == "Error\n"; };
            ASSERT_TRUE(WaitFor(boxShown, StartSeconds)) << ReadText(dir.File("lumaris.err"));
            const std::string shown =
                "Error: 640 x 480 x 24bit 모드 실패\n"
                "lumaris: The display has 8 bits a pixel, and the game needs true colour (24 bits or more). Nothing "
                "can be shown on this display, so the program ends.\n";
            const std::string err = ReadText(dir.File("lumaris.err"));
            EXPECT_NE(err.find(shown), std::string::npos) << err;
            EXPECT_EQ(err.find("bits a pixel"), err.rfind("bits a pixel")) << "said once: " << err;
            ASSERT_TRUE(x.Key("Return"));
            EXPECT_EQ(game.Wait(ChangeSeconds), 1) << "a run that showed an error";
            EXPECT_EQ(LineCount(trace), 0u);
            continue;
        }
        std::optional<WindowPlace> window;
        ASSERT_TRUE(WaitFor([&] { return LineCount(trace) >= 20 && (window = x.PlaceOf(Title)); }, StartSeconds))
            << LineCount(trace) << " frames; " << ReadText(dir.File("lumaris.err"));
        // The background has no black pixel: every one of the window's shows the picture.
        PictureCheck check = SettledPicture(x, *window, *window);
        EXPECT_EQ(check.blackInside, 0u) << ReadText(dir.File("lumaris.err"));
        EXPECT_EQ(check.blocksOfOneColour < check.blocks, true) << "a picture, not a fill";
    }
}

// A bitmap cut short: the box shows the program's message with the cause
// under it, standard error gets both, and once the box is closed the start
// that failed waits for Esc in an ordinary window instead of a black full
// screen.
TEST(SdlDesktopTest, ABrokenBitmapExplainsItselfAndTheFailedStartWaitsInAnOrdinaryWindow) {
    if (!VirtualX::Available()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    if (!TestSupport::HaveProgram("/usr/bin/openbox")) GTEST_SKIP() << "openbox is not installed";
    TempDir dir;
    namespace fs = std::filesystem;
    const fs::path built = fs::path(Exe).parent_path();
    TestSupport::CopyProgram(dir.Path(), {"Test2.BMP"});
    std::string sheet = ReadText((built / "Test1.BMP").string());
    std::ofstream(dir.File("Test1.BMP"), std::ios::binary) << sheet.substr(0, 3000);
    VirtualX x(dir.Path(), 1024, 768, true);
    ASSERT_TRUE(x.Ready()) << ReadText(dir.File("xvfb.err")) << ReadText(dir.File("openbox.err"));
    Background& game = x.Start(dir.File("lumaris"), {}, {}, "lumaris");

    // SDL's box names itself in UTF-8 only, which a search by name misses:
    // it is the window with the focus.
    std::string box;
    auto boxShown = [&] { return x.Xdotool({"getactivewindow", "getwindowname"}, &box) && box == "Error\n"; };
    ASSERT_TRUE(WaitFor(boxShown, StartSeconds)) << ReadText(dir.File("lumaris.err"));
    const std::string err = ReadText(dir.File("lumaris.err"));
    EXPECT_NE(err.find("Error: Unable to load bitmap " + dir.File("Test1.BMP") + "\n"), std::string::npos) << err;
    EXPECT_NE(err.find("lumaris: Test1.BMP is cut short: 3,000 of " +
                       Platform::WithThousands(static_cast<unsigned long long>(sheet.size())) + " bytes."),
              std::string::npos)
        << err;

    ASSERT_TRUE(x.Key("Return"));
    std::optional<WindowPlace> window;
    EXPECT_TRUE(WaitFor(
        [&] {
            window = x.PlaceOf(Title);
            return !boxShown() && window && window->width == 640 && window->height == 480;
        },
        ChangeSeconds))
        << "an ordinary window, not the whole screen";
    x.Focus(Title);
    ASSERT_TRUE(x.Key("Escape"));
    EXPECT_EQ(game.Wait(ChangeSeconds), std::optional<int>(1)) << "a run that showed an error";
}

}  // namespace
#endif
