// The desktop's own shortcuts against the game's keys, under openbox with
// Debian's stock key bindings: in full screen the game has the keyboard
// (Ctrl+Alt+Left moves the ship, Shift+Alt+Right leaves the desktop where
// it is, PrintScreen saves the game's screenshot); in a window the desktop
// keeps its shortcuts.
#include <gtest/gtest.h>

#if defined(LUMARIS_HAVE_SDL) && defined(LUMARIS_HAVE_X11)
#include <filesystem>

#include "support/GameWorld.h"
#include "support/VirtualX.h"

namespace {

using TestSupport::Background;
using TestSupport::ReadText;
using TestSupport::TempDir;
using TestSupport::VirtualX;
using TestSupport::WaitFor;
using TestSupport::XChoice;

// Presses key combinations that both the desktop and the game could take, and finds out from
// outside which of them did. A change of desktop number shows that openbox acted; the keys in the
// trace, a file in the pictures directory and the game's output show that the game did. StartGame
// brings each run to a settled focus first, since a key pressed earlier could reach the wrong
// window.
constexpr double StartSeconds = 30;
constexpr double ChangeSeconds = 20;
constexpr const char* StockBindings = "/etc/xdg/openbox/rc.xml";

size_t LineCount(const std::string& path) {
    std::string text = ReadText(path);
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The number comes without its line end, so it compares with "0"; it is "" when xdotool gives no
// answer.
std::string Desktop(const VirtualX& x) {
    std::string number;
    x.Xdotool({"get_desktop"}, &number);
    return number.substr(0, number.find('\n'));
}

bool HasFiles(const std::string& dir) {
    std::error_code ignored;
    return !std::filesystem::is_empty(dir, ignored);
}

// The stock configuration is required too, as the shortcuts tested come from it. It is a macro so
// that a skip leaves the test itself.
#define REQUIRE_STOCK_DESKTOP(x)                                                              \
    if (!VirtualX::Available() || !TestSupport::HaveProgram("/usr/bin/openbox") ||            \
        !std::filesystem::exists(StockBindings))                                              \
        GTEST_SKIP() << "Xvfb, xdotool, openbox or its stock configuration is not installed"; \
    ASSERT_TRUE((x).Ready()) << "the virtual X server or its window manager did not start"

// Starts the game, waits for its frames and gives it the focus.
Background& StartGame(VirtualX& x, const TempDir& dir, std::vector<std::string> args) {
    // Made before the game starts, because HasFiles needs a directory that exists.
    std::filesystem::create_directory(dir.File("pictures"));
    for (const char* more : {"--trace", "trace"})
        args.push_back(more == std::string("trace") ? dir.File("trace") : more);
    Background& game = x.Start(LUMARIS_EXE, args, {"XDG_PICTURES_DIR=" + dir.File("pictures")}, "game");
    // EXPECT and not ASSERT: ASSERT returns without a value, which a function returning a
    // reference cannot do.
    EXPECT_TRUE(WaitFor([&] { return LineCount(dir.File("trace")) >= 30; }, StartSeconds))
        << ReadText(dir.File("game.err"));
    x.Focus("Lumaris");
    // The window manager settles the window and its focus.
    const size_t now = LineCount(dir.File("trace"));
    // Thirty more frames are about half a second at 60 a second. The result is not used, since
    // this is only a pause.
    WaitFor([&] { return LineCount(dir.File("trace")) >= now + 30; }, ChangeSeconds);
    return game;
}

TEST(SdlShortcutsTest, FullScreenKeepsTheGamesKeysFromTheDesktop) {
    TempDir dir;
    VirtualX x(dir.Path(), 1024, 768, true, XChoice{0, true});
    REQUIRE_STOCK_DESKTOP(x);
    // The later check that the desktop is still "0" means something only if it was "0" before the
    // keys.
    ASSERT_TRUE(WaitFor([&] { return Desktop(x) == "0"; }, StartSeconds)) << "the desktops are not told";
    Background& game = StartGame(x, dir, {});
    // Holding the keys for 0.4 s, about 24 frames at 60 a second, lets a frame see all three down
    // together.
    ASSERT_TRUE(x.Xdotool({"keydown", "ctrl", "keydown", "alt", "keydown", "Left", "sleep", "0.4", "keyup", "Left",
                           "keyup", "alt", "keyup", "ctrl"}));
    // Print comes last, so once its picture exists the desktop has had its chance at
    // Shift+Alt+Right.
    ASSERT_TRUE(x.Xdotool({"key", "shift+alt+Right", "sleep", "0.3", "key", "Print"}));
    EXPECT_TRUE(WaitFor([&] { return HasFiles(dir.File("pictures")); }, ChangeSeconds)) << "PrintScreen saved nothing";
    EXPECT_EQ(Desktop(x), "0") << "the desktop took Shift+Alt+Right";
    ASSERT_TRUE(x.Key("Escape"));
    EXPECT_EQ(game.Wait(ChangeSeconds), 0) << ReadText(dir.File("game.err"));
    // The trace lists held keys in an order of its own, not in the order they were pressed.
    EXPECT_NE(ReadText(dir.File("trace")).find("\"keys\":[\"Left\",\"Ctrl\",\"Alt\"]"), std::string::npos)
        << "the ship never saw Ctrl+Alt+Left";
    EXPECT_NE(ReadText(dir.File("game.out")).find("screenshot of frame"), std::string::npos);
}

TEST(SdlShortcutsTest, AWindowLeavesTheDesktopItsShortcuts) {
    TempDir dir;
    VirtualX x(dir.Path(), 1024, 768, true, XChoice{0, true});
    REQUIRE_STOCK_DESKTOP(x);
    Background& game = StartGame(x, dir, {"--window"});
    ASSERT_TRUE(x.Xdotool({"key", "ctrl+alt+Right"}));
    EXPECT_TRUE(WaitFor([&] { return Desktop(x) == "1"; }, ChangeSeconds)) << "the desktop did not get Ctrl+Alt+Right";
    // The game may be left behind on the other desktop without the keyboard, so it is stopped
    // directly and not by Escape.
    game.Stop();
}

}  // namespace
#endif
