#pragma once
// The command line.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform/Frame.h"
#include "Platform/KeyBindings.h"

namespace Run {

enum class DisplayMode { FullScreen, Window, Headless };
enum class ScaleFilter { Nearest, Linear };

// Largest --scale: a bigger window would exceed what window systems take.
inline constexpr uint32_t MaxWindowScale = 16;
// Largest --display: one every backend can hold (a number beyond the
// desktop's displays is found out when it runs).
inline constexpr uint32_t MaxDisplayNumber = INT32_MAX;
// The frames' pace on a display, frames a second.
inline constexpr uint32_t DefaultFps = 60;
inline constexpr uint32_t MinFps = 30;
inline constexpr uint32_t MaxFps = 240;
inline constexpr uint32_t FpsOfDisplay = 0;  // --fps display: the display's refresh

struct Options {
    DisplayMode display = DisplayMode::FullScreen;
    std::optional<uint64_t> frames;
    uint32_t tickStart = 0;
    uint32_t tickStep = 16;
    uint32_t redMask = Platform::RedHighMask;
    std::string captureDir;
    std::set<uint32_t> captureFrames;
    std::string traceFile;
    std::string inputFile;
    std::string recordFile;
    std::string videoFile;   // .mp4, .webm or .mkv
    std::string verifyFile;  // replayed headless to check it; also the inputFile
    // How the picture is scaled on a display (window or full screen).
    ScaleFilter scaleFilter = ScaleFilter::Nearest;
    bool integerScale = false;  // full screen: whole multiples only
    uint32_t windowScale = 0;   // window: times 640 x 480; 0: the largest that fits
    // The monitor for the window or full screen, numbered from 0; none: the
    // one the desktop puts new windows on.
    std::optional<uint32_t> displayNumber;
    bool benchmark = false;      // headless, as fast as it can, timed
    bool vsync = true;           // false: frames shown as fast as they come
    uint32_t fps = DefaultFps;   // or FpsOfDisplay
    Platform::KeyBindings keys;  // the settings file's, else the defaults
    std::string configFile;      // --config: the settings file instead of the usual one
    bool printConfig = false;
    bool help = false;
    bool version = false;
};

// Parses the arguments after the program name. On a bad option or value
// gives nothing and sets error to one line naming it.
// base holds the defaults (the settings file's) that the arguments override.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::optional<Options> ParseOptions(const std::vector<std::string>& args, const Options& base, std::string& error);
std::string UsageText();

}  // namespace Run
