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

Played Play(const std::string& input, std::map<uint32_t, std::vector<Platform::TMsg>> live = {}) {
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

}  // namespace
