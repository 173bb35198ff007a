// The SDL backend in this process under SDL's offscreen video driver, the
// whole program running: gamepads on SDL's virtual joystick (plugged in,
// pressed, moved, pulled out, plugged in again) as the trace shows the
// ship's poll saw them; F11 and PrintScreen pressed as SDL key events.
#include <gtest/gtest.h>

#ifdef LUMARIS_HAVE_SDL
#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "Backends/Sdl/SdlBackend.h"
#include "MainUnt7/MainUnt7.h"
#include "Platform/Screenshot.h"
#include "Run/Program.h"
#include "support/GameWorld.h"
#include "support/Process.h"

namespace {

// Plugs a virtual pad in and out and moves its controls.
class VirtualPad {
public:
    ~VirtualPad() { Unplug(); }
    // Plug the pad once, then call Unplug before plugging it again, because joystick_ holds one
    // handle at a time. The ASSERTs only return from this method: a failure is recorded, but the
    // caller goes on.
    void Plug() {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        // SDL checks this version before it accepts the description, so zeroing the struct is not
        // enough.
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // With one axis and one button for each controller enumerator, Button and Stick can pass
        // SDL_CONTROLLER_* values straight through as joystick indexes.
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "virtual pad";
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index_, 0) << SDL_GetError();
        joystick_ = SDL_JoystickOpen(index_);
        ASSERT_NE(joystick_, nullptr) << SDL_GetError();
    }
    // Does nothing when no pad is in, so the destructor may follow an explicit call.
    void Unplug() {
        if (joystick_ == nullptr) return;
        // The instance ID has to be read while the handle is open; after the close the pointer may
        // no longer be used.
        SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        // Device indexes shift as joysticks come and go, so the one to detach is found by its
        // instance ID and not by the index that Plug got.
        for (int n = 0; n < SDL_NumJoysticks(); ++n)
            if (SDL_JoystickGetDeviceInstanceID(n) == id) SDL_JoystickDetachVirtual(n);
    }
    // Sets a level, not a click: the button stays down until a call with false, or until the pad
    // is pulled out.
    void Button(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, button, down ? SDL_PRESSED : SDL_RELEASED);
    }
    // Axes run from -32768 to 32767 with up negative, so Stick(20000, -20000) is right and up.
    // Both axes are set on each call; Stick(0, 0) centres the stick.
    void Stick(Sint16 x, Sint16 y) {
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, x);
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY, y);
    }

private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

// Queues the event as if the keyboard had sent it. SDL_PushEvent does not change the state that
// SDL_GetKeyboardState reports, so only code that reads events sees this key. It may be called
// from any thread, which the pause test relies on.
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
    // Frames count from 1, so a step keyed 3 runs when the third frame is done and shows first in
    // the fourth. The map allows one step per frame; actions that belong together share a lambda.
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
        // The 8 is the length of "keys":[ with its quotes, so start is the first character inside
        // the brackets. Each line must hold such a list, as a missing one is not detected here.
        size_t start = line.find("\"keys\":[") + 8;
        std::string list = line.substr(start, line.find(']', start) - start);
        // Splitting at commas leaves each name in its quotes, which are cut off: "Up" becomes Up.
        // An empty list yields no names.
        std::vector<std::string> names;
        std::istringstream parts(list);
        std::string name;
        while (std::getline(parts, name, ',')) names.push_back(name.substr(1, name.size() - 2));
        // Sorting makes the result independent of the order in the trace, so expected values must
        // be written alphabetically, such as Alt+Ctrl+Shift.
        std::sort(names.begin(), names.end());
        std::string joined;
        for (const std::string& each : names) joined += (joined.empty() ? "" : "+") + each;
        // A frame without keys still gets an entry, "-", so that index n stays frame n + 1.
        frames.push_back(joined.empty() ? "-" : joined);
    }
    return frames;
}

