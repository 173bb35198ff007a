#include "Backends/Win32/Win32Backend.h"

#include <cstdio>

#include "Platform/FailureCause.h"
#include "Platform/KeyMessage.h"
#include "Platform/Signals.h"

namespace Platform {

namespace {

constexpr HWND TheWindow = OneWindow;
// The game's pace: 60 steps a second.
constexpr uint64_t FrameMicroseconds = 1000000 / 60;
// While the display is lost no frame paces the loop: it looks for events at
// about the display's rate instead of spinning.
constexpr int32_t LostDisplayPollMs = 16;
constexpr int32_t WaitSliceMs = 100;

}  // namespace

Win32Backend::Win32Backend(const Win32Options& options) : options_(options), padKeys_(options.keys) {
    Win32::StartPads();
}

Win32Backend::~Win32Backend() { Win32::DestroyMainWindow(); }

HWND Win32Backend::CreateWindow(const WindowDesign& design) {
    if (window_ != 0) return 0;
    Win32::WindowOptions window;
    window.fullScreen = options_.fullScreen;
    window.scale = options_.windowScale;
    window.smooth = options_.smooth;
    window.fullScreenKeys = options_.keys.KeysOf(GameAction::FullScreen);
    if (!Win32::CreateMainWindow(design.caption.empty() ? "Lumaris" : design.caption, design.width, design.height,
                                 window))
        return 0;
    window_ = TheWindow;
    return TheWindow;
}

void Win32Backend::ShowWindow(HWND window) {
    if (window == TheWindow) Win32::ShowMainWindow();
}

void Win32Backend::SetWindowStyle(HWND window, const WindowStyle& style) {
    if (window == TheWindow) Win32::SetWindowLook(style.color, style.cursorHidden);
}

void Win32Backend::DestroyWindow(HWND window) {
    if (window != TheWindow) return;
    Win32::DestroyMainWindow();
    window_ = 0;
    exclusive_ = false;
}

void Win32Backend::TakeEvents() {
    pumped_.clear();
    Win32::PumpEvents(pumped_);
    for (const Win32::Event& event : pumped_) Handle(event);
    PollPads();
}

// A pad's readings become messages only where they press or release a key,
// as the keyboard's would; another window in front has the pads too.
void Win32Backend::PollPads() {
    padsHeld_.clear();
    if (focused_) Win32::ReadPads(padsHeld_);
    padChanges_.clear();
    padKeys_.Publish(padsHeld_, padChanges_);
    for (const PadKey& key : padChanges_)
        events_.push_back(PadKeyMessage(key, Win32::HeldKeyboardModifiers() | padKeys_.ModifierBits(), TheWindow));
}

void Win32Backend::Handle(const Win32::Event& event) {
    switch (event.kind) {
        case Win32::EventKind::Key:
            events_.push_back(
                KeyMessage(event.vk, event.sided, event.down, event.modifiers | padKeys_.ModifierBits(), TheWindow));
            break;
        case Win32::EventKind::Close: events_.push_back(MessageOf(WM_CLOSE)); break;
        case Win32::EventKind::Paint: events_.push_back(MessageOf(WM_PAINT)); break;
        case Win32::EventKind::FocusLost:
            focused_ = false;
            if (dialogOpen_) break;  // our own message box took it
            LoseDisplay();
            events_.push_back(MessageOf(WM_KILLFOCUS));
            break;
        case Win32::EventKind::FocusGained:
            focused_ = true;
            displayHeld_ = true;
            events_.push_back(MessageOf(WM_NULL));
            break;
        case Win32::EventKind::Minimized:
            LoseDisplay();
            events_.push_back(MessageOf(WM_SIZE, SIZE_MINIMIZED));
            break;
        case Win32::EventKind::Restored: events_.push_back(MessageOf(WM_SIZE, SIZE_RESTORED)); break;
    }
}

void Win32Backend::LoseDisplay() {
    if (!exclusive_ || !displayHeld_) return;
    ++lossEpoch_;
    displayHeld_ = false;
}

bool Win32Backend::PeekMessage(TMsg& msg) {
    if (TakeCloseRequest()) {
        msg = MessageOf(WM_CLOSE);
        return true;
    }
    TakeEvents();
    if (posted_.empty() && events_.empty() && !DisplayAvailable()) {
        Win32::WaitForEvents(LostDisplayPollMs);
        TakeEvents();
    }
    std::deque<TMsg>& from = !posted_.empty() ? posted_ : events_;
    if (from.empty()) return false;
    msg = from.front();
    from.pop_front();
    return true;
}

void Win32Backend::WaitMessage() {
    TakeEvents();
    while (posted_.empty() && events_.empty()) {
        Win32::WaitForEvents(WaitSliceMs);
        TakeEvents();
        if (TakeCloseRequest()) events_.push_back(MessageOf(WM_CLOSE));
    }
}

void Win32Backend::PostMessage(const TMsg& msg) { posted_.push_back(msg); }

uint32_t Win32Backend::TickCount() { return static_cast<uint32_t>(Win32::NowMicroseconds() / 1000); }

void Win32Backend::Beep() { Win32::PlayBeep(); }

// The program's message stays as it is; the cause, in English, is a line of
// its own under it. Both go to standard error too, for a console.
void Win32Backend::ShowMessageBox(BoxKind, const std::string& title, const std::string& text) {
    const std::string cause = TakeFailureCause();
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    if (!cause.empty()) std::fprintf(stderr, "lumaris: %s\n", cause.c_str());
    dialogOpen_ = true;
    Win32::ShowErrorBox(title, cause.empty() ? text : text + "\n\n" + cause);
    dialogOpen_ = false;
    // The box had the keyboard: key releases went to it.
    events_.push_back(MessageOf(WM_KILLFOCUS));
}

DisplayStatus Win32Backend::TakeExclusive(HWND window) {
    if (window != TheWindow || window_ == 0) return DisplayStatus::InvalidParams;
    exclusive_ = true;
    displayHeld_ = true;
    return DisplayStatus::Ok;
}

DisplayStatus Win32Backend::SetMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
    if (!exclusive_) return DisplayStatus::NoExclusiveMode;
    if (bitsPerPixel != 24 || width == 0 || height == 0 || width > MaxPictureSide || height > MaxPictureSide)
        return DisplayStatus::UnsupportedMode;
    Win32::SetPictureSize(static_cast<int32_t>(width), static_cast<int32_t>(height));
    return DisplayStatus::Ok;
}

void Win32Backend::Present(const DisplayFrame& frame, bool wait) {
    if (frame.Usable()) {
        const size_t count = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
        pixels_.resize(count);
        // RGBX bytes; the bitmap wants 0x00RRGGBB words (B, G, R, 0 in memory).
        frame.ToRgbx(reinterpret_cast<uint8_t*>(pixels_.data()));
        for (uint32_t& pixel : pixels_) pixel = (pixel & 0xFF) << 16 | (pixel & 0xFF00) | (pixel >> 16 & 0xFF);
        Win32::PresentPixels(pixels_.data(), frame.width, frame.height);
    }
    if (!wait) return;
    const uint64_t now = Win32::NowMicroseconds();
    // After a stall (a dialog, a slow frame) the pace starts again from now.
    if (nextFrameAt_ < now || nextFrameAt_ > now + 2 * FrameMicroseconds) nextFrameAt_ = now;
    nextFrameAt_ += FrameMicroseconds;
    Win32::SleepUntilMicroseconds(nextFrameAt_);
}

}  // namespace Platform
