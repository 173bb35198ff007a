#pragma once
// The two interfaces a backend implements, and what passes through them.
// Three backends exist: Sdl/ (a window), Headless/ (a null display with a
// virtual clock) and Web/ (a canvas in a page). The program installs one of
// each with ScopedBackends; the stand-ins (forms, dialogs, the clock, our
// DirectDraw) reach them only through CurrentSystemBackend and
// CurrentDisplayBackend.

#include <cstdint>
#include <string>

#include "Platform/Faults.h"
#include "Platform/Frame.h"
#include "Platform/Messages.h"
#include "Platform/Types.h"

namespace Platform {

// --- the window system ---------------------------------------------------------
//
// Contract. Only WaitMessage and ShowMessageBox may block: WaitMessage until
// a message is queued (a backend with nobody to type may queue one itself to
// end the run), ShowMessageBox until the user closes the box. Every other
// call returns at once. HasDisplay is fixed for the backend's life: false
// means no window can ever receive a key, so nobody may wait for one.
// TickCount is a 32-bit millisecond clock that wraps; it never runs
// backwards except at the wrap. Posted messages are taken in the order
// they were posted.

struct WindowDesign {
    std::string caption;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

struct WindowStyle {
    uint32_t color = 0;  // 0x00BBGGRR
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

// --- the display ---------------------------------------------------------------
//
// Contract. Present may block to pace frames to the display's refresh when
// asked to wait; nothing else blocks. OpenDisplay answers whether a display
// can be opened at all (false: there is none, as without a desktop) and
// holds it until CloseDisplay. DisplayAvailable answers whether the program
// holds the display right now: while it is false (full screen left for the
// desktop) surfaces cannot be restored. LossEpoch counts the times every
// surface's memory was taken away: a surface made in an older epoch is lost,
// and the count never goes down. The frame given to Present (DisplayFrame,
// in Platform/Frame.h) is valid only during the call.

// The answer of a display call; our DirectDraw turns it into its result codes.
enum class DisplayStatus { Ok, InvalidParams, Failed, NoExclusiveMode, UnsupportedMode };

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;

    virtual bool OpenDisplay() = 0;
    virtual void CloseDisplay() = 0;
    // Exclusive full screen for the given window (or the windowed stand-in).
    virtual DisplayStatus TakeExclusive(HWND window) = 0;
    virtual DisplayStatus SetMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) = 0;
    // The pixel format's red mask: RedHighMask or RedLowMask (Platform/Frame.h).
    virtual uint32_t RedMask() const = 0;
    // Extra bytes at the end of every surface row (0 normally; tests use more
    // to prove that nothing writes past a row's last pixel).
    virtual int32_t ExtraPitch() const { return 0; }

    virtual uint64_t LossEpoch() const = 0;
    virtual bool DisplayAvailable() const = 0;

    // Show a flipped primary surface. wait: pace to the display's refresh.
    virtual void Present(const DisplayFrame& frame, bool wait) = 0;
    // Let the desktop (and a dialog over it) be seen until the next Present.
    virtual void ShowDesktop() = 0;

    // Scripted failures; null when the backend has none.
    virtual FaultPlan* Faults() { return nullptr; }
};

// --- installing ------------------------------------------------------------------

SystemBackend* CurrentSystemBackend();
DisplayBackend* CurrentDisplayBackend();

// Installs a system and a display backend for as long as it lives; the ones
// installed before come back when it goes, so no early return can leave the
// stand-ins calling objects that are gone.
class ScopedBackends {
public:
    ScopedBackends(SystemBackend* system, DisplayBackend* display);
    ~ScopedBackends();
    ScopedBackends(const ScopedBackends&) = delete;
    ScopedBackends& operator=(const ScopedBackends&) = delete;

private:
    SystemBackend* previousSystem_;
    DisplayBackend* previousDisplay_;
};

}  // namespace Platform
