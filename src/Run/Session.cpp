/*
 * Surrounds each frame with input and output work. FrameBegin applies the script's keys and
 * empties the poll log, so the polls FrameEnd takes belong to that frame; from them come the trace
 * line and the recorded keys. Open goes before the first frame and Finish after the last, because
 * the final run of equal keys is still held in recordedRun_ until then.
 */
#include "Run/Session.h"

#include "Platform/Headless/HeadlessBackend.h"
#include "Platform/Input.h"
#include "Run/OutputFiles.h"
#include "Run/Trace.h"
#include "Subunit7/Real6.h"

namespace Run {

Session::Session(const Options& options, const KeyScript* script, Platform::HeadlessBackend* headless,
                 MainUnt7::FrameObserver* watcher)
    : options_(options), script_(script), headless_(headless), watcher_(watcher) {
    if (headless_ != nullptr) headless_->SetInputPending(script_ != nullptr || options_.frames.has_value());
}

Session::~Session() = default;

bool Session::Open(std::string& error) {
    if (!options_.traceFile.empty() && !trace_.Open(options_.traceFile)) {
        error = "cannot write trace " + options_.traceFile + ": " + trace_.Failure();
        return false;
    }
    // A failed header line counts as a failed opening, so the run does not start with a recording
    // that lacks it.
    if (!options_.recordFile.empty() &&
        !(recording_.Open(options_.recordFile) && recording_.Write("# Lumaris key recording: <frames> <keys held>\n"))) {
        error = "cannot write recording " + options_.recordFile + ": " + recording_.Failure();
        return false;
    }
    if (!options_.captureDir.empty() && !PrepareCaptureDir(options_.captureDir, error)) return false;
    return true;
}

// Compares the frame's key bits with those of the frame before, kept in scriptedKeys_, to tell a
// new press from a key still held.
void Session::ApplyScript(uint32_t frame) {
    uint16_t keys = script_->KeysAt(frame);
    Platform::Keyboard& keyboard = Platform::TheKeyboard();
    int32_t modifiers = 0;
    if (keys & KeyShift) modifiers |= Platform::KEYMOD_SHIFT;
    if (keys & KeyCtrl) modifiers |= Platform::KEYMOD_CTRL;
    if (keys & KeyAlt) modifiers |= Platform::KEYMOD_ALT;
    for (const ScriptKeyInfo& key : ScriptKeys()) {
        bool held = (keys & key.bit) != 0;
        bool wasHeld = (scriptedKeys_ & key.bit) != 0;
        // A key held for three frames gives one press, on the first of them.
        if (key.bit == KeyEsc || key.bit == KeyF12) {
            // These reach the form as key presses, like real ones.
            if (held && !wasHeld && headless_ != nullptr) headless_->PressKey(key.vk, modifiers);
            if (!held) keyboard.Release(key.vk);
        } else {
            // Set on every frame, held or not, so the script decides the state of each key it
            // knows.
            keyboard.Set(key.vk, held);
        }
    }
    scriptedKeys_ = keys;
}

void Session::FrameBegin(uint32_t frame) {
    // Kept for the trace line, which is written at the frame's end but shows the tick of its
    // beginning.
    frameTick_ = Platform::GetTickCount();
    if (headless_ != nullptr) headless_->SetFrameNumber(frame);
    if (script_ != nullptr) ApplyScript(frame);
    Platform::TheKeyboard().TakePolls();  // only this frame's polls count
    if (watcher_ != nullptr) watcher_->FrameBegin(frame);
}

// With a limit of 60, frame 59 goes on and frame 60 ends the run; a shorter script ends it sooner.
bool Session::ShouldStop(uint32_t frame) const {
    if (options_.frames && frame >= *options_.frames) return true;
    return script_ != nullptr && frame >= script_->TotalFrames();
}

// Run-length coding: keys A, A, B write a run of two A frames when B arrives, and B then waits for
// a change or for Finish.
void Session::Record(uint16_t keys) {
    if (recordedRun_.frames > 0 && recordedRun_.keys != keys) {
        recording_.Write(FormatRun(recordedRun_));
        recordedRun_.frames = 0;
    }
    recordedRun_.keys = keys;
    ++recordedRun_.frames;
}

bool Session::OutputFailed() {
    return trace_.Failed() || recording_.Failed() || (headless_ != nullptr && !headless_->CaptureErrors().empty());
}

// Names one failure only, the trace before the recording before the captures.
std::string Session::FailureMessage() const {
    if (trace_.Failed()) return "cannot write trace " + trace_.Path() + ": " + trace_.Failure();
    if (recording_.Failed()) return "cannot write recording " + recording_.Path() + ": " + recording_.Failure();
    if (headless_ != nullptr && !headless_->CaptureErrors().empty())
        return "cannot write capture " + headless_->CaptureErrors().front();
    return {};
}

void Session::EndRun() {
    // Without a form there is nothing to close.
    if (MainUnt7::Basic == nullptr) return;
    // The run ends as Esc would, with nothing more delivered.
    if (headless_ != nullptr) headless_->EndInput();
    MainUnt7::Basic->Close();
}

void Session::FrameEnd(uint32_t frame) {
    // Taken before the watcher is told, so polls it makes are not counted as the frame's own.
    std::vector<Platform::KeyPoll> polls = Platform::TheKeyboard().TakePolls();
    if (watcher_ != nullptr) watcher_->FrameEnd(frame);
    if (OutputFailed()) return EndRun();
    if (trace_.IsOpen()) trace_.Write(TraceLine(frame, frameTick_, Subunit7::RandSeed(), polls) + '\n');
    if (recording_.IsOpen()) {
        // The recording holds what the program polled and found pressed, not what the script held:
        // a key nobody asked about in this frame is left out.
        uint16_t keys = 0;
        for (const Platform::KeyPoll& poll : polls)
            if (poll.pressed)
                if (std::optional<uint16_t> bit = ScriptBitOfKey(poll.vk)) keys |= *bit;
        Record(keys);
    }
    // Outputs are checked again because the writes just above may have failed.
    if (ShouldStop(frame) || OutputFailed()) EndRun();
}

bool Session::Finish(std::string& error) {
    if (recording_.IsOpen() && recordedRun_.frames > 0) recording_.Write(FormatRun(recordedRun_));
    recordedRun_.frames = 0;
    trace_.Close();
    recording_.Close();
    // Read after both files are closed, so a failure in the last write still counts.
    error = FailureMessage();
    return error.empty();
}

}  // namespace Run
