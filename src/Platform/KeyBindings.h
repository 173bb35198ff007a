#pragma once
// Which keys do what: the game's actions and the keys bound to each, as the
// settings file gives them. A bound key stands for its action's own key code
// (the one the ship's poll, the form and the display know), so nothing past
// the rebinding sees which key was pressed, and traces, recordings and
// replays are the same whichever keys play.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/PadControls.h"

namespace Platform {

enum class GameAction : uint8_t {
    Up,
    Down,
    Left,
    Right,
    Bullets,
    LightBalls,
    Streaks,
    Quit,
    PlayAgain,
    FullScreen,
    Screenshot,
    Pause,
};

struct GameActionInfo {
    GameAction action;
    const char* name;  // in the settings file
    int key;           // the action's own key code, as the form sees it (VK_CONTROL ...)
    int sided;         // and as the keyboard tracks it (VK_LCONTROL ...)
    std::vector<int> defaults;
    std::vector<PadControl> padDefaults;  // the pads' buttons
    bool onPads = false;                  // pads' buttons may be bound to it (the display's keys are the window's)
};

// Every action, in the order the settings file lists them.
const std::vector<GameActionInfo>& GameActions();
const GameActionInfo& InfoOf(GameAction action);

// The keys a name in the settings file means ("Ctrl" both sides, "LCtrl"
// the left one, "A", "F11" ...; any case), by the keyboard's codes: none
// when it names no key.
std::vector<int> KeysNamed(const std::string& name);
// The keys' names for the settings file, a pair of sides as one name.
std::string KeyListText(const std::vector<int>& keys);
// A pad's button by its name in the settings file (A, B, X, Start, Back;
// any case); the d-pad and the left stick always move.
std::optional<PadControl> PadButtonNamed(const std::string& name);
std::string PadButtonListText(const std::vector<PadControl>& buttons);

class KeyBindings {
public:
    KeyBindings();  // every action with its default keys

    // The action's keys from now on: its others are let go. A key bound to
    // another action already gives that action's name, and nothing changes.
    std::optional<GameAction> Bind(GameAction action, const std::vector<int>& keys);
    // The action a key (the keyboard's code) is bound to.
    std::optional<GameAction> ActionOf(int key) const;
    std::vector<int> KeysOf(GameAction action) const;

    // The same for the pads' buttons.
    std::optional<GameAction> BindPad(GameAction action, const std::vector<PadControl>& buttons);
    std::optional<GameAction> ActionOf(PadControl control) const;
    std::vector<PadControl> PadButtonsOf(GameAction action) const;

    bool operator==(const KeyBindings&) const = default;

private:
    static constexpr int8_t Unbound = -1;
    std::array<int8_t, 256> actionOfKey_{};
    std::array<int8_t, PadControlCount> actionOfPad_{};
};

}  // namespace Platform
