#pragma once
// The course of a run, in front of the journal: it tells the run's frame
// observers about every frame in their order, names the frame the captures
// are taken of, goes on after a frame while a run has frames left (as a
// desktop's events would wake it) and ends the run once its frames or its
// input are used up or an output failed. Ending is one thing: from then on
// the program gets WM_QUIT and waits for nothing.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "MainUnt7/FrameObserver.h"
#include "Run/SystemRelay.h"

namespace Run {

class CapturingDisplay;
class KeyScript;

class RunCourse final : public SystemRelay, public MainUnt7::FrameObserver {
public:
    // frames: the run's length when it has one; input: the script or
    // recording played, whose end ends the run; capture, when set, is told
    // the frame being made.
    RunCourse(Platform::SystemBackend& next, std::optional<uint32_t> frames, const KeyScript* input,
              CapturingDisplay* capture);

    // Told about every frame, in this order, after the course itself.
    void Watch(std::vector<MainUnt7::FrameObserver*> observers) { observers_ = std::move(observers); }
    // Asked after every frame: true ends the run.
    void EndWhen(std::function<bool()> failed) { failed_ = std::move(failed); }
    // Called once the form exists, before the loop runs.
    void Start();
    void End() { ended_ = true; }
    bool Ended() const { return ended_; }
    // Dialogs the program showed: errors it reported.
    int ErrorsReported() const { return errorsReported_; }

    // --- FrameObserver
    void FrameBegin(uint32_t frame) override;
    void FrameEnd(uint32_t frame) override;

    // --- SystemBackend
    Platform::HWND CreateWindow(const Platform::WindowDesign& design) override;
    bool PeekMessage(Platform::TMsg& msg) override;
    void WaitMessage() override;
    void ShowMessageBox(Platform::BoxKind kind, const std::string& title, const std::string& text) override;

private:
    bool HasFramesLeft() const { return input_ != nullptr || frames_.has_value(); }
    bool UsedUp(uint32_t frame) const;

    std::optional<uint32_t> frames_;
    const KeyScript* input_;
    CapturingDisplay* capture_;
    std::vector<MainUnt7::FrameObserver*> observers_;
    std::function<bool()> failed_;
    Platform::HWND window_ = 0;
    uint32_t framesSinceWait_ = 0;
    bool wakePending_ = false;
    bool ended_ = false;
    int errorsReported_ = 0;
};

}  // namespace Run
