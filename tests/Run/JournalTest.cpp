// The journal while it plays an input: the ship's poll sees the input's keys
// and the program reads the input's clock, whatever the backend's keyboard
// and clock do meanwhile.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "Platform/Input.h"
#include "Run/Program.h"
#include "support/GameWorld.h"
#include "support/Process.h"

namespace {

// Real key presses between frames, as a window system would feed them:
// generic keys, and the sided keys the SDL backend presses for modifiers.
struct Typist : MainUnt7::FrameObserver {
    Platform::HeadlessBackend& backend;
    explicit Typist(Platform::HeadlessBackend& typedAt) : backend(typedAt) {}
    void FrameBegin(uint32_t) override {}
    void FrameEnd(uint32_t) override {
        backend.PressKey(Platform::VK_LEFT);
        Platform::TheKeyboard().Press(Platform::VK_LSHIFT);
        Platform::TheKeyboard().Press(Platform::VK_RCONTROL);
    }
};

struct Played {
    int status = -1;
    std::vector<std::string> lines;
};

Played Play(const std::string& input) {
    TestSupport::TempDir dir;
    for (const char* name : {"Test1.BMP", "Test2.BMP"})
        std::filesystem::copy_file(std::string(LUMARIS_BIN_DIR) + "/" + name, dir.File(name));
    std::string error;
    std::optional<Run::KeyScript> script = Run::KeyScript::Parse(input, error);
    EXPECT_TRUE(script) << error;
    Run::Options options;
    options.display = Run::DisplayMode::Headless;
    options.traceFile = dir.File("trace");
    Platform::HeadlessOptions backendClock = TestSupport::QuietOptions();
    backendClock.tickStart = 777777;  // never to be read
    backendClock.tickStep = 3;
    Platform::HeadlessBackend backend(backendClock);
    Typist typist(backend);
    TestSupport::ResetScene();
    Played played;
    played.status = Run::RunProgram(options, &*script, {&backend, &backend}, dir.File("lumaris"), &typist);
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
        {"[\"Up\"]", "100"}, {"[\"Up\"]", "110"}, {"[\"Up\"]", "120"},
        {"[]", "5"},                                 // the first of the frame's own readings
        {"[\"Ctrl\"]", "64"}, {"[\"Ctrl\"]", "80"},  // a plain line: the virtual clock of the options
    };
    for (size_t n = 0; n < played.lines.size(); ++n) {
        SCOPED_TRACE(n + 1);
        EXPECT_EQ(Field(played.lines[n], "keys"), frames[n].keys);
        EXPECT_EQ(Field(played.lines[n], "tick"), frames[n].tick);
    }
}

}  // namespace
