#pragma once
// Gamepads through SDL's game-controller API, turned into keys by
// Platform/GamepadKeys.h. Pads come and go at any time.

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "Platform/GamepadKeys.h"

namespace Platform::Sdl {

class Gamepads {
public:
    // Starts SDL's game-controller support; pads plugged in already arrive as
    // events like later ones. Without it the game simply has no pads. The
    // buttons mean the keys the bindings give them.
    void Start(const KeyBindings& bindings = KeyBindings());
    void Stop();
    ~Gamepads() { Stop(); }

    static bool IsPadEvent(const SDL_Event& event);
    // Takes one pad event; the keys it pressed or released are added to changed.
    void Take(const SDL_Event& event, std::vector<PadKey>& changed);
    // The KEYMOD_* bits of the modifiers some pad holds.
    int32_t ModifierBits() const { return keys_.ModifierBits(); }
    size_t Connected() const { return pads_.size(); }

private:
    struct Pad {
        SDL_JoystickID id = -1;
        SDL_GameController* controller = nullptr;
        PadControls held{};
    };

    void Add(int deviceIndex);
    void Remove(SDL_JoystickID id);
    Pad* Find(SDL_JoystickID id);
    void Button(const SDL_ControllerButtonEvent& event);
    void Axis(const SDL_ControllerAxisEvent& event);
    static void StickAxis(Pad& pad, SDL_GameControllerAxis axis, Sint16 value);
    static void ReadState(Pad& pad);
    void Publish(std::vector<PadKey>& changed);

    bool started_ = false;
    std::vector<Pad> pads_;
    std::vector<PadControls> held_;  // the pads' controls, for a publication
    PadKeys keys_;
};

}  // namespace Platform::Sdl
