/*
 * Turns a shown frame into a PNG file while the caller waits only for the copy. Take copies the
 * frame, picks the folder and queues the result; the first Take also starts the one worker, whose
 * loop in Work passes pictures in queue order to SaveScreenshot. mutex_ guards the queue, the two
 * flags and the notice. changed_ serves both directions: it wakes the worker for a new picture or
 * for stopping, and wakes Drain when a picture is done.
 */
#include "Backends/Sdl/SdlScreenshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>

#include "Formats/Png.h"

namespace Platform::Sdl {

namespace {

// Files of more than this many of one second's screenshots are not tried.
constexpr int MaxSameSecond = 1000;
// user-dirs.dirs is a few hundred bytes; what lies beyond this is not read.
constexpr size_t MaxUserDirsBytes = 64 * 1024;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The start of a regular file, or "" when it is anything else: opened
// without waiting, so a FIFO there cannot stop the game.
std::string ReadSmallRegularFile(const std::string& path, size_t limit) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {};
    std::string text;
    struct stat info {};
    // The type is asked of the open descriptor, not of the path, so the file tested is the file
    // read even if the path is replaced meanwhile.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        text.resize(limit);
        size_t got = 0;
        while (got < limit) {
            ssize_t n = ::read(fd, &text[got], limit - got);
            if (n < 0 && errno == EINTR) continue;
            // End of file or a real error ends the loop, and what was read so far is kept.
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        // The buffer was sized to the limit for reading; this cuts it back to the bytes received.
        text.resize(got);
    }
    ::close(fd);
    return text;
}

// XDG_PICTURES_DIR="$HOME/Pictures" as xdg-user-dirs writes it.
std::string PicturesDirFromUserDirs(const std::string& home) {
    std::string config = Environment("XDG_CONFIG_HOME");
    if (config.empty()) config = home + "/.config";
    std::istringstream file(ReadSmallRegularFile(config + "/user-dirs.dirs", MaxUserDirsBytes));
    const std::string key = "XDG_PICTURES_DIR=\"";
    std::string line;
    while (std::getline(file, line)) {
        // The prefix test comes first, so back() is never called on an empty line.
        if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // With home /home/u, $HOME/Pictures becomes /home/u/Pictures; 5 is the length of $HOME.
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        return value;
    }
    return {};
}

// Makes the file, failing when the name is taken (by a file or a link);
// the whole of bytes, or no file and the reason.
int WriteNewFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    int error = 0;
    // write may take only part of the bytes, so each round goes on from done. An interrupted call
    // leaves error at 0 and is tried again, while a write of nothing counts as a full disk so that
    // the loop cannot spin.
    for (size_t done = 0; done < bytes.size() && error == 0;) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n == 0 || errno != EINTR)
            error = n == 0 ? ENOSPC : errno;
    }
    // Some file systems report a failed write only at close, so its result counts too, but it does
    // not replace an earlier error.
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    // A picture cut short is no picture.
    if (error != 0) ::unlink(path.c_str());
    return error;
}

}  // namespace

// All three candidates are built before the first is tested. One that is unset or cannot be formed
// without HOME is an empty string, which IsDirectory turns down.
std::string PicturesDirectory() {
    std::string home = Environment("HOME");
    for (const std::string& candidate :
         {Environment("XDG_PICTURES_DIR"), home.empty() ? std::string() : PicturesDirFromUserDirs(home),
          home.empty() ? std::string() : home + "/Pictures"})
        if (IsDirectory(candidate)) return candidate;
    return ".";
}

std::string ScreenshotPath(const std::string& dir, std::time_t when, int n) {
    std::tm local{};
    // localtime_r fills the caller's own struct instead of a shared static one, which matters
    // because the worker thread comes through here.
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = dir + "/lumaris-" + stamp;
    return n <= 1 ? base + ".png" : base + "-" + std::to_string(n) + ".png";
}

Screenshot ScreenshotOf(const DisplayFrame& frame, uint64_t frameNumber, std::string dir, std::time_t when) {
    Screenshot shot;
    shot.frameNumber = frameNumber;
    shot.dir = std::move(dir);
    shot.when = when;
    // An unusable frame leaves rgb empty, which SaveScreenshot later reports as "no picture".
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
    // Starting from EEXIST lets the loop make its first try; without a PNG the loop is skipped and
    // reason already says why.
    int error = png ? EEXIST : 0;
    // n is the number for the next name, not the one being tried: the round with n = 2 tries the
    // plain name and moves to -2 only if that is taken. The last round, n = 1001, tries -1000 and
    // leaves path there for the message, so 1000 names are tried in all. Any error other than a
    // taken name ends the search.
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
        // Set under the mutex, so the change cannot fall between the worker's test of the flag and
        // its going to sleep, where the wake-up would be lost.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // Not joinable when no picture was ever queued, as the thread starts with the first one.
    if (worker_.joinable()) worker_.join();
}

bool ScreenshotWriter::Take(const DisplayFrame& frame, uint64_t frameNumber) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (waiting_.size() >= MaxWaiting) {
            // The number printed includes the picture the worker holds, so it can be 33 with 32 in
            // the queue.
            std::fprintf(stderr, "lumaris: screenshot of frame %llu not taken: %zu are still being saved\n",
                         static_cast<unsigned long long>(frameNumber), waiting_.size() + (busy_ ? 1 : 0));
            return false;
        }
    }
    // The copy is made here, as the frame's bytes live only during the call;
    // the folder is looked up now, in the order of the presses.
    Screenshot shot = ScreenshotOf(frame, frameNumber, PicturesDirectory(), std::time(nullptr));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        waiting_.push_back(std::move(shot));
        // Started while the mutex is held; Work blocks on it until this scope ends and then finds
        // the picture queued.
        if (!worker_.joinable()) worker_ = std::thread(&ScreenshotWriter::Work, this);
    }
    changed_.notify_all();
    return true;
}

void ScreenshotWriter::Drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    // An empty queue is not enough: the worker removes a picture before saving it, so busy_ covers
    // the one still being written.
    changed_.wait(lock, [&] { return waiting_.empty() && !busy_; });
}

std::string ScreenshotWriter::TakeNotice() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string taken;
    // The swap leaves notice_ empty, so each notice is handed out once.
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
        // Encoding and writing run unlocked, so Take and TakeNotice need not wait for the disk.
        // busy_ was set before the unlock, so Drain never sees the picture as neither waiting nor
        // in hand.
        lock.unlock();
        std::string notice;
        SaveScreenshot(shot, &notice);
        lock.lock();
        // Replaces a notice nobody has fetched yet; only the latest is kept.
        notice_ = std::move(notice);
        busy_ = false;
        changed_.notify_all();
    }
}

}  // namespace Platform::Sdl
