#pragma once
// What a run does around each frame: apply a key script, stop after a
// number of frames, write the trace and the recording.

#include <cstdio>
#include <memory>
#include <string>

#include "MainUnt7/MainUnt7.h"
#include "Run/KeyScript.h"
#include "Run/Options.h"

namespace Platform {
class HeadlessBackend;
}

namespace Run {

class Session final : public MainUnt7::FrameObserver {
public:
    // watcher, when set, is told about every frame too.
    Session(const Options& options, const KeyScript* script, Platform::HeadlessBackend* headless,
            MainUnt7::FrameObserver* watcher = nullptr);
    ~Session() override;

    // Opens the trace file; false with an error message when it cannot.
    bool Open(std::string& error);
    void FrameBegin(uint32_t frame) override;
    void FrameEnd(uint32_t frame) override;
    // Writes the recording; false with an error message when it cannot.
    bool Finish(std::string& error);

private:
    void ApplyScript(uint32_t frame);
    bool ShouldStop(uint32_t frame) const;

    const Options& options_;
    const KeyScript* script_;
    Platform::HeadlessBackend* headless_;
    MainUnt7::FrameObserver* watcher_;
    FILE* trace_ = nullptr;
    KeyScript recording_;
    uint32_t frameTick_ = 0;
    uint16_t scriptedKeys_ = 0;
};

}  // namespace Run
