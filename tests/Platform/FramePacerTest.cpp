// The frames' pace against displays of every refresh, on a fake clock: a
// present that waits for vsync ends at the display's next refresh, and a
// display that wakes the loop at its refreshes (the browser's animation
// frames) shows a frame at the first refresh after the frame's work that
// the pacer lets through.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>

#include "Platform/FramePacer.h"

namespace {

using Platform::FramePacer;
using Platform::PaceOfDisplay;
using Platform::PacerClock;

constexpr uint64_t Second = 1'000'000'000;  // the fake clock counts nanoseconds
constexpr uint64_t FrameWork = 2'000'000;   // each frame's work before its present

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

// The first refresh of a display of this rate after `now` (rounded up, so
// that the one after it is later still).
uint64_t NextRefresh(uint64_t now, double hz) {
    const double refresh = static_cast<double>(Second) / hz;
    return static_cast<uint64_t>(std::ceil((std::floor(static_cast<double>(now) / refresh) + 1) * refresh));
}

// Frames shown in ten seconds of the frame loop.
uint64_t FramesInTenSeconds(const Display& display, int32_t pace) {
    FakeClock clock;
    FramePacer pacer(clock);
    pacer.Start(display.vsyncClaimed, display.claimedHz, pace);
    const uint64_t end = clock.now + 10 * Second;
    uint64_t frames = 0;
    while (clock.now < end) {
        clock.now += FrameWork;
        pacer.WaitForTurn();
        if (display.vsyncClaimed && display.vsyncWaits) clock.now = NextRefresh(clock.now, display.trueHz);
        pacer.Presented();
        ++frames;
    }
    return frames;
}

// Ten seconds of a display that wakes the loop at its refreshes: the
// frames shown and how many refreshes apart they came.
struct Woken {
    uint64_t frames = 0;
    std::set<uint64_t> refreshesApart;  // after the first second
};

// A browser's animation frames: a refresh's time as the page is told it,
// up to half a millisecond off the display's own.
uint64_t AnimationFrameAfter(uint64_t now, double hz) {
    const double refresh = static_cast<double>(Second) / hz;
    auto at = [refresh](uint64_t k) {
        const auto jitter = static_cast<int64_t>((k * 2654435761u) % 1001) - 500;
        return static_cast<uint64_t>(static_cast<double>(k) * refresh) + static_cast<uint64_t>(500'000 + jitter * 1000);
    };
    uint64_t k = static_cast<uint64_t>(static_cast<double>(now) / refresh);
    k = k > 2 ? k - 2 : 0;
    while (at(k) <= now) ++k;
    return at(k);
}

Woken WokenForTenSeconds(double hz, int32_t pace) {
    FakeClock clock;
    FramePacer pacer(clock);
    pacer.StartAtRefreshes(pace);
    const double refresh = static_cast<double>(Second) / hz;
    const uint64_t start = clock.now, end = start + 10 * Second;
    Woken woken;
    uint64_t lastShown = 0;
    while (clock.now < end) {
        clock.now += FrameWork;
        do clock.now = AnimationFrameAfter(clock.now, hz);
        while (!pacer.RefreshShowsFrame(clock.now));
        if (lastShown != 0 && clock.now > start + Second)
            woken.refreshesApart.insert(
                static_cast<uint64_t>(std::lround(static_cast<double>(clock.now - lastShown) / refresh)));
        lastShown = clock.now;
        ++woken.frames;
    }
    return woken;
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

TEST(FramePacerTest, ADisplayThatWakesTheLoopShowsFramesAtTheirPaceAndEvenly) {
    struct Case {
        const char* what;
        double hz;
        int32_t pace;
        uint64_t frames;
        std::set<uint64_t> refreshesApart;
    };
    const Case cases[] = {
        {"144 Hz", 143.88, 60, 600, {2, 3}},
        {"240 Hz", 240, 60, 600, {4}},
        {"120 Hz", 120, 60, 600, {2}},
        {"75 Hz", 75, 60, 600, {1, 2}},
        {"60 Hz", 60, 60, 600, {1}},
        {"a 60 Hz display that is a little slow is followed", 59.94, 60, 599, {1}},
        {"a 60.5 Hz display is followed", 60.5, 60, 605, {1}},
        {"a 50 Hz display shows a frame at every refresh", 50, 60, 500, {1}},
        {"30 frames a second on 144 Hz", 144, 30, 300, {4, 5}},
        {"the display's pace at 144 Hz", 144, PaceOfDisplay, 1440, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Woken woken = WokenForTenSeconds(c.hz, c.pace);
        EXPECT_LE(woken.frames, c.frames + 2);
        EXPECT_GE(woken.frames + 2, c.frames);
        EXPECT_EQ(woken.refreshesApart, c.refreshesApart);
    }
}

}  // namespace
