// The backends the program loads as modules: only the runs that need one
// load it, and one that is missing, broken or from another build ends the
// run with its reason instead of a crash.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Platform/BackendModule.h"
#include "support/GameWorld.h"
#include "support/Process.h"
#ifdef LUMARIS_HAVE_SDL
#include "Backends/Sdl/SdlModule.h"
#endif
#ifdef LUMARIS_HAVE_VIDEO
#include "Backends/Video/VideoModule.h"
#endif
#ifdef LUMARIS_HAVE_X11
#include "support/VirtualX.h"
#endif

namespace {

using TestSupport::ProcessResult;
using TestSupport::ReadText;
using TestSupport::RunProcess;
using TestSupport::TempDir;
using TestSupport::WriteText;

// No desktop: a module that cannot be loaded is reported on standard error
// only, and SDL finds no display.
void WithoutDesktop() {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
}

// The libraries the dynamic loader started, one line each.
std::vector<std::string> LoadedLibraries(const std::string& loaderLog) {
    std::vector<std::string> loaded;
    const std::string mark = "calling init: ";
    for (size_t at = loaderLog.find(mark); at != std::string::npos; at = loaderLog.find(mark, at)) {
        at += mark.size();
        loaded.push_back(loaderLog.substr(at, loaderLog.find('\n', at) - at));
    }
    return loaded;
}

bool AnyNamed(const std::vector<std::string>& libraries, const std::string& part) {
    for (const std::string& library : libraries)
        if (library.find(part) != std::string::npos) return true;
    return false;
}

TEST(BackendModuleTest, OnlyARunThatNeedsAModuleLoadsItAndItsLibraries) {
    TempDir dir;
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> loaded;     // parts of the names of libraries it must load
        std::vector<std::string> notLoaded;  // and of those it must not
        bool built = true;                   // false: this build makes no such run
    };
    bool haveSdl = false, haveVideo = false;
#ifdef LUMARIS_HAVE_SDL
    haveSdl = true;
#endif
#ifdef LUMARIS_HAVE_VIDEO
    haveVideo = true;
#endif
    const Case cases[] = {
        {"headless",
         {"--headless", "--frames", "1"},
         {},
         {"lumaris-sdl.so", "libSDL2", "libX11", "libxcb", "libwayland", "lumaris-video.so", "libavcodec"}},
        // (FFmpeg's libraries bring Xlib for hardware decoders.)
        {"headless with a video",
         {"--headless", "--frames", "1", "--video", dir.File("run.mkv")},
         {"lumaris-video.so", "libavcodec"},
         {"lumaris-sdl.so", "libSDL2"},
         haveVideo},
        // Without a desktop SDL finds no display; the module is loaded all the same.
        {"a window",
         {"--window", "--frames", "1"},
         {"lumaris-sdl.so", "libSDL2"},
         {"lumaris-video.so", "libavcodec"},
         haveSdl},
    };
    for (const Case& c : cases) {
        if (!c.built) continue;
        SCOPED_TRACE(c.name);
        ProcessResult run = RunProcess(TestSupport::Exe, c.args, {}, [] {
            WithoutDesktop();
            setenv("LD_DEBUG", "libs", 1);
        });
        const std::vector<std::string> loaded = LoadedLibraries(run.err);
        ASSERT_TRUE(AnyNamed(loaded, "libc.so")) << "no loader log:\n" << run.err;
        for (const std::string& part : c.loaded) EXPECT_TRUE(AnyNamed(loaded, part)) << part << " was not loaded";
        for (const std::string& part : c.notLoaded) EXPECT_FALSE(AnyNamed(loaded, part)) << part << " was loaded";
    }
}

#if defined(LUMARIS_HAVE_SDL) || defined(LUMARIS_HAVE_VIDEO)

// Every occurrence of from, which must be there, replaced by to of the same length.
std::string Patched(std::string bytes, const std::string& from, const std::string& to) {
    EXPECT_EQ(from.size(), to.size());
    EXPECT_NE(bytes.find(from), std::string::npos) << from << " is not in the module";
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
        bytes.replace(at, from.size(), to);
    return bytes;
}

std::string BuiltFile(const std::string& name) {
    return (std::filesystem::path(TestSupport::Exe).parent_path() / name).string();
}

struct ModuleCase {
    const char* name;
    std::string file;                       // the module the run needs
    std::function<std::string()> contents;  // what lies there instead; null: nothing
    std::vector<std::string> args;          // the run
    std::string reason;                     // what the one line says after "cannot load PATH: "
};

void ExpectTheRunEndsWithTheReason(const ModuleCase& c, const std::string& lead) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string program = TestSupport::CopyProgram(dir.Path(), {"Test1.BMP", "Test2.BMP"});
    const std::string path = dir.File(c.file);
    std::filesystem::remove(path);
    if (c.contents) WriteText(path, c.contents());
    ProcessResult run = RunProcess(program, c.args, {}, WithoutDesktop);
    EXPECT_EQ(run.status, 2) << run.err;
    const std::string line = "lumaris: " + lead + "cannot load " + path + ": ";
    EXPECT_EQ(run.err.rfind(line, 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.reason, line.size()), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line:\n" << run.err;
}

