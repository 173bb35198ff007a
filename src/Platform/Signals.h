#pragma once
// SIGINT, SIGTERM and SIGHUP (on Windows: Ctrl+C, Ctrl+Break and closing the
// console) ask the program to close, like the window's close button, so the
// display is always given back through the normal shut-down. SIGPIPE is
// ignored: a broken pipe is a failed write.

namespace Platform {

void InstallCloseSignals();
// True once after a signal arrived.
bool TakeCloseRequest();

}  // namespace Platform
