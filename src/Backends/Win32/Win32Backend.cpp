#include "Backends/Win32/Win32Backend.h"

#include <cstdio>
#include <optional>

#include "Platform/FailureCause.h"
#include "Platform/KeyMessage.h"
#include "Platform/OverlayText.h"
#include "Platform/Signals.h"
#include "Platform/VirtualKeys.h"
#include "Platform/WindowMemory.h"

namespace Platform {

namespace {

constexpr HWND TheWindow = OneWindow;
// Bounds each wait in WaitMessage, so a close request that comes without a window event is still
// noticed.
constexpr int32_t WaitSliceMs = 100;

// The performance counter, in microseconds, with a real sleep.
class PerformanceCounterClock final : public PacerClock {
public:
    uint64_t Now() override { return Win32::NowMicroseconds(); }
    uint64_t Frequency() override { return 1000000; }
    void SleepUntil(uint64_t when) override { Win32::SleepUntilMicroseconds(when); }
};

PacerClock& TheClock() {
    static PerformanceCounterClock clock;
    return clock;
}

void Note(const std::string& note) {
    if (!note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
}

}  // namespace

Win32Backend::Win32Backend(const Win32Options& options)
    : options_(options), padKeys_(options.keys), pacer_(TheClock()) {
    Win32::StartPads();
}

Win32Backend::~Win32Backend() {
    RememberPlace();
    Win32::DestroyMainWindow();
}

HWND Win32Backend::CreateWindow(const WindowDesign& design) {
    if (window_ != 0) return 0;
    Win32::WindowOptions window;
    window.fullScreen = options_.fullScreen;
    window.scale = options_.windowScale;
    window.smooth = options_.smooth;
    window.fullScreenKeys = options_.keys.KeysOf(GameAction::FullScreen);
    window.integerScale = options_.integerScale;
    window.monitor = ChosenMonitor();
    // A monitor asked for by number wins over the last run's place, and so
    // does a scale asked for, which says the window's size.
    if (!window.monitor && options_.windowScale == 0) window.place = RecalledPlace();
    if (!Win32::CreateMainWindow(design.caption.empty() ? "Lumaris" : design.caption, design.width, design.height,
                                 window))
        return 0;
    window_ = TheWindow;
    return TheWindow;
}

// A monitor that is not there (unplugged since, or a typing error) is no
// reason to fail: the window opens where Windows puts it.
std::optional<ScreenRect> Win32Backend::ChosenMonitor() const {
    if (options_.display < 0) return std::nullopt;
    const std::vector<ScreenRect> monitors = Win32::MonitorBounds();
    if (static_cast<size_t>(options_.display) < monitors.size()) return monitors[static_cast<size_t>(options_.display)];
    std::fprintf(stderr,
                 "lumaris: there is no display %d (this desktop has %zu, numbered from 0); using the default one\n",
                 options_.display, monitors.size());
    return std::nullopt;
}

// The last run's window, when it still lies on a monitor; a full-screen
// start opens it at the first F11.
std::optional<ScreenRect> Win32Backend::RecalledPlace() const {
    std::string note;
    std::optional<ScreenRect> place =
        RecallWindowPlace(WindowMemoryPath(), Win32::MonitorBounds(), WindowPlacer::Program, note);
    Note(note);
    return place;
}

// Only an ordinary window that is shown is remembered: full screen and a
// maximised or minimised window leave the last place as it was.
void Win32Backend::RememberPlace() {
    const std::optional<ScreenRect> place = Win32::OrdinaryWindowPlace();
    if (!place) return;
    std::string note;
    if (!RememberWindowPlace(WindowMemoryPath(), *place, note)) Note(note);
}

void Win32Backend::ShowWindow(HWND window) {
    if (window == TheWindow) Win32::ShowMainWindow();
}

void Win32Backend::SetWindowStyle(HWND window, const WindowStyle& style) {
    if (window == TheWindow) Win32::SetWindowLook(style.color, style.cursorHidden);
}

void Win32Backend::DestroyWindow(HWND window) {
    if (window != TheWindow) return;
    RememberPlace();
    Win32::DestroyMainWindow();
    window_ = 0;
    exclusive_ = false;
}

void Win32Backend::TakeEvents() {
    pumped_.clear();
    Win32::PumpEvents(pumped_);
    for (const Win32::Event& event : pumped_) Handle(event);
    PollPads();
    // No frame shows a screenshot's notice while paused.
    if (paused_ && UpdateNotice()) {
        Win32::SetOverlayText(OverlayText(paused_, sceneText_, noticeText_));
        Win32::Redraw();
    }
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
            HandleOwnKeys(event);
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
            minimized_ = true;
            LoseDisplay();
            // Paused, the frames are stopped already.
            if (!paused_) events_.push_back(MessageOf(WM_SIZE, SIZE_MINIMIZED));
            break;
        case Win32::EventKind::Restored:
            minimized_ = false;
            // Paused, the game stays stopped until Pause again.
            if (!paused_) events_.push_back(MessageOf(WM_SIZE, SIZE_RESTORED));
            break;
    }
}

// Keys of the display itself; they still reach the form, which ignores them.
// The settings' keys bind them, as they bind the game's. Windows keeps
// PrintScreen's press to itself and sends its release only, so that key
// acts on its release.
void Win32Backend::HandleOwnKeys(const Win32::Event& key) {
    const bool acts = key.vk == VK_SNAPSHOT ? !key.down : key.down;
    if (!acts) return;
    const std::optional<GameAction> action = options_.keys.ActionOf(key.sided);
    if (action == GameAction::Screenshot) TakeScreenshot();
    if (action == GameAction::Pause) TogglePause();
}

// Pause stops the frames as minimising does, so nothing of a run changes
// while it lasts; the last picture stays, with "Paused" over it.
void Win32Backend::TogglePause() {
    if (minimized_) return;  // nothing runs anyway
    paused_ = !paused_;
    events_.push_back(MessageOf(WM_SIZE, paused_ ? SIZE_MINIMIZED : SIZE_RESTORED));
    ShowText(sceneText_.c_str());
    Win32::Redraw();
}

// The bitmap's words of the last frame shown, back in a frame's bytes.
void Win32Backend::KeepPausedPicture() {
    if (shownWidth_ <= 0 || shownHeight_ <= 0) {
        pausedPicture_.Forget();
        return;
    }
    pausedPicture_.Resize(shownWidth_, shownHeight_, RedLowMask);
    uint8_t* to = pausedPicture_.Rows();
    for (uint32_t word : pixels_) {
        *to++ = static_cast<uint8_t>(word >> 16);
        *to++ = static_cast<uint8_t>(word >> 8);
        *to++ = static_cast<uint8_t>(word);
    }
}

// Paused, no frame comes to be saved: the picture shown is saved at once.
void Win32Backend::TakeScreenshot() {
    // Frames queued before the pause may have run since it began.
    if (paused_) KeepPausedPicture();
    if (paused_ && pausedPicture_.Held())
        screenshots_.Take(pausedPicture_.Frame(), framesPresented_);
    else
        screenshotWanted_ = true;
}

// The lines over the picture: "Paused", the frame's own, and a saved
// screenshot's notice while it lasts.
void Win32Backend::ShowText(const char* sceneText) {
    sceneText_ = sceneText != nullptr ? sceneText : "";
    UpdateNotice();
    Win32::SetOverlayText(OverlayText(paused_, sceneText_, noticeText_));
}

// True when the notice changed.
bool Win32Backend::UpdateNotice() {
    const std::string before = noticeText_;
    const uint64_t now = Win32::NowMicroseconds();
    if (std::string said = screenshots_.TakeNotice(); !said.empty()) {
        noticeText_ = said;
        noticeUntil_ = now + uint64_t{NoticeMs} * 1000;
    }
    if (!noticeText_.empty() && now >= noticeUntil_) noticeText_.clear();
    return noticeText_ != before;
}

void Win32Backend::LoseDisplay() {
    // Minimising can bring a focus loss too. The first of the two clears displayHeld_, so the
    // second stops here and lossEpoch_ rises by one, not two.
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
        Win32::WaitForEvents(static_cast<int32_t>(pacer_.PeriodMs()));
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
    // Leaves the message in its queue for PeekMessage to take.
    while (posted_.empty() && events_.empty()) {
        Win32::WaitForEvents(WaitSliceMs);
        TakeEvents();
        if (TakeCloseRequest()) events_.push_back(MessageOf(WM_CLOSE));
    }
}

void Win32Backend::PostMessage(const TMsg& msg) { posted_.push_back(msg); }

// Wraps to 0 after 2^32 milliseconds, about 49.7 days; unsigned differences stay right across the
// wrap.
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
    // GDI waits for no refresh: frames are paced by sleeping to their turns.
    pacer_.Start(false, Win32::RefreshRate(), options_.fps);
    return DisplayStatus::Ok;
}

