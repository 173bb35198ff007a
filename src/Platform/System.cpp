#include "Platform/System.h"

namespace Platform {

namespace {
SystemBackend* currentSystem = nullptr;
}

void SetSystemBackend(SystemBackend* backend) { currentSystem = backend; }
SystemBackend* CurrentSystemBackend() { return currentSystem; }

int32_t MessageDlg(const std::string& message, TMsgDlgType, uint32_t, int32_t) {
    if (currentSystem != nullptr) currentSystem->ShowMessageBox(BoxKind::Error, "Error", message);
    return mrOK;
}

int32_t MessageBeep(uint32_t) {
    if (currentSystem != nullptr) currentSystem->Beep();
    return 1;
}

void ShowStandardError(const std::string& title, const std::string& message) {
    std::string text = message;
    if (text.empty() || text.back() != '.') text += '.';
    if (currentSystem != nullptr) currentSystem->ShowMessageBox(BoxKind::StandardError, title, text);
}

}  // namespace Platform
