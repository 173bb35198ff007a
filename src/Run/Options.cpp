/*
 * Turns command-line arguments into an Options value, or into a one-line error, in two passes. The
 * first walks the arguments left to right over a copy of the defaults: a flag sets its field
 * directly, and an option with a value goes through a table that maps its name to a checking
 * setter. Each accepted name is also noted in a set. The second pass runs once all arguments are
 * read, so that their order does not matter: it refuses combinations that contradict each other
 * and derives the display mode and input file that some options imply.
 */
#include "Run/Options.h"

#include <functional>
#include <map>
#include <sstream>

#include "Platform/FrameSink.h"
#include "Run/Decimal.h"
#include "Run/KeyScript.h"
#include "Run/Quote.h"

namespace Run {

namespace {

// Adds to the set it is given, so a repeated --capture-frames gathers frames where a repeat of
// another value option replaces the earlier value. Duplicates in the list collapse. When a part is
// bad, the parts before it stay in the set, which does no harm because ParseOptions then drops the
// whole Options.
bool ParseFrameList(const std::string& text, std::set<uint32_t>& frames) {
    std::stringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ',')) {
        std::optional<uint64_t> frame = ParseDecimal(part, UINT32_MAX);
        // Zero is refused because captured frames count from 1; FrameOfCaptureName relies on this
        // when it returns 0 for "no frame".
        if (!frame || *frame == 0) return false;
        frames.insert(static_cast<uint32_t>(*frame));
    }
    // std::getline yields no empty part after a final comma, so "1,50," would read just like
    // "1,50"; the look at the last character is what refuses it.
    return !frames.empty() && text.back() != ',';
}

using ValueSetter = std::function<bool(Options&, const std::string&)>;

// Each setter checks its text and stores it, and returns false for a bad value; ParseOptions words
// the error. A setter may store before it checks, since a failure discards the Options it wrote
// to. The table is built on the first call and shared by later ones.
const std::map<std::string, ValueSetter>& ValueOptions() {
    static const std::map<std::string, ValueSetter> options = {
        {"--frames",
         [](Options& o, const std::string& v) {
             auto n = ParseDecimal(v, UINT32_MAX);
             // No limit is expressed by leaving the option out, which keeps the optional from the
             // defaults, so 0 is not a way to ask for it. The bound is that of 32-bit frame
             // numbers although the field is wider.
             if (!n || *n == 0) return false;
             o.frames = *n;
             return true;
         }},
        {"--tick-start",
         [](Options& o, const std::string& v) {
             // Unlike --frames, zero is accepted here and for --tick-step; only text that is not a
             // decimal number within 32 bits fails.
             auto n = ParseDecimal(v, UINT32_MAX);
             if (!n) return false;
             o.tickStart = static_cast<uint32_t>(*n);
             return true;
         }},
        {"--tick-step",
         [](Options& o, const std::string& v) {
             auto n = ParseDecimal(v, UINT32_MAX);
             if (!n) return false;
             o.tickStep = static_cast<uint32_t>(*n);
             return true;
         }},
        {"--pixel-format",
         [](Options& o, const std::string& v) {
             // The words must match exactly, in lower case; they select a mask and are not kept
             // themselves.
             if (v == "bgr")
                 o.redMask = Platform::RedHighMask;
             else if (v == "rgb")
                 o.redMask = Platform::RedLowMask;
             else
                 return false;
             return true;
         }},
        {"--capture",
         [](Options& o, const std::string& v) {
             o.captureDir = v;
             return !v.empty();
         }},
        {"--capture-frames", [](Options& o, const std::string& v) { return ParseFrameList(v, o.captureFrames); }},
        {"--trace",
         [](Options& o, const std::string& v) {
             o.traceFile = v;
             return !v.empty();
         }},
        {"--input",
         [](Options& o, const std::string& v) {
             o.inputFile = v;
             return !v.empty();
         }},
        {"--record",
         [](Options& o, const std::string& v) {
             o.recordFile = v;
             return !v.empty();
         }},
        {"--verify",
         [](Options& o, const std::string& v) {
             // Only the name is stored here. That it implies a headless run and an input file is
             // worked out after the loop, when the options it excludes are known too.
             o.verifyFile = v;
             return !v.empty();
         }},
        {"--video",
         [](Options& o, const std::string& v) {
             o.videoFile = v;
             // A name for which VideoKindOf finds no kind is refused while parsing, before any
             // frame is run.
             return Platform::VideoKindOf(v).has_value();
         }},
        {"--scale-filter",
         [](Options& o, const std::string& v) {
             if (v == "nearest")
                 o.scaleFilter = ScaleFilter::Nearest;
             else if (v == "linear")
                 o.scaleFilter = ScaleFilter::Linear;
             else
                 return false;
             return true;
         }},
        {"--fps",
         [](Options& o, const std::string& v) {
             if (v == "display") {
                 // FpsOfDisplay is 0, below MinFps, so no number can be mistaken for it: "--fps 0"
                 // fails the range test below, and only the word "display" gives this value.
                 o.fps = FpsOfDisplay;
                 return true;
             }
             auto n = ParseDecimal(v, MaxFps);
             if (!n || *n < MinFps) return false;
             o.fps = static_cast<uint32_t>(*n);
             return true;
         }},
        {"--display",
         [](Options& o, const std::string& v) {
             // Zero is a real monitor here, which is why the field is an optional and does not use
             // 0 for "none chosen".
             auto n = ParseDecimal(v, MaxDisplayNumber);
             if (!n) return false;
             o.displayNumber = static_cast<uint32_t>(*n);
             return true;
         }},
        {"--config",
         [](Options& o, const std::string& v) {
             // Only recorded: nothing in the parser reads the file. Settings reach it through the
             // base argument of ParseOptions.
             o.configFile = v;
             return !v.empty();
         }},
        {"--scale",
         [](Options& o, const std::string& v) {
             auto n = ParseDecimal(v, MaxWindowScale);
             // In the field 0 stands for the largest scale that fits, so it is not accepted as a
             // number; leaving the option out keeps the default's scale.
             if (!n || *n == 0) return false;
             o.windowScale = static_cast<uint32_t>(*n);
             return true;
         }},
    };
    return options;
}

