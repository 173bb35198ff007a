#pragma once
// The web backend: the form's window is the page's 640 x 480 canvas, scaled
// to fit with its proportions kept; keys, focus and visibility come from the
// page's events; frames are shown at the browser's animation frames, as many
// a second as the pace asks whatever the display's refresh; the message box
// is a modal HTML dialog; the beep is played through Web Audio.
// Built with Asyncify, so every wait here hands control back to the browser
// and the message loop above runs exactly as on the desktop.
// Only this backend includes emscripten's headers; this header does not.

#include <cstdint>
#include <memory>

#include "Platform/Backends.h"

namespace Platform {

class WebBackend final : public SystemBackend, public DisplayBackend {
public:
    // fps: frames a second, or 0 (PaceOfDisplay) for one a refresh.
    explicit WebBackend(int32_t fps = 60);
    ~WebBackend() override;

    // --- SystemBackend
    HWND CreateWindow(const WindowDesign& design) override;
    void ShowWindow(HWND window) override;
    void SetWindowStyle(HWND window, const WindowStyle& style) override;
    void DestroyWindow(HWND window) override;
    bool HasDisplay() const override { return true; }
    bool PeekMessage(TMsg& msg) override;
    void WaitMessage() override;
    void PostMessage(const TMsg& msg) override;
    uint32_t TickCount() override;
    void Beep() override;
    void ShowMessageBox(BoxKind kind, const std::string& title, const std::string& text) override;

    // --- DisplayBackend
    bool OpenDisplay() override { return true; }
    void CloseDisplay() override;
    DisplayStatus TakeExclusive(HWND window) override;
    DisplayStatus SetMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) override;
    uint32_t RedMask() const override { return RedHighMask; }
    uint64_t LossEpoch() const override;
    bool DisplayAvailable() const override;
    void Present(const DisplayFrame& frame, bool wait) override;
    void ShowDesktop() override {}

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Tells the page that the program has ended with this exit status.
void ReportProgramEnd(int status);
// For a headless run in the page: gives the browser its turn every few
// milliseconds of work, and closes the program when the page asks to stop.
void YieldToPage();

}  // namespace Platform
