/*
 * Plays window system and display in memory. Posted messages, repaints and the final Esc or quit
 * share one queue that PeekMessage empties from the front, with close requests going ahead of it.
 * There is at most one window, with handle 1, and 0 means none. Present stores the frame and
 * advances the clock, so a program that shows no frames sees no time pass unless the clock is set
 * by hand.
 */
#include "Backends/Headless/HeadlessBackend.h"

#include <cstdio>
#include <cstring>

#include "Platform/FailureCause.h"
#include "Platform/Input.h"
#include "Platform/KeyMessage.h"
#include "Platform/Signals.h"

namespace Platform {

// The clock reads options_, not the parameter, which has been moved from by then. This relies on
// options_ being declared before tick_ in the class.
HeadlessBackend::HeadlessBackend(HeadlessOptions options) : options_(std::move(options)), tick_(options_.tickStart) {}

void HeadlessBackend::Record(HeadlessEvent::Kind kind, const std::string& title, const std::string& text) {
    events_.push_back(HeadlessEvent{kind, title, text});
}

// --- windows and the queue ---------------------------------------------------

HWND HeadlessBackend::CreateWindow(const WindowDesign&) {
    if (!options_.displayOpens || window_ != 0) return 0;
    window_ = 1;
    return window_;
}

void HeadlessBackend::ShowWindow(HWND window) {
    if (window != window_ || windowShown_) return;
    windowShown_ = true;
    // A window that appears is painted, as on a real desktop.
    Expose();
}

// However many repaints are asked for while the display is lost, the flag turns them into a single
// one.
void HeadlessBackend::Expose() {
    if (!displayHeld_) {
        exposedWhileLost_ = true;
        return;
    }
    TMsg paint;
    paint.message = WM_PAINT;
    paint.window = window_;
    PostMessage(paint);
}

void HeadlessBackend::SetWindowStyle(HWND window, const WindowStyle& style) {
    if (window == window_) style_ = style;
}

void HeadlessBackend::DestroyWindow(HWND window) {
    if (window != window_) return;
    window_ = 0;
    // Cleared so that a window created later gets its first paint again from ShowWindow.
    windowShown_ = false;
}

bool HeadlessBackend::PeekMessage(TMsg& msg) {
    // Runs before the close request is checked, so a close asked for in the callback is delivered
    // by this same call.
    if (options_.betweenMessages != nullptr) options_.betweenMessages();
    if (TakeCloseRequest()) {
        msg = TMsg{WM_CLOSE, 0, 0, window_};
        return true;
    }
    if (queue_.empty()) return false;
    msg = queue_.front();
    queue_.pop_front();
    return true;
}

// The count of empty waits is never reset: a backend sends Esc once, and each later wait on an
// empty queue sends WM_QUIT.
void HeadlessBackend::WaitMessage() {
    if (!queue_.empty()) return;
    // Nothing will ever arrive: end the run as Esc would, and if even that
    // does not close the program, stop the loop.
    if (emptyWaits_++ == 0)
        queue_.push_back(KeyMessage(VK_ESCAPE, VK_ESCAPE, true, 0, window_));
    else
        queue_.push_back(TMsg{WM_QUIT, 0, 0, window_});
}

void HeadlessBackend::PostMessage(const TMsg& msg) { queue_.push_back(msg); }

void HeadlessBackend::EndInput() {
    std::deque<TMsg> kept;
    for (const TMsg& msg : queue_)
        if (msg.message == WM_QUIT) kept.push_back(msg);
    queue_.swap(kept);
}

// --- dialogs and sound ---------------------------------------------------------

void HeadlessBackend::Beep() { Record(HeadlessEvent::Beep); }

void HeadlessBackend::ShowMessageBox(BoxKind kind, const std::string& title, const std::string& text) {
    Record(kind == BoxKind::Error ? HeadlessEvent::Dialog : HeadlessEvent::StandardError, title, text);
    ++errorsReported_;
    // Taken even when quiet, so that the echo setting changes only what is printed.
    const std::string cause = TakeFailureCause();
    if (!options_.quiet) std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    if (!options_.quiet && !cause.empty()) std::fprintf(stderr, "lumaris: %s\n", cause.c_str());
    // The handler gets a reference into events_, which recording another event may invalidate.
    if (OnDialog) OnDialog(events_.back());
}

// --- the display -----------------------------------------------------------------

bool HeadlessBackend::OpenDisplay() {
    if (!options_.displayOpens) return false;
    displayOpen_ = true;
    return true;
}

void HeadlessBackend::CloseDisplay() { displayOpen_ = false; }

DisplayStatus HeadlessBackend::TakeExclusive(HWND window) {
    return window == window_ ? DisplayStatus::Ok : DisplayStatus::InvalidParams;
}

DisplayStatus HeadlessBackend::SetMode(uint32_t, uint32_t, uint32_t) { return DisplayStatus::Ok; }

void HeadlessBackend::LoseDisplay() {
    displayHeld_ = false;
    faults_.LoseSurfaces(0);
}

void HeadlessBackend::RegainDisplay() {
    // Must be set before Expose is called, or the repaint would only be put off again.
    displayHeld_ = true;
    if (!exposedWhileLost_) return;
    exposedWhileLost_ = false;
    Expose();
}

void HeadlessBackend::ShowDesktop() { Record(HeadlessEvent::Desktop); }

void HeadlessBackend::Present(const DisplayFrame& frame, bool) {
    // Keep the shown bytes as they are; the conversion to RGB is only done
    // when a test looks at them.
    frameWidth_ = frame.width;
    frameHeight_ = frame.height;
    frameRedMask_ = frame.redMask;
    if (options_.keepShownFrames) {
        const size_t row = static_cast<size_t>(frame.width) * 3;
        shownBytes_.resize(row * static_cast<size_t>(frame.height));
        // Rows are copied one by one because the pitch may exceed the packed row: 640 pixels take
        // 1920 bytes, and with 8 extra the source steps by 1928. The signed offset also allows a
        // negative pitch.
        for (int32_t y = 0; y < frame.height; ++y)
            std::memcpy(&shownBytes_[row * y], frame.pixels + static_cast<ptrdiff_t>(y) * frame.pitch, row);
        rgbStale_ = true;
    }
    // Counting and the clock do not depend on keepShownFrames. With the default step of 16, three
    // frames move the clock by 48.
    ++presents_;
    tick_ += options_.tickStep;
}

// Converts at most once for each kept frame and then returns the cached copy. The reference is to
// that cache, so its contents change on the first call after another Present. The result is empty
// before the first frame, or when frames are not kept.
const std::vector<uint8_t>& HeadlessBackend::LastFrameRgb() const {
    if (!rgbStale_) return lastFrame_;
    DisplayFrame{shownBytes_.data(), frameWidth_, frameHeight_, frameWidth_ * 3, frameRedMask_}.ToRgb(lastFrame_);
    rgbStale_ = false;
    return lastFrame_;
}

}  // namespace Platform
