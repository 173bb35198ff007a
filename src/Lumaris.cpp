// The program block: read the command line, pick the backend, run.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Backends/Headless/HeadlessBackend.h"
#include "Host/Host.h"
#include "Platform/BackendModule.h"
#include "Platform/FrameSink.h"
#include "Platform/Signals.h"
#include "Run/Benchmark.h"
#include "Run/KeyScript.h"
#include "Run/Options.h"
#include "Run/OutputFiles.h"
#include "Run/Program.h"
#include "Run/Settings.h"
#include "Run/StandardOutput.h"
#include "Run/Verify.h"
#ifdef LUMARIS_HAVE_SDL
#include "Backends/Sdl/SdlModule.h"
#endif
#ifdef LUMARIS_HAVE_VIDEO
#include "Backends/Video/VideoModule.h"
#endif
#ifdef LUMARIS_HAVE_WEB
#include "Backends/Web/WebBackend.h"
#endif
#ifdef LUMARIS_HAVE_WIN32
#include "Backends/Win32/Win32Backend.h"
#include "Backends/Win32/Win32Window.h"
#endif

namespace {

// Returns the exit status 2 so that a caller can print and leave in one statement. ReadOptions and
// ReportSettingsFailure want just the message and drop the number.
int Fail(const std::string& message) {
    std::fprintf(stderr, "lumaris: %s\n", message.c_str());
    return 2;
}

// Turns the parsed options into what the headless backend takes; benchmarks and checks run on this
// backend too, as RunLumaris chooses among them after building it.
Platform::HeadlessOptions HeadlessOptionsOf(const Run::Options& options) {
    Platform::HeadlessOptions headless;
    headless.redMask = options.redMask;
    headless.tickStart = options.tickStart;
    headless.tickStep = options.tickStep;
    // Nobody looks at a benchmark's or a check's frames (captures take their own).
    headless.keepShownFrames = !options.benchmark && options.verifyFile.empty();
#ifdef LUMARIS_HAVE_WEB
    // The page's one thread runs the program: a headless run gives it turns.
    headless.betweenMessages = Platform::YieldToPage;
#endif
    return headless;
}

// The run's length when it has one: --frames, or the input's end.
[[maybe_unused]] uint64_t ExpectedFrames(const Run::Options& options, const Run::KeyScript* input) {
    // 0 stands for a length that is not known.
    uint64_t frames = options.frames.value_or(0);
    // The shorter of the two wins: --frames 600 with an input of 450 frames gives 450, with one of
    // 900 it stays 600, and without --frames the input's own total counts.
    if (input != nullptr && (frames == 0 || input->TotalFrames() < frames)) frames = input->TotalFrames();
    return frames;
}

#ifdef LUMARIS_HAVE_VIDEO
// Loads the video module at run time and has its entry make the sink. Null means failure, with the
// reason in error; a loading error gets the option's name in front, while one from the entry
// itself is passed on as it is.
std::unique_ptr<Platform::FrameSink> OpenVideo(const Platform::VideoOptions& video, std::string& error) {
    auto* open = Platform::LoadModuleEntryOf<Platform::VideoModuleEntry>(
        Platform::VideoModuleFile, Platform::VideoModuleEntryName, LUMARIS_MODULE_STAMP, error);
    if (open == nullptr) {
        error = "option --video: " + error;
        return nullptr;
    }
    // The entry hands over a raw pointer, owned from here on; a null one becomes the empty pointer
    // that RunLumaris tests for.
    return std::unique_ptr<Platform::FrameSink>(open(video, error));
}
#endif

#ifdef LUMARIS_HAVE_SDL
Platform::SdlOptions SdlOptionsOf(const Run::Options& options) {
    Platform::SdlOptions sdl;
    sdl.fullScreen = options.display == Run::DisplayMode::FullScreen;
    sdl.linearFilter = options.scaleFilter == Run::ScaleFilter::Linear;
    sdl.integerScale = options.integerScale;
    sdl.windowScale = static_cast<int32_t>(options.windowScale);
    // Without a number the field keeps the default that SdlOptions gives it.
    if (options.displayNumber) sdl.display = static_cast<int32_t>(*options.displayNumber);
    sdl.vsync = options.vsync;
    sdl.fps = static_cast<int32_t>(options.fps);
    sdl.appId = LUMARIS_APP_ID;
    sdl.keys = options.keys;
    return sdl;
}

// Null, once the user was told why, when the module cannot be loaded.
std::unique_ptr<Platform::WindowBackend> OpenWindowBackend(const Run::Options& options) {
    std::string error;
    auto* open = Platform::LoadModuleEntryOf<Platform::SdlModuleEntry>(
        Platform::SdlModuleFile, Platform::SdlModuleEntryName, LUMARIS_MODULE_STAMP, error);
    if (open == nullptr) {
        Platform::ReportStartFailure("no window can be shown: " + error +
                                     ". Reinstall Lumaris; --headless runs without it.");
        return nullptr;
    }
    return std::unique_ptr<Platform::WindowBackend>(open(SdlOptionsOf(options)));
}
#endif

// A bad settings file ends the start. A run that shows nothing is started
// from a terminal or a script; one that would show a window may be started
// from a desktop, where nobody reads standard error, so a box says it too.
void ReportSettingsFailure(const std::string& error, const Run::Options& options) {
    // These are the command line's options alone, since the settings that could have changed them
    // are what failed to load.
    const bool shows =
        options.display != Run::DisplayMode::Headless && !options.benchmark && options.verifyFile.empty();
#if defined(LUMARIS_HAVE_SDL)
    if (shows) {
        Platform::ReportStartFailure(error);
        return;
    }
#endif
    Fail(error);
#if defined(LUMARIS_HAVE_WIN32)
    if (shows) Platform::Win32::ShowErrorBox("Lumaris", error);
#endif
    // With neither SDL nor Win32 built in nothing reads shows, and this keeps the compiler from
    // warning about it.
    static_cast<void>(shows);
}

// The options of the command line over the settings file's: nothing when
// either is bad, once the user was told why.
// status: the exit status then.
std::optional<Run::Options> ReadOptions(const std::vector<std::string>& args, int& status) {
    std::string error;
    // Set ahead for the failing returns below; a request that was answered puts 0 here instead. An
    // empty result therefore does not by itself mean an error.
    status = 2;
    // A first pass over the arguments alone, needed because they may name the settings file that
    // the second pass builds on.
    std::optional<Run::Options> options = Run::ParseOptions(args, error);
    if (!options) {
        Fail(error);
        return std::nullopt;
    }
    // Answered before any settings are read, so a bad settings file cannot stop --help. When
    // several are given, version goes before help, and help before the printed settings.
    if (options->version || options->help || options->printConfig) {
        const std::string text = options->version ? "lumaris " LUMARIS_VERSION "\n"
                                 : options->help  ? Run::UsageText()
                                                  : Run::DefaultSettingsText();
        status = Run::WriteStandardOutput(text, error) ? 0 : Fail(error);
        return std::nullopt;
    }
    // Tells LoadSettings whether the user asked for this very file or it is just the default
    // place.
    const bool named = !options->configFile.empty();
    std::optional<Run::Options> settings =
        Run::LoadSettings(named ? options->configFile : Run::DefaultSettingsPath(), named, error);
    if (!settings) {
        ReportSettingsFailure(error, *options);
        return std::nullopt;
    }
    // The same arguments again, now on top of the settings, so that what the command line says
    // wins.
    return Run::ParseOptions(args, *settings, error);
}

// Goes from the arguments to a finished run and returns the exit status. What can be refused
// cheaply comes first: options, clashing file names, then the key script; the video and the
// backend are opened after that.
int RunLumaris(int argc, char** argv) {
    // Comes before ReadOptions, which may already write to standard output.
    Platform::IgnoreWriteSignals();
    std::string error;
    int status = 0;
    std::optional<Run::Options> options = ReadOptions(std::vector<std::string>(argv + 1, argv + argc), status);
    if (!options) return status;
    // Checked before the video is opened, so a refused run has not touched that file.
    if (std::optional<std::string> clash = Run::FindFileClash(*options)) return Fail(*clash);
    std::optional<Run::KeyScript> script;
    if (!options->inputFile.empty()) {
        std::string warning;
        script = Run::KeyScript::Load(options->inputFile, error, &warning);
        if (!script) return Fail(error);
        if (!warning.empty()) std::fprintf(stderr, "lumaris: %s\n", warning.c_str());
    }
    Platform::InstallCloseSignals();

    // Points into script, which lives until this function returns and so outlasts the run; null
    // means no key script.
    const Run::KeyScript* input = script ? &*script : nullptr;
    // Owned here and lent to the run as a plain pointer, null without --video. Being declared
    // before the backends, it is destroyed after them.
    std::unique_ptr<Platform::FrameSink> video;
    if (!options->videoFile.empty()) {
#ifdef LUMARIS_HAVE_VIDEO
        video = OpenVideo({options->videoFile, ExpectedFrames(*options, input)}, error);
        if (!video) return Fail(error);
#else
        // Refused rather than ignored, so nobody waits for a video that will not be written.
        return Fail("option --video: this build writes no videos (it was built without FFmpeg's libraries)");
#endif
    }
    // This branch is in every build, whichever window backend was compiled in.
    if (options->display == Run::DisplayMode::Headless) {
        Platform::HeadlessBackend headless(HeadlessOptionsOf(*options));
        Run::Backends backends{&headless, &headless, video.get()};
        // A benchmark goes before a check when both are set.
        if (options->benchmark) return Run::RunBenchmark(*options, input, backends);
        // input is dereferenced, so a verify file must not get this far without an input file.
        if (!options->verifyFile.empty()) return Run::RunVerify(*options, *input, backends);
        return Run::RunProgram(*options, input, backends);
    }
#if defined(LUMARIS_HAVE_WEB)
    // One of the branches from here on is compiled: the web goes before SDL, and SDL before Win32.
    Platform::WebBackend web(static_cast<int32_t>(options->fps));
    return Run::RunProgram(*options, input, Run::Backends{&web, &web, video.get()});
#elif defined(LUMARIS_HAVE_SDL)
    std::unique_ptr<Platform::WindowBackend> window = OpenWindowBackend(*options);
    // OpenWindowBackend has told the user about a module that did not load, so the status alone is
    // returned, the same 2 that Fail gives.
    if (!window) return 2;
    return Run::RunProgram(*options, input, Run::Backends{&window->System(), &window->Display(), video.get()});
#elif defined(LUMARIS_HAVE_WIN32)
    Platform::Win32Options win32;
    win32.fullScreen = options->display == Run::DisplayMode::FullScreen;
    win32.smooth = options->scaleFilter == Run::ScaleFilter::Linear;
    win32.windowScale = static_cast<int32_t>(options->windowScale);
    win32.keys = options->keys;
    win32.integerScale = options->integerScale;
    if (options->displayNumber) win32.display = static_cast<int32_t>(*options->displayNumber);
    win32.vsync = options->vsync;
    win32.fps = static_cast<int32_t>(options->fps);
    Platform::Win32Backend window(win32);
    return Run::RunProgram(*options, input, Run::Backends{&window, &window, video.get()});
#else
    return Fail("this build has no display backend; use --headless");
#endif
}

}  // namespace

// The console is attached first so that even the messages about bad options can reach it. The run
// has its own function, so its video and backend are already destroyed when the web page is told
// of the end.
int main(int argc, char** argv) {
    Platform::UseStartingConsole();
    int status = RunLumaris(argc, argv);
#ifdef LUMARIS_HAVE_WEB
    // The page says that the program ended, and how.
    Platform::ReportProgramEnd(status);
#endif
    return status;
}
