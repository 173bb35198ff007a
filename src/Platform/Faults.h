#pragma once
// Scripted display failures, offered by a display backend that can fake them
// (the headless one): a rule makes chosen calls of one kind of our DirectDraw
// answer with a chosen result, or take every surface's memory away first, and
// may make the following Restore calls fail.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "Platform/Types.h"

namespace Platform {

enum class DDCall : uint8_t {
    DirectDrawCreate,
    SetCooperativeLevel,
    SetDisplayMode,
    CreateSurface,
    GetAttachedSurface,
    GetPixelFormat,
    SetColorKey,
    Lock,
    Unlock,
    BltFast,
    Flip,
    Restore,
    GetSurfaceDesc,
    GetDC,
    FlipToGDISurface,
    Release,
    Count
};

struct FaultRule {
    DDCall call = DDCall::BltFast;
    uint64_t first = 1;         // number (from 1) of the first call of this kind that the rule hits
    uint64_t every = 0;         // 0: hit once; n: hit again every n calls after the first
    uint64_t count = 1;         // consecutive calls hit at each occurrence
    HRESULT result = 0;         // answer of a hit call (0: go on with the call)
    bool loseSurfaces = false;  // a hit takes every surface's memory away
    int restoreFailures = 0;    // ...and makes this many following Restore calls fail
};

class FaultPlan {
public:
    void Add(const FaultRule& rule) { rules_.push_back(rule); }

    // Counts the call and applies the rules that hit it. Returns the result
    // the call must give at once, or 0 to go on normally. object is the
    // surface or display object called.
    HRESULT Before(DDCall call, const void* object);

    // Sees every call before the rules apply; tests use it to check order.
    std::function<void(DDCall call, const void* object)> OnCall;

    // Take every surface's memory away now; the next `restoreFailures`
    // Restore calls fail.
    void LoseSurfaces(int restoreFailures);
    // Called by Restore: true when this attempt must fail.
    bool ConsumeRestoreFailure();

    uint64_t Calls(DDCall call) const { return calls_[static_cast<size_t>(call)]; }
    uint64_t LossEpoch() const { return epoch_; }

private:
    static bool Hits(const FaultRule& rule, uint64_t number);

    std::vector<FaultRule> rules_;
    std::array<uint64_t, static_cast<size_t>(DDCall::Count)> calls_{};
    uint64_t epoch_ = 0;
    int restoreFailuresLeft_ = 0;
};

}  // namespace Platform
