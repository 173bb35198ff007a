// The frames' pace against displays of every refresh, on a fake clock: a
// present that waits for vsync ends at the display's next refresh.
#include <gtest/gtest.h>

#ifdef LUMARIS_HAVE_SDL
#include <cmath>
#include <cstdint>

#include "Platform/FramePacer.h"

namespace {

using Platform::FramePacer;
using Platform::PaceOfDisplay;
using Platform::PacerClock;

constexpr uint64_t Second = 1'000'000'000;  // the fake clock counts nanoseconds

class FakeClock final : public PacerClock {
public:
    uint64_t Now() override { return now; }
    uint64_t Frequency() override { return Second; }
    void SleepUntil(uint64_t when) override {
        if (when > now) now = when;
    }
    uint64_t now = 12345;
};

struct Display {
    double trueHz = 60;  // how often it really refreshes
    int claimedHz = 60;  // what it says it does
    bool vsyncClaimed = true;
    bool vsyncWaits = true;  // a present really waits for the next refresh
};

// Frames shown in ten seconds of the frame loop, each costing 2 ms of work.
uint64_t FramesInTenSeconds(const Display& display, int32_t pace) {
    FakeClock clock;
    FramePacer pacer(clock);
    pacer.Start(display.vsyncClaimed, display.claimedHz, pace);
    const double refresh = static_cast<double>(Second) / display.trueHz;
    const uint64_t end = clock.now + 10 * Second;
    uint64_t frames = 0;
    while (clock.now < end) {
        clock.now += 2'000'000;
        pacer.WaitForTurn();
        if (display.vsyncClaimed && display.vsyncWaits)
            clock.now = static_cast<uint64_t>((std::floor(static_cast<double>(clock.now) / refresh) + 1) * refresh);
        pacer.Presented();
        ++frames;
    }
    return frames;
}

TEST(FramePacerTest, FramesKeepTheirPaceWhateverTheDisplaysRefresh) {
    struct Case {
        const char* what;
        Display display;
        int32_t pace;
        uint64_t frames;
    };
    const Case cases[] = {
        {"144 Hz with vsync", {143.88, 144, true, true}, 60, 600},
        {"240 Hz with vsync", {240, 240, true, true}, 60, 600},
        {"144 Hz whose vsync does not wait", {144, 144, true, false}, 60, 600},
        {"144 Hz without vsync", {144, 144, false, false}, 60, 600},
        {"a 60 Hz display that is a little slow is followed", {59.94, 60, true, true}, 60, 599},
        {"a 61 Hz display is followed", {61, 61, true, true}, 60, 610},
        {"30 frames a second on 144 Hz", {144, 144, true, true}, 30, 300},
        {"120 frames a second on 60 Hz whose vsync does not wait", {60, 60, true, false}, 120, 1200},
        {"the display's pace at 144 Hz", {144, 144, true, true}, PaceOfDisplay, 1440},
        {"the display's pace at 144 Hz without vsync", {144, 144, false, false}, PaceOfDisplay, 1440},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint64_t frames = FramesInTenSeconds(c.display, c.pace);
        EXPECT_LE(frames, c.frames + 2);
        EXPECT_GE(frames + 2, c.frames);
    }
}

}  // namespace
#endif
