// The remembered window place: the file's lines, the rule that a place
// must still lie on a display, and writing it where it may fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "Platform/WindowMemory.h"
#include "support/Files.h"

namespace {

using Platform::ScreenRect;
using Platform::WindowPlacer;
using TestSupport::ReadText;
using TestSupport::TempDir;
using TestSupport::WriteText;

// Compares field by field; when it fails inside EXPECT_TRUE, the report shows only false and not
// the two rectangles.
bool Same(const ScreenRect& a, const ScreenRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

TEST(WindowMemoryTest, ReadsItsLinesAndNamesTheFirstBadOne) {
    struct Case {
        const char* text;
        std::optional<ScreenRect> place;
        int line;  // of the fault, when there is no place
    };
    const Case cases[] = {
        {"x = 52\ny = 90\nwidth = 800\nheight = 600\n", ScreenRect{52, 90, 800, 600}, 0},
        {"# kept\r\n\n  height=600 \r\nwidth\t=\t800\r\ny = -20\r\nx = -1280", ScreenRect{-1280, -20, 800, 600}, 0},
        {"x = 52\ny 90\nwidth = 800\nheight = 600\n", std::nullopt, 2},
        {"x = 52\ny = 90\ncolour = 3\n", std::nullopt, 3},
        {"x = 52\nx = 53\n", std::nullopt, 2},
        {"x = 5z\n", std::nullopt, 1},
        {"x =\n", std::nullopt, 1},
        {"x = 99999999999\n", std::nullopt, 1},
        {"x = 0\ny = 0\nwidth = 0\nheight = 600\n", std::nullopt, 3},
        {"x = 0\ny = 0\nwidth = 800\n", std::nullopt, 3},
        {"", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Platform::WindowMemoryParse parsed = Platform::ParseWindowMemory(c.text);
        // ASSERT, because the branch below dereferences the parsed place and an empty optional
        // there would be undefined behaviour.
        ASSERT_EQ(parsed.place.has_value(), c.place.has_value()) << parsed.error;
        if (c.place) {
            EXPECT_TRUE(Same(*parsed.place, *c.place));
        } else {
            EXPECT_EQ(parsed.line, c.line);
            EXPECT_FALSE(parsed.error.empty());
        }
    }
    // What the writer produces must read back unchanged, with a negative x among the values.
    const ScreenRect written{-7, 12, 1000, 500};
    std::optional<ScreenRect> again = Platform::ParseWindowMemory(Platform::WindowMemoryText(written)).place;
    ASSERT_TRUE(again);
    EXPECT_TRUE(Same(*again, written));
}

// Where the desktop places windows (Wayland) only the size must fit.
TEST(WindowMemoryTest, APlaceCountsOnlyWhollyOnOneDisplay) {
    // Side by side, the displays cover x from 0 to 1919 and from 1920 to 3199; the second is 56
    // pixels shorter.
    const std::vector<ScreenRect> twoDisplays{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    struct Case {
        ScreenRect place;
        bool fits;
        bool sizeFits;
    };
    // A place at x 1800 and 400 wide ends at 2200, so it lies on both displays and wholly on
    // neither. 2147483000 + 2000 passes the largest signed 32-bit value, 2147483647, so a wrapped
    // right edge could look like one that fits. A width of zero fails under both rules.
    const Case cases[] = {
        {{52, 90, 800, 600}, true, true},
        {{1920, 0, 1280, 1024}, true, true},   // exactly the second display
        {{1800, 100, 400, 300}, false, true},  // across both
        {{3000, 100, 400, 300}, false, true},  // partly off the second
        {{-10, 0, 640, 480}, false, true},
        {{100, 700, 640, 480}, false, true},        // below the first's bottom edge
        {{5000, 5000, 640, 480}, false, true},      // a display that is gone
        {{2147483000, 0, 2000, 10}, false, false},  // edges that would overflow; wider than both
        {{0, 0, 1920, 1200}, false, false},         // taller than both
        {{2147483000, 2147483000, 64, 64}, false, true},
        {{0, 0, 0, 480}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.place.x) + "," + std::to_string(c.place.y));
        EXPECT_EQ(Platform::FitsADisplay(c.place, twoDisplays, WindowPlacer::Program), c.fits);
        // Here x and y do not count: 640 by 480 at 5000,5000 passes because that size fits a
        // display.
        EXPECT_EQ(Platform::FitsADisplay(c.place, twoDisplays, WindowPlacer::Desktop), c.sizeFits);
    }
    // With no display at all, neither rule accepts a place.
    EXPECT_FALSE(Platform::FitsADisplay({0, 0, 640, 480}, {}, WindowPlacer::Program));
    EXPECT_FALSE(Platform::FitsADisplay({0, 0, 640, 480}, {}, WindowPlacer::Desktop));
}

TEST(WindowMemoryTest, RemembersThroughARenameAndIgnoresWhatItCannotUse) {
    TempDir dir;
    const std::vector<ScreenRect> display{{0, 0, 1024, 768}};
    // The test makes neither of the two folders, yet the first write to this path must succeed.
    const std::string path = dir.File("state/lumaris/window.conf");
    std::string note;
    EXPECT_FALSE(Platform::RecallWindowPlace(path, display, WindowPlacer::Program, note)) << "no file yet";
    EXPECT_EQ(note, "");

    ASSERT_TRUE(Platform::RememberWindowPlace(path, {52, 90, 800, 600}, note)) << note;
    std::optional<ScreenRect> recalled = Platform::RecallWindowPlace(path, display, WindowPlacer::Program, note);
    ASSERT_TRUE(recalled);
    EXPECT_TRUE(Same(*recalled, {52, 90, 800, 600}));
    // The remembered place ends at 852,690, beyond a display of 640 by 480.
    EXPECT_FALSE(Platform::RecallWindowPlace(path, {{0, 0, 640, 480}}, WindowPlacer::Program, note))
        << "the display is smaller now";
    // Nothing has cleared the note since the start, so this also shows that the calls before it
    // left it empty.
    EXPECT_EQ(note, "") << "a place off the display is no fault";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.File("state/lumaris")))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"window.conf"}) << "no temporary file is left";

    WriteText(path, "x = 52\ny = ninety\n");
    EXPECT_FALSE(Platform::RecallWindowPlace(path, display, WindowPlacer::Program, note));
    // Searching backwards from position 0 can match only there, so this checks how the note
    // begins: path, then the faulty line, 2.
    EXPECT_EQ(note.rfind("lumaris: " + path + ":2: ", 0), 0u) << note;
    EXPECT_EQ(note.find('\n'), std::string::npos) << note;

    // A state folder that is a file: the place is lost with a note, nothing more.
    WriteText(dir.File("blocked"), "");
    // A folder cannot be made beneath a regular file, so the write has to fail.
    const std::string blocked = dir.File("blocked/lumaris/window.conf");
    // The note still holds the parse fault from above.
    note.clear();
    EXPECT_FALSE(Platform::RememberWindowPlace(blocked, {52, 90, 800, 600}, note));
    EXPECT_EQ(note.rfind("lumaris: the window's place is not remembered: " + blocked, 0), 0u) << note;
    EXPECT_EQ(note.find('\n'), std::string::npos) << note;
    // The failed write must leave the blocking file as it was.
    EXPECT_EQ(ReadText(dir.File("blocked")), "");
}