// Options that only a headless run understands.
const std::vector<std::string>& HeadlessOnly() {
    // The names in these three lists are compared with the options given on the command line, so
    // they must be spelt as there, without "=value".
    static const std::vector<std::string> names = {"--pixel-format"};
    return names;
}

// Options of the virtual clock, which only a headless run or a key script reads.
const std::vector<std::string>& VirtualClockOnly() {
    static const std::vector<std::string> names = {"--tick-start", "--tick-step"};
    return names;
}

// Options about showing the picture, which a headless run does not do.
const std::vector<std::string>& DisplayOnly() {
    // A setting of this kind that comes from the defaults does not stop a headless run; only
    // naming the option does. --window and --full-screen are missing here because they have their
    // own checks against --headless.
    static const std::vector<std::string> names = {"--scale-filter", "--integer-scale", "--no-integer-scale", "--scale",
                                                   "--no-vsync",     "--fps",           "--display"};
    return names;
}

// A flag needs two entries: its name here and a line in ParseOptions that acts on it. With only
// this one it would be accepted and change nothing; with only the other it would be reported as
// unknown.
bool IsFlag(const std::string& name) {
    return name == "--headless" || name == "--window" || name == "--help" || name == "-h" ||
           name == "--integer-scale" || name == "--no-vsync" || name == "--version" || name == "--benchmark" ||
           name == "--full-screen" || name == "--print-config" || name == "--no-integer-scale";
}

}  // namespace

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    return ParseOptions(args, Options{}, error);
}

