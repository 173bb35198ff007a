#pragma once
// What the application, the dialogs, the clock and the beep need from the
// window system. Two implementations: SDL2 and headless.

#include <cstdint>
#include <string>

#include "Platform/Messages.h"
#include "Platform/Types.h"

namespace Platform {

struct WindowDesign {
    std::string caption;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

struct WindowStyle {
    uint32_t color = 0;       // 0x00BBGGRR
    bool borderless = false;
    bool cursorHidden = false;
};

enum class BoxKind { Error, StandardError };

class SystemBackend {
public:
    virtual ~SystemBackend() = default;

    // Windows. CreateWindow gives 0 when no window can exist.
    virtual HWND CreateWindow(const WindowDesign& design) = 0;
    virtual void ShowWindow(HWND window) = 0;
    virtual void SetWindowStyle(HWND window, const WindowStyle& style) = 0;
    virtual void DestroyWindow(HWND window) = 0;
    // False when no display at all can be opened: then no window can ever
    // receive a key, and the program must not wait for one.
    virtual bool HasDisplay() const = 0;

    // The queue. PeekMessage takes the next message if there is one;
    // WaitMessage blocks until one is queued.
    virtual bool PeekMessage(TMsg& msg) = 0;
    virtual void WaitMessage() = 0;
    virtual void PostMessage(const TMsg& msg) = 0;

    virtual uint32_t TickCount() = 0;
    virtual void Beep() = 0;
    // Shows a message box with one OK button and waits until it is closed.
    virtual void ShowMessageBox(BoxKind kind, const std::string& title, const std::string& text) = 0;
};

void SetSystemBackend(SystemBackend* backend);
SystemBackend* CurrentSystemBackend();

// Dialogs and sound, as the form code calls them.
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
