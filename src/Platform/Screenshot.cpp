#include "Platform/Screenshot.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "Formats/Png.h"
#include "Host/Host.h"

namespace Platform {

namespace {

// Files of more than this many of one second's screenshots are not tried.
constexpr int MaxSameSecond = 1000;

// Makes the file, failing when the name is taken (by a file or a link);
// the whole of bytes, or no file and the reason.
int WriteNewFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    int fd = CreateNewFile(path);
    if (fd < 0) return errno;
    const int error = WriteAll(fd, bytes);
    // A picture cut short is no picture.
    std::error_code ignored;
    if (error != 0) std::filesystem::remove(PathFromUtf8(path), ignored);
    return error;
}

}  // namespace

std::string PicturesDirectory() {
    std::string folder = UserPicturesFolder();
    if (!folder.empty()) return folder;
    // The whole path, so the notice says where the file went: a program
    // started from a desktop has no terminal whose folder a player knows.
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    return error ? "." : Utf8Of(here);
}

std::string ScreenshotPath(const std::string& dir, std::time_t when, int n) {
    const std::tm local = LocalTimeOf(when);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = std::string("lumaris-") + stamp;
    name += n <= 1 ? ".png" : "-" + std::to_string(n) + ".png";
    return Utf8Of(PathFromUtf8(dir) / PathFromUtf8(name));
}

Screenshot ScreenshotOf(const DisplayFrame& frame, uint64_t frameNumber, std::string dir, std::time_t when) {
    Screenshot shot;
    shot.frameNumber = frameNumber;
    shot.dir = std::move(dir);
    shot.when = when;
    if (!frame.Usable()) return shot;
    shot.width = frame.width;
    shot.height = frame.height;
    frame.ToRgb(shot.rgb);
    return shot;
}

bool SaveScreenshot(const Screenshot& shot, std::string* notice) {
    std::string path = ScreenshotPath(shot.dir, shot.when);
    std::string reason = "no picture";
    std::optional<std::vector<uint8_t>> png;
    if (!shot.rgb.empty()) png = EncodePng(shot.width, shot.height, shot.rgb, &reason);
    int error = png ? EEXIST : 0;
    for (int n = 2; png && error == EEXIST && n <= MaxSameSecond + 1; ++n) {
        error = WriteNewFile(path, *png);
        if (error == EEXIST && n <= MaxSameSecond) path = ScreenshotPath(shot.dir, shot.when, n);
    }
    if (png && error != 0) reason = std::strerror(error);
    if (!png || error != 0) {
        std::fprintf(stderr, "lumaris: cannot save the screenshot %s: %s\n", path.c_str(), reason.c_str());
        if (notice != nullptr) *notice = "Cannot save the screenshot " + path + ": " + reason;
        return false;
    }
    std::printf("lumaris: screenshot of frame %llu saved to %s\n", static_cast<unsigned long long>(shot.frameNumber),
                path.c_str());
    std::fflush(stdout);
    if (notice != nullptr) *notice = "Screenshot saved to " + path;
    return true;
}

// --- the writer ---------------------------------------------------------------------

ScreenshotWriter::~ScreenshotWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

bool ScreenshotWriter::Take(const DisplayFrame& frame, uint64_t frameNumber) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (waiting_.size() >= MaxWaiting) {
            std::fprintf(stderr, "lumaris: screenshot of frame %llu not taken: %zu are still being saved\n",
                         static_cast<unsigned long long>(frameNumber), waiting_.size() + (busy_ ? 1 : 0));
            return false;
        }
    }
    // The copy is made here, as the frame's bytes live only during the call;
    // the folder is looked up now, in the order of the presses.
    Screenshot shot =
        ScreenshotOf(frame, frameNumber, folder_.empty() ? PicturesDirectory() : folder_, std::time(nullptr));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        waiting_.push_back(std::move(shot));
        if (!worker_.joinable()) worker_ = std::thread(&ScreenshotWriter::Work, this);
    }
    changed_.notify_all();
    return true;
}

void ScreenshotWriter::Drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return waiting_.empty() && !busy_; });
}

std::string ScreenshotWriter::TakeNotice() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string taken;
    taken.swap(notice_);
    return taken;
}

void ScreenshotWriter::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
        // Stopping still saves what is waiting: every press gives a picture.
        if (waiting_.empty()) return;
        Screenshot shot = std::move(waiting_.front());
        waiting_.pop_front();
        busy_ = true;
        lock.unlock();
        std::string notice;
        SaveScreenshot(shot, &notice);
        lock.lock();
        notice_ = std::move(notice);
        busy_ = false;
        changed_.notify_all();
    }
}

}  // namespace Platform
