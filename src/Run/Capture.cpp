#include "Run/Capture.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Formats/Png.h"
#include "Host/Host.h"
#include "Run/FileLock.h"

namespace Run {

CapturingDisplay::CapturingDisplay(Platform::DisplayBackend& display, std::string dir, std::set<uint32_t> frames,
                                   Platform::FrameSink* video, const Platform::KeyBindings& keys)
    : display_(display), dir_(std::move(dir)), frames_(std::move(frames)), video_(video), notices_(keys) {}

CapturingDisplay::~CapturingDisplay() {
    if (dirFd_ >= 0) ::close(dirFd_);
}

bool CapturingDisplay::LockDirectory(std::string& error) {
    if (dir_.empty() || dirFd_ >= 0) return true;
    bool held = false;
    dirFd_ = Platform::LockDirectory(dir_, held);
    if (dirFd_ >= 0) return true;
    error = "cannot write capture directory " + dir_ + ": " + (held ? LockHeldReason : std::strerror(errno));
    return false;
}

void CapturingDisplay::Present(const Platform::DisplayFrame& frame, bool wait) {
    // The frame's bytes are only valid during the call: capture first.
    if (Chosen()) Capture(frame);
    // A frame shown again (a repaint) is in the video once.
    if (video_ != nullptr && frame_ != 0 && frame_ != lastVideoFrame_) {
        lastVideoFrame_ = frame_;
        video_->TakeFrame(frame);
    }
    // The round's end is told over the shown picture only.
    Platform::DisplayFrame shown = frame;
    if (MainUnt7::Basic != nullptr) shown.overlay = notices_.For(MainUnt7::Basic->Round);
    display_.Present(shown, wait);
}

// After a failed capture the run is ending; encoding more is wasted.
bool CapturingDisplay::Chosen() const {
    if (dir_.empty() || !failure_.empty() || frame_ == 0) return false;
    return frames_.empty() || frames_.count(frame_) != 0;
}

void CapturingDisplay::Capture(const Platform::DisplayFrame& frame) {
    char name[32];
    std::snprintf(name, sizeof name, "/%06u.png", static_cast<unsigned>(frame_));
    const std::string path = dir_ + name;
    std::string reason = "the frame has no pixels";
    bool written = false;
    if (frame.Usable()) {
        frame.ToRgb(rgb_);
        written = Platform::WritePng(path, frame.width, frame.height, rgb_, &reason);
    }
    if (!written) failure_ = path + ": " + reason;
}

}  // namespace Run