// Sets an environment variable for as long as it lives, so nothing of a
// test's environment reaches the tests after it.
class ScopedEnv {
public:
    // A null value unsets the variable for the lifetime of the object.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        // The old value is copied because the pointer from getenv may not survive the setenv or
        // unsetenv below.
        if (old != nullptr) old_ = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Restores the value found at construction, whatever was set in between. Tests may therefore
    // call setenv directly on a variable that a ScopedEnv already guards.
    ~ScopedEnv() {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    // Empty means the variable was not set, which is different from being set to an empty string.
    std::optional<std::string> old_;
};

// The program in a window or full screen on the offscreen driver, for at
// most 400 frames (or as many as asked, at the pace asked), with the given
// steps done after their frames.
struct OffscreenRun {
    // Stays -1 when the backend has no display, so a caller's check for 0 fails instead of passing
    // on an empty trace.
    int status = -1;
    std::string trace;
};

OffscreenRun RunOffscreen(bool fullScreen, std::map<uint32_t, std::function<void()>> steps,
                          const Run::KeyScript* input = nullptr, uint64_t frames = 400, int32_t fps = 60) {
    // Both variables must be in place before the backend is built, and being declared first they
    // are restored only after it is destroyed.
    ScopedEnv video("SDL_VIDEODRIVER", "offscreen");
    ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
    // The offscreen driver gives no window the keyboard focus, and without it
    // SDL holds back a pad's presses, as it should for a game in the background.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The folder goes when this function returns, so the trace is read into the result before
    // that.
    TestSupport::TempDir dir;
    Run::Options options;
    options.display = fullScreen ? Run::DisplayMode::FullScreen : Run::DisplayMode::Window;
    options.frames = frames;
    options.traceFile = dir.File("trace");
    Platform::SdlOptions sdlOptions;
    sdlOptions.fullScreen = fullScreen;
    sdlOptions.fps = fps;
    Platform::SdlBackend sdl(sdlOptions);
    OffscreenRun run;
    if (!sdl.HasDisplay()) return run;
    PadPlayer player(std::move(steps));
    // One SDL object fills both backend slots.
    Run::Backends backends{&sdl, &sdl};
    run.status = Run::RunProgram(options, input, backends, std::string(LUMARIS_BIN_DIR) + "/lumaris", &player);
    run.trace = TestSupport::ReadText(dir.File("trace"));
    return run;
}

TEST(SdlBackendTest, PadControlsReachTheShipsPollAsKeysThroughPlugAndUnplug) {
    VirtualPad pad;
    // The steps lie two frames apart because each result is checked on two frames. The step after
    // frame 3 is checked on frames 4 and 5, and the step after frame 5 first shows in frame 6.
    struct Step {
        uint32_t frame;  // done after this frame; the next one shows it
        const char* what;
        std::function<void()> act;
        // The expected keys in the form KeysOfEachFrame gives, or null for no check.
        const char* seen;
    };
    const std::vector<Step> steps = {
        {3, "plugged in", [&] { pad.Plug(); }, "-"},
        {5, "d-pad left", [&] { pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true); }, "Left"},
        {7, "stick far left instead",
         [&] {
             // The d-pad is let go in the same step, so the Left that is still expected can come
             // only from the stick.
             pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
             pad.Stick(-20000, 0);
         },
         "Left"},
        {9, "stick inside the dead zone", [&] { pad.Stick(5000, -5000); }, "-"},
        {11, "stick right and up", [&] { pad.Stick(20000, -20000); }, "Right+Up"},
        {13, "A, B and X",
         [&] {
             pad.Stick(0, 0);
             for (auto b : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X})
                 pad.Button(b, true);
         },
         "Alt+Ctrl+Shift"},
        {15, "pulled out while held", [&] { pad.Unplug(); }, "-"},
        {17, "plugged in again, d-pad down",
         [&] {
             // This attaches a new virtual device. The A, B and X held when the old one was pulled
             // out must not come back, so Down alone is expected.
             pad.Plug();
             pad.Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
         },
         "Down"},
        {19, "keyboard Down as well", [&] { PushKey(SDLK_DOWN, true); }, "Down"},
        {21, "pad lets go, keyboard holds", [&] { pad.Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false); }, "Down"},
        {23, "keyboard lets go too", [&] { PushKey(SDLK_DOWN, false); }, "-"},
        {25, "Start is Esc", [&] { pad.Button(SDL_CONTROLLER_BUTTON_START, true); }, nullptr},
    };
    std::map<uint32_t, std::function<void()>> actions;
    for (const Step& step : steps) actions[step.frame] = step.act;
    OffscreenRun run = RunOffscreen(false, actions);
    ASSERT_EQ(run.status, 0);

    std::vector<std::string> seen = KeysOfEachFrame(run.trace);
    // Start closed the program in the frame its press ran.
    ASSERT_EQ(seen.size(), 26u);
    for (const Step& step : steps) {
        // The Start step has no two frames to check: with 26 entries, seen[25] is the last and
        // seen[26] would be out of range.
        if (step.seen == nullptr) continue;
        SCOPED_TRACE(step.what);
        EXPECT_EQ(seen[step.frame], step.seen);      // the frame after the step (seen[] counts from 0)
        EXPECT_EQ(seen[step.frame + 1], step.seen);  // and while nothing changes
    }
}

