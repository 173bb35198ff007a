#include "Backends/Sdl/SdlPacer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace Platform::Sdl {

namespace {

// The first presents come while the program is still starting; the ones
// after them show how long a present really waits.
constexpr int PresentsIgnored = 5;
constexpr size_t IntervalsJudged = 30;
// Vsync that waits gives intervals of about one period; intervals well
// below that mean presents do not wait.
constexpr double HonouredShare = 0.75;

}  // namespace

void FramePacer::Start(bool vsyncClaimed, int refreshHz) {
    refreshHz_ = refreshHz > 0 ? refreshHz : 60;
    period_ = SDL_GetPerformanceFrequency() / static_cast<uint64_t>(refreshHz_);
    nextTurn_ = 0;
    lastPresent_ = 0;
    presentsSeen_ = 0;
    intervals_.clear();
    pacingBySleep_ = !vsyncClaimed;
    judging_ = vsyncClaimed;
}

uint32_t FramePacer::PeriodMs() const { return static_cast<uint32_t>(1000 / refreshHz_); }

void FramePacer::WaitForTurn() {
    if (pacingBySleep_) SleepUntilTurn();
}

void FramePacer::SleepUntilTurn() {
    uint64_t now = SDL_GetPerformanceCounter();
    // The first turn, or more than a period late: start counting afresh
    // instead of rushing to catch up.
    if (nextTurn_ == 0 || now > nextTurn_ + period_) nextTurn_ = now;
    if (nextTurn_ > now) {
        uint64_t ticks = nextTurn_ - now;
        auto nanoseconds = static_cast<int64_t>(static_cast<double>(ticks) * 1e9 /
                                                static_cast<double>(SDL_GetPerformanceFrequency()));
        std::this_thread::sleep_for(std::chrono::nanoseconds(nanoseconds));
    }
    nextTurn_ += period_;
}

void FramePacer::Presented() {
    if (!judging_) return;
    uint64_t now = SDL_GetPerformanceCounter();
    if (lastPresent_ != 0 && ++presentsSeen_ > PresentsIgnored) intervals_.push_back(now - lastPresent_);
    lastPresent_ = now;
    if (intervals_.size() >= IntervalsJudged) JudgeVsync();
}

void FramePacer::JudgeVsync() {
    judging_ = false;
    std::nth_element(intervals_.begin(), intervals_.begin() + intervals_.size() / 2, intervals_.end());
    uint64_t median = intervals_[intervals_.size() / 2];
    pacingBySleep_ = static_cast<double>(median) < HonouredShare * static_cast<double>(period_);
    intervals_.clear();
}

}  // namespace Platform::Sdl
