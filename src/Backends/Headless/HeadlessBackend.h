#pragma once
// The headless backend: a null display and window system with no waiting
// and a virtual clock that steps at every shown frame; scriptable display
// failures, recorded dialogs, and the last shown frame kept for a look.
// Nobody can type at it: when the program waits for a message and none is
// queued, the run ends as Esc would. Used by every test and by CI.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Platform/Backends.h"

namespace Platform {

struct HeadlessOptions {
    uint32_t redMask = RedHighMask;
    int32_t extraPitch = 0;
    uint32_t tickStart = 0;
    uint32_t tickStep = 16;
    bool displayOpens = true;  // false: as if no display existed
    bool quiet = false;        // dialogs not echoed to standard error
    // false: shown frames are counted but not kept (nothing looks at them,
    // as in a benchmark).
    bool keepShownFrames = true;
    // Called each time the program looks for messages, so a host with one
    // thread (a browser tab) gets its turn during a long run; may ask for
    // the close with AskToClose.
    void (*betweenMessages)() = nullptr;
};

// What the user would have seen or heard, in order.
struct HeadlessEvent {
    enum Kind { Beep, Dialog, StandardError, Desktop };
    Kind kind;
    std::string title;
    std::string text;
};

class HeadlessBackend final : public SystemBackend, public DisplayBackend {
public:
    explicit HeadlessBackend(HeadlessOptions options = {});

    // --- SystemBackend
    HWND CreateWindow(const WindowDesign& design) override;
    void ShowWindow(HWND window) override;
    void SetWindowStyle(HWND window, const WindowStyle& style) override;
    void DestroyWindow(HWND window) override;
    bool HasDisplay() const override { return options_.displayOpens; }
    bool PeekMessage(TMsg& msg) override;
    void WaitMessage() override;
    void PostMessage(const TMsg& msg) override;
    uint32_t TickCount() override { return tick_; }
    void Beep() override;
    void ShowMessageBox(BoxKind kind, const std::string& title, const std::string& text) override;

    // --- DisplayBackend
    bool OpenDisplay() override;
    void CloseDisplay() override;
    DisplayStatus TakeExclusive(HWND window) override;
    DisplayStatus SetMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) override;
    uint32_t RedMask() const override { return options_.redMask; }
    int32_t ExtraPitch() const override { return options_.extraPitch; }
    uint64_t LossEpoch() const override { return faults_.LossEpoch(); }
    bool DisplayAvailable() const override { return displayHeld_; }
    void Present(const DisplayFrame& frame, bool wait) override;
    void ShowDesktop() override;
    FaultPlan* Faults() override { return &faults_; }

    // --- for tests
    // Sets the virtual clock (tests of the animation at its wrap).
    void SetTick(uint32_t tick) { tick_ = tick; }
    // Drops every queued message but the quit message.
    void EndInput();
    // The program loses the display (another program took it) or gets it back.
    void LoseDisplay();
    void RegainDisplay();
    // The window system asks for a repaint. While the display is lost the
    // repaint waits until it is back, as the surfaces cannot take the
    // bitmaps before.
    void Expose();

    // Called while a message box is "open", before it returns.
    std::function<void(const HeadlessEvent&)> OnDialog;

    const std::vector<HeadlessEvent>& Events() const { return events_; }
    int ErrorsReported() const { return errorsReported_; }
    int Presents() const { return presents_; }
    bool DisplayOpen() const { return displayOpen_; }
    // The last shown frame as 8-bit RGB rows.
    const std::vector<uint8_t>& LastFrameRgb() const;
    // "<path>: <reason>" of each capture that could not be written.
    WindowStyle StyleOf() const { return style_; }

private:
    void Record(HeadlessEvent::Kind kind, const std::string& title = {}, const std::string& text = {});

    HeadlessOptions options_;
    FaultPlan faults_;
    std::deque<TMsg> queue_;
    std::vector<HeadlessEvent> events_;
    std::vector<uint8_t> shownBytes_;  // the last shown frame, packed rows
    mutable std::vector<uint8_t> lastFrame_;
    mutable bool rgbStale_ = false;
    uint32_t frameRedMask_ = RedHighMask;
    int32_t frameWidth_ = 0;
    int32_t frameHeight_ = 0;
    uint32_t tick_ = 0;
    HWND window_ = 0;
    WindowStyle style_;
    bool windowShown_ = false;
    bool displayOpen_ = false;
    bool displayHeld_ = true;
    bool exposedWhileLost_ = false;
    int errorsReported_ = 0;
    int presents_ = 0;
    int emptyWaits_ = 0;
};

}  // namespace Platform
