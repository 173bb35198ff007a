#pragma once
// The keys of the settings file applied where the backends' key messages
// enter the run: each bound key becomes its action's own key code, so the
// keyboard, the form and the ship's poll see only the game's keys, whichever
// were pressed. Several keys of one action hold it until the last is let go.
// The modifiers a message carries become those of the actions held (light
// balls is Alt to the form), so Esc's rule, nothing while Alt is held, holds
// for quit on any key while any key of the light balls is held.

#include <array>

#include "Platform/KeyBindings.h"
#include "Platform/Messages.h"

namespace Run {

class KeyRebinder {
public:
    explicit KeyRebinder(const Platform::KeyBindings& keys) : keys_(keys) {}

    // A backend's message as the game has it: a bound key's as its action's
    // key, a key bound to none as WM_NULL, another of an action's keys going
    // up while one still holds it as WM_NULL. Other messages stay as they are.
    void Translate(Platform::TMsg& msg);

private:
    int32_t HeldModifiers() const;
    bool ActionHeld(Platform::GameAction action) const;

    Platform::KeyBindings keys_;
    std::array<bool, 256> down_{};     // the keyboard's keys held, by their own codes
    std::array<bool, 256> padDown_{};  // the keys the pads hold (the game's own codes)
};

}  // namespace Run
