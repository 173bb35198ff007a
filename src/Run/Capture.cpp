#include "Run/Capture.h"

#include <cstdio>

#include "Formats/Png.h"

namespace Run {

CapturingDisplay::CapturingDisplay(Platform::DisplayBackend& display, std::string dir, std::set<uint32_t> frames)
    : display_(display), dir_(std::move(dir)), frames_(std::move(frames)) {}

void CapturingDisplay::Present(const Platform::DisplayFrame& frame, bool wait) {
    // The frame's bytes are only valid during the call: capture first.
    if (Chosen()) Capture(frame);
    display_.Present(frame, wait);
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
