#pragma once
// Gamepads turned into the keys the game already knows, apart from any
// platform's pad API: the d-pad and the left stick are the arrows, A is Ctrl,
// B Alt, X Shift, Start and Back Esc. A backend reads its pads' controls into
// PadControls; PadKeys tells which keys that presses or releases, and the
// backend posts them as key messages of the pad's layer, so the ship's poll,
// key scripts, recordings and traces see nothing but keys.

#include <array>
#include <cstdint>
#include <vector>

#include "Platform/KeyBindings.h"
#include "Platform/Messages.h"
#include "Platform/PadControls.h"
#include "Platform/Types.h"

namespace Platform {

// A key a pad pressed or released.
struct PadKey {
    int vk = 0;
    bool down = false;
    bool operator==(const PadKey&) const = default;
};

class PadKeys {
public:
    // The buttons mean the keys of the actions the settings bind them to.
    explicit PadKeys(const KeyBindings& bindings = KeyBindings());
    // A key is held while any control of any pad that means it is held: the
    // keys that changed since the last call are added to changed.
    void Publish(const std::vector<PadControls>& pads, std::vector<PadKey>& changed);
    // The KEYMOD_* bits of the modifiers some pad holds.
    int32_t ModifierBits() const;
    // Forgets every key, without reporting their releases (the pads are gone).
    void Clear() { published_.fill(false); }

private:
    std::array<int, PadControlCount> keyOfControl_{};  // 0: a button of no action
    std::array<bool, 256> published_{};                // by virtual key: what the pads were last reported to hold
};

// The message of a pad's key. A holds the ship's Ctrl (the keyboard's key);
// to the form it is Enter, which plays again once a round is over.
// modifiers: the KEYMOD_* bits the keyboard and the pads hold.
TMsg PadKeyMessage(const PadKey& key, int32_t modifiers, HWND window);

}  // namespace Platform