#ifndef _WIN32
TEST(WindowMemoryTest, LivesInTheStateFolderOrElseUnderHome) {
    struct Case {
        const char* state;  // nullptr: unset
        const char* home;
        std::string path;
    };
    // A relative state folder counts as unset and falls back to home; with neither variable set
    // the path is empty.
    const Case cases[] = {
        {"/s", "/h", "/s/lumaris/window.conf"},
        {nullptr, "/h", "/h/.local/state/lumaris/window.conf"},
        {"relative", "/h", "/h/.local/state/lumaris/window.conf"},
        {nullptr, nullptr, ""},
    };
    // Copied into strings, since the pointers from getenv may not survive the setenv and unsetenv
    // calls below.
    std::optional<std::string> oldState, oldHome;
    if (const char* v = getenv("XDG_STATE_HOME")) oldState = v;
    if (const char* v = getenv("HOME")) oldHome = v;
    auto set = [](const char* name, const char* value) {
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    for (const Case& c : cases) {
        set("XDG_STATE_HOME", c.state);
        set("HOME", c.home);
        // EXPECT lets the loop run on to the restoring calls after it; an ASSERT would return
        // early and leave the changed environment to later tests in this process.
        EXPECT_EQ(Platform::WindowMemoryPath(), c.path);
    }
    set("XDG_STATE_HOME", oldState ? oldState->c_str() : nullptr);
    set("HOME", oldHome ? oldHome->c_str() : nullptr);
}
#endif

}  // namespace
