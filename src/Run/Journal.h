#pragma once
// The journal of a run: it stands between the program and the window system
// backend, and it is the only writer of the keyboard. Live, it applies each
// of the backend's key messages to the keyboard as it hands it on; recording,
// it writes for every frame the keys the ship's poll saw and the clock
// readings the program took. Playing a recording or a key script, it sets
// the keys and serves the readings itself and the backend's own keys and
// clock go unused (its messages still come, so Esc and F12 from the real
// keyboard end a window run). It also keeps the run's course: the frames left, the frame
// number captures are named by, the trace, and the end of a used-up input
// as Esc would end it.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "MainUnt7/MainUnt7.h"
#include "Platform/Backends.h"
#include "Platform/Input.h"
#include "Run/KeyScript.h"
#include "Run/LineFile.h"
#include "Run/Options.h"
#include "Run/Recording.h"

namespace Run {

class CapturingDisplay;

class Journal final : public Platform::SystemBackend, public MainUnt7::FrameObserver {
public:
    // input: the script or recording played, or null to take the backend's
    // keys and clock. capture, when set, is told the frame being made;
    // watcher, when set, is told about every frame too.
    Journal(Platform::SystemBackend& system, const Options& options, const KeyScript* input,
            CapturingDisplay* capture = nullptr, MainUnt7::FrameObserver* watcher = nullptr);

    // Opens the trace and the recording and readies the capture directory;
    // false with an error message when one cannot be written.
    bool Open(std::string& error);
    // Called once the form exists, before the loop runs.
    void Start();
    // Completes the recording and closes the files; false with an error
    // message when any output failed, during the run or now.
    bool Finish(std::string& error);
    // Dialogs the program showed: errors it reported.
    int ErrorsReported() const { return errorsReported_; }
    // Why a replay left the recorded course ("at frame N: ..."), or "".
    const std::string& OutOfStep() const { return outOfStep_; }
    // Frames run to their end (or cut short by an error).
    uint64_t FramesCompleted() const { return framesCompleted_; }

    // --- FrameObserver
    void FrameBegin(uint32_t frame) override;
    void FrameEnd(uint32_t frame) override;

    // --- SystemBackend: passed on, but for the clock and the run's end
    Platform::HWND CreateWindow(const Platform::WindowDesign& design) override;
    void ShowWindow(Platform::HWND window) override { system_.ShowWindow(window); }
    void SetWindowStyle(Platform::HWND window, const Platform::WindowStyle& style) override {
        system_.SetWindowStyle(window, style);
    }
    void DestroyWindow(Platform::HWND window) override { system_.DestroyWindow(window); }
    bool HasDisplay() const override { return system_.HasDisplay(); }
    bool PeekMessage(Platform::TMsg& msg) override;
    void WaitMessage() override;
    void PostMessage(const Platform::TMsg& msg) override;
    uint32_t TickCount() override;
    void Beep() override { system_.Beep(); }
    void ShowMessageBox(Platform::BoxKind kind, const std::string& title, const std::string& text) override;

private:
    void ApplyKeys(uint16_t keys);
    // Live: a key message (or the loss of the keyboard) into the keyboard;
    // false for other messages.
    bool ApplyToKeyboard(const Platform::TMsg& msg);
    void TakeKeysAhead();
    // The frame's record is complete: into the recording.
    void CompleteFrame(const std::vector<Platform::KeyPoll>& polls);
    // Compares the state after the frame with the input's digest, if it has one there.
    void CheckStep(std::optional<uint64_t> expected, uint64_t digest);
    // The input was recorded with other bitmaps: the replay would go its own way.
    bool BitmapsDiffer(const std::string& bitmaps);
    bool HasFramesLeft() const { return input_ != nullptr || options_.frames.has_value(); }
    bool ShouldStop(uint32_t frame) const;
    bool OutputFailed() const;
    std::string FailureMessage() const;
    void EndRun();

    Platform::SystemBackend& system_;
    const Options& options_;
    const KeyScript* input_;
    CapturingDisplay* capture_;
    MainUnt7::FrameObserver* watcher_;
    VirtualClock clock_;
    LineFile trace_;
    LineFile recording_;
    RecordingLines lines_;

    Platform::HWND window_ = 0;
    uint64_t frame_ = 1;                // the frame clock readings count for
    bool frameOpen_ = false;            // begun, not ended yet
    std::vector<uint32_t> readings_;    // the frame's, in order
    uint32_t frameTick_ = 0;            // the frame's own reading, for the trace
    uint16_t heldKeys_ = 0;             // served in the frame before
    uint32_t framesSinceWait_ = 0;
    bool wakePending_ = false;
    std::deque<Platform::TMsg> ahead_;   // taken from the backend with a key message, applied
    std::deque<Platform::TMsg> posted_;  // posted while messages were ahead
    bool ended_ = false;
    int errorsReported_ = 0;
    uint64_t framesCompleted_ = 0;
    std::string outOfStep_;
};

}  // namespace Run
