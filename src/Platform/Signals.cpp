#include "Platform/Signals.h"

#include <csignal>
#include <initializer_list>

namespace Platform {

namespace {

volatile std::sig_atomic_t closeRequested = 0;

extern "C" void OnCloseSignal(int) { closeRequested = 1; }

}  // namespace

void InstallCloseSignals() {
    struct sigaction action {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    // A closed terminal (SIGHUP) ends the program as a close request does.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
    IgnoreWriteSignals();
}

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
