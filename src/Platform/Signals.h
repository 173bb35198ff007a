#pragma once
// SIGINT and SIGTERM ask the program to close, like the window's close
// button, so the display is always given back through the normal shut-down.

namespace Platform {

void InstallCloseSignals();
// True once after a signal arrived.
bool TakeCloseRequest();

}  // namespace Platform
