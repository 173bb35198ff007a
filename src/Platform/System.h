#pragma once
// Dialogs and sound, as the form code calls them; they go to the installed
// window system backend.

#include <cstdint>
#include <string>

#include "Platform/Backends.h"

namespace Platform {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
inline constexpr uint32_t mbOK = 0x4;
inline constexpr int32_t mrOK = 1;
inline constexpr uint32_t MB_OK = 0;

int32_t MessageDlg(const std::string& message, TMsgDlgType type, uint32_t buttons, int32_t helpContext);
int32_t MessageBeep(uint32_t type);
// The application's report of an error nothing else handled: the message
// followed by a full stop.
void ShowStandardError(const std::string& title, const std::string& message);

}  // namespace Platform
