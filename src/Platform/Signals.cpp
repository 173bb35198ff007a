#include "Platform/Signals.h"

#include <csignal>
#include <cstdlib>
#include <initializer_list>

namespace Platform {

namespace {

volatile std::sig_atomic_t closeRequested = 0;
volatile std::sig_atomic_t endAtOnce = 0;

// Before the first frame nothing is on the display to give back, and the
// program may be stuck in a call that never returns (a display that took
// the connection and never answers): it ends here, as a close would.
extern "C" void OnCloseSignal(int) {
    if (endAtOnce != 0) std::_Exit(0);
    closeRequested = 1;
}

}  // namespace

void InstallCloseSignals() {
    struct sigaction action {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    // A closed terminal (SIGHUP) ends the program as a close request does.
    endAtOnce = 1;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
    IgnoreWriteSignals();
}

void CloseSignalsWaitForTheLoop() { endAtOnce = 0; }

void IgnoreWriteSignals() {
    std::signal(SIGPIPE, SIG_IGN);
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
