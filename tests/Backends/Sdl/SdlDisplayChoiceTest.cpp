// --display N on a desktop of two monitors side by side, as X sees it:
// the window and full screen land on the monitor asked for, F11 keeps to
// it, and a monitor that is not there is reported and the default used.
#include <gtest/gtest.h>

#if defined(LUMARIS_HAVE_SDL) && defined(LUMARIS_HAVE_X11)
#include <chrono>
#include <thread>

#include "support/VirtualX.h"

namespace {

using TestSupport::Background;
using TestSupport::ReadText;
using TestSupport::TempDir;
using TestSupport::VirtualX;
using TestSupport::WaitFor;
using TestSupport::WindowPlace;
using TestSupport::XChoice;

const std::string Title = "Lumaris";
// Generous: the machine may be loaded.
constexpr double StartSeconds = 30;
constexpr double ChangeSeconds = 15;
// Monitor 0 at 0,0 and monitor 1 right of it, of another size, so a window
// centred on the wrong one cannot pass for the right one.
const WindowPlace First{0, 0, 800, 600};
const WindowPlace Second{800, 0, 1024, 768};

std::string Describe(const std::optional<WindowPlace>& place) {
    if (!place) return "no window";
    return std::to_string(place->x) + "," + std::to_string(place->y) + " " + std::to_string(place->width) + "x" +
           std::to_string(place->height);
}

bool Inside(const std::optional<WindowPlace>& place, const WindowPlace& monitor) {
    return place && place->x >= monitor.x && place->y >= monitor.y &&
           place->x + place->width <= monitor.x + monitor.width &&
           place->y + place->height <= monitor.y + monitor.height;
}

// The window manager may still move a window after it shows: its place
// counts once it has stayed put for a moment and satisfies the check.
std::optional<WindowPlace> PlaceOnceSettled(const VirtualX& x, const std::function<bool(const WindowPlace&)>& wanted,
                                            double seconds) {
    std::optional<WindowPlace> place;
    WaitFor(
        [&] {
            std::optional<WindowPlace> before = x.PlaceOf(Title);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            place = x.PlaceOf(Title);
            return before && place && *before == *place && wanted(*place);
        },
        seconds);
    return place;
}

class SdlDisplayChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!VirtualX::DummyXorgAvailable()) GTEST_SKIP() << "Xorg's dummy driver or xdotool is not installed";
        if (!TestSupport::HaveProgram("/usr/bin/openbox")) GTEST_SKIP() << "openbox is not installed";
        XChoice twoMonitors;
        twoMonitors.secondWidth = Second.width;
        twoMonitors.secondHeight = Second.height;
        x_ = std::make_unique<VirtualX>(dir_.Path(), First.width, First.height, true, twoMonitors);
        ASSERT_TRUE(x_->Ready()) << ReadText(dir_.File("xorg.log")) << ReadText(dir_.File("openbox.err"));
    }

    TempDir dir_;
    std::unique_ptr<VirtualX> x_;
};

TEST_F(SdlDisplayChoiceTest, AWindowOpensOnTheMonitorAskedForOrTheDefaultOne) {
    struct Case {
        std::vector<std::string> args;
        WindowPlace monitor;
        std::string reported;  // on standard error; empty: nothing
    };
    const Case cases[] = {
        {{"--window", "--display", "1"}, Second, ""},
        {{"--window"}, First, ""},
        {{"--window", "--display", "2"}, First, "there is no display 2 (this desktop has 2, numbered from 0)"},
    };
    for (size_t n = 0; n < std::size(cases); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.args.back());
        // Each run a window place of its own: a remembered one would win over the default.
        const std::vector<std::string> env{"XDG_STATE_HOME=" + dir_.File("state" + std::to_string(n))};
        Background& game = x_->Start(LUMARIS_EXE, c.args, env, "game");
        std::optional<WindowPlace> place = PlaceOnceSettled(
            *x_, [&](const WindowPlace& p) { return Inside(p, c.monitor); }, StartSeconds);
        EXPECT_TRUE(Inside(place, c.monitor)) << Describe(place) << "\n" << ReadText(dir_.File("game.err"));
        x_->Focus(Title);
        x_->Key("Escape");
        EXPECT_EQ(game.Wait(ChangeSeconds), 0) << ReadText(dir_.File("game.err"));
        std::string err = ReadText(dir_.File("game.err"));
        if (c.reported.empty())
            EXPECT_EQ(err.find("display"), std::string::npos) << err;
        else
            EXPECT_NE(err.find(c.reported), std::string::npos) << err;
    }
}

TEST_F(SdlDisplayChoiceTest, FullScreenFillsTheMonitorAskedForAndF11KeepsToIt) {
    Background& game = x_->Start(LUMARIS_EXE, {"--display", "1"}, {}, "game");
    auto whole = [](const WindowPlace& p) { return p == Second; };
    std::optional<WindowPlace> full = PlaceOnceSettled(*x_, whole, StartSeconds);
    ASSERT_EQ(full, Second) << Describe(full) << "\n" << ReadText(dir_.File("game.err"));
    // The picture is on that monitor: its centre shows the game, not black.
    TestSupport::RgbImage screen = x_->Grab();
    const uint8_t* centre = &screen.rgb[(size_t(Second.height / 2) * screen.width + Second.x + Second.width / 2) * 3];
    EXPECT_GT(centre[0] + centre[1] + centre[2], 0);

    x_->Focus(Title);
    x_->Key("F11");
    std::optional<WindowPlace> window = PlaceOnceSettled(
        *x_, [](const WindowPlace& p) { return Inside(p, Second) && !(p == Second); }, ChangeSeconds);
    EXPECT_TRUE(Inside(window, Second) && !(*window == Second)) << Describe(window);

    x_->Focus(Title);
    x_->Key("F11");
    full = PlaceOnceSettled(*x_, whole, ChangeSeconds);
    EXPECT_EQ(full, Second) << Describe(full);
    x_->Focus(Title);
    x_->Key("Escape");
    EXPECT_EQ(game.Wait(ChangeSeconds), 0) << ReadText(dir_.File("game.err"));
}

}  // namespace
#endif
