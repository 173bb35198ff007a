// The journal, the keyboard's only writer. While it plays an input the ship's
// poll sees the input's keys and the program reads the input's clock,
// whatever the backend's keys and clock do meanwhile; live, the keyboard
// follows the backend's key messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "Platform/KeyMessage.h"
#include "Run/Program.h"
#include "support/GameWorld.h"
#include "support/Process.h"

namespace {

// Real key presses between frames, as a window system would post them:
// plain keys, sided modifiers and a pad's key.
struct Typist : MainUnt7::FrameObserver {
    Platform::HeadlessBackend& backend;
    explicit Typist(Platform::HeadlessBackend& typedAt) : backend(typedAt) {}
    void FrameBegin(uint32_t) override {}
    void FrameEnd(uint32_t) override {
        using Platform::KeyMessage;
        backend.PostMessage(KeyMessage(Platform::VK_LEFT, Platform::VK_LEFT, true, 0, 0));
        backend.PostMessage(KeyMessage(Platform::VK_SHIFT, Platform::VK_LSHIFT, true, 0, 0));
        backend.PostMessage(KeyMessage(Platform::VK_CONTROL, Platform::VK_RCONTROL, true, 0, 0));
        backend.PostMessage(KeyMessage(Platform::VK_MENU, Platform::VK_MENU, true, 0, 0, Platform::KeySource::Pad));
    }
};

struct Played {
    int status = -1;
    std::vector<std::string> lines;
};

// Messages posted after the given frames, as a backend would post them.
struct Poster : MainUnt7::FrameObserver {
    Platform::HeadlessBackend& backend;
    std::map<uint32_t, std::vector<Platform::TMsg>> steps;
    Poster(Platform::HeadlessBackend& postedTo, std::map<uint32_t, std::vector<Platform::TMsg>> planned)
        : backend(postedTo), steps(std::move(planned)) {}
    void FrameBegin(uint32_t) override {}
    void FrameEnd(uint32_t frame) override {
        auto step = steps.find(frame);
        if (step == steps.end()) return;
        for (const Platform::TMsg& msg : step->second) backend.PostMessage(msg);
    }
};

Played Play(const std::string& input, std::map<uint32_t, std::vector<Platform::TMsg>> live = {},
            const Platform::KeyBindings& keys = {}) {
    TestSupport::TempDir dir;
    for (const char* name : {"Test1.BMP", "Test2.BMP"})
        std::filesystem::copy_file(std::string(LUMARIS_BIN_DIR) + "/" + name, dir.File(name));
    std::string error;
    std::optional<Run::KeyScript> script;
    if (live.empty()) {
        script = Run::KeyScript::Parse(input, error);
        EXPECT_TRUE(script) << error;
    }
    Run::Options options;
    options.display = Run::DisplayMode::Headless;
    options.traceFile = dir.File("trace");
    options.keys = keys;
    Platform::HeadlessOptions backendClock = TestSupport::QuietOptions();
    backendClock.tickStart = 777777;  // never to be read
    backendClock.tickStep = 3;
    Platform::HeadlessBackend backend(backendClock);
    Typist typist(backend);
    Poster poster(backend, std::move(live));
    MainUnt7::FrameObserver* watcher = &typist;
    if (!script) {
        options.frames = std::stoul(input);
        watcher = &poster;
    }
    TestSupport::ResetScene();
    Played played;
    played.status =
        Run::RunProgram(options, script ? &*script : nullptr, {&backend, &backend}, dir.File("lumaris"), watcher);
    TestSupport::ResetScene();
    std::istringstream trace(TestSupport::ReadText(dir.File("trace")));
    for (std::string line; std::getline(trace, line);) played.lines.push_back(line);
    return played;
}

std::string Field(const std::string& line, const std::string& name) {
    size_t at = line.find("\"" + name + "\":");
    if (at == std::string::npos) return "?";
    at += name.size() + 3;
    size_t end = line[at] == '[' ? line.find(']', at) + 1 : line.find_first_of(",}", at);
    return line.substr(at, end - at);
}

TEST(JournalTest, WhilePlayingOnlyTheInputsKeysAndClockCount) {
    Played played = Play("3 Up @100+10\n1 - @5,5,9\n2 Ctrl\n");
    ASSERT_EQ(played.status, 0);
    ASSERT_EQ(played.lines.size(), 6u) << "the input's end ends the run";
    const struct {
        const char* keys;
        const char* tick;
    } frames[] = {
        {"[\"Up\"]", "100"},  {"[\"Up\"]", "110"},
        {"[\"Up\"]", "120"},  {"[]", "5"},           // the first of the frame's own readings
        {"[\"Ctrl\"]", "64"}, {"[\"Ctrl\"]", "80"},  // a plain line: the virtual clock of the options
    };
    for (size_t n = 0; n < played.lines.size(); ++n) {
        SCOPED_TRACE(n + 1);
        EXPECT_EQ(Field(played.lines[n], "keys"), frames[n].keys);
        EXPECT_EQ(Field(played.lines[n], "tick"), frames[n].tick);
    }
}

// Live, every key message reaches the keyboard, and keys that went down
// together show together in the next frame, however many frames their
// messages take.
TEST(JournalTest, LiveTheKeyboardFollowsTheKeyMessages) {
    using Platform::KeyMessage;
    using Platform::KeySource;
    const Platform::TMsg lostFocus{Platform::WM_KILLFOCUS, 0, 0, 0};
    const struct Step {
        uint32_t frame;  // posted after this frame
        const char* what;
        std::vector<Platform::TMsg> posted;
        const char* seen;  // in the frames that follow
    } steps[] = {
        {2,
         "two keys at once",
         {KeyMessage(Platform::VK_LEFT, Platform::VK_LEFT, true, 0, 0),
          KeyMessage(Platform::VK_RIGHT, Platform::VK_RIGHT, true, 0, 0)},
         "[\"Left\",\"Right\"]"},
        {6, "one let go", {KeyMessage(Platform::VK_LEFT, Platform::VK_LEFT, false, 0, 0)}, "[\"Right\"]"},
        {10,
         "one side of Shift let go, the other held",
         {KeyMessage(Platform::VK_SHIFT, Platform::VK_LSHIFT, true, 0, 0),
          KeyMessage(Platform::VK_SHIFT, Platform::VK_RSHIFT, true, Platform::KEYMOD_SHIFT, 0),
          KeyMessage(Platform::VK_SHIFT, Platform::VK_LSHIFT, false, Platform::KEYMOD_SHIFT, 0)},
         "[\"Right\",\"Shift\"]"},
        {14,
         "the focus lost while a pad holds Down",
         {KeyMessage(Platform::VK_DOWN, Platform::VK_DOWN, true, 0, 0, KeySource::Pad), lostFocus},
         "[\"Down\"]"},
        {18,
         "the keyboard's Down as well, then the pad lets go",
         {KeyMessage(Platform::VK_DOWN, Platform::VK_DOWN, true, 0, 0),
          KeyMessage(Platform::VK_DOWN, Platform::VK_DOWN, false, 0, 0, KeySource::Pad)},
         "[\"Down\"]"},
        {22, "the keyboard lets go too", {KeyMessage(Platform::VK_DOWN, Platform::VK_DOWN, false, 0, 0)}, "[]"},
    };
    std::map<uint32_t, std::vector<Platform::TMsg>> posted;
    for (const Step& step : steps) posted[step.frame] = step.posted;
    Played played = Play("26", posted);
    ASSERT_EQ(played.status, 0);
    ASSERT_EQ(played.lines.size(), 26u);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (uint32_t frame = step.frame + 1; frame <= step.frame + 4; ++frame)
            EXPECT_EQ(Field(played.lines[frame - 1], "keys"), step.seen) << "frame " << frame;
    }
}

