#include "Platform/FramePacer.h"

#include <algorithm>
#include <cstdlib>

namespace Platform {

namespace {

// The first presents come while the program is still starting; the ones
// after them show how long a present really waits.
constexpr int PresentsIgnored = 5;
constexpr size_t IntervalsJudged = 30;
// Vsync that waits gives intervals of about one period; intervals well
// below that mean presents do not wait.
constexpr double HonouredShare = 0.75;
// A display this close to the pace (59 to 61 Hz for 60) is followed as it is:
// sleeping to a slightly different clock would drop or double frames.
constexpr int FollowedDeviationHz = 1;

}  // namespace

void FramePacer::Start(bool vsyncClaimed, int refreshHz, int32_t pace) {
    int refresh = refreshHz > 0 ? refreshHz : 60;
    pace_ = pace == PaceOfDisplay ? refresh : pace;
    period_ = clock_.Frequency() / static_cast<uint64_t>(pace_);
    turnSet_ = false;
    lastPresent_ = 0;
    presentsSeen_ = 0;
    intervals_.clear();
    bool displayKeepsPace = std::abs(refresh - pace_) <= FollowedDeviationHz;
    pacingBySleep_ = !vsyncClaimed || !displayKeepsPace;
    judging_ = !pacingBySleep_;
}

uint32_t FramePacer::PeriodMs() const { return static_cast<uint32_t>(1000 / pace_); }

void FramePacer::WaitForTurn() {
    if (pacingBySleep_) SleepUntilTurn();
}

// Turns are a fixed grid, so the pace holds on average even when a present
// waits for the display's next refresh after the turn.
void FramePacer::SleepUntilTurn() {
    uint64_t now = clock_.Now();
    // The first turn, or more than a period late: start counting afresh
    // instead of rushing to catch up.
    if (!turnSet_ || now > nextTurn_ + period_) nextTurn_ = now;
    turnSet_ = true;
    if (nextTurn_ > now) clock_.SleepUntil(nextTurn_);
    nextTurn_ += period_;
}

void FramePacer::Presented() {
    if (!judging_) return;
    uint64_t now = clock_.Now();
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

}  // namespace Platform
