/*
 * Keeps one failure text for the whole process; taking it leaves an empty one behind.
 */
#include "Platform/FailureCause.h"

#include <utility>

namespace Platform {

namespace {

std::string& Cause() {
    static std::string cause;
    return cause;
}

}  // namespace

void SetFailureCause(std::string cause) { Cause() = std::move(cause); }

std::string TakeFailureCause() { return std::exchange(Cause(), std::string()); }

}  // namespace Platform
