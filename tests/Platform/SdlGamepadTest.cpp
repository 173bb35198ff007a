// Gamepads as a player uses them, on SDL's virtual joystick under its
// offscreen video driver: the whole program runs, a pad is plugged in,
// pressed, moved, pulled out and plugged in again, and the trace shows
// which keys the ship's poll saw in every frame.
#include <gtest/gtest.h>

#ifdef LUMARIS_HAVE_SDL
#include <SDL.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>

#include "MainUnt7/MainUnt7.h"
#include "Platform/Sdl/SdlBackend.h"
#include "Run/Program.h"
#include "support/GameWorld.h"
#include "support/Process.h"

namespace {

// Plugs a virtual pad in and out and moves its controls.
class VirtualPad {
public:
    ~VirtualPad() { Unplug(); }
    void Plug() {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "virtual pad";
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index_, 0) << SDL_GetError();
        joystick_ = SDL_JoystickOpen(index_);
        ASSERT_NE(joystick_, nullptr) << SDL_GetError();
    }
    void Unplug() {
        if (joystick_ == nullptr) return;
        SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int n = 0; n < SDL_NumJoysticks(); ++n)
            if (SDL_JoystickGetDeviceInstanceID(n) == id) SDL_JoystickDetachVirtual(n);
    }
    void Button(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, button, down ? SDL_PRESSED : SDL_RELEASED);
    }
    void Stick(Sint16 x, Sint16 y) {
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, x);
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY, y);
    }

private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

void PushKey(SDL_Keycode key, bool down) {
    SDL_Event event;
    SDL_zero(event);
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&event);
}

// Does each step at the end of its frame, for the next frame to see.
class PadPlayer final : public MainUnt7::FrameObserver {
public:
    explicit PadPlayer(std::map<uint32_t, std::function<void()>> steps) : steps_(std::move(steps)) {}
    void FrameBegin(uint32_t) override {}
    void FrameEnd(uint32_t frame) override {
        auto step = steps_.find(frame);
        if (step != steps_.end()) step->second();
    }

private:
    std::map<uint32_t, std::function<void()>> steps_;
};

// "keys":["Up","Left"] as Left+Up, in a fixed order.
std::vector<std::string> KeysOfEachFrame(const std::string& trace) {
    std::vector<std::string> frames;
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line)) {
        size_t start = line.find("\"keys\":[") + 8;
        std::string list = line.substr(start, line.find(']', start) - start);
        std::vector<std::string> names;
        std::istringstream parts(list);
        std::string name;
        while (std::getline(parts, name, ',')) names.push_back(name.substr(1, name.size() - 2));
        std::sort(names.begin(), names.end());
        std::string joined;
        for (const std::string& each : names) joined += (joined.empty() ? "" : "+") + each;
        frames.push_back(joined.empty() ? "-" : joined);
    }
    return frames;
}

TEST(SdlGamepadTest, PadControlsReachTheShipsPollAsKeysThroughPlugAndUnplug) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The offscreen driver gives no window the keyboard focus, and without it
    // SDL holds back a pad's presses, as it should for a game in the background.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    TestSupport::TempDir dir;
    Run::Options options;
    options.display = Run::DisplayMode::Window;
    options.frames = 400;
    options.traceFile = dir.File("trace");
    Platform::SdlOptions sdlOptions;
    sdlOptions.fullScreen = false;
    Platform::SdlBackend sdl(sdlOptions);
    ASSERT_TRUE(sdl.HasDisplay());

    VirtualPad pad;
    struct Step {
        uint32_t frame;  // done after this frame; the next one shows it
        const char* what;
        std::function<void()> act;
        const char* seen;
    };
    const std::vector<Step> steps = {
        {3, "plugged in", [&] { pad.Plug(); }, "-"},
        {5, "d-pad left", [&] { pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true); }, "Left"},
        {7, "stick far left instead", [&] { pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false); pad.Stick(-20000, 0); },
         "Left"},
        {9, "stick inside the dead zone", [&] { pad.Stick(5000, -5000); }, "-"},
        {11, "stick right and up", [&] { pad.Stick(20000, -20000); }, "Right+Up"},
        {13, "A, B and X", [&] { pad.Stick(0, 0); for (auto b : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B,
                                                   SDL_CONTROLLER_BUTTON_X}) pad.Button(b, true); },
         "Alt+Ctrl+Shift"},
        {15, "pulled out while held", [&] { pad.Unplug(); }, "-"},
        {17, "plugged in again, d-pad down", [&] { pad.Plug(); pad.Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true); },
         "Down"},
        {19, "keyboard Down as well", [&] { PushKey(SDLK_DOWN, true); }, "Down"},
        {21, "pad lets go, keyboard holds", [&] { pad.Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false); }, "Down"},
        {23, "keyboard lets go too", [&] { PushKey(SDLK_DOWN, false); }, "-"},
        {25, "Start is Esc", [&] { pad.Button(SDL_CONTROLLER_BUTTON_START, true); }, nullptr},
    };
    std::map<uint32_t, std::function<void()>> actions;
    for (const Step& step : steps) actions[step.frame] = step.act;
    PadPlayer player(actions);
    Run::Backends backends{&sdl, &sdl};
    int status = Run::RunProgram(options, nullptr, backends, std::string(LUMARIS_BIN_DIR) + "/lumaris", &player);
    ASSERT_EQ(status, 0);

    std::vector<std::string> seen = KeysOfEachFrame(TestSupport::ReadText(dir.File("trace")));
    // Start closed the program in the frame its press ran.
    ASSERT_EQ(seen.size(), 26u);
    for (const Step& step : steps) {
        if (step.seen == nullptr) continue;
        SCOPED_TRACE(step.what);
        EXPECT_EQ(seen[step.frame], step.seen);      // the frame after the step (seen[] counts from 0)
        EXPECT_EQ(seen[step.frame + 1], step.seen);  // and while nothing changes
    }
}

}  // namespace
#endif
