#include "Run/Journal.h"

#include "Formats/BmpDecoder.h"
#include "Formats/Sha256.h"
#include "MainUnt7/MainUnt7.h"
#include "Platform/Input.h"
#include "Platform/KeyMessage.h"
#include "Run/StateDigest.h"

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

Journal::Journal(Platform::SystemBackend& system, const Options& options, const KeyScript* input)
    : SystemRelay(system), input_(input), rebinder_(options.keys), clock_{options.tickStart, options.tickStep} {}

bool Journal::OpenRecording(const std::string& path, std::string& error) {
    if (recording_.Open(path)) return true;
    error = FailureMessage();
    return false;
}

std::string Journal::FailureMessage() const {
    return "cannot write recording " + recording_.Path() + ": " + recording_.Failure();
}

void Journal::Start() {
    const bool checked = input_ != nullptr && input_->Info().has_value();
    if (!recording_.IsOpen() && !checked) return;
    const std::string bitmaps = BitmapsSha256();
    if (recording_.IsOpen()) recording_.Write(FormatRecordingHeader({RecordingFormat, LUMARIS_VERSION, bitmaps}));
    if (checked) BitmapsDiffer(bitmaps);
}

bool Journal::BitmapsDiffer(const std::string& bitmaps) {
    if (bitmaps == input_->Info()->bitmaps) return false;
    outOfStep_ = "before the first frame: the bitmaps' SHA-256 is " + bitmaps + ", the recording was made with " +
                 input_->Info()->bitmaps;
    return true;
}

// --- frames ----------------------------------------------------------------------

void Journal::FrameBegin(uint32_t frame) {
    // The frame before was cut short by an error: it is complete as it is.
    if (frameOpen_) CompleteFrame(Platform::TheKeyboard().TakePolls());
    frameOpen_ = true;
    frame_ = frame;
    if (input_ != nullptr) {
        const uint16_t keys = input_->KeysAt(frame);
        // A new round is asked for where the input's Enter goes down, and
        // nowhere else, whatever the real keyboard did.
        const bool enterPressed = (keys & KeyEnter) != 0 && (heldKeys_ & KeyEnter) == 0;
        ApplyKeys(keys);
        if (MainUnt7::Basic != nullptr) MainUnt7::Basic->PlayAgainWanted = enterPressed;
    }
    playAgain_ = MainUnt7::Basic != nullptr && MainUnt7::Basic->PlayAgainWanted;
    frameTick_ = TickCount();
    Platform::TheKeyboard().TakePolls();  // only this frame's polls count
}

void Journal::FrameEnd(uint32_t frame) {
    polls_ = Platform::TheKeyboard().TakePolls();
    CompleteFrame(polls_);
    frame_ = uint64_t{frame} + 1;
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
            const uint16_t keys = KeysOf(polls) | (playAgain_ ? uint16_t{KeyEnter} : uint16_t{0});
            std::string closed = lines_.Add(keys, readings_, digest);
            if (!closed.empty()) recording_.Write(closed);
        }
    }
    frameReadings_.swap(readings_);
    readings_.clear();
}

void Journal::CheckStep(std::optional<uint64_t> expected, uint64_t digest) {
    if (!expected || *expected == digest || !outOfStep_.empty()) return;
    outOfStep_ = "at frame " + std::to_string(frame_) + ": the scene's state digest is " + DigestHex(digest) +
                 ", the recording has " + DigestHex(*expected);
    const std::optional<RecordingInfo>& info = input_->Info();
    if (info && info->program != LUMARIS_VERSION)
        outOfStep_ += " (recorded by lumaris " + info->program + ", this is " LUMARIS_VERSION ")";
}

// Keys of the input as the ship's poll will see them: held exactly as the
// input says. The backend's key messages are not applied meanwhile.
void Journal::ApplyKeys(uint16_t keys) {
    Platform::Keyboard& keyboard = Platform::TheKeyboard();
    for (const ScriptKeyInfo& key : ScriptKeys()) {
        const bool held = (keys & key.bit) != 0;
        if (key.bit == KeyEnter) continue;  // asks for a new round at the frame's start, no key press
        if (key.bit == KeyEsc || key.bit == KeyF12) {
            // These reach the form as key presses, like real ones.
            if (held && (heldKeys_ & key.bit) == 0) {
                keyboard.Press(key.vk);
                next_.PostMessage(Platform::KeyMessage(key.vk, key.vk, true, ModifiersOf(keys), window_,
                                                       Platform::KeySource::Played));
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
    while (ahead_.size() < MaxMessagesAhead && next_.PeekMessage(next)) {
        rebinder_.Translate(next);
        ApplyToKeyboard(next);
        ahead_.push_back(next);
    }
}

void Journal::Finish() {
    if (frameOpen_) CompleteFrame(Platform::TheKeyboard().TakePolls());
    if (recording_.IsOpen()) {
        std::string last = lines_.Flush();
        if (!last.empty()) recording_.Write(last);
    }
    recording_.Close();
}

// --- the window system, as the program sees it --------------------------------------

Platform::HWND Journal::CreateWindow(const Platform::WindowDesign& design) {
    window_ = next_.CreateWindow(design);
    return window_;
}

bool Journal::PeekMessage(Platform::TMsg& msg) {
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
    if (!next_.PeekMessage(msg)) return false;
    // The settings' keys as the game's own, played or not: a rebound quit
    // ends a replay in a window as Esc does.
    rebinder_.Translate(msg);
    if (input_ == nullptr && ApplyToKeyboard(msg)) TakeKeysAhead();
    return true;
}

void Journal::PostMessage(const Platform::TMsg& msg) {
    // Behind messages taken ahead, the program's own still come first.
    if (!ahead_.empty() || !posted_.empty())
        posted_.push_back(msg);
    else
        next_.PostMessage(msg);
}

void Journal::WaitMessage() {
    if (ahead_.empty() && posted_.empty()) next_.WaitMessage();
}

uint32_t Journal::TickCount() {
    const uint32_t tick = input_ != nullptr ? input_->TickAt(frame_, readings_.size(), clock_) : next_.TickCount();
    if (readings_.size() < MaxReadingsKept) readings_.push_back(tick);
    return tick;
}

}  // namespace Run
