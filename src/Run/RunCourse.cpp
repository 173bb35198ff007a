#include "Run/RunCourse.h"

#include "Platform/Signals.h"
#include "Run/Capture.h"
#include "Run/KeyScript.h"

namespace Run {

RunCourse::RunCourse(Platform::SystemBackend& next, std::optional<uint32_t> frames, const KeyScript* input,
                     CapturingDisplay* capture)
    : SystemRelay(next), frames_(frames), input_(input), capture_(capture) {}

void RunCourse::Start() {
    // An input with no frames is used up before the first one.
    if (input_ != nullptr && input_->TotalFrames() == 0) End();
}

bool RunCourse::UsedUp(uint32_t frame) const {
    if (frames_ && frame >= *frames_) return true;
    return input_ != nullptr && frame >= input_->TotalFrames();
}

// --- frames ----------------------------------------------------------------------

void RunCourse::FrameBegin(uint32_t frame) {
    // The program reached its loop: a signal now closes it through the loop.
    Platform::CloseSignalsWaitForTheLoop();
    ++framesSinceWait_;
    if (capture_ != nullptr) capture_->SetFrame(frame);
    for (MainUnt7::FrameObserver* observer : observers_) observer->FrameBegin(frame);
}

void RunCourse::FrameEnd(uint32_t frame) {
    for (MainUnt7::FrameObserver* observer : observers_) observer->FrameEnd(frame);
    if (UsedUp(frame) || (failed_ && failed_())) End();
}

// --- the window system, as the program sees it --------------------------------------

Platform::HWND RunCourse::CreateWindow(const Platform::WindowDesign& design) {
    window_ = next_.CreateWindow(design);
    return window_;
}

bool RunCourse::PeekMessage(Platform::TMsg& msg) {
    if (ended_) {
        msg = Platform::TMsg{Platform::WM_QUIT, 0, 0, window_};
        return true;
    }
    if (next_.PeekMessage(msg)) {
        wakePending_ = false;  // something came: no need to wake the loop
        return true;
    }
    if (!wakePending_) return false;
    wakePending_ = false;
    msg = Platform::TMsg{Platform::WM_NULL, 0, 0, window_};
    return true;
}

void RunCourse::WaitMessage() {
    if (ended_) return;
    // A run with frames left goes on after a frame instead of waiting for
    // input that may never come.
    if (HasFramesLeft() && framesSinceWait_ > 0) {
        framesSinceWait_ = 0;
        wakePending_ = true;
        return;
    }
    next_.WaitMessage();
}

void RunCourse::ShowMessageBox(Platform::BoxKind kind, const std::string& title, const std::string& text) {
    ++errorsReported_;
    next_.ShowMessageBox(kind, title, text);
}

}  // namespace Run
