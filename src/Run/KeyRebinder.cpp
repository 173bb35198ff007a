#include "Run/KeyRebinder.h"

#include "Platform/KeyMessage.h"
#include "Platform/VirtualKeys.h"

namespace Run {

namespace {

// A key message made with a modifier's generic code names its left side.
int OwnCode(int sided) {
    switch (sided) {
        case Platform::VK_CONTROL: return Platform::VK_LCONTROL;
        case Platform::VK_MENU: return Platform::VK_LMENU;
        case Platform::VK_SHIFT: return Platform::VK_LSHIFT;
        default: return sided & 0xFF;
    }
}

}  // namespace

bool KeyRebinder::ActionHeld(Platform::GameAction action) const {
    for (int key : keys_.KeysOf(action))
        if (down_[key]) return true;
    return false;
}

int32_t KeyRebinder::HeldModifiers() const {
    int32_t modifiers = 0;
    if (ActionHeld(Platform::GameAction::Streaks) || padDown_[Platform::VK_SHIFT]) modifiers |= Platform::KEYMOD_SHIFT;
    if (ActionHeld(Platform::GameAction::Bullets) || padDown_[Platform::VK_CONTROL]) modifiers |= Platform::KEYMOD_CTRL;
    if (ActionHeld(Platform::GameAction::LightBalls) || padDown_[Platform::VK_MENU]) modifiers |= Platform::KEYMOD_ALT;
    return modifiers;
}

void KeyRebinder::Translate(Platform::TMsg& msg) {
    if (msg.message == Platform::WM_KILLFOCUS) {
        down_.fill(false);  // the keyboard's keys only, as the keyboard lets them go
        return;
    }
    std::optional<Platform::KeyTransition> key = Platform::KeyTransitionOf(msg);
    if (!key || key->source == Platform::KeySource::Played) return;
    if (key->source == Platform::KeySource::Pad) {
        padDown_[key->sided & 0xFF] = key->down;
        msg = Platform::KeyMessage(key->vk, key->sided, key->down, HeldModifiers(), msg.window, key->source);
        return;
    }
    const int own = OwnCode(key->sided);
    const std::optional<Platform::GameAction> action = keys_.ActionOf(own);
    if (!action) {
        msg = Platform::MessageOf(Platform::WM_NULL);
        return;
    }
    down_[own] = key->down;
    if (!key->down && ActionHeld(*action)) {
        msg = Platform::MessageOf(Platform::WM_NULL);
        return;
    }
    // One code a side for every key of an action, so the last key let go
    // lets the action go.
    const Platform::GameActionInfo& info = Platform::InfoOf(*action);
    msg = Platform::KeyMessage(info.key, info.sided, key->down, HeldModifiers(), msg.window);
}

}  // namespace Run
