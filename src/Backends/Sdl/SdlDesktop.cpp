#include "Backends/Sdl/SdlDesktop.h"

namespace Platform::Sdl {

namespace {

// After the game comes back from the desktop, the window manager gets this
// long to show and focus the window before its events count again.
constexpr uint32_t ReturnSettleMs = 250;
constexpr uint32_t ReturnGiveUpMs = 2000;

}  // namespace

void Desktop::Take() {
    hold_.Take(true);
    state_ = State::GameInFront;
}

void Desktop::Release() {
    hold_.Release();
    state_ = State::GameInFront;
}

// Exclusive full screen: leaving the front takes every surface's memory.
// Hiding the game for a dialog is not leaving the front.
void Desktop::Lose(bool windowExists) {
    if (state_ == State::GameInFront) hold_.Lose(fullScreen_ && windowExists);
}

// Ends the return from the desktop once the window is in front again, or
// once the window manager has had its time. Left minimised, the game is
// minimised as if by the user. Then the display is back once the window is
// in front, with the repaint that waited for it.
std::optional<TMsg> Desktop::AfterEvents(uint32_t nowMs, const WindowSeen& window) {
    std::optional<TMsg> minimized;
    if (state_ == State::GameReturning) {
        uint32_t waited = nowMs - returnStartedMs_;
        bool settled = waited >= ReturnSettleMs && window.inFront;
        if (settled || waited >= ReturnGiveUpMs) {
            state_ = State::GameInFront;
            if (!window.visible) {
                Lose(window.exists);
                if (window.minimized) minimized = MinimizedMessage();
            }
        }
    }
    if (minimized) return minimized;
    if (!window.inFront || !hold_.Regain() || !paintHeldWhileLost_) return std::nullopt;
    paintHeldWhileLost_ = false;
    return Paint();
}

// --- the window's events ----------------------------------------------------------

std::optional<TMsg> Desktop::Exposed(bool windowExists) {
    if (paintsHeldAfterDialog_) return MessageOf(WM_NULL);
    // A repaint reloads the bitmaps, which lost surfaces cannot take: it
    // waits until the display is back.
    if (!DisplayAvailable(windowExists)) {
        paintHeldWhileLost_ = true;
        return MessageOf(WM_NULL);
    }
    return Paint();
}

// Key releases no longer reach us: nothing may stay held.
TMsg Desktop::FocusLost(bool windowExists) {
    Lose(windowExists);
    return MessageOf(WM_KILLFOCUS);
}

TMsg Desktop::Hidden(bool windowExists) {
    Lose(windowExists);
    return MessageOf(WM_NULL);
}

// Hiding the game for a dialog minimises it too; that is not the user's doing.
TMsg Desktop::Minimized(bool windowExists) {
    if (state_ != State::GameInFront) return MessageOf(WM_NULL);
    Lose(windowExists);
    return MinimizedMessage();
}

TMsg Desktop::MinimizedMessage() {
    if (!hold_.ReportMinimized()) return MessageOf(WM_NULL);
    return MessageOf(WM_SIZE, SIZE_MINIMIZED);
}

TMsg Desktop::Restored() {
    if (!hold_.ReportRestored()) return MessageOf(WM_NULL);
    return MessageOf(WM_SIZE, SIZE_RESTORED);
}

// Exposures merge, as a window system merges invalidations: at most one
// paint message waits to be taken.
std::optional<TMsg> Desktop::Paint() {
    if (paintPending_) return std::nullopt;
    paintPending_ = true;
    return MessageOf(WM_PAINT);
}

// --- the desktop for a dialog -------------------------------------------------------

// Full screen: hide the game so a dialog can be seen over the desktop and
// take the keyboard. The events this causes are not the user's doing.
bool Desktop::ShowDesktop(bool windowExists) {
    if (!HoldsFullScreen(windowExists) || state_ == State::DesktopShown) return false;
    state_ = State::DesktopShown;
    return true;
}

void Desktop::Returning(uint32_t nowMs) {
    state_ = State::GameReturning;
    returnStartedMs_ = nowMs;
}

}  // namespace Platform::Sdl