DisplayStatus Win32Backend::SetMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
    if (!exclusive_) return DisplayStatus::NoExclusiveMode;
    if (bitsPerPixel != 24 || width == 0 || height == 0 || width > MaxPictureSide || height > MaxPictureSide)
        return DisplayStatus::UnsupportedMode;
    // Only the picture's size changes; the monitor's own mode is left alone.
    Win32::SetPictureSize(static_cast<int32_t>(width), static_cast<int32_t>(height));
    return DisplayStatus::Ok;
}

void Win32Backend::Present(const DisplayFrame& frame, bool asked) {
    const bool wait = asked && options_.vsync;
    ++framesPresented_;
    if (!frame.Usable()) {
        if (wait) pacer_.WaitOnePeriod();
        return;
    }
    ShowText(frame.overlay);
    const size_t count = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
    pixels_.resize(count);
    shownWidth_ = frame.width;
    shownHeight_ = frame.height;
    // RGBX bytes; the bitmap wants 0x00RRGGBB words (B, G, R, 0 in memory).
    frame.ToRgbx(reinterpret_cast<uint8_t*>(pixels_.data()));
    for (uint32_t& pixel : pixels_) pixel = (pixel & 0xFF) << 16 | (pixel & 0xFF00) | (pixel >> 16 & 0xFF);
    if (wait) pacer_.WaitForTurn();
    Win32::PresentPixels(pixels_.data(), frame.width, frame.height);
    if (screenshotWanted_) {
        screenshotWanted_ = false;
        screenshots_.Take(frame, framesPresented_);
    }
}

}  // namespace Platform
