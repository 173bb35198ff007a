#pragma once
// Where the game stands towards the desktop, without SDL: full screen or a
// window (F11 switches), the display held or lost as the window leaves and
// regains the front, the desktop shown for an error dialog and the game's
// return from it, and which of the window's events reach the form as which
// message. The backend reports what its window system did and carries out
// what this decides; a test drives it with no window system at all.

#include <cstdint>
#include <optional>

#include "Platform/DisplayHold.h"
#include "Platform/Messages.h"

namespace Platform::Sdl {

// The window as the window system shows it now.
struct WindowSeen {
    bool exists = false;
    bool visible = false;  // shown and not minimised
    bool inFront = false;  // visible, with the keyboard focus
    bool minimized = false;
};

class Desktop {
public:
    explicit Desktop(bool fullScreen) : fullScreen_(fullScreen) {}

    // --- full screen or a window
    bool FullScreen() const { return fullScreen_; }
    void SetFullScreen(bool on) { fullScreen_ = on; }
    // F11 switches only while the game has the display and is in front.
    bool MaySwitch() const { return hold_.Exclusive() && state_ == State::GameInFront; }

    // --- the display
    void Take();
    void Release();
    bool Exclusive() const { return hold_.Exclusive(); }
    bool HoldsFullScreen(bool windowExists) const { return fullScreen_ && windowExists && hold_.Exclusive(); }
    bool DisplayAvailable(bool windowExists) const { return hold_.Available(fullScreen_ && windowExists); }
    uint64_t LossEpoch() const { return hold_.LossEpoch(); }
    // After every batch of events, once the window's flags reflect them: the
    // return from the desktop settles, the display comes back in front. A
    // message to queue when that leaves one.
    std::optional<TMsg> AfterEvents(uint32_t nowMs, const WindowSeen& window);

    // --- the window's events, as messages for the form (WM_NULL: one that
    // costs a frame and nothing more; nothing: merged into one queued)
    std::optional<TMsg> Exposed(bool windowExists);
    TMsg FocusLost(bool windowExists);
    TMsg Hidden(bool windowExists);
    TMsg Minimized(bool windowExists);
    TMsg Restored();
    // Pause: frames stop as for a minimising, and the display stays held;
    // Restored goes on.
    TMsg Paused() { return MinimizedMessage(); }
    void PaintTaken() { paintPending_ = false; }
    // A key press or a shown frame: exposures are the desktop's again.
    void UserActed() { paintsHeldAfterDialog_ = false; }

    // --- the desktop for a dialog
    // True when the window is to be hidden for a dialog now.
    bool ShowDesktop(bool windowExists);
    // True when the game is to be brought back (after the dialog, or at the
    // next frame); Returning says it was.
    bool DesktopShown() const { return state_ == State::DesktopShown; }
    void Returning(uint32_t nowMs);
    bool GameInFront() const { return state_ == State::GameInFront; }
    // Our own error box closed (shown: it was seen and had the keyboard).
    void DialogClosed(bool shown) { paintsHeldAfterDialog_ = shown; }

private:
    enum class State {
        GameInFront,    // normal play
        DesktopShown,   // the window is hidden for a dialog
        GameReturning,  // brought back; the window manager has not settled yet
    };

    void Lose(bool windowExists);
    std::optional<TMsg> Paint();
    TMsg MinimizedMessage();

    bool fullScreen_;
    DisplayHold hold_;  // taken by TakeExclusive until the display is closed
    State state_ = State::GameInFront;
    uint32_t returnStartedMs_ = 0;
    bool paintPending_ = false;
    // After our own error box closes, the exposures it leaves are its doing,
    // not the desktop's: they reach the form as paints again only after the
    // next key press or shown frame. Otherwise a repaint that fails (a bitmap
    // missing) would open the box again each time it closes.
    bool paintsHeldAfterDialog_ = false;
    bool paintHeldWhileLost_ = false;  // an exposure came while the display was lost
};

}  // namespace Platform::Sdl
