/*
 * Turns SDL controller events into presses and releases of virtual keys. Take passes an event to a
 * handler that updates the pad list or one pad's held flags, then Publish folds the flags of the
 * connected pads into one wanted state per key and reports the differences from published_.
 * Several controls share a key, so the handlers leave all reporting to Publish. Pads are opened
 * only after Start has succeeded, and Stop closes them before it shuts the subsystem down.
 */
#include "Backends/Sdl/SdlGamepad.h"

#include <algorithm>
#include <cstdio>

#include "Platform/Messages.h"
#include "Platform/VirtualKeys.h"

namespace Platform::Sdl {

namespace {

// A stick must leave the middle by about a quarter of its travel to count,
// so a worn stick resting off centre moves nothing.
constexpr Sint16 StickDeadZone = 8000;

// Indexed by Gamepads::Control, so the entries must keep that enum's order: StickLeft is 4, and
// entry 4 is VK_LEFT again.
constexpr int KeyOfControl[Gamepads::ControlCount] = {
    VK_LEFT,    VK_RIGHT,  VK_UP,    VK_DOWN,  // d-pad
    VK_LEFT,    VK_RIGHT,  VK_UP,    VK_DOWN,  // left stick
    VK_CONTROL, VK_MENU,   VK_SHIFT,           // A, B, X
    VK_ESCAPE,  VK_ESCAPE,                     // Start, Back
};

struct ButtonControl {
    SDL_GameControllerButton button;
    Gamepads::Control control;
};

// Button searches this table for events and ReadState for a pad just opened; a button not listed
// here, such as Y, moves no key.
constexpr ButtonControl ButtonControls[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Gamepads::DpadLeft}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Gamepads::DpadRight},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, Gamepads::DpadUp},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Gamepads::DpadDown},
    {SDL_CONTROLLER_BUTTON_A, Gamepads::ButtonA},          {SDL_CONTROLLER_BUTTON_B, Gamepads::ButtonB},
    {SDL_CONTROLLER_BUTTON_X, Gamepads::ButtonX},          {SDL_CONTROLLER_BUTTON_START, Gamepads::ButtonStart},
    {SDL_CONTROLLER_BUTTON_BACK, Gamepads::ButtonBack},
};

}  // namespace

// After a failure started_ stays false, so a later call tries again and Stop has nothing to undo.
void Gamepads::Start() {
    if (started_) return;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "lumaris: no gamepads: %s\n", SDL_GetError());
        return;
    }
    started_ = true;
}

void Gamepads::Stop() {
    if (!started_) return;
    for (Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
    pads_.clear();
    // Keys still held are forgotten here without a PadKey for their release.
    published_.fill(false);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started_ = false;
}

// SDL numbers its joystick and controller events between these two bounds; Take then ignores the
// plain joystick ones.
bool Gamepads::IsPadEvent(const SDL_Event& event) {
    return (event.type >= SDL_JOYAXISMOTION && event.type < SDL_FINGERDOWN);
}

void Gamepads::Take(const SDL_Event& event, std::vector<PadKey>& changed) {
    switch (event.type) {
        // For an added device SDL puts a device index in which, for a removed one the instance id,
        // hence the different parameters of Add and Remove.
        case SDL_CONTROLLERDEVICEADDED: Add(event.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: Remove(event.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: Button(event.cbutton); break;
        case SDL_CONTROLLERAXISMOTION: Axis(event.caxis); break;
        default: return;  // the raw joystick events behind them
    }
    Publish(changed);
}

// Reads published_, not the pads, so the bits agree with the key changes last reported.
int32_t Gamepads::ModifierBits() const {
    int32_t bits = 0;
    if (published_[VK_SHIFT]) bits |= KEYMOD_SHIFT;
    if (published_[VK_CONTROL]) bits |= KEYMOD_CTRL;
    if (published_[VK_MENU]) bits |= KEYMOD_ALT;
    return bits;
}

void Gamepads::Add(int deviceIndex) {
    // A pad that is already open is not opened and listed a second time.
    if (!started_ || Find(SDL_JoystickGetDeviceInstanceID(deviceIndex)) != nullptr) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) {
        std::fprintf(stderr, "lumaris: cannot open gamepad %d: %s\n", deviceIndex, SDL_GetError());
        return;
    }
    Pad pad;
    pad.controller = controller;
    pad.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    ReadState(pad);
    pads_.push_back(pad);
}

// Whatever the pad held is let go with it.
void Gamepads::Remove(SDL_JoystickID id) {
    auto gone = std::find_if(pads_.begin(), pads_.end(), [id](const Pad& pad) { return pad.id == id; });
    if (gone == pads_.end()) return;
    SDL_GameControllerClose(gone->controller);
    // The Publish that follows in Take no longer sees this pad, so its keys are released unless
    // another pad holds them.
    pads_.erase(gone);
}

// The pointer is good only until pads_ next grows or shrinks.
Gamepads::Pad* Gamepads::Find(SDL_JoystickID id) {
    for (Pad& pad : pads_)
        if (pad.id == id) return &pad;
    return nullptr;
}

void Gamepads::Button(const SDL_ControllerButtonEvent& event) {
    Pad* pad = Find(event.which);
    if (pad == nullptr) return;
    for (const ButtonControl& entry : ButtonControls)
        if (entry.button == event.button) pad->held[entry.control] = event.state == SDL_PRESSED;
}

void Gamepads::Axis(const SDL_ControllerAxisEvent& event) {
    Pad* pad = Find(event.which);
    if (pad != nullptr) StickAxis(*pad, static_cast<SDL_GameControllerAxis>(event.axis), event.value);
}

// Both directions are written each time, so a jump from one side to the other releases the first.
// A value of -8000 still counts as the middle; -8001 holds left or up.
void Gamepads::StickAxis(Pad& pad, SDL_GameControllerAxis axis, Sint16 value) {
    bool low = value < -StickDeadZone;
    bool high = value > StickDeadZone;
    // Up is the stick's negative side.
    if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
        pad.held[StickLeft] = low;
        pad.held[StickRight] = high;
    } else if (axis == SDL_CONTROLLER_AXIS_LEFTY) {
        pad.held[StickUp] = low;
        pad.held[StickDown] = high;
    }
}

// A pad plugged in with a button held or its stick off centre reports no
// event for it until it changes.
void Gamepads::ReadState(Pad& pad) {
    for (const ButtonControl& entry : ButtonControls)
        pad.held[entry.control] = SDL_GameControllerGetButton(pad.controller, entry.button) == SDL_PRESSED;
    for (SDL_GameControllerAxis axis : {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY})
        StickAxis(pad, axis, SDL_GameControllerGetAxis(pad.controller, axis));
}

// A key is held while any control of any pad that means it is held.
void Gamepads::Publish(std::vector<PadKey>& changed) {
    std::array<bool, 256> wanted{};
    for (const Pad& pad : pads_)
        for (int control = 0; control < ControlCount; ++control)
            if (pad.held[control]) wanted[KeyOfControl[control]] = true;
    for (int control = 0; control < ControlCount; ++control) {
        int vk = KeyOfControl[control];
        // A shared key comes round twice, but published_ is updated the first time, so it is
        // reported once. With d-pad left and stick left both held, letting go of one changes
        // nothing.
        if (wanted[vk] == published_[vk]) continue;
        published_[vk] = wanted[vk];
        changed.push_back(PadKey{vk, wanted[vk]});
    }
}

}  // namespace Platform::Sdl
