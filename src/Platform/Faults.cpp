/*
 * Counts display calls by kind and turns matching rules into a forced result, lost surfaces or
 * both; Restore then uses up the failures that the latest loss left.
 */
#include "Platform/Faults.h"

namespace Platform {

bool FaultPlan::Hits(const FaultRule& rule, uint64_t number) {
    if (number < rule.first || rule.count == 0) return false;
    uint64_t since = number - rule.first;
    if (rule.every == 0) return since < rule.count;
    // With first 3, every 5 and count 2, the hits are calls 3, 4, 8, 9, 13 and so on.
    return since % rule.every < rule.count;
}

HRESULT FaultPlan::Before(DDCall call, const void* object) {
    if (OnCall) OnCall(call, object);
    uint64_t number = ++calls_[static_cast<size_t>(call)];
    HRESULT answer = 0;
    for (const FaultRule& rule : rules_) {
        if (rule.call != call || !Hits(rule, number)) continue;
        if (rule.loseSurfaces) LoseSurfaces(rule.restoreFailures);
        // Later matching rules can still take surfaces away, but the first nonzero result stands.
        if (answer == 0) answer = rule.result;
    }
    return answer;
}

void FaultPlan::LoseSurfaces(int restoreFailures) {
    ++epoch_;
    restoreFailuresLeft_ = restoreFailures;
}

bool FaultPlan::ConsumeRestoreFailure() {
    if (restoreFailuresLeft_ <= 0) return false;
    --restoreFailuresLeft_;
    return true;
}

}  // namespace Platform
