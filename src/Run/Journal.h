#pragma once
// The journal of a run: it stands between the program and the window system
// backend, serves the keys and the clock readings, and it is the only writer
// of the keyboard. Live, it applies each of the backend's key messages to
// the keyboard as it hands it on, and recording, it writes for every frame
// the keys the ship's poll saw and the clock readings the program took.
// Playing a recording or a key script, it sets the keys and serves the
// readings itself and the backend's own keys and clock go unused (its
// messages still come, so Esc and F12 from the real keyboard end a window
// run). The run's course (its frames, its end) is RunCourse's. A recording
// carries the state digest after each of its lines, and a replay of one
// checks it: the first difference puts the replay out of step.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "MainUnt7/FrameObserver.h"
#include "Platform/Input.h"
#include "Run/KeyRebinder.h"
#include "Run/KeyScript.h"
#include "Run/LineFile.h"
#include "Run/Options.h"
#include "Run/Recording.h"
#include "Run/SystemRelay.h"

namespace Run {

class Journal final : public SystemRelay, public MainUnt7::FrameObserver {
public:
    // input: the script or recording played, or null to take the backend's
    // keys and clock.
    Journal(Platform::SystemBackend& system, const Options& options, const KeyScript* input);

    // false with an error message when the recording cannot be written.
    bool OpenRecording(const std::string& path, std::string& error);
    // Called once the form exists, before the loop runs: the recording's
    // header, and the check of the input's bitmaps.
    void Start();
    // Completes the recording and closes it.
    void Finish();
    bool Failed() const { return recording_.Failed(); }
    std::string FailureMessage() const;

    // The frame just ended: its own clock reading, all its readings in
    // order and the ship's polls.
    uint32_t FrameTick() const { return frameTick_; }
    const std::vector<uint32_t>& FrameReadings() const { return frameReadings_; }
    const std::vector<Platform::KeyPoll>& FramePolls() const { return polls_; }
    // Why a replay left the recorded course ("at frame N: ..."), or "".
    const std::string& OutOfStep() const { return outOfStep_; }
    // Frames run to their end (or cut short by an error).
    uint64_t FramesCompleted() const { return framesCompleted_; }

    // --- FrameObserver
    void FrameBegin(uint32_t frame) override;
    void FrameEnd(uint32_t frame) override;

    // --- SystemBackend: passed on, but for the keys and the clock
    Platform::HWND CreateWindow(const Platform::WindowDesign& design) override;
    bool PeekMessage(Platform::TMsg& msg) override;
    void WaitMessage() override;
    void PostMessage(const Platform::TMsg& msg) override;
    uint32_t TickCount() override;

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

    const KeyScript* input_;
    KeyRebinder rebinder_;
    VirtualClock clock_;
    LineFile recording_;
    RecordingLines lines_;

    Platform::HWND window_ = 0;
    uint64_t frame_ = 1;                    // the frame clock readings count for
    bool frameOpen_ = false;                // begun, not ended yet
    std::vector<uint32_t> readings_;        // the frame's, in order
    std::vector<uint32_t> frameReadings_;   // the frame's, once it ended
    uint32_t frameTick_ = 0;                // the frame's own reading, for the trace
    std::vector<Platform::KeyPoll> polls_;  // the frame's, once it ended
    uint16_t heldKeys_ = 0;                 // served in the frame before
    bool playAgain_ = false;                // the frame starts a new round if the last is over
    std::deque<Platform::TMsg> ahead_;      // taken from the backend with a key message, applied
    std::deque<Platform::TMsg> posted_;     // posted while messages were ahead
    uint64_t framesCompleted_ = 0;
    std::string outOfStep_;
};

}  // namespace Run
