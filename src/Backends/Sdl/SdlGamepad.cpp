/*
 * Keeps a list of open SDL game controllers with the controls each one holds, and turns that into
 * key changes. Take is the way in: a device event adds or removes a pad, a button or axis event
 * alters one pad's held controls, and then the state of all pads goes to keys_ together. Nothing
 * is opened until Start has succeeded, and Stop closes all pads and allows a new Start.
 */
#include "Backends/Sdl/SdlGamepad.h"

#include <algorithm>
#include <cstdio>

namespace Platform::Sdl {

namespace {

struct ButtonControl {
    SDL_GameControllerButton button;
    PadControl control;
};

constexpr ButtonControl ButtonControls[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadDpadLeft}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadDpadRight},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PadDpadUp},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadDpadDown},
    {SDL_CONTROLLER_BUTTON_A, PadButtonA},          {SDL_CONTROLLER_BUTTON_B, PadButtonB},
    {SDL_CONTROLLER_BUTTON_X, PadButtonX},          {SDL_CONTROLLER_BUTTON_START, PadButtonStart},
    {SDL_CONTROLLER_BUTTON_BACK, PadButtonBack},
};

}  // namespace

void Gamepads::Start(const KeyBindings& bindings) {
    // While running, a second call is ignored, its bindings included. After a failed start
    // started_ stays false, so a later call tries again.
    if (started_) return;
    keys_ = PadKeys(bindings);
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "lumaris: no gamepads: %s\n", SDL_GetError());
        return;
    }
    started_ = true;
}

void Gamepads::Stop() {
    if (!started_) return;
    // The controllers are closed while SDL's subsystem still runs; quitting it first would leave
    // these pointers dangling.
    for (Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
    pads_.clear();
    keys_.Clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started_ = false;
}

bool Gamepads::IsPadEvent(const SDL_Event& event) {
    // The range takes in SDL's raw joystick events as well as the controller events; Take drops
    // the raw ones.
    return (event.type >= SDL_JOYAXISMOTION && event.type < SDL_FINGERDOWN);
}

void Gamepads::Take(const SDL_Event& event, std::vector<PadKey>& changed) {
    switch (event.type) {
        // Here SDL's which is a device index; in the removal, button and axis events it is the
        // instance id that Find compares.
        case SDL_CONTROLLERDEVICEADDED: Add(event.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: Remove(event.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: Button(event.cbutton); break;
        case SDL_CONTROLLERAXISMOTION: Axis(event.caxis); break;
        default: return;  // the raw joystick events behind them
    }
    // Device changes publish too: a pad added with a button down counts at once, and a removed one
    // no longer does.
    Publish(changed);
}

void Gamepads::Add(int deviceIndex) {
    // A pad already in the list is not opened twice, or its one removal event would leave an entry
    // behind.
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
    pads_.erase(gone);
}

Gamepads::Pad* Gamepads::Find(SDL_JoystickID id) {
    // The pointer goes into pads_, so it holds only until a pad is added or removed.
    for (Pad& pad : pads_)
        if (pad.id == id) return &pad;
    return nullptr;
}

void Gamepads::Button(const SDL_ControllerButtonEvent& event) {
    Pad* pad = Find(event.which);
    if (pad == nullptr) return;
    // Buttons outside the table change nothing.
    for (const ButtonControl& entry : ButtonControls)
        if (entry.button == event.button) pad->held[entry.control] = event.state == SDL_PRESSED;
}

void Gamepads::Axis(const SDL_ControllerAxisEvent& event) {
    Pad* pad = Find(event.which);
    if (pad != nullptr) StickAxis(*pad, static_cast<SDL_GameControllerAxis>(event.axis), event.value);
}

void Gamepads::StickAxis(Pad& pad, SDL_GameControllerAxis axis, Sint16 value) {
    // Only the left stick counts; the right stick and the triggers are ignored.
    if (axis == SDL_CONTROLLER_AXIS_LEFTX || axis == SDL_CONTROLLER_AXIS_LEFTY)
        SetStickAxis(pad.held, axis == SDL_CONTROLLER_AXIS_LEFTY, value);
}

// A pad plugged in with a button held or its stick off centre reports no
// event for it until it changes.
void Gamepads::ReadState(Pad& pad) {
    for (const ButtonControl& entry : ButtonControls)
        pad.held[entry.control] = SDL_GameControllerGetButton(pad.controller, entry.button) == SDL_PRESSED;
    for (SDL_GameControllerAxis axis : {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY})
        StickAxis(pad, axis, SDL_GameControllerGetAxis(pad.controller, axis));
}

void Gamepads::Publish(std::vector<PadKey>& changed) {
    // Rebuilt from scratch each time, so it is empty once the last pad has gone.
    held_.clear();
    for (const Pad& pad : pads_) held_.push_back(pad.held);
    keys_.Publish(held_, changed);
}

}  // namespace Platform::Sdl
