#pragma once
// Gamepads through SDL's game-controller API, turned into the keys the
// game already knows: the d-pad and the left stick are the arrows, A is
// Ctrl, B Alt, X Shift, Start and Back Esc. Pads come and go at any time;
// the backend posts their keys' transitions as key messages of the pad's
// layer, so the ship's poll, key scripts, recordings and traces see nothing
// but keys.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

namespace Platform::Sdl {

// A key a pad pressed or released.
struct PadKey {
    int vk = 0;
    bool down = false;
};

class Gamepads {
public:
    // Starts SDL's game-controller support; pads plugged in already arrive as
    // events like later ones. Without it the game simply has no pads.
    void Start();
    void Stop();
    ~Gamepads() { Stop(); }

    static bool IsPadEvent(const SDL_Event& event);
    // Takes one pad event; the keys it pressed or released are added to changed.
    void Take(const SDL_Event& event, std::vector<PadKey>& changed);
    // The KEYMOD_* bits of the modifiers some pad holds.
    int32_t ModifierBits() const;
    size_t Connected() const { return pads_.size(); }

    enum Control {
        DpadLeft,
        DpadRight,
        DpadUp,
        DpadDown,
        StickLeft,
        StickRight,
        StickUp,
        StickDown,
        ButtonA,
        ButtonB,
        ButtonX,
        ButtonStart,
        ButtonBack,
        ControlCount
    };

private:
    struct Pad {
        SDL_JoystickID id = -1;
        SDL_GameController* controller = nullptr;
        std::array<bool, ControlCount> held{};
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
    std::array<bool, 256> published_{};  // by virtual key: what the pads were last reported to hold
};

}  // namespace Platform::Sdl
