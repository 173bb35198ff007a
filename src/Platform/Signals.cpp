#include "Platform/Signals.h"

#include <csignal>
#include <cstdlib>

#include "Host/Host.h"

namespace Platform {

namespace {

volatile std::sig_atomic_t closeRequested = 0;
volatile std::sig_atomic_t endAtOnce = 0;

// Before the first frame nothing is on the display to give back, and the
// program may be stuck in a call that never returns (a display that took
// the connection and never answers): it ends here, as a close would.
void RequestClose() {
    if (endAtOnce != 0) std::_Exit(0);
    closeRequested = 1;
}

}  // namespace

void InstallCloseSignals() {
    endAtOnce = 1;
    InstallHostCloseHandler(RequestClose);
    IgnoreWriteSignals();
}

void CloseSignalsWaitForTheLoop() { endAtOnce = 0; }

// Windows has neither signal: a broken pipe and a full file are failed writes there anyway.
void IgnoreWriteSignals() {
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void AskToClose() { closeRequested = 1; }

bool TakeCloseRequest() {
    if (closeRequested == 0) return false;
    closeRequested = 0;
    return true;
}

}  // namespace Platform
