#include "Platform/FramePacer.h"

#include <algorithm>
#include <cmath>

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
// pacing it to a slightly different clock would drop or double frames.
constexpr double FollowedDeviationHz = 1;

bool DisplayKeepsPace(double refreshHz, int pace) { return std::abs(refreshHz - pace) <= FollowedDeviationHz; }

}  // namespace

void FramePacer::Start(bool vsyncClaimed, int refreshHz, int32_t pace) {
    int refresh = refreshHz > 0 ? refreshHz : 60;
    pace_ = pace == PaceOfDisplay ? refresh : pace;
    period_ = clock_.Frequency() / static_cast<uint64_t>(pace_);
    turnSet_ = false;
    lastPresent_ = 0;
    presentsSeen_ = 0;
    intervals_.clear();
    learningRefresh_ = false;
    refreshInterval_ = 0;
    refreshJudged_ = false;
    pacingBySleep_ = !vsyncClaimed || !DisplayKeepsPace(refresh, pace_);
    judging_ = !pacingBySleep_;
}

// Paced by turns until the refresh is known, which holds a display at the
// pace or slower to it; the display's own pace follows every refresh.
void FramePacer::StartAtRefreshes(int32_t pace) {
    Start(true, 60, pace);
    judging_ = false;
    pacingBySleep_ = pace != PaceOfDisplay;
    learningRefresh_ = pacingBySleep_;
}

uint32_t FramePacer::PeriodMs() const { return static_cast<uint32_t>(1000 / pace_); }

void FramePacer::WaitForTurn() {
    if (pacingBySleep_) SleepUntilTurn();
}

// Turns are a fixed grid, so the pace holds on average even when a present
// waits for the display's next refresh after the turn.
void FramePacer::SleepUntilTurn() {
    uint64_t now = clock_.Now();
    uint64_t turn = TurnAt(now);
    if (turn > now) clock_.SleepUntil(turn);
    nextTurn_ += period_;
}

// The first turn, or more than a period late: start counting afresh
// instead of rushing to catch up.
uint64_t FramePacer::TurnAt(uint64_t now) {
    if (!turnSet_ || now > nextTurn_ + period_) nextTurn_ = now;
    turnSet_ = true;
    return nextTurn_;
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
    pacingBySleep_ = static_cast<double>(MedianInterval()) < HonouredShare * static_cast<double>(period_);
}

bool FramePacer::RefreshShowsFrame(uint64_t now) {
    LearnRefresh(now);
    if (!pacingBySleep_) return true;
    const uint64_t turn = TurnAt(now);
    // This refresh shows the frame when it is nearer the turn than the
    // next refresh will be.
    if (now + refreshInterval_ / 2 < turn) return false;
    nextTurn_ += period_;
    return true;
}

// The refresh is judged again and again from the intervals between the
// refreshes (the median, so a slow frame that misses one does not count),
// so a page moved to another display follows that one.
void FramePacer::LearnRefresh(uint64_t now) {
    if (!learningRefresh_) return;
    if (lastPresent_ != 0) {
        const uint64_t interval = now - lastPresent_;
        if (++presentsSeen_ > PresentsIgnored) intervals_.push_back(interval);
        // Until it is judged, the refresh is taken to be the last interval.
        if (!refreshJudged_) refreshInterval_ = std::min(interval, period_);
    }
    lastPresent_ = now;
    if (intervals_.size() < IntervalsJudged) return;
    refreshInterval_ = MedianInterval();
    refreshJudged_ = true;
    const double refreshHz = static_cast<double>(clock_.Frequency()) / static_cast<double>(refreshInterval_);
    pacingBySleep_ = !DisplayKeepsPace(refreshHz, pace_);
}

// The median of the intervals gathered, which are then forgotten.
uint64_t FramePacer::MedianInterval() {
    std::nth_element(intervals_.begin(), intervals_.begin() + intervals_.size() / 2, intervals_.end());
    uint64_t median = intervals_[intervals_.size() / 2];
    intervals_.clear();
    return std::max<uint64_t>(median, 1);
}

}  // namespace Platform
