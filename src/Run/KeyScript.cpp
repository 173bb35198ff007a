#include "Run/KeyScript.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "Formats/WholeFile.h"
#include "Platform/Input.h"
#include "Run/Decimal.h"
#include "Run/Quote.h"
#include "Run/Recording.h"

namespace Run {

const std::vector<ScriptKeyInfo>& ScriptKeys() {
    static const std::vector<ScriptKeyInfo> keys = {
        {"Left", KeyLeft, Platform::VK_LEFT},      {"Right", KeyRight, Platform::VK_RIGHT},
        {"Up", KeyUp, Platform::VK_UP},            {"Down", KeyDown, Platform::VK_DOWN},
        {"Ctrl", KeyCtrl, Platform::VK_CONTROL},   {"Alt", KeyAlt, Platform::VK_MENU},
        {"Shift", KeyShift, Platform::VK_SHIFT},   {"Esc", KeyEsc, Platform::VK_ESCAPE},
        {"F12", KeyF12, Platform::VK_F12},         {"Enter", KeyEnter, Platform::VK_RETURN},
    };
    return keys;
}

const char* PolledKeyName(int vk) {
    for (const ScriptKeyInfo& key : ScriptKeys())
        if (key.vk == vk && key.bit != KeyEsc && key.bit != KeyF12 && key.bit != KeyEnter) return key.name;
    return nullptr;
}

std::optional<uint16_t> ScriptBitOfKey(int vk) {
    for (const ScriptKeyInfo& key : ScriptKeys())
        if (key.vk == vk) return key.bit;
    return std::nullopt;
}

namespace {

std::string Trim(const std::string& s) {
    size_t begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return {};
    size_t end = s.find_last_not_of(" \t\r");
    return s.substr(begin, end - begin + 1);
}

std::optional<uint16_t> ParseKeys(const std::string& text, std::string& problem) {
    if (text == "-") return uint16_t{0};
    uint16_t keys = 0;
    std::stringstream parts(text);
    std::string name;
    while (std::getline(parts, name, '+')) {
        bool known = false;
        for (const ScriptKeyInfo& key : ScriptKeys())
            if (name == key.name) {
                keys |= key.bit;
                known = true;
            }
        if (!known) {
            problem = name.empty() ? "empty key name" : "unknown key " + Quote(name);
            return std::nullopt;
        }
    }
    if (text.empty() || text.back() == '+') {
        problem = "empty key name";
        return std::nullopt;
    }
    return keys;
}

std::optional<uint32_t> ParseTick(const std::string& text) {
    std::optional<uint64_t> value = ParseDecimal(text, UINT32_MAX);
    if (!value) return std::nullopt;
    return static_cast<uint32_t>(*value);
}

// "@T", "@T+S" or "@T1,T2,...", into the run; false with the problem when malformed.
bool ParseClock(const std::string& text, ScriptRun& run, std::string& problem) {
    const std::string malformed = "bad clock readings " + Quote(text) + " (use @T, @T+S or, for one frame, @T1,T2,...)";
    problem = malformed;
    if (text.size() < 2 || text[0] != '@') return false;
    std::string body = text.substr(1);
    if (size_t plus = body.find('+'); plus != std::string::npos) {
        std::optional<uint32_t> tick = ParseTick(body.substr(0, plus));
        std::optional<uint32_t> step = ParseTick(body.substr(plus + 1));
        if (!tick || !step) return false;
        run.clock = ScriptClock::Steady;
        run.tick = *tick;
        run.step = *step;
        problem.clear();
        return true;
    }
    std::vector<uint32_t> readings;
    std::stringstream parts(body);
    for (std::string part; std::getline(parts, part, ',');) {
        std::optional<uint32_t> tick = ParseTick(part);
        if (!tick) return false;
        readings.push_back(*tick);
    }
    if (readings.empty() || body.back() == ',') return false;
    if (readings.size() > 1 && run.frames != 1) {
        problem = "a list of clock readings is for one frame, not " + std::to_string(run.frames);
        return false;
    }
    problem.clear();
    if (readings.size() == 1) {
        run.clock = ScriptClock::Steady;
        run.tick = readings[0];
        return true;
    }
    run.clock = ScriptClock::Listed;
    run.readings = std::move(readings);
    return true;
}

std::optional<uint64_t> ParseCount(const std::string& text) {
    std::optional<uint64_t> value = ParseDecimal(text, MaxScriptFrames);
    if (value == uint64_t{0}) return std::nullopt;
    return value;
}

}  // namespace

std::optional<KeyScript> KeyScript::Parse(const std::string& text, std::string& error) {
    KeyScript script;
    const std::string byteOrderMark = "\xEF\xBB\xBF";
    std::stringstream lines(text.rfind(byteOrderMark, 0) == 0 ? text.substr(byteOrderMark.size()) : text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        size_t hash = line.find('#');
        std::string content = Trim(hash == std::string::npos ? line : line.substr(0, hash));
        if (content.empty()) continue;
        std::stringstream fields(content);
        std::string countText, keysText, clockText, extra;
        fields >> countText >> keysText >> clockText >> extra;
        if (!clockText.empty() && clockText[0] != '@') std::swap(clockText, extra);
        std::string problem;
        std::optional<uint64_t> count = ParseCount(countText);
        std::optional<uint16_t> keys;
        if (!count)
            problem = "expected a frame count from 1 to " + std::to_string(MaxScriptFrames) + ", got " + Quote(countText);
        else if (script.total_ + *count > MaxScriptFrames)
            problem = "the counts add up to more than " + std::to_string(MaxScriptFrames) + " frames";
        else if (keysText.empty())
            problem = "missing keys (use - for none)";
        else if (!extra.empty())
            problem = "unexpected " + Quote(extra);
        else
            keys = ParseKeys(keysText, problem);
        ScriptRun run;
        if (problem.empty()) {
            run.frames = *count;
            run.keys = *keys;
            if (!clockText.empty()) ParseClock(clockText, run, problem);
        }
        if (!problem.empty()) {
            error = "line " + std::to_string(number) + ": " + problem;
            return std::nullopt;
        }
        script.total_ += run.frames;
        script.runs_.push_back(std::move(run));
    }
    return script;
}

std::optional<KeyScript> KeyScript::Load(const std::string& path, std::string& error, std::string* warning) {
    // Any kind of file: a script may come through a pipe.
    Platform::WholeFileError why;
    std::optional<std::vector<uint8_t>> bytes =
        Platform::ReadWholeFile(path, MaxScriptBytes, Platform::FileKinds::Any, &why);
    if (!bytes) {
        const std::string reason = why.kind == Platform::WholeFileError::Kind::TooLarge
                                       ? "larger than " + std::to_string(MaxScriptBytes >> 20) +
                                             " MiB, the most a key script may be"
                                       : std::strerror(why.error);
        error = "cannot read " + path + ": " + reason;
        return std::nullopt;
    }
    std::string text(bytes->begin(), bytes->end());
    // A recording is written a whole line at a time: one that does not end
    // in a line end was cut by a crash, and what it holds before is sound.
    const size_t lastEnd = text.rfind('\n');
    if (!text.empty() && text.back() != '\n' && text.rfind(RecordingHeader, 0) == 0 && lastEnd != std::string::npos) {
        const size_t cutLine = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
        text.resize(lastEnd + 1);
        if (warning != nullptr)
            *warning = path + ": line " + std::to_string(cutLine) + " was cut short; played up to the line before";
    }
    std::optional<KeyScript> script = Parse(text, error);
    if (!script) error = path + ": " + error;
    return script;
}

KeyScript KeyScript::Repeating(std::vector<ScriptRun> lead, std::vector<ScriptRun> cycle, uint64_t frames) {
    KeyScript script;
    for (const ScriptRun& run : lead) script.leadFrames_ += run.frames;
    for (const ScriptRun& run : cycle) script.cycleFrames_ += run.frames;
    script.runs_ = std::move(lead);
    script.runs_.insert(script.runs_.end(), cycle.begin(), cycle.end());
    script.total_ = script.cycleFrames_ > 0 ? frames : std::min(frames, script.leadFrames_);
    return script;
}

const ScriptRun& KeyScript::RunAt(uint64_t frame, uint64_t& offset) const {
    // A frame past the lead of a repeating script is its place in the cycle.
    if (cycleFrames_ > 0 && frame > leadFrames_) frame = leadFrames_ + 1 + (frame - leadFrames_ - 1) % cycleFrames_;
    if (frame < cursorStart_) {
        cursorRun_ = 0;
        cursorStart_ = 1;
    }
    while (frame >= cursorStart_ + runs_[cursorRun_].frames) {
        cursorStart_ += runs_[cursorRun_].frames;
        ++cursorRun_;
    }
    offset = frame - cursorStart_;
    return runs_[cursorRun_];
}

uint16_t KeyScript::KeysAt(uint64_t frame) const {
    if (frame == 0 || frame > total_) return 0;
    uint64_t offset = 0;
    return RunAt(frame, offset).keys;
}

uint32_t KeyScript::TickAt(uint64_t frame, size_t reading, const VirtualClock& clock) const {
    if (total_ > 0) frame = std::clamp<uint64_t>(frame, 1, total_);
    const uint32_t virtualTick = clock.start + static_cast<uint32_t>((frame > 0 ? frame - 1 : 0) * clock.step);
    if (total_ == 0) return virtualTick;
    uint64_t offset = 0;
    const ScriptRun& run = RunAt(frame, offset);
    switch (run.clock) {
        case ScriptClock::Virtual: break;
        case ScriptClock::Steady: return run.tick + static_cast<uint32_t>(offset * run.step);
        case ScriptClock::Listed: return run.readings[std::min(reading, run.readings.size() - 1)];
    }
    return virtualTick;
}

std::string FormatKeys(uint16_t keys) {
    std::string text;
    for (const ScriptKeyInfo& key : ScriptKeys())
        if (keys & key.bit) {
            if (!text.empty()) text += '+';
            text += key.name;
        }
    return text.empty() ? "-" : text;
}

std::string FormatRun(const ScriptRun& run) {
    std::string line = std::to_string(run.frames) + " " + FormatKeys(run.keys);
    switch (run.clock) {
        case ScriptClock::Virtual: break;
        case ScriptClock::Steady:
            line += " @";
            line += std::to_string(run.tick);
            if (run.frames > 1) {
                line += '+';
                line += std::to_string(run.step);
            }
            break;
        case ScriptClock::Listed:
            for (size_t i = 0; i < run.readings.size(); ++i) {
                line += i == 0 ? " @" : ",";
                line += std::to_string(run.readings[i]);
            }
            break;
    }
    return line + "\n";
}

std::string KeyScript::Format() const {
    std::string text;
    for (const ScriptRun& run : runs_) text += FormatRun(run);
    return text;
}

}  // namespace Run
