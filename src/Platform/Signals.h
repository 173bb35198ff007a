#pragma once
// SIGINT, SIGTERM and SIGHUP (on Windows: Ctrl+C, Ctrl+Break and closing the
// console) ask the program to close, like the window's close button, so the
// display is always given back through the normal shut-down.

namespace Platform {

// SIGPIPE and SIGXFSZ are ignored from the start: a broken pipe or a file
// past the size limit is a failed write (EPIPE, EFBIG), reported with the
// file's name, instead of a death without a word.
void IgnoreWriteSignals();

// Until CloseSignalsWaitForTheLoop, such a signal ends the program at once
// with status 0 (the start may be stuck in a display that never answers).
void InstallCloseSignals();
// From the first frame on, a signal is a close request the loop takes.
void CloseSignalsWaitForTheLoop();
// Asks the program to close as a signal would (the page's Stop button).
void AskToClose();
// True once after a signal arrived.
bool TakeCloseRequest();

}  // namespace Platform