#endif

#ifdef LUMARIS_HAVE_SDL
TEST(BackendModuleTest, AWindowModuleThatCannotBeLoadedEndsTheRunWithItsReason) {
    const std::string file = Platform::SdlModuleFile;
    auto built = [file] { return ReadText(BuiltFile(file)); };
    const std::vector<std::string> window = {"--window", "--frames", "1"};
    const std::string stamp = LUMARIS_MODULE_STAMP;
    std::string otherStamp = stamp;
    otherStamp[otherStamp.find("interface ") + 10] = 'X';
    const ModuleCase cases[] = {
        {"missing", file, nullptr, window, "cannot open shared object file"},
        {"not a library", file, [] { return std::string("not a library\n"); }, window, ""},
        {"another program's library", file,
         [&] { return Patched(built(), Platform::ModuleStampSymbol, "LumarisModuleStamX"); }, window,
         "it is not a module of this program (it has no LumarisModuleStamp)"},
        {"of another interface", file, [&] { return Patched(built(), stamp, otherStamp); }, window,
         "it was built for \"" + otherStamp + "\", not for \"" + stamp + "\""},
        // As if built against another version of the program.
        {"needing what the program lacks", file,
         [&] { return Patched(built(), "_ZN8Platform16TakeCloseRequestEv", "_ZN8Platform16TakeCloseRequestEw"); },
         window, "undefined symbol: _ZN8Platform16TakeCloseRequestEw"},
        {"needing a library that is not installed", file,
         [&] { return Patched(built(), "libSDL2_ttf-2.0.so.0", "libSDL2_ttX-2.0.so.0"); }, window,
         "libSDL2_ttX-2.0.so.0: cannot open shared object file"},
#ifdef LUMARIS_HAVE_VIDEO
        {"another module in its place", file, [] { return ReadText(BuiltFile(Platform::VideoModuleFile)); }, window,
         "it has no entry point LumarisSdlBackend"},
#endif
    };
    for (const ModuleCase& c : cases) ExpectTheRunEndsWithTheReason(c, "no window can be shown: ");

    // The program's own module, copied with it, works from there: without a
    // desktop SDL finds no display.
    TempDir dir;
    ProcessResult run =
        RunProcess(TestSupport::CopyProgram(dir.Path(), {"Test1.BMP", "Test2.BMP"}), window, {}, WithoutDesktop);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("lumaris: no display"), std::string::npos) << run.err;
}
#endif

#ifdef LUMARIS_HAVE_VIDEO
TEST(BackendModuleTest, AMissingVideoModuleEndsTheRunBeforeItStarts) {
    TempDir out;
    ExpectTheRunEndsWithTheReason({"missing",
                                   Platform::VideoModuleFile,
                                   nullptr,
                                   {"--headless", "--frames", "1", "--video", out.File("run.mkv")},
                                   "cannot open shared object file"},
                                  "option --video: ");
    EXPECT_FALSE(std::filesystem::exists(out.File("run.mkv")));
}
#endif

#if defined(LUMARIS_HAVE_SDL) && defined(LUMARIS_HAVE_X11)
// Started from a desktop, where nobody reads standard error, the reason is
// shown in a box that needs none of the window's libraries.
TEST(ModuleBoxTest, AMissingWindowModuleIsShownInABoxOnADesktop) {
    using TestSupport::VirtualX;
    if (!VirtualX::Available() || !TestSupport::HaveProgram("/usr/bin/zenity"))
        GTEST_SKIP() << "Xvfb, xdotool or zenity is not installed";
    TempDir dir;
    const std::string program = TestSupport::CopyProgram(dir.Path(), {"Test1.BMP", "Test2.BMP"});
    std::filesystem::remove(dir.File(Platform::SdlModuleFile));
    VirtualX x(dir.Path(), 800, 600, false);
    ASSERT_TRUE(x.Ready()) << ReadText(dir.File("xvfb.err"));
    TestSupport::Background& game = x.Start(program, {"--window"}, {}, "lumaris");
    ASSERT_TRUE(TestSupport::WaitFor([&] { return x.PlaceOf("Lumaris").has_value(); }, 30))
        << ReadText(dir.File("lumaris.err"));
    EXPECT_FALSE(game.Wait(0.5)) << "the run waits for the box";
    x.Focus("Lumaris");
    ASSERT_TRUE(x.Key("Return"));
    EXPECT_EQ(game.Wait(15), std::optional<int>(2));
    EXPECT_NE(ReadText(dir.File("lumaris.err")).find("lumaris: no window can be shown: cannot load "),
              std::string::npos);
}
#endif

}  // namespace
#endif