// The pad's A plays again once the ship is gone (frame 432 when left alone),
// as Enter does; pressed before, it only fires.
TEST(SdlBackendTest, ThePadsAPlaysAgainOnceTheRoundIsOver) {
    VirtualPad pad;
    // The 445 frames take under two seconds at 240 frames a second, against more than seven at 60.
    OffscreenRun run = RunOffscreen(false,
                                    {{2, [&] { pad.Plug(); }},
                                     {100, [&] { pad.Button(SDL_CONTROLLER_BUTTON_A, true); }},
                                     {101, [&] { pad.Button(SDL_CONTROLLER_BUTTON_A, false); }},
                                     {436, [&] { pad.Button(SDL_CONTROLLER_BUTTON_A, true); }}},
                                    nullptr, 445, 240);
    ASSERT_EQ(run.status, 0);
    std::vector<std::string> lines;
    std::istringstream trace(run.trace);
    for (std::string line; std::getline(trace, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 445u);
    // Index 200 is frame 201, about a hundred frames after the first press of A: the ship is still
    // there. Index 435 is frame 436, the last before the second press can be seen, and the ship is
    // gone.
    EXPECT_NE(lines[200].find("TPlayer"), std::string::npos) << "A played again before the round was over";
    EXPECT_EQ(lines[435].find("TPlayer"), std::string::npos);
    // Index 436 is frame 437, the first that can see the press. The ship must be back by index
    // 439, which allows four frames. If it never returns, back ends at 445 and the check fails.
    size_t back = 436;
    while (back < lines.size() && lines[back].find("TPlayer") == std::string::npos) ++back;
    EXPECT_LT(back, 440u) << "A did not play again";
}

// Pause stops the frames, as minimising does, until Pause again: the clock
// readings of the frames on either side are the pause's length apart, and
// the run goes on to its end.
TEST(SdlBackendTest, PauseStopsTheFramesUntilPauseAgain) {
    // Declared outside the step, so the thread object outlives the lambda that starts it and can
    // be joined after the run.
    std::thread later;
    auto pause = [] {
        PushKey(SDLK_PAUSE, true);
        PushKey(SDLK_PAUSE, false);
    };
    OffscreenRun run = RunOffscreen(false,
                                    {{20,
                                      [&] {
                                          pause();
                                          // The second Pause must come from another thread: while
                                          // the program is paused no frame ends, so no step of
                                          // PadPlayer could send it.
                                          later = std::thread([&] {
                                              std::this_thread::sleep_for(std::chrono::milliseconds(800));
                                              pause();
                                          });
                                      }}},
                                    nullptr, 60);
    // Joined before the first ASSERT, since a failed ASSERT returns at once and destroying a
    // joinable thread ends the whole process. It is not joinable if the step never ran.
    if (later.joinable()) later.join();
    ASSERT_EQ(run.status, 0);
    std::vector<uint32_t> ticks;
    std::istringstream trace(run.trace);
    for (std::string line; std::getline(trace, line);)
        ticks.push_back(static_cast<uint32_t>(std::stoul(line.substr(line.find("\"tick\":") + 7))));
    ASSERT_EQ(ticks.size(), 60u);
    uint32_t longest = 0;
    size_t after = 0;
    // Finds the longest gap between neighbouring frames; after is the index of the frame that
    // follows it. On a tie the first gap counts.
    for (size_t n = 1; n < ticks.size(); ++n)
        if (ticks[n] - ticks[n - 1] > longest) longest = ticks[n] - ticks[n - 1], after = n;
    // The pause sleeps 800 ms, so this leaves 100 ms of slack.
    EXPECT_GE(longest, 700u) << "no pause";
    // Frame 20 is ticks[19], so a pause that takes hold at once gives after = 20. Up to 23 lets
    // three more frames run before it does.
    EXPECT_GE(after, 20u) << "paused before the key";
    EXPECT_LE(after, 23u) << "frames ran after the pause began";
}

// A key script played in a window decides the keys alone: a pad held
// meanwhile adds nothing, as the keyboard adds nothing.
TEST(SdlBackendTest, APadHeldDuringAPlayedScriptAddsNothing) {
    std::string error;
    // Each script line is a frame count and the keys held for it, here 8 + 4 + 8 = 20 frames.
    std::optional<Run::KeyScript> script = Run::KeyScript::Parse("8 -\n4 Up\n8 -\n", error);
    ASSERT_TRUE(script) << error;
    VirtualPad pad;
    OffscreenRun run = RunOffscreen(false,
                                    {{2, [&] { pad.Plug(); }},
                                     {4,
                                      [&] {
                                          // Pressed while the script holds nothing, so a pad that
                                          // leaked through would show from frame 5 on, and again
                                          // beside Up in frames 9 to 12.
                                          pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
                                          pad.Button(SDL_CONTROLLER_BUTTON_A, true);
                                      }}},
                                    &*script);
    ASSERT_EQ(run.status, 0);
    std::vector<std::string> seen = KeysOfEachFrame(run.trace);
    // The whole list is compared, so this also checks that the run ended with the script after 20
    // frames, well short of the 400 allowed.
    std::vector<std::string> scripted(8, "-");
    scripted.insert(scripted.end(), 4, "Up");
    scripted.insert(scripted.end(), 8, "-");
    EXPECT_EQ(seen, scripted);
}

// The test has no pointer to the backend's window, so it tries the low IDs; SDL numbers windows
// from 1 upwards. Returns null if none of 1 to 15 exists.
SDL_Window* TheWindow() {
    for (Uint32 id = 1; id < 16; ++id)
        if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
    return nullptr;
}

struct DisplayState {
    bool fullScreen = false;
    bool pointerShown = false;
};

// Has to be called from a step, while the run's window exists. Without a window, fullScreen reads
// false.
DisplayState DisplayNow() {
    SDL_Window* window = TheWindow();
    DisplayState state;
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains the bit of SDL_WINDOW_FULLSCREEN, so the test for
    // non-zero accepts either kind of full screen.
    state.fullScreen = window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    state.pointerShown = SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
    return state;
}

// Counts only names that begin with "lumaris-"; rfind with position 0 is a prefix test.
size_t FilesIn(const std::string& dir) {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().rfind("lumaris-", 0) == 0) ++count;
    return count;
}

