#pragma once
// Paces flips to the display's refresh. Vsync does it when the renderer
// really waits for it; otherwise we sleep until each flip's turn.

#include <cstdint>
#include <vector>

namespace Platform::Sdl {

class FramePacer {
public:
    // A new renderer: vsyncClaimed says whether it says it waits for vsync.
    void Start(bool vsyncClaimed, int refreshHz);
    // Before showing a frame that must wait: sleeps when we pace by hand.
    void WaitForTurn();
    // After showing such a frame: learns whether vsync really waits.
    void Presented();
    // Nothing can be shown (the window is hidden): wait for the next turn,
    // which is never more than one period away.
    void WaitOnePeriod() { SleepUntilTurn(); }

    bool PacingBySleep() const { return pacingBySleep_; }
    int RefreshHz() const { return refreshHz_; }
    uint32_t PeriodMs() const;

private:
    void SleepUntilTurn();
    void JudgeVsync();

    int refreshHz_ = 60;
    uint64_t period_ = 0;       // performance-counter ticks
    uint64_t nextTurn_ = 0;     // 0: no turn yet
    uint64_t lastPresent_ = 0;  // 0: none yet
    int presentsSeen_ = 0;
    std::vector<uint64_t> intervals_;
    bool judging_ = false;
    bool pacingBySleep_ = false;
};

}  // namespace Platform::Sdl
