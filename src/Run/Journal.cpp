#include "Run/Journal.h"

#include "Formats/BmpDecoder.h"
#include "Formats/Sha256.h"
#include "Platform/Input.h"
#include "Platform/KeyMessage.h"
#include "Platform/Signals.h"
#include "Run/Capture.h"
#include "Run/OutputFiles.h"
#include "Run/StateDigest.h"
#include "Run/Trace.h"
#include "Subunit7/Real6.h"

namespace Run {

namespace {

// More readings than this in one frame are served but not kept: no frame of
// the program takes more than a few.
constexpr size_t MaxReadingsKept = 65536;
// Messages taken from the backend behind a key message, at most: a window
// system's batch of events is smaller.
constexpr size_t MaxMessagesAhead = 64;

uint16_t KeysOf(const std::vector<Platform::KeyPoll>& polls) {
    uint16_t keys = 0;
    for (const Platform::KeyPoll& poll : polls)
        if (poll.pressed)
            if (std::optional<uint16_t> bit = ScriptBitOfKey(poll.vk)) keys |= *bit;
    return keys;
}

// SHA-256 of the sprite sheet's bytes followed by the background's (as
// `cat Test1.BMP Test2.BMP | sha256sum` gives it); a file that cannot be read
// adds nothing, and the form reports it.
std::string BitmapsSha256() {
    Platform::Sha256 sha;
    for (int32_t n = 1; n <= 2; ++n)
        if (std::optional<std::vector<uint8_t>> bytes = Platform::ReadWholeFile(MainUnt7::Basic->BitmapPath(n)))
            sha.Add(*bytes);
    return sha.Hex();
}

int32_t ModifiersOf(uint16_t keys) {
    int32_t modifiers = 0;
    if (keys & KeyShift) modifiers |= Platform::KEYMOD_SHIFT;
    if (keys & KeyCtrl) modifiers |= Platform::KEYMOD_CTRL;
    if (keys & KeyAlt) modifiers |= Platform::KEYMOD_ALT;
    return modifiers;
}

}  // namespace

Journal::Journal(Platform::SystemBackend& system, const Options& options, const KeyScript* input,
                 CapturingDisplay* capture, MainUnt7::FrameObserver* watcher)
    : system_(system),
      options_(options),
      input_(input),
      capture_(capture),
      watcher_(watcher),
      clock_{options.tickStart, options.tickStep} {}

bool Journal::Open(std::string& error) {
    if (!options_.traceFile.empty() && !trace_.Open(options_.traceFile)) {
        error = "cannot write trace " + options_.traceFile + ": " + trace_.Failure();
        return false;
    }
    if (!options_.recordFile.empty() && !recording_.Open(options_.recordFile)) {
        error = "cannot write recording " + options_.recordFile + ": " + recording_.Failure();
        return false;
    }
    if (!options_.captureDir.empty() && !PrepareCaptureDir(options_.captureDir, error)) return false;
    if (capture_ != nullptr && !capture_->LockDirectory(error)) return false;
    return true;
}

void Journal::Start() {
    const bool checked = input_ != nullptr && input_->Info().has_value();
    if (recording_.IsOpen() || checked) {
        const std::string bitmaps = BitmapsSha256();
        if (recording_.IsOpen()) recording_.Write(FormatRecordingHeader({RecordingFormat, LUMARIS_VERSION, bitmaps}));
        if (checked && BitmapsDiffer(bitmaps)) return EndRun();
    }
    // An input with no frames is used up before the first one.
    if (input_ != nullptr && input_->TotalFrames() == 0) EndRun();
}

bool Journal::BitmapsDiffer(const std::string& bitmaps) {
    if (bitmaps == input_->Info()->bitmaps) return false;
    outOfStep_ = "before the first frame: the bitmaps' SHA-256 is " + bitmaps + ", the recording was made with " +
                 input_->Info()->bitmaps;
    return true;
}

// --- frames ----------------------------------------------------------------------

void Journal::FrameBegin(uint32_t frame) {
    // The program reached its loop: a signal now closes it through the loop.
    Platform::CloseSignalsWaitForTheLoop();
    // The frame before was cut short by an error: it is complete as it is.
    if (frameOpen_) CompleteFrame(Platform::TheKeyboard().TakePolls());
    frameOpen_ = true;
    frame_ = frame;
    ++framesSinceWait_;
    if (capture_ != nullptr) capture_->SetFrame(frame);
    if (input_ != nullptr) ApplyKeys(input_->KeysAt(frame));
    frameTick_ = TickCount();
    Platform::TheKeyboard().TakePolls();  // only this frame's polls count
    if (watcher_ != nullptr) watcher_->FrameBegin(frame);
}

void Journal::FrameEnd(uint32_t frame) {
    std::vector<Platform::KeyPoll> polls = Platform::TheKeyboard().TakePolls();
    if (watcher_ != nullptr) watcher_->FrameEnd(frame);
    if (OutputFailed()) {
        frameOpen_ = false;
        return EndRun();
    }
    if (trace_.IsOpen()) trace_.Write(TraceLine(frame, frameTick_, readings_, Subunit7::RandSeed(), polls) + '\n');
    CompleteFrame(polls);
    frame_ = uint64_t{frame} + 1;
    if (ShouldStop(frame) || OutputFailed()) EndRun();
}

// The state digest is only worked out for a recording or a checked replay,
// so other runs pay nothing for it.
void Journal::CompleteFrame(const std::vector<Platform::KeyPoll>& polls) {
    frameOpen_ = false;
    ++framesCompleted_;
    const std::optional<uint64_t> expected = input_ != nullptr ? input_->DigestAfter(frame_) : std::nullopt;
    if (recording_.IsOpen() || expected) {
        const uint64_t digest = StateDigest();
        CheckStep(expected, digest);
        if (recording_.IsOpen()) {
            std::string closed = lines_.Add(KeysOf(polls), readings_, digest);
            if (!closed.empty()) recording_.Write(closed);
        }
    }
    readings_.clear();
}

void Journal::CheckStep(std::optional<uint64_t> expected, uint64_t digest) {
    if (!expected || *expected == digest || !outOfStep_.empty()) return;
    outOfStep_ = "at frame " + std::to_string(frame_) + ": the scene's state digest is " + DigestHex(digest) +
                 ", the recording has " + DigestHex(*expected);
    const std::optional<RecordingInfo>& info = input_->Info();
    if (info && info->program != LUMARIS_VERSION)
        outOfStep_ += " (recorded by lumaris " + info->program + ", this is " LUMARIS_VERSION ")";
    EndRun();
}

// Keys of the input as the ship's poll will see them: held exactly as the
// input says. The backend's key messages are not applied meanwhile.
void Journal::ApplyKeys(uint16_t keys) {
    Platform::Keyboard& keyboard = Platform::TheKeyboard();
    for (const ScriptKeyInfo& key : ScriptKeys()) {
        const bool held = (keys & key.bit) != 0;
        if (key.bit == KeyEsc || key.bit == KeyF12) {
            // These reach the form as key presses, like real ones.
            if (held && (heldKeys_ & key.bit) == 0) {
                keyboard.Press(key.vk);
                system_.PostMessage(Platform::KeyMessage(key.vk, key.vk, true, ModifiersOf(keys), window_));
            }
            if (!held) keyboard.Release(key.vk);
        } else {
            keyboard.Set(key.vk, held);
        }
    }
    heldKeys_ = keys;
}

// Live, the keyboard follows the backend's key messages in their order. The
// ship's poll reads the keyboard as the window system last reported it, so
// keys that went down together (two pad buttons, a diagonal of the stick)
// show together in the next frame: what the backend already has behind a
// key message is taken and applied with it, and handed on after it; while
// any is ahead, whatever more comes is taken too.
bool Journal::ApplyToKeyboard(const Platform::TMsg& msg) {
    Platform::Keyboard& keyboard = Platform::TheKeyboard();
    if (msg.message == Platform::WM_KILLFOCUS) {
        keyboard.ReleaseAll();
        return true;
    }
    std::optional<Platform::KeyTransition> key = Platform::KeyTransitionOf(msg);
    if (!key) return false;
    if (key->source == Platform::KeySource::Pad)
        keyboard.HoldFromPad(key->sided, key->down);
    else if (key->down)
        keyboard.Press(key->sided);
    else
        keyboard.Release(key->sided);
    return true;
}

void Journal::TakeKeysAhead() {
    Platform::TMsg next;
    while (ahead_.size() < MaxMessagesAhead && system_.PeekMessage(next)) {
        ApplyToKeyboard(next);
        ahead_.push_back(next);
    }
}

bool Journal::ShouldStop(uint32_t frame) const {
    if (options_.frames && frame >= *options_.frames) return true;
    return input_ != nullptr && frame >= input_->TotalFrames();
}

// --- the run's end and its outputs -------------------------------------------------

bool Journal::OutputFailed() const {
    return trace_.Failed() || recording_.Failed() || (capture_ != nullptr && !capture_->Failure().empty());
}

std::string Journal::FailureMessage() const {
    if (trace_.Failed()) return "cannot write trace " + trace_.Path() + ": " + trace_.Failure();
    if (recording_.Failed()) return "cannot write recording " + recording_.Path() + ": " + recording_.Failure();
    if (capture_ != nullptr && !capture_->Failure().empty()) return "cannot write capture " + capture_->Failure();
    return {};
}

// The run ends as Esc would, with nothing more delivered.
void Journal::EndRun() {
    ended_ = true;
    if (MainUnt7::Basic != nullptr) MainUnt7::Basic->Close();
}

bool Journal::Finish(std::string& error) {
    if (frameOpen_) CompleteFrame(Platform::TheKeyboard().TakePolls());
    if (recording_.IsOpen()) {
        std::string last = lines_.Flush();
        if (!last.empty()) recording_.Write(last);
    }
    trace_.Close();
    recording_.Close();
    error = FailureMessage();
    return error.empty();
}

// --- the window system, as the program sees it --------------------------------------

Platform::HWND Journal::CreateWindow(const Platform::WindowDesign& design) {
    window_ = system_.CreateWindow(design);
    return window_;
}

bool Journal::PeekMessage(Platform::TMsg& msg) {
    if (ended_) {
        msg = Platform::TMsg{Platform::WM_QUIT, 0, 0, window_};
        return true;
    }
    // What came since is applied before the next message is handed on, as
    // the keyboard would have it at once.
    if (!ahead_.empty()) TakeKeysAhead();
    // What the program posted comes first, as the backend would give it.
    for (std::deque<Platform::TMsg>* queue : {&posted_, &ahead_}) {
        if (queue->empty()) continue;
        msg = queue->front();
        queue->pop_front();
        return true;
    }
    if (system_.PeekMessage(msg)) {
        wakePending_ = false;  // something came: no need to wake the loop
        if (input_ == nullptr && ApplyToKeyboard(msg)) TakeKeysAhead();
        return true;
    }
    if (!wakePending_) return false;
    wakePending_ = false;
    msg = Platform::TMsg{Platform::WM_NULL, 0, 0, window_};
    return true;
}

void Journal::PostMessage(const Platform::TMsg& msg) {
    // Behind messages taken ahead, the program's own still come first.
    if (!ahead_.empty() || !posted_.empty())
        posted_.push_back(msg);
    else
        system_.PostMessage(msg);
}

void Journal::WaitMessage() {
    if (ended_ || !ahead_.empty() || !posted_.empty()) return;
    // A run with frames left goes on after a frame, as a desktop's events
    // would wake it, instead of waiting for input that may never come.
    if (HasFramesLeft() && framesSinceWait_ > 0) {
        framesSinceWait_ = 0;
        wakePending_ = true;
        return;
    }
    system_.WaitMessage();
}

uint32_t Journal::TickCount() {
    const uint32_t tick = input_ != nullptr ? input_->TickAt(frame_, readings_.size(), clock_) : system_.TickCount();
    if (readings_.size() < MaxReadingsKept) readings_.push_back(tick);
    return tick;
}

void Journal::ShowMessageBox(Platform::BoxKind kind, const std::string& title, const std::string& text) {
    ++errorsReported_;
    system_.ShowMessageBox(kind, title, text);
}

}  // namespace Run
