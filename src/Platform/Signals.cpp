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
    // A write into a pipe whose reader has gone fails with EPIPE and is
    // reported, so the run still ends through the normal shut-down.
    std::signal(SIGPIPE, SIG_IGN);
}

bool TakeCloseRequest() {
    if (closeRequested == 0) return false;
    closeRequested = 0;
    return true;
}

}  // namespace Platform
