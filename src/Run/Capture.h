#pragma once
// Captures of shown frames, taken from what is presented, whichever display
// runs: a display backend that writes each chosen frame as DIR/NNNNNN.png,
// hands every frame once to the video when there is one, and passes every
// call on to the display it stands in front of.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Platform/Backends.h"
#include "Platform/FrameSink.h"
#include "Platform/KeyBindings.h"
#include "Run/RoundNotice.h"

namespace Run {

class CapturingDisplay final : public Platform::DisplayBackend {
public:
    // dir empty: no captures; frames empty: every frame. video, when set,
    // gets each frame the first time it is presented. A round's end is told
    // over the shown picture with the keys bound to play again and to quit.
    CapturingDisplay(Platform::DisplayBackend& display, std::string dir, std::set<uint32_t> frames,
                     Platform::FrameSink* video = nullptr, const Platform::KeyBindings& keys = Platform::KeyBindings());
    ~CapturingDisplay() override;
    CapturingDisplay(const CapturingDisplay&) = delete;
    CapturingDisplay& operator=(const CapturingDisplay&) = delete;

    // Locks the capture directory (made already) for the run's length, so a
    // second run capturing there refuses; false with a message naming it.
    bool LockDirectory(std::string& error);

    // The frame being made now; its picture is captured when presented.
    void SetFrame(uint32_t frame) { frame_ = frame; }
    // The first capture that failed, with the reason; "" while none did.
    const std::string& Failure() const { return failure_; }

    bool OpenDisplay() override { return display_.OpenDisplay(); }
    void CloseDisplay() override { display_.CloseDisplay(); }
    Platform::DisplayStatus TakeExclusive(Platform::HWND window) override { return display_.TakeExclusive(window); }
    Platform::DisplayStatus SetMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) override {
        return display_.SetMode(width, height, bitsPerPixel);
    }
    uint32_t RedMask() const override { return display_.RedMask(); }
    int32_t ExtraPitch() const override { return display_.ExtraPitch(); }
    uint64_t LossEpoch() const override { return display_.LossEpoch(); }
    bool DisplayAvailable() const override { return display_.DisplayAvailable(); }
    void Present(const Platform::DisplayFrame& frame, bool wait) override;
    void ShowDesktop() override { display_.ShowDesktop(); }
    Platform::FaultPlan* Faults() override { return display_.Faults(); }

private:
    bool Chosen() const;
    void Capture(const Platform::DisplayFrame& frame);

    Platform::DisplayBackend& display_;
    std::string dir_;
    std::set<uint32_t> frames_;
    uint32_t frame_ = 0;
    std::string failure_;
    std::vector<uint8_t> rgb_;
    int dirFd_ = -1;
    Platform::FrameSink* video_;
    uint32_t lastVideoFrame_ = 0;
    RoundNotices notices_;
};

}  // namespace Run
