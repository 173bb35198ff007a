#pragma once
// Paces flips. The scene advances one step a frame, so frames keep their
// own pace (60 a second unless chosen otherwise) whatever the display's
// refresh: vsync paces them when the display runs at that pace and really
// waits for it; otherwise each frame waits for its turn, and vsync only
// keeps the picture from tearing. A backend that can sleep (a desktop's)
// sleeps until the turn; one that is woken at every refresh instead (the
// browser's animation frames) lets the refreshes that come early go by.
// Every window backend paces by it, with a clock of its own.

#include <cstdint>
#include <vector>

namespace Platform {

// The clock the pacer reads and sleeps on; tests give it a fake one.
class PacerClock {
public:
    virtual ~PacerClock() = default;
    virtual uint64_t Now() = 0;        // ticks
    virtual uint64_t Frequency() = 0;  // ticks a second
    virtual void SleepUntil(uint64_t when) = 0;
};

// The frames' pace when it follows the display's refresh.
inline constexpr int32_t PaceOfDisplay = 0;

class FramePacer {
public:
    // The backend's own clock (a performance counter, with a real sleep).
    explicit FramePacer(PacerClock& clock) : clock_(clock) {}

    // A new renderer: vsyncClaimed says whether it says it waits for vsync;
    // pace is frames a second, or PaceOfDisplay.
    void Start(bool vsyncClaimed, int refreshHz, int32_t pace);
    // A display that wakes the loop at each of its refreshes, at a rate not
    // known: it is learnt from the refreshes RefreshShowsFrame is shown.
    void StartAtRefreshes(int32_t pace);
    // Before showing a frame that must wait: sleeps when we pace by hand.
    void WaitForTurn();
    // After showing such a frame: learns whether vsync really waits.
    void Presented();
    // Nothing can be shown (the window is hidden): wait for the next turn,
    // which is never more than one period away.
    void WaitOnePeriod() { SleepUntilTurn(); }
    // For a display that wakes us at each of its refreshes and cannot be
    // slept on: whether the refresh seen at `now` (the clock's ticks) shows
    // the next frame. One that comes early is let go by, unless the next
    // would be later still.
    bool RefreshShowsFrame(uint64_t now);

    bool PacingBySleep() const { return pacingBySleep_; }
    int FramesPerSecond() const { return pace_; }
    uint32_t PeriodMs() const;

private:
    void SleepUntilTurn();
    uint64_t TurnAt(uint64_t now);
    void JudgeVsync();
    void LearnRefresh(uint64_t now);
    uint64_t MedianInterval();

    PacerClock& clock_;
    int pace_ = 60;
    uint64_t period_ = 0;  // clock ticks
    uint64_t nextTurn_ = 0;
    bool turnSet_ = false;      // false: no turn yet
    uint64_t lastPresent_ = 0;  // 0: none yet
    int presentsSeen_ = 0;
    std::vector<uint64_t> intervals_;
    bool judging_ = false;
    bool pacingBySleep_ = false;
    // A display woken at its refreshes whose rate is learnt
    bool learningRefresh_ = false;
    uint64_t refreshInterval_ = 0;  // 0: none seen yet
    bool refreshJudged_ = false;
};

}  // namespace Platform