TEST(SdlBackendTest, F11SwitchesThePointerWithTheModeAndPrintScreenNeverStopsTheRun) {
    TestSupport::TempDir pictures;
    // Starts without the variable and puts the old value back at the end, although the steps below
    // change it with plain setenv.
    ScopedEnv picturesDir("XDG_PICTURES_DIR", nullptr);
    std::vector<DisplayState> seen;
    // Each look comes two frames after the F11 press it judges: pressed after frame 3, looked at
    // after 5; pressed after 6, looked at after 8.
    auto look = [&] { seen.push_back(DisplayNow()); };
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    OffscreenRun run = RunOffscreen(true, {
                                              {2, look},
                                              {3,
                                               [] {
                                                   PushKey(SDLK_F11, true);
                                                   PushKey(SDLK_F11, false);
                                               }},
                                              {5, look},
                                              {6,
                                               [] {
                                                   PushKey(SDLK_F11, true);
                                                   PushKey(SDLK_F11, false);
                                               }},
                                              {8, look},
                                              // Nowhere to write: said, and the run goes on.
                                              {9,
                                               [] {
                                                   // /proc is an existing folder in which no file can
                                                   // be created, even by root, so the save itself
                                                   // fails. A folder that did not exist would be passed
                                                   // over for another one.
                                                   setenv("XDG_PICTURES_DIR", "/proc", 1);
                                                   PushKey(SDLK_PRINTSCREEN, true);
                                               }},
                                              {12,
                                               [&] {
                                                   // The variable is changed in the middle of the run,
                                                   // and the next shot must follow it. The key is still
                                                   // down from the step after frame 9, so it is
                                                   // released first to make a new press.
                                                   setenv("XDG_PICTURES_DIR", pictures.Path().c_str(), 1);
                                                   PushKey(SDLK_PRINTSCREEN, false);
                                                   PushKey(SDLK_PRINTSCREEN, true);
                                               }},
                                              {15,
                                               [] {
                                                   PushKey(SDLK_PRINTSCREEN, false);
                                                   PushKey(SDLK_PRINTSCREEN, true);
                                               }},
                                              {18, [] { PushKey(SDLK_ESCAPE, true); }},
                                          });
    // Both captures are collected before the first ASSERT, so a failure cannot leave the streams
    // redirected for later tests.
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(run.status, 0) << err;
    // Esc is pressed after frame 18 and ends the program in frame 19. Fewer lines would mean that
    // something earlier, such as the failed screenshot, stopped the run.
    EXPECT_EQ(std::count(run.trace.begin(), run.trace.end(), '\n'), 19);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].fullScreen && !seen[0].pointerShown) << "full screen hides the pointer";
    EXPECT_TRUE(!seen[1].fullScreen && seen[1].pointerShown) << "a window shows it";
    EXPECT_TRUE(seen[2].fullScreen && !seen[2].pointerShown) << "and back";
    EXPECT_NE(err.find("lumaris: cannot save the screenshot /proc/lumaris-"), std::string::npos) << err;
    EXPECT_NE(out.find("lumaris: screenshot of frame 13 saved to " + pictures.Path() + "/lumaris-"), std::string::npos)
        << out;
    EXPECT_NE(out.find("lumaris: screenshot of frame 16 saved to "), std::string::npos) << out;
    // Frames 13 and 16 are about 50 ms apart, so both shots usually fall in the same second. Two
    // files show that the second did not overwrite the first.
    EXPECT_EQ(FilesIn(pictures.Path()), 2u);
}

