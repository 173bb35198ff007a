// The frames' pace on a 60 Hz display and on faster ones, under Xorg's
// dummy driver (which, unlike Xvfb, claims a refresh): the game keeps 60
// frames, so 60 steps of the scene, a second, as its own clock readings in
// the trace show.
#include <gtest/gtest.h>

#if defined(LUMARIS_HAVE_SDL) && defined(LUMARIS_HAVE_X11)
#include <sstream>

#include "support/GameWorld.h"
#include "support/VirtualX.h"

namespace {

using TestSupport::ReadText;
using TestSupport::TempDir;
using TestSupport::VirtualX;
using TestSupport::XChoice;

// The first frames come while the window settles; the rate is read after them.
constexpr int SettleFrames = 40;
constexpr int Frames = 190;

// Frames a second between the settled frame and the last, by the trace's ticks.
double TraceRate(const std::string& trace) {
    std::istringstream lines(trace);
    std::string line;
    std::vector<double> ticks;
    while (std::getline(lines, line)) {
        size_t at = line.find("\"tick\":");
        if (at != std::string::npos) ticks.push_back(std::stod(line.substr(at + 7)));
    }
    if (ticks.size() <= SettleFrames + 1 || ticks.back() <= ticks[SettleFrames]) return 0;
    return (ticks.size() - 1 - SettleFrames) * 1000.0 / (ticks.back() - ticks[SettleFrames]);
}

TEST(SdlPaceTest, SixtyFramesASecondOnDisplaysOf60And144And240Hz) {
    if (!VirtualX::DummyXorgAvailable()) GTEST_SKIP() << "Xorg's dummy driver or xdotool is not installed";
    // Most displays are 60 Hz: holding them to their pace must cost no frame.
    for (double hz : {60.0, 143.88, 240.0}) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        TempDir dir;
        VirtualX x(dir.Path(), 800, 600, false, XChoice{hz});
        ASSERT_TRUE(x.Ready()) << ReadText(dir.File("xorg.log"));
        for (bool window : {true, false}) {
            SCOPED_TRACE(window ? "window" : "full screen");
            std::vector<std::string> args{"--frames", std::to_string(Frames), "--trace", dir.File("trace")};
            if (window) args.insert(args.begin(), "--window");
            auto& game = x.Start(LUMARIS_EXE, args, {}, "game");
            ASSERT_EQ(game.Wait(60), 0) << ReadText(dir.File("game.err"));
            EXPECT_NEAR(TraceRate(ReadText(dir.File("trace"))), 60, 2);
        }
    }
}

}  // namespace
#endif
