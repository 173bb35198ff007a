#include "Platform/Signals.h"

#include <csignal>

namespace Platform {

namespace {

volatile std::sig_atomic_t closeRequested = 0;

extern "C" void OnCloseSignal(int) { closeRequested = 1; }

}  // namespace

void InstallCloseSignals() {
    struct sigaction action {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool TakeCloseRequest() {
    if (closeRequested == 0) return false;
    closeRequested = 0;
    return true;
}

}  // namespace Platform
