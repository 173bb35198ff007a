#pragma once
// The command line.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Run {

enum class DisplayMode { FullScreen, Window, Headless };

struct Options {
    DisplayMode display = DisplayMode::FullScreen;
    std::optional<uint64_t> frames;
    uint32_t tickStart = 0;
    uint32_t tickStep = 16;
    uint32_t redMask = 0xFF0000;
    std::string captureDir;
    std::set<uint32_t> captureFrames;
    std::string traceFile;
    std::string inputFile;
    std::string recordFile;
    bool help = false;
};

// Parses the arguments after the program name. On a bad option or value
// gives nothing and sets error to one line naming it.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string UsageText();

}  // namespace Run
