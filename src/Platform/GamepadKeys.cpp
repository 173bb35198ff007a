/*
 * Merges the held controls of all pads into key changes and builds the message for each. The
 * constructor fixes which key a control means, and Publish compares what is held now with what it
 * last reported.
 */
#include "Platform/GamepadKeys.h"

#include "Platform/KeyMessage.h"
#include "Platform/VirtualKeys.h"

namespace Platform {

PadKeys::PadKeys(const KeyBindings& bindings) {
    for (int control = 0; control < PadControlCount; ++control)
        if (std::optional<GameAction> action = bindings.ActionOf(static_cast<PadControl>(control)))
            keyOfControl_[control] = InfoOf(*action).key;
}

void SetStickAxis(PadControls& held, bool vertical, int32_t value) {
    // A value exactly at the edge of the dead zone holds neither direction. Both flags are written
    // each time, so swinging from left to right also releases left.
    const bool low = value<-StickDeadZone, high = value> StickDeadZone;
    held[vertical ? PadStickUp : PadStickLeft] = low;
    held[vertical ? PadStickDown : PadStickRight] = high;
}

void PadKeys::Publish(const std::vector<PadControls>& pads, std::vector<PadKey>& changed) {
    // Controls without an action all land in slot 0, which the second loop skips.
    std::array<bool, 256> wanted{};
    for (const PadControls& held : pads)
        for (int control = 0; control < PadControlCount; ++control)
            if (held[control]) wanted[keyOfControl_[control]] = true;
    for (int control = 0; control < PadControlCount; ++control) {
        const int vk = keyOfControl_[control];
        if (vk == 0 || wanted[vk] == published_[vk]) continue;
        // Recorded at once, so when two controls mean the same key the second finds no difference
        // and one change is reported.
        published_[vk] = wanted[vk];
        changed.push_back(PadKey{vk, wanted[vk]});
    }
}

int32_t PadKeys::ModifierBits() const {
    int32_t bits = 0;
    if (published_[VK_SHIFT]) bits |= KEYMOD_SHIFT;
    if (published_[VK_CONTROL]) bits |= KEYMOD_CTRL;
    if (published_[VK_MENU]) bits |= KEYMOD_ALT;
    return bits;
}

// The form gives Ctrl's own press nothing to do, and no message is added for
// Enter: each one costs the program a frame.
TMsg PadKeyMessage(const PadKey& key, int32_t modifiers, HWND window) {
    const int formKey = key.vk == VK_CONTROL ? VK_RETURN : key.vk;
    return KeyMessage(formKey, key.vk, key.down, modifiers, window, KeySource::Pad);
}

}  // namespace Platform
