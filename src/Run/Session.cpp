#include "Run/Session.h"

#include <fstream>

#include "Platform/Headless.h"
#include "Platform/Input.h"
#include "Run/Trace.h"
#include "Subunit7/Real6.h"

namespace Run {

Session::Session(const Options& options, const KeyScript* script, Platform::HeadlessBackend* headless,
                 MainUnt7::FrameObserver* watcher)
    : options_(options), script_(script), headless_(headless), watcher_(watcher) {
    if (headless_ != nullptr) headless_->SetInputPending(script_ != nullptr || options_.frames.has_value());
}

Session::~Session() {
    if (trace_ != nullptr) std::fclose(trace_);
}

bool Session::Open(std::string& error) {
    if (options_.traceFile.empty()) return true;
    trace_ = std::fopen(options_.traceFile.c_str(), "w");
    if (trace_ == nullptr) {
        error = "cannot write trace file " + options_.traceFile;
        return false;
    }
    return true;
}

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
        if (key.bit == KeyEsc || key.bit == KeyF12) {
            // These reach the form as key presses, like real ones.
            if (held && !wasHeld && headless_ != nullptr) headless_->PressKey(key.vk, modifiers);
            if (!held) keyboard.Release(key.vk);
        } else {
            keyboard.Set(key.vk, held);
        }
    }
    scriptedKeys_ = keys;
}

void Session::FrameBegin(uint32_t frame) {
    frameTick_ = Platform::GetTickCount();
    if (headless_ != nullptr) headless_->SetFrameNumber(frame);
    if (script_ != nullptr) ApplyScript(frame);
    Platform::TheKeyboard().TakePolls();  // only this frame's polls count
    if (watcher_ != nullptr) watcher_->FrameBegin(frame);
}

bool Session::ShouldStop(uint32_t frame) const {
    if (options_.frames && frame >= *options_.frames) return true;
    return script_ != nullptr && frame >= script_->TotalFrames();
}

void Session::FrameEnd(uint32_t frame) {
    std::vector<Platform::KeyPoll> polls = Platform::TheKeyboard().TakePolls();
    if (watcher_ != nullptr) watcher_->FrameEnd(frame);
    if (trace_ != nullptr) {
        std::string line = TraceLine(frame, frameTick_, Subunit7::RandSeed(), polls);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), trace_);
    }
    if (!options_.recordFile.empty()) {
        uint16_t keys = 0;
        for (const Platform::KeyPoll& poll : polls)
            if (poll.pressed)
                if (std::optional<uint16_t> bit = ScriptBitOfKey(poll.vk)) keys |= *bit;
        recording_.Append(keys);
    }
    if (ShouldStop(frame) && MainUnt7::Basic != nullptr) {
        // The run ends as Esc would, with nothing more delivered.
        if (headless_ != nullptr) headless_->EndInput();
        MainUnt7::Basic->Close();
    }
}

bool Session::Finish(std::string& error) {
    if (trace_ != nullptr) {
        std::fclose(trace_);
        trace_ = nullptr;
    }
    if (options_.recordFile.empty()) return true;
    std::ofstream file(options_.recordFile, std::ios::binary | std::ios::trunc);
    file << "# Lumaris key recording: <frames> <keys held>\n" << recording_.Format();
    if (!file) {
        error = "cannot write recording " + options_.recordFile;
        return false;
    }
    return true;
}

}  // namespace Run