// The defaults are copied, so base stays as it was even on failure. The error text is written only
// when nothing is returned.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, const Options& base, std::string& error) {
    Options options = base;
    // Tells what the user typed from what the defaults already held. Most clash checks ask this
    // set and not the fields, so that an argument can override a setting without being taken to
    // contradict it.
    std::set<std::string> seen;
    bool window = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        // rfind with position 0 tests for a leading "--". Only the first '=' splits, so
        // "--trace=a=b" gives the value "a=b", while "-h=1" is not split and ends up as an unknown
        // option. "--trace=" gives an empty value, not a missing one, and the setter refuses it.
        if (size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (IsFlag(name)) {
            // A flag with any inline text is an error, even "--headless=1", so that "=0" cannot be
            // taken for switching it off.
            if (inlineValue) {
                error = "option " + name + " takes no value";
                return std::nullopt;
            }
            if (name == "--headless") options.display = DisplayMode::Headless;
            if (name == "--full-screen") options.display = DisplayMode::FullScreen;
            if (name == "--print-config") options.printConfig = true;
            if (name == "--window") window = true;
            if (name == "--help" || name == "-h") options.help = true;
            if (name == "--integer-scale") options.integerScale = true;
            if (name == "--no-integer-scale") options.integerScale = false;
            if (name == "--no-vsync") options.vsync = false;
            if (name == "--version") options.version = true;
            if (name == "--benchmark") options.benchmark = true;
            seen.insert(name);
            continue;
        }
        auto setter = ValueOptions().find(name);
        // Plain words without dashes also end here, as there are no positional arguments. The
        // message quotes the whole argument, including any "=value" already cut from name.
        if (setter == ValueOptions().end()) {
            error = "unknown option " + Quote(args[i]) + " (try --help)";
            return std::nullopt;
        }
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < args.size()) {
            // Moves the loop past the value. It is taken as it stands, even when it begins with
            // "--": "--trace --headless" names a trace file "--headless".
            value = args[++i];
        } else {
            error = "option " + name + " needs a value";
            return std::nullopt;
        }
        if (!setter->second(options, value)) {
            error = "bad value " + Quote(value) + " for option " + name;
            return std::nullopt;
        }
        seen.insert(name);
    }
    // Both names must have been typed. Giving --no-integer-scale against a default of integer
    // scaling is therefore fine, while giving both flags is refused instead of letting the last
    // one win.
    for (const auto& [one, other] :
         {std::pair{"--window", "--headless"}, std::pair{"--window", "--full-screen"},
          std::pair{"--full-screen", "--headless"}, std::pair{"--integer-scale", "--no-integer-scale"}})
        if (seen.count(one) && seen.count(other)) {
            error = std::string("options ") + one + " and " + other + " exclude each other";
            return std::nullopt;
        }
    if (options.benchmark) {
        for (const char* other : {"--window", "--full-screen"})
            if (seen.count(other)) {
                error = std::string("options ") + other + " and --benchmark exclude each other";
                return std::nullopt;
            }
        // Must come before the display checks below, which then treat a benchmark as headless:
        // "--benchmark --scale 2" is refused there, and "--benchmark --pixel-format rgb" is
        // accepted.
        options.display = DisplayMode::Headless;
    }
    if (!options.verifyFile.empty()) {
        // --input is excluded because the recording takes over that field below, and --headless
        // and --benchmark are refused although the run is headless anyway.
        for (const char* other : {"--input", "--record", "--window", "--full-screen", "--headless", "--benchmark"})
            if (seen.count(other)) {
                error = std::string("options --verify and ") + other + " exclude each other";
                return std::nullopt;
            }
        options.display = DisplayMode::Headless;
        // From here on the recording is an ordinary input file. FindFileClash thus also compares
        // it with the output files, and it replaces any input file from the defaults.
        options.inputFile = options.verifyFile;
    }
    // The checks above have refused --window beside everything that chooses another mode, so this
    // can only override the mode from the defaults.
    if (window) options.display = DisplayMode::Window;
    // Looks at the final mode, not at the --headless flag, so --verify, --benchmark or a headless
    // default satisfy it too.
    if (options.display != DisplayMode::Headless)
        for (const std::string& name : HeadlessOnly())
            if (seen.count(name)) {
                error = "option " + name + " needs --headless";
                return std::nullopt;
            }
    if (options.display == DisplayMode::Headless)
        for (const std::string& name : DisplayOnly())
            if (seen.count(name)) {
                error = "option " + name + " does not go with --headless";
                return std::nullopt;
            }
    // An input file is enough in any mode: "--window --input keys --tick-step 20" passes, and the
    // same without --input is refused.
    if (options.display != DisplayMode::Headless && options.inputFile.empty())
        for (const std::string& name : VirtualClockOnly())
            if (seen.count(name)) {
                error = "option " + name + " needs --headless or --input";
                return std::nullopt;
            }
    // Unpaced frames leave a rate nothing to govern. Only a typed --fps counts, so a rate from the
    // defaults does not get in the way of --no-vsync.
    if (seen.count("--fps") && !options.vsync) {
        error = "options --fps and --no-vsync exclude each other";
        return std::nullopt;
    }
    // The directory may come from the defaults. The reverse needs no check: with a directory and
    // no list, Captures takes every frame of the run.
    if (seen.count("--capture-frames") && options.captureDir.empty()) {
        error = "option --capture-frames needs --capture";
        return std::nullopt;
    }
    // --help, --version and --print-config merely set fields and pass through the same checks, so
    // "--help" beside a bad option still gives the error. Acting on them is up to the caller.
    return options;
}

// The help states the bounds of a key script in words.
static_assert(MaxScriptBytes == size_t{16} << 20 && MaxScriptFrames == 4294967295u);

