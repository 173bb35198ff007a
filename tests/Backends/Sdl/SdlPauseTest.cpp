// A paused window, as a player meets it under a window manager without a
// GPU (the picture goes straight into the window's framebuffer): resized,
// it shows the paused picture again fitted to its new size, and
// PrintScreen saves that picture at once, with no frame run meanwhile.
#include <gtest/gtest.h>

#if defined(LUMARIS_HAVE_SDL) && defined(LUMARIS_HAVE_X11)
#include <filesystem>
#include <optional>

#include "support/PngReader.h"
#include "support/VirtualX.h"

namespace {

using TestSupport::Background;
using TestSupport::ReadText;
using TestSupport::RgbImage;
using TestSupport::TempDir;
using TestSupport::VirtualX;
using TestSupport::WaitFor;
using TestSupport::WindowPlace;

constexpr double StartSeconds = 30;
constexpr double ChangeSeconds = 20;

size_t LineCount(const std::string& path) {
    std::string text = ReadText(path);
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::optional<std::string> OnlyPicture(const std::string& dir) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ignored)) return entry.path().string();
    return std::nullopt;
}

// The share of the picture's pixels that the screen shows in the window,
// each read from the middle of the place it is drawn at (the window's
// picture at a whole scale); the box of text over it ("Paused", the saved
// picture's path) differs.
double ShareShown(const RgbImage& screen, const WindowPlace& window, const RgbImage& picture) {
    const int scale = window.width / picture.width;
    size_t same = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const int sx = window.x + x * scale + scale / 2, sy = window.y + y * scale + scale / 2;
            const uint8_t* shown = &screen.rgb[(size_t(sy) * screen.width + sx) * 3];
            const uint8_t* wanted = &picture.rgb[(size_t(y) * picture.width + x) * 3];
            same += shown[0] == wanted[0] && shown[1] == wanted[1] && shown[2] == wanted[2];
        }
    return double(same) / (double(picture.width) * picture.height);
}

TEST(SdlPauseTest, APausedWindowShowsAndSavesItsPictureResizedOrNot) {
    TempDir dir;
    VirtualX x(dir.Path(), 1400, 1000, true);
    if (!VirtualX::Available()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    ASSERT_TRUE(x.Ready()) << "the virtual X server or its window manager did not start";
    std::filesystem::create_directory(dir.File("pictures"));
    Background& game = x.Start(LUMARIS_EXE, {"--window", "--trace", dir.File("trace")},
                               {"XDG_PICTURES_DIR=" + dir.File("pictures")}, "game");
    ASSERT_TRUE(WaitFor([&] { return LineCount(dir.File("trace")) >= 60; }, StartSeconds))
        << ReadText(dir.File("game.err"));
    x.Focus("Lumaris");
    ASSERT_TRUE(x.Xdotool({"key", "Pause", "sleep", "0.5"}));
    const size_t framesAtPause = LineCount(dir.File("trace"));
    ASSERT_TRUE(x.Key("Print"));
    std::optional<std::string> saved;
    EXPECT_TRUE(WaitFor([&] { return (saved = OnlyPicture(dir.File("pictures"))).has_value(); }, 3))
        << "PrintScreen saved nothing while paused";
    ASSERT_TRUE(saved);
    std::optional<RgbImage> picture;
    ASSERT_TRUE(WaitFor([&] { return (picture = TestSupport::DecodePng(ReadText(*saved))).has_value(); }, 3));
    ASSERT_EQ(picture->width, 640);

    std::optional<WindowPlace> window = x.PlaceOf("Lumaris");
    ASSERT_TRUE(window);
    EXPECT_GT(ShareShown(x.Grab(), *window, *picture), 0.6) << "the saved picture is not the one shown";

    std::string id;
    ASSERT_TRUE(x.Xdotool({"search", "--name", "^Lumaris$"}, &id));
    id = id.substr(0, id.find('\n'));
    ASSERT_TRUE(x.Xdotool({"windowsize", id, "1280", "960"}));
    ASSERT_TRUE(WaitFor(
        [&] {
            window = x.PlaceOf("Lumaris");
            return window && window->width == 1280 && window->height == 960 &&
                   ShareShown(x.Grab(), *window, *picture) > 0.6;
        },
        ChangeSeconds))
        << "the resized paused window does not show the picture";
    EXPECT_EQ(LineCount(dir.File("trace")), framesAtPause) << "frames ran while paused";

    ASSERT_TRUE(x.Key("Pause"));
    EXPECT_TRUE(WaitFor([&] { return LineCount(dir.File("trace")) > framesAtPause; }, ChangeSeconds));
    ASSERT_TRUE(x.Key("Escape"));
    EXPECT_EQ(game.Wait(ChangeSeconds), 0) << ReadText(dir.File("game.err"));
}

}  // namespace
#endif
