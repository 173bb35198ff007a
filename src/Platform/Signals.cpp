#include "Platform/Signals.h"

#include <csignal>

#include "Platform/Host.h"

namespace Platform {

namespace {

volatile std::sig_atomic_t closeRequested = 0;

void RequestClose() { closeRequested = 1; }

}  // namespace

void InstallCloseSignals() { InstallHostCloseHandler(RequestClose); }

bool TakeCloseRequest() {
    if (closeRequested == 0) return false;
    closeRequested = 0;
    return true;
}

}  // namespace Platform
