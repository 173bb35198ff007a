// The settings file: its lines, the keys it binds, the defaults it gives the
// command line, and what the program says of a bad one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/VirtualKeys.h"
#include "Run/Settings.h"
#include "support/Files.h"
#include "support/Process.h"
#if defined(LUMARIS_HAVE_SDL) && defined(LUMARIS_HAVE_X11)
#include "support/VirtualX.h"
#endif

namespace {

using Platform::GameAction;
using Run::Options;
using TestSupport::TempDir;
using TestSupport::WriteText;

// An empty result means the text was refused, and error then holds the line number and the reason.
// Where a test expects success, error serves only as the message of a failed assertion.
std::optional<Options> Parse(const std::string& text, std::string& error) { return Run::ParseSettings(text, error); }

TEST(SettingsTest, ABadLineIsNamedByItsNumberAndReason) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"# keys\n\nup W\n", "3: no '=' in the line"},
        {"up = W\n = S\n", "2: no key before '='"},
        {"colour = red\n", "1: unknown setting 'colour'"},
        {"up = W\nup = I\n", "2: 'up' given twice"},
        {"up = Joystick\n", "1: 'Joystick' names no key"},
        {"up = Left\n", "1: key Left is bound to left already"},
        {"left = A\nright = a\n", "2: key A is bound to left already"},
        {"scale = 17\n", "1: 'scale' takes auto or 1 to 16, not '17'"},
        {"fps = 29\n", "1: 'fps' takes 30 to 240 or display, not '29'"},
        {"mode = headless\n", "1: 'mode' takes full-screen or window, not 'headless'"},
        {"integer-scale = 1\n", "1: 'integer-scale' takes yes or no, not '1'"},
        {"scale-filter = cubic\r\n", "1: 'scale-filter' takes nearest or linear, not 'cubic'"},
        {"up = W\n\x89PNG\x1a\n", "2: not a line of text"},
        {"pad-bullets = Y\n", "1: 'Y' names no pad button"},
        {"pad-quit = A\n", "1: button A is bound to bullets already"},
        {"pad-pause = Start\n", "1: unknown setting 'pad-pause'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Declared inside the loop, so a message left by one case cannot satisfy the next.
        std::string error;
        EXPECT_FALSE(Parse(c.text, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(SettingsTest, TheDefaultsPrintedReadBackAsTheDefaults) {
    std::string error;
    std::optional<Options> read = Parse(Run::DefaultSettingsText(), error);
    ASSERT_TRUE(read) << error;
    // A default-constructed Options is the reference; the printed text has to stay in step with
    // its initial values, field by field.
    const Options defaults;
    EXPECT_TRUE(read->keys == defaults.keys);
    EXPECT_EQ(read->display, defaults.display);
    EXPECT_EQ(read->windowScale, defaults.windowScale);
    EXPECT_EQ(read->scaleFilter, defaults.scaleFilter);
    EXPECT_EQ(read->integerScale, defaults.integerScale);
    EXPECT_EQ(read->fps, defaults.fps);
    // Every action is in it, so a user sees what each may be bound to.
    for (const Platform::GameActionInfo& action : Platform::GameActions())
        EXPECT_NE(Run::DefaultSettingsText().find(std::string("\n") + action.name + " = "), std::string::npos);
    // So is the file as a Windows editor may save it: a byte order mark, CRLF.
    std::string windows = "\xEF\xBB\xBF";
    // Each "\n" becomes "\r\n" and other characters are copied. Both arms build a std::string
    // because the conditional needs one common type.
    for (char c : Run::DefaultSettingsText()) windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
    ASSERT_TRUE(Parse(windows, error)) << error;
    EXPECT_TRUE(Parse(windows, error)->keys == defaults.keys);
    // An empty file is the defaults too.
    ASSERT_TRUE(Parse("", error));
    EXPECT_TRUE(Parse("", error)->keys == defaults.keys);
}

TEST(SettingsTest, KeysMoveBetweenActionsAndTheDisplayDefaultsAreSet) {
    // left's default key goes to up in a line before left is given others;
    // names in any case, apart by blanks or commas, comments after a value.
    const std::string text =
        "up = left, w   # the arrow too\n"
        "left = A KP\n"
        "bullets = space\n"
        "light-balls = lctrl\n"
        "pause =\n"
        "quit = q\n"
        "mode = window\n"
        "scale = 2\n"
        "scale-filter = linear\n"
        "integer-scale = yes\n"
        "fps = display\n"
        "pad-quit = back\n"
        "pad-play-again = Start\n";
    std::string error;
    EXPECT_FALSE(Parse(text, error));
    EXPECT_EQ(error, "2: 'KP' names no key");
    std::string fixed = text;
    // Three characters replace three, turning the line into "left = A F1" and leaving the rest of
    // the text as it was.
    fixed.replace(fixed.find(" KP"), 3, " F1");
    std::optional<Options> read = Parse(fixed, error);
    ASSERT_TRUE(read) << error;
    const Platform::KeyBindings& keys = read->keys;
    EXPECT_EQ(keys.ActionOf(Platform::VK_LEFT), GameAction::Up);
    EXPECT_EQ(keys.ActionOf('W'), GameAction::Up);
    // A line replaces its action's default keys instead of adding to them, so the up arrow, which
    // the up line does not name, now does nothing.
    EXPECT_EQ(keys.ActionOf(Platform::VK_UP), std::nullopt);
    EXPECT_EQ(keys.KeysOf(GameAction::Left), (std::vector<int>{'A', Platform::VK_F1}));
    EXPECT_EQ(keys.ActionOf(Platform::VK_SPACE), GameAction::Bullets);
    EXPECT_EQ(keys.ActionOf(Platform::VK_LCONTROL), GameAction::LightBalls);
    // Naming one side binds that side alone: lctrl gives light balls the left Ctrl, and the right
    // one is left without an action.
    EXPECT_EQ(keys.ActionOf(Platform::VK_RCONTROL), std::nullopt);
    EXPECT_EQ(keys.ActionOf(Platform::VK_LMENU), std::nullopt);
    // An empty value unbinds the action, unlike leaving its line out, which keeps the defaults as
    // streaks does below.
    EXPECT_TRUE(keys.KeysOf(GameAction::Pause).empty());
    EXPECT_EQ(keys.KeysOf(GameAction::Quit), std::vector<int>{'Q'});
    EXPECT_EQ(keys.ActionOf(Platform::VK_RSHIFT), GameAction::Streaks);  // not given: its defaults
    EXPECT_EQ(read->display, Run::DisplayMode::Window);
    EXPECT_EQ(read->windowScale, 2u);
    EXPECT_EQ(read->scaleFilter, Run::ScaleFilter::Linear);
    EXPECT_TRUE(read->integerScale);
    EXPECT_EQ(read->fps, Run::FpsOfDisplay);
    EXPECT_EQ(keys.ActionOf(Platform::PadButtonStart), GameAction::PlayAgain);
    EXPECT_EQ(keys.PadButtonsOf(GameAction::Quit), std::vector<Platform::PadControl>{Platform::PadButtonBack});
    EXPECT_EQ(keys.ActionOf(Platform::PadButtonA), GameAction::Bullets);  // not given: its defaults
}

TEST(SettingsTest, TheCommandLineOverridesTheFile) {
    std::string error;
    std::optional<Options> file =
        Parse("mode = window\nscale = 3\nfps = 30\nscale-filter = linear\ninteger-scale = yes\n", error);
    ASSERT_TRUE(file) << error;
    struct Case {
        std::vector<std::string> args;
        Run::DisplayMode display;
        uint32_t scale;
        uint32_t fps;
        // True because the file says yes; only the row with --no-integer-scale has to state
        // another value.
        bool integerScale = true;
    };
    // Each row expects the file's value wherever its arguments are silent: "--scale 2 --fps 90"
    // replaces 3 and 30, while the window mode still comes from the file.
    const Case cases[] = {
        {{}, Run::DisplayMode::Window, 3, 30},
        {{"--scale", "2", "--fps", "90"}, Run::DisplayMode::Window, 2, 90},
        {{"--full-screen", "--no-integer-scale"}, Run::DisplayMode::FullScreen, 3, 30, false},
        // The file's display options are no error in a run that shows none.
        {{"--headless", "--frames", "1"}, Run::DisplayMode::Headless, 3, 30},
        {{"--benchmark"}, Run::DisplayMode::Headless, 3, 30},
    };
    for (const Case& c : cases) {
        // The first argument labels the case; the row without arguments needs its own label, as
        // args[0] must not be read there.
        SCOPED_TRACE(c.args.empty() ? "no options" : c.args[0]);
        // The file's options are the starting values for every row. Later rows expect 30 frames
        // again after one asked for 90, so parsing must leave them unchanged.
        std::optional<Options> options = Run::ParseOptions(c.args, *file, error);
        ASSERT_TRUE(options) << error;
        EXPECT_EQ(options->display, c.display);
        EXPECT_EQ(options->windowScale, c.scale);
        EXPECT_EQ(options->fps, c.fps);
        EXPECT_EQ(options->scaleFilter, Run::ScaleFilter::Linear);
        EXPECT_EQ(options->integerScale, c.integerScale);
    }
    // Two display modes clash only when both are on the command line; a single one simply
    // overrides the file's mode. The message names --window first although it was given second.
    EXPECT_FALSE(Run::ParseOptions({"--full-screen", "--window"}, *file, error));
    EXPECT_EQ(error, "options --window and --full-screen exclude each other");
}

TEST(SettingsTest, TheUsualFileIsInTheUsersSettingsFolder) {
#ifdef _WIN32
    const char* appData = std::getenv("APPDATA");
    // Stops the test here, because building a std::string from a null pointer is undefined.
    ASSERT_NE(appData, nullptr);
    EXPECT_EQ(Run::DefaultSettingsPath(), std::string(appData) + "\\Lumaris/lumaris.conf");
#else
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied before the first setenv, which may invalidate the text that getenv's pointer refers
    // to. Afterwards saved is only compared with null.
    const std::string before = saved != nullptr ? saved : "";
    setenv("XDG_CONFIG_HOME", "/etc/elsewhere", 1);
    EXPECT_EQ(Run::DefaultSettingsPath(), "/etc/elsewhere/lumaris/lumaris.conf");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // ignored, as the base directory specification says
    EXPECT_EQ(Run::DefaultSettingsPath(), std::string(std::getenv("HOME")) + "/.config/lumaris/lumaris.conf");
    // An unset variable is not the same as an empty one, so it is removed again instead of being
    // set to "". The checks above are EXPECTs, so a failed one still gets here.
    if (saved != nullptr)
        setenv("XDG_CONFIG_HOME", before.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
#endif
}

TEST(SettingsTest, AFileThatCannotBeReadIsAnErrorUnlessTheUsualOneIsMissing) {
    TempDir dir;
    std::string error;
    // The flag tells whether a missing file is an error: with false the defaults come back, with
    // true the same path fails.
    std::optional<Options> none = Run::LoadSettings(dir.File("missing.conf"), false, error);
    ASSERT_TRUE(none) << error;
    EXPECT_TRUE(none->keys == Options().keys);
    EXPECT_FALSE(Run::LoadSettings(dir.File("missing.conf"), true, error));
    EXPECT_EQ(error, dir.File("missing.conf") + ": No such file or directory");
    // A directory exists but cannot be read as a file, so even false does not excuse it. Only the
    // path prefix of the message is checked.
    EXPECT_FALSE(Run::LoadSettings(dir.Path(), false, error));
    EXPECT_NE(error.find(dir.Path() + ": "), std::string::npos);
    // 70000 bytes exceed the limit of 65536. The text is one long comment, so its size is the only
    // reason to refuse it.
    WriteText(dir.File("big.conf"), std::string(70000, '#'));
    EXPECT_FALSE(Run::LoadSettings(dir.File("big.conf"), false, error));
    EXPECT_EQ(error, dir.File("big.conf") + ": larger than a settings file (64 KiB)");
}

TEST(SettingsProgramTest, TheProgramPrintsTheDefaultsAndReportsABadLine) {
    using TestSupport::Exe;
    using TestSupport::RunProcess;
    TempDir dir;
    TestSupport::ProcessResult printed = RunProcess(Exe, {"--print-config"});
    EXPECT_EQ(printed.status, 0);
    EXPECT_EQ(printed.out, Run::DefaultSettingsText());
    WriteText(dir.File("bad.conf"), "# mine\nbullets = Space\nstreaks = Space\n");
    TestSupport::ProcessResult bad = RunProcess(Exe, {"--headless", "--frames", "1", "--config", dir.File("bad.conf")});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, "lumaris: " + dir.File("bad.conf") + ":3: key Space is bound to bullets already\n");
    WriteText(dir.File("good.conf"), "bullets = Space\nmode = window\n");
    // The file asks for a window, but --headless overrides it, so this run needs no display.
    TestSupport::ProcessResult good =
        RunProcess(Exe, {"--headless", "--frames", "1", "--config", dir.File("good.conf")});
    EXPECT_EQ(good.status, 0) << good.err;
}

#if defined(LUMARIS_HAVE_SDL) && defined(LUMARIS_HAVE_X11)
// Started from a desktop, where nobody reads standard error, a bad line of
// the usual settings file is shown in a box before any window opens.
TEST(SettingsBoxTest, ABadLineIsShownInABoxOnADesktop) {
    using TestSupport::VirtualX;
    if (!VirtualX::Available() || !TestSupport::HaveProgram("/usr/bin/zenity"))
        GTEST_SKIP() << "Xvfb, xdotool or zenity is not installed";
    TempDir dir;
    // XDG_CONFIG_HOME will point at config, which makes this the usual settings file, found
    // without --config.
    std::filesystem::create_directories(dir.File("config/lumaris"));
    WriteText(dir.File("config/lumaris/lumaris.conf"), "scale = 3\nfps = fast\n");
    VirtualX x(dir.Path(), 800, 600, false);
    ASSERT_TRUE(x.Ready()) << TestSupport::ReadText(dir.File("xvfb.err"));
    TestSupport::Background& game =
        x.Start(TestSupport::Exe, {"--window"}, {"XDG_CONFIG_HOME=" + dir.File("config")}, "lumaris");
    ASSERT_TRUE(TestSupport::WaitFor([&] { return x.PlaceOf("Lumaris").has_value(); }, 30))
        << TestSupport::ReadText(dir.File("lumaris.err"));
    // Wait gives no value while the program is still running, so an empty result after half a
    // second shows that the box holds it up.
    EXPECT_FALSE(game.Wait(0.5)) << "the run waits for the box";
    // The key goes to the focused window, so the box needs the focus before Return can close it.
    x.Focus("Lumaris");
    ASSERT_TRUE(x.Key("Return"));
    // Closing the box ends the run with status 2, the same as a bad file gives in a headless run.
    EXPECT_EQ(game.Wait(15), std::optional<int>(2));
    EXPECT_EQ(TestSupport::ReadText(dir.File("lumaris.err")), "lumaris: " + dir.File("config/lumaris/lumaris.conf") +
                                                                  ":2: 'fps' takes 30 to 240 or display, not 'fast'\n");
}
#endif

}  // namespace