// The assertion above guards only the key script's limits. The other numbers, such as 1 to 16 for
// --scale, 30 to 240 for --fps and the default step of 16, are typed by hand and have to be
// changed along with the constants and defaults in Options.h.
std::string UsageText() {
    return "Usage: lumaris [options]\n"
           "  (no options)          full screen; Esc or F12 quits\n"
           "  --full-screen         full screen (the default unless the settings say window)\n"
           "  --window              an ordinary window at an integer scale (it can be\n"
           "                        resized and maximised: the picture fits it)\n"
           "  --scale N             the window at N times 640x480 (1 to 16; default: the\n"
           "                        largest that fits the display)\n"
           "  --display N           the window or full screen on monitor N (0, 1, ...;\n"
           "                        default: the one the desktop puts new windows on)\n"
           "  --scale-filter nearest|linear   sharp pixels (nearest, default) or smooth\n"
           "  --integer-scale       full screen or a resized window: whole multiples of\n"
           "                        640x480 only, black around them (default: as large\n"
           "                        as fits, in proportion)\n"
           "  --no-integer-scale    as large as fits, over the settings' integer-scale\n"
           "  --fps N|display       frames (and so the scene's steps) a second: N from 30\n"
           "                        to 240 (default 60, whatever the display's refresh),\n"
           "                        or display: one a refresh of the display\n"
           "  --no-vsync            show frames as fast as they come, unpaced (to measure\n"
           "                        the frame rate)\n"
           "  --version             print the version and exit\n"
           "  --config FILE         read the settings from FILE instead of\n"
           "                        $XDG_CONFIG_HOME/lumaris/lumaris.conf (default\n"
           "                        ~/.config/lumaris/; on Windows %APPDATA%\\Lumaris\\):\n"
           "                        keys of the actions and display options' defaults,\n"
           "                        which the command line overrides\n"
           "  --print-config        print the default settings as a file to start from\n"
           "  --record FILE         write the keys and clock readings of every frame\n"
           "  --input FILE          play a key script or a recording instead of the\n"
           "                        keyboard and clock: lines '<count> <keys>', keys\n"
           "                        '-' or Left+Right+Up+Down+Ctrl+Alt+Shift+Esc+F12+Enter;\n"
           "                        at most 16 MiB and 4294967295 frames in all\n"
           "  --verify FILE         replay a recording headless as fast as it can and\n"
           "                        check it against the states it holds: prints\n"
           "                        'FILE: N frames, in step' or where it left its course\n"
           "  --video FILE          write the shown frames as a video, 60 a second:\n"
           "                        FILE.mp4 (H.264), FILE.webm (VP9) or FILE.mkv\n"
           "                        (lossless H.264); not in every build\n"
           "  --trace FILE          write one JSON line per frame\n"
           "  --frames N            stop after N frames (at most 4294967295)\n"
           "  --capture DIR         write each shown frame as DIR/NNNNNN.png\n"
           "  --capture-frames 1,50,200   only these frames\n"
           "  --tick-start MS       virtual clock start (default 0)\n"
           "  --tick-step MS        virtual clock step per frame (default 16)\n"
           "  --headless            no window, no sound, frames back to back; without\n"
           "                        --frames or --input the run never ends; also:\n"
           "    --pixel-format bgr|rgb   red in the high byte (bgr, default) or the low\n"
           "  --benchmark           headless on the virtual clock as fast as it can, then\n"
           "                        one line: frames, seconds, frames per second, median\n"
           "                        and 99th-percentile frame time; plays --input, or\n"
           "                        else a built-in heavy fight (--frames, default 3000)\n"
           "Exit status: 0 a clean run; 1 an error was shown or reported; 2 a bad option or\n"
           "  settings line, or a file that cannot be read or written; 3 a replay out of\n"
           "  step with its recording (another version, other bitmaps, or an edited one)\n"
           "Files: the settings (--config); the window's place and size, kept when a run\n"
           "  in a window ends: $XDG_STATE_HOME/lumaris/window.conf (default\n"
           "  ~/.local/state/lumaris/; on Windows %LOCALAPPDATA%\\Lumaris\\)\n"
           "Keys while it runs (the defaults; the settings file binds others):\n"
           "  arrows move; Ctrl bullets, Alt light balls, Shift streaks; Esc or F12 quits\n"
           "                        (not while Alt is held)\n"
           "  Enter                 once the ship or the enemy is gone: play again\n"
           "  F11                   full screen or window (Alt+Enter cannot: Alt is a\n"
           "                        game key)\n"
           "  Pause                 stop the game until Pause again\n"
           "  PrintScreen           save the shown frame as lumaris-YYYYMMDD-HHMMSS.png in\n"
           "                        $XDG_PICTURES_DIR, else ~/Pictures, else here\n"
           "                        (on Windows: the Pictures folder, else here)\n"
           "  In full screen the game takes the whole keyboard; in a window the desktop\n"
           "  keeps its own shortcuts (often PrintScreen and Ctrl+Alt or Shift+Alt with an\n"
           "  arrow): bind the game's actions to other keys there\n"
           "Gamepads (plug in or out at any time): d-pad or left stick move, A Ctrl,\n"
           "  B Alt, X Shift, Start or Back Esc; A plays again once a round is over\n"
           "  (the defaults; the settings file binds other buttons: --print-config)\n";
}

}  // namespace Run
