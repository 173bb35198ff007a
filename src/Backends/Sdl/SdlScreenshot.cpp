#include "Backends/Sdl/SdlScreenshot.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "Formats/Png.h"

namespace Platform::Sdl {

namespace {

// Files of more than this many of one second's screenshots are not tried.
constexpr int MaxSameSecond = 1000;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// XDG_PICTURES_DIR="$HOME/Pictures" as xdg-user-dirs writes it.
std::string PicturesDirFromUserDirs(const std::string& home) {
    std::string config = Environment("XDG_CONFIG_HOME");
    if (config.empty()) config = home + "/.config";
    std::ifstream file(config + "/user-dirs.dirs");
    const std::string key = "XDG_PICTURES_DIR=\"";
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        return value;
    }
    return {};
}

std::vector<uint8_t> RgbOf(const DisplayFrame& frame) {
    std::vector<uint8_t> rgb(static_cast<size_t>(frame.width) * frame.height * 3);
    int red = frame.redMask == 0x0000FF ? 0 : 2;
    uint8_t* out = rgb.data();
    for (int32_t y = 0; y < frame.height; ++y) {
        const uint8_t* pixel = frame.pixels + static_cast<size_t>(y) * frame.pitch;
        for (int32_t x = 0; x < frame.width; ++x, pixel += 3, out += 3) {
            out[0] = pixel[red];
            out[1] = pixel[1];
            out[2] = pixel[2 - red];
        }
    }
    return rgb;
}

}  // namespace

std::string PicturesDirectory() {
    std::string home = Environment("HOME");
    for (const std::string& candidate :
         {Environment("XDG_PICTURES_DIR"), home.empty() ? std::string() : PicturesDirFromUserDirs(home),
          home.empty() ? std::string() : home + "/Pictures"})
        if (IsDirectory(candidate)) return candidate;
    return ".";
}

std::string ScreenshotPath(const std::string& dir, std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = dir + "/lumaris-" + stamp;
    std::string path = base + ".png";
    for (int n = 2; Exists(path) && n <= MaxSameSecond; ++n) path = base + "-" + std::to_string(n) + ".png";
    return path;
}

bool SaveScreenshot(const DisplayFrame& frame, uint64_t frameNumber, std::string* notice) {
    std::string path = ScreenshotPath(PicturesDirectory(), std::time(nullptr));
    std::string reason = "no picture";
    if (frame.pixels == nullptr || !WritePng(path, frame.width, frame.height, RgbOf(frame), &reason)) {
        std::fprintf(stderr, "lumaris: cannot save the screenshot %s: %s\n", path.c_str(), reason.c_str());
        if (notice != nullptr) *notice = "Cannot save the screenshot " + path + ": " + reason;
        return false;
    }
    std::printf("lumaris: screenshot of frame %llu saved to %s\n", static_cast<unsigned long long>(frameNumber),
                path.c_str());
    std::fflush(stdout);
    if (notice != nullptr) *notice = "Screenshot saved to " + path;
    return true;
}

}  // namespace Platform::Sdl
