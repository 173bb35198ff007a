#pragma once
// A system backend that stands in front of another and passes every call
// on; the run's pieces in front of the real backend override what they
// change.

#include "Platform/Backends.h"

namespace Run {

class SystemRelay : public Platform::SystemBackend {
public:
    explicit SystemRelay(Platform::SystemBackend& next) : next_(next) {}

    Platform::HWND CreateWindow(const Platform::WindowDesign& design) override { return next_.CreateWindow(design); }
    void ShowWindow(Platform::HWND window) override { next_.ShowWindow(window); }
    void SetWindowStyle(Platform::HWND window, const Platform::WindowStyle& style) override {
        next_.SetWindowStyle(window, style);
    }
    void DestroyWindow(Platform::HWND window) override { next_.DestroyWindow(window); }
    bool HasDisplay() const override { return next_.HasDisplay(); }
    bool PeekMessage(Platform::TMsg& msg) override { return next_.PeekMessage(msg); }
    void WaitMessage() override { next_.WaitMessage(); }
    void PostMessage(const Platform::TMsg& msg) override { next_.PostMessage(msg); }
    uint32_t TickCount() override { return next_.TickCount(); }
    void Beep() override { next_.Beep(); }
    void ShowMessageBox(Platform::BoxKind kind, const std::string& title, const std::string& text) override {
        next_.ShowMessageBox(kind, title, text);
    }

protected:
    Platform::SystemBackend& next_;
};

}  // namespace Run