enum class UserDirs { None, NamesBilder, Fifo, DevZero, Huge };

// Where screenshots go, by the environment and the user's folders.
TEST(SdlBackendTest, ScreenshotsGoToThePicturesFolderWithANameOfTheirOwn) {
    TestSupport::TempDir home;
    std::filesystem::create_directories(home.File(".config"));
    std::filesystem::create_directories(home.File("Bilder"));
    std::filesystem::create_directories(home.File("Elsewhere"));
    struct Case {
        const char* what;
        // Given relative to the test's home folder, and joined to it before it is set.
        const char* picturesDir;  // $XDG_PICTURES_DIR, or none
        UserDirs userDirs;        // what user-dirs.dirs is
        bool picturesFolder;      // ~/Pictures exists
        std::string want;
    };
    const Case cases[] = {
        {"the environment first", "Elsewhere", UserDirs::NamesBilder, true, home.File("Elsewhere")},
        {"then the user's folders", nullptr, UserDirs::NamesBilder, true, home.File("Bilder")},
        {"a folder that is not there is passed over", "Missing", UserDirs::NamesBilder, true, home.File("Bilder")},
        {"then ~/Pictures", nullptr, UserDirs::None, true, home.File("Pictures")},
        {"else here, by its whole path", nullptr, UserDirs::None, false, std::filesystem::current_path().string()},
        // Not waited on, not read without end: passed over.
        {"a FIFO nobody writes", nullptr, UserDirs::Fifo, true, home.File("Pictures")},
        {"a link to /dev/zero", nullptr, UserDirs::DevZero, true, home.File("Pictures")},
        {"the line past the bound", nullptr, UserDirs::Huge, true, home.File("Pictures")},
    };
    ScopedEnv homeDir("HOME", home.Path().c_str());
    // With XDG_CONFIG_HOME unset, the XDG rules place the configuration in $HOME/.config, which is
    // inside the temporary folder.
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    ScopedEnv picturesDir("XDG_PICTURES_DIR", nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.picturesDir != nullptr)
            setenv("XDG_PICTURES_DIR", home.File(c.picturesDir).c_str(), 1);
        else
            unsetenv("XDG_PICTURES_DIR");
        const std::string userDirs = home.File(".config/user-dirs.dirs");
        // Each case starts without the file. For a symbolic link this removes the link and not its
        // target, and a missing file is no error.
        std::filesystem::remove(userDirs);
        // $HOME is written literally, as in a real user-dirs.dirs, so the reader has to expand it.
        // The desktop line in front checks that the right variable is picked.
        const std::string lines = "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
        switch (c.userDirs) {
            case UserDirs::None: break;
            case UserDirs::NamesBilder:
                std::ofstream(userDirs) << "# written by xdg-user-dirs-update\n" << lines;
                break;
            // Opening a FIFO for reading normally blocks until somebody opens it for writing, so a
            // plain read would hang the test here.
            case UserDirs::Fifo: ASSERT_EQ(mkfifo(userDirs.c_str(), 0600), 0); break;
            case UserDirs::DevZero: std::filesystem::create_symlink("/dev/zero", userDirs); break;
            // The comment line is 1,048,576 characters long, so the line that names Bilder starts
            // beyond 1 MiB. Bilder exists, so getting ~/Pictures instead shows that the line was
            // not reached.
            case UserDirs::Huge: std::ofstream(userDirs) << std::string(1 << 20, '#') << "\n" << lines; break;
        }
        // The folder may be left from the case before. It is empty, so remove can delete it.
        std::filesystem::remove(home.File("Pictures"));
        if (c.picturesFolder) std::filesystem::create_directory(home.File("Pictures"));
        EXPECT_EQ(Platform::PicturesDirectory(), c.want);
    }

    // 2026-12-18 12:34:56 local time; a second shot of the same second gets a counter.
    std::tm when{};
    when.tm_year = 126, when.tm_mon = 11, when.tm_mday = 18, when.tm_hour = 12, when.tm_min = 34, when.tm_sec = 56;
    // -1 lets mktime work out whether daylight saving applies, so the stamp reads 12:34:56 again
    // when turned back into local time.
    when.tm_isdst = -1;
    std::time_t stamp = std::mktime(&when);
    EXPECT_EQ(Platform::ScreenshotPath(home.Path(), stamp), home.File("lumaris-20261218-123456.png"));
    EXPECT_EQ(Platform::ScreenshotPath(home.Path(), stamp, 2), home.File("lumaris-20261218-123456-2.png"));
}

}  // namespace
#endif
