#include "Platform/Signals.h"

#include <csignal>

#include "Host/Host.h"

namespace Platform {

namespace {

volatile std::sig_atomic_t closeRequested = 0;

void RequestClose() { closeRequested = 1; }

}  // namespace

void InstallCloseSignals() {
    InstallHostCloseHandler(RequestClose);
    IgnoreWriteSignals();
}

// Windows has neither signal: a broken pipe and a full file are failed writes there anyway.
void IgnoreWriteSignals() {
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

bool TakeCloseRequest() {
    if (closeRequested == 0) return false;
    closeRequested = 0;
    return true;
}

}  // namespace Platform
