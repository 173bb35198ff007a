// A trace alone determines its run: replaying its keys and clock readings
// reaches the state of every frame it shows. On the virtual clock a frame's
// readings are one value; on a window's real clock they may not be, and the
// trace then lists them all.
#include <gtest/gtest.h>

#include "support/HeadlessSession.h"

namespace {

using TestSupport::ScriptOfTrace;
using TestSupport::Session;

// Frames as a window's clock reads them: the ship's later readings a
// millisecond after the frame's own in every third frame.
std::string WindowClockRun() {
    const char* keys[] = {"Right+Alt", "Up+Shift", "Left+Ctrl", "Down+Alt+Shift", "-"};
    std::string script;
    for (uint32_t n = 0; n < 150; ++n) {
        const uint32_t tick = 5000 + 17 * n;
        script += "1 " + std::string(keys[n / 30]) + " @" + std::to_string(tick);
        if (n % 3 == 0) script += "," + std::to_string(tick) + "," + std::to_string(tick + 1);
        script += "\n";
    }
    return script;
}

TEST(TraceReplayTest, ATracesKeysAndReadingsReachTheSameStateInEveryFrame) {
    Session session;
    const TestSupport::Outcome window = session.Play(WindowClockRun());
    ASSERT_EQ(window.status, 0);
    EXPECT_NE(window.trace.find("\"tick\":5000,\"ticks\":[5000,5000,5001],"), std::string::npos) << "listed";
    EXPECT_NE(window.trace.find("{\"frame\":2,\"tick\":5017,\"seed\""), std::string::npos) << "one value: none";

    const std::string script = ScriptOfTrace(window.trace);
    const TestSupport::Outcome replay = session.Play(script);
    ASSERT_EQ(replay.status, 0);
    EXPECT_TRUE(replay.trace == window.trace) << "the trace's own replay goes another way";

    // Without the readings after the first, the ship's animation clock goes
    // astray: what a trace without them missed.
    std::string firstOnly;
    for (const std::string& line : TestSupport::SplitLines(script)) firstOnly += line.substr(0, line.find(',')) + "\n";
    EXPECT_FALSE(session.Play(firstOnly).trace == window.trace);
}

}  // namespace
