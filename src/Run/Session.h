#pragma once
// What a run does around each frame: apply a key script, stop after a
// number of frames, write the trace and the recording.

#include <string>

#include "MainUnt7/MainUnt7.h"
#include "Run/KeyScript.h"
#include "Run/LineFile.h"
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

    // Opens the trace and the recording and readies the capture directory;
    // false with an error message when one cannot be written.
    bool Open(std::string& error);
    void FrameBegin(uint32_t frame) override;
    void FrameEnd(uint32_t frame) override;
    // Completes the recording and closes the files; false with an error
    // message when any write failed, during the run or now.
    bool Finish(std::string& error);

private:
    void ApplyScript(uint32_t frame);
    bool ShouldStop(uint32_t frame) const;
    void Record(uint16_t keys);
    // The first failed write ends the run; later frames write nothing.
    bool OutputFailed();
    std::string FailureMessage() const;
    void EndRun();

    const Options& options_;
    const KeyScript* script_;
    Platform::HeadlessBackend* headless_;
    MainUnt7::FrameObserver* watcher_;
    LineFile trace_;
    LineFile recording_;
    ScriptRun recordedRun_;  // the run of frames not written yet
    uint32_t frameTick_ = 0;
    uint16_t scriptedKeys_ = 0;
};

}  // namespace Run
