#pragma once
// Whether the program still holds the display it took, the backends' one
// set of rules for it. Taken exclusively, the display is lost with every
// surface's memory when the program leaves the front (the loss epoch counts
// the losses and never goes down) and held again once the backend sees the
// program in front; a minimised program is reported once, and restored once.
// The backend says what happened and whether the display is the program's
// alone right now (full screen, or a page, which has no windowed mode): a
// display shared with the desktop (a window) is never lost.

#include <cstdint>

namespace Platform {

class DisplayHold {
public:
    // Taken; inFront: the program is seen now (a page may start hidden).
    void Take(bool inFront) {
        exclusive_ = true;
        held_ = inFront;
    }
    // Given back, or its window is gone.
    void Release() {
        exclusive_ = false;
        held_ = true;
    }
    bool Exclusive() const { return exclusive_; }

    // The program left the front.
    void Lose(bool alone) {
        if (!exclusive_ || !alone || !held_) return;
        ++lossEpoch_;
        held_ = false;
    }
    // The program is in front again: true when the display was lost until now.
    bool Regain() {
        if (held_) return false;
        held_ = true;
        return true;
    }
    bool Available(bool alone) const { return !exclusive_ || !alone || held_; }
    uint64_t LossEpoch() const { return lossEpoch_; }

    // True when this minimising (or restoring) is to be reported: each only
    // once, and a restoring only after a minimising.
    bool ReportMinimized() {
        if (minimizeReported_) return false;
        minimizeReported_ = true;
        return true;
    }
    bool ReportRestored() {
        if (!minimizeReported_) return false;
        minimizeReported_ = false;
        return true;
    }

private:
    bool exclusive_ = false;
    bool held_ = true;
    uint64_t lossEpoch_ = 0;
    bool minimizeReported_ = false;
};

}  // namespace Platform