// Keys the settings rebind reach the game as the actions' own keys: the same
// presses on the rebound keys give the very trace the default keys give, and
// quit on another key keeps Esc's rule while light balls are held.
// "" when both traces are the same, else their first differing frame's keys.
std::string FirstDifference(const Played& a, const Played& b) {
    if (a.lines == b.lines) return "";
    for (size_t n = 0; n < a.lines.size() && n < b.lines.size(); ++n)
        if (a.lines[n] != b.lines[n])
            return "frame " + std::to_string(n + 1) + ": " + Field(a.lines[n], "keys") + " against " +
                   Field(b.lines[n], "keys");
    return std::to_string(a.lines.size()) + " frames against " + std::to_string(b.lines.size());
}

TEST(JournalTest, ReboundKeysGiveTheTraceOfTheDefaultKeys) {
    using Platform::GameAction;
    using Platform::KeyMessage;
    Platform::KeyBindings rebound;
    ASSERT_FALSE(rebound.Bind(GameAction::Quit, {'Q'}));
    ASSERT_FALSE(rebound.Bind(GameAction::Up, {'W', 'I'}));
    ASSERT_FALSE(rebound.Bind(GameAction::Bullets, {Platform::VK_SPACE}));
    ASSERT_FALSE(rebound.Bind(GameAction::LightBalls, {'J'}));
    ASSERT_FALSE(rebound.Bind(GameAction::Streaks, {Platform::VK_LCONTROL}));
    struct Press {
        uint32_t frame;
        int defaultKey, defaultSided;  // 0: nothing happens on the default keys
        int reboundKey;                // whose message names its own code
        bool down;
    };
    const Press presses[] = {
        {2, Platform::VK_UP, Platform::VK_UP, 'W', true},
        {4, Platform::VK_CONTROL, Platform::VK_LCONTROL, Platform::VK_SPACE, true},
        {9, 0, 0, 'I', true},  // a second key of up, then the first let go: up stays held
        {12, 0, 0, 'W', false},
        {13, Platform::VK_SHIFT, Platform::VK_RSHIFT, Platform::VK_LCONTROL, true},
        {15, Platform::VK_MENU, Platform::VK_LMENU, 'J', true},
        // quit while light balls are held: nothing
        {18, Platform::VK_ESCAPE, Platform::VK_ESCAPE, 'Q', true},
        {19, Platform::VK_ESCAPE, Platform::VK_ESCAPE, 'Q', false},
        {24, Platform::VK_UP, Platform::VK_UP, 'I', false},
        {26, Platform::VK_CONTROL, Platform::VK_LCONTROL, Platform::VK_SPACE, false},
        {30, Platform::VK_SHIFT, Platform::VK_RSHIFT, Platform::VK_LCONTROL, false},
        {33, Platform::VK_MENU, Platform::VK_LMENU, 'J', false},
    };
    // A backend's modifiers are its own keyboard's: what the rebound keys
    // give is worked out again.
    std::map<uint32_t, std::vector<Platform::TMsg>> byDefault, byRebound, unboundToo;
    for (const Press& press : presses) {
        if (press.defaultKey != 0)
            byDefault[press.frame].push_back(
                KeyMessage(press.defaultKey, press.defaultSided, press.down, Platform::KEYMOD_CTRL, 0));
        byRebound[press.frame].push_back(KeyMessage(press.reboundKey, press.reboundKey, press.down, 0, 0));
    }
    // The default keys mean nothing when rebound: Up, Esc and Alt go unseen.
    unboundToo = byRebound;
    for (int key : {Platform::VK_UP, Platform::VK_ESCAPE, Platform::VK_MENU})
        unboundToo[20].push_back(KeyMessage(key, key, true, 0, 0));
    const Played defaults = Play("40", byDefault);
    const Played mine = Play("40", byRebound, rebound);
    const Played ignored = Play("40", unboundToo, rebound);
    ASSERT_EQ(defaults.status, 0);
    ASSERT_EQ(defaults.lines.size(), 40u) << "quit did nothing while Alt was held";
    EXPECT_EQ(Field(defaults.lines[20], "keys"), "[\"Up\",\"Ctrl\",\"Alt\",\"Shift\"]");
    EXPECT_EQ(FirstDifference(mine, defaults), "");
    EXPECT_EQ(FirstDifference(ignored, defaults), "");
    // Quit's own key ends the run once light balls are let go.
    byRebound[35].push_back(KeyMessage('Q', 'Q', true, 0, 0));
    const Played quit = Play("40", byRebound, rebound);
    EXPECT_EQ(quit.lines.size(), 36u);
}

}  // namespace
