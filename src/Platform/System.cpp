/*
 * Passes dialogs and beeps on to the current system backend; with none present they are dropped,
 * and the callers still get the same fixed results.
 */
#include "Platform/System.h"

namespace Platform {

int32_t MessageDlg(const std::string& message, TMsgDlgType, uint32_t, int32_t) {
    if (SystemBackend* system = CurrentSystemBackend()) system->ShowMessageBox(BoxKind::Error, "Error", message);
    return mrOK;
}

int32_t MessageBeep(uint32_t) {
    if (SystemBackend* system = CurrentSystemBackend()) system->Beep();
    return 1;
}

void ShowStandardError(const std::string& title, const std::string& message) {
    std::string text = message;
    // The empty test comes first because back() needs a character; an empty message becomes a lone
    // full stop.
    if (text.empty() || text.back() != '.') text += '.';
    if (SystemBackend* system = CurrentSystemBackend()) system->ShowMessageBox(BoxKind::StandardError, title, text);
}

}  // namespace Platform
