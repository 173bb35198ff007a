/*
 * Turns script or recording text into runs, each a number of frames sharing one set of keys, and
 * answers for a given frame which keys, clock reading and state digest apply. Load reads the bytes
 * and drops a torn last line, Parse checks the text line by line and builds the runs. KeysAt,
 * DigestAfter and TickAt then find their run through RunAt, whose cursor moves even though these
 * calls are const. Frames count from 1. The Format functions write the syntax that the parsers
 * here read, so a change to one side needs the same change on the other.
 */
#include "Run/KeyScript.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "Formats/WholeFile.h"
#include "Platform/Input.h"
#include "Run/Decimal.h"
#include "Run/Quote.h"
#include "Run/Recording.h"

namespace Run {

const std::vector<ScriptKeyInfo>& ScriptKeys() {
    // The order here is the order FormatKeys writes names in, and the names are matched exactly,
    // case included, by ParseKeys.
    static const std::vector<ScriptKeyInfo> keys = {
        {"Left", KeyLeft, Platform::VK_LEFT},    {"Right", KeyRight, Platform::VK_RIGHT},
        {"Up", KeyUp, Platform::VK_UP},          {"Down", KeyDown, Platform::VK_DOWN},
        {"Ctrl", KeyCtrl, Platform::VK_CONTROL}, {"Alt", KeyAlt, Platform::VK_MENU},
        {"Shift", KeyShift, Platform::VK_SHIFT}, {"Esc", KeyEsc, Platform::VK_ESCAPE},
        {"F12", KeyF12, Platform::VK_F12},       {"Enter", KeyEnter, Platform::VK_RETURN},
    };
    return keys;
}

const char* PolledKeyName(int vk) {
    // Esc, F12 and Enter give null like an unknown key: the journal turns the first two into key
    // messages and Enter into the request for a new round.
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
    // The carriage return is in the set because lines are split at the line feed alone, so files
    // with CRLF ends keep it.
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
    // An empty name between two plus signs, as in "Left++Up", comes out of getline as an empty
    // part and fails below. A name given twice just sets its bit again.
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
    // getline yields no last empty part for "Left+", and no part at all for empty text, so both
    // need this check of their own.
    if (text.empty() || text.back() == '+') {
        problem = "empty key name";
        return std::nullopt;
    }
    return keys;
}

std::optional<uint32_t> ParseTick(const std::string& text) {
    // The limit makes the narrowing below lossless.
    std::optional<uint64_t> value = ParseDecimal(text, UINT32_MAX);
    if (!value) return std::nullopt;
    return static_cast<uint32_t>(*value);
}

// "@T", "@T+S" or "@T1,T2,...", into the run; false with the problem when malformed.
bool ParseClock(const std::string& text, ScriptRun& run, std::string& problem) {
    const std::string malformed = "bad clock readings " + Quote(text) + " (use @T, @T+S or, for one frame, @T1,T2,...)";
    // Set before any check so that each plain "return false" already carries it; success must
    // clear it, since the caller takes a non-empty problem as failure.
    problem = malformed;
    if (text.size() < 2 || text[0] != '@') return false;
    std::string body = text.substr(1);
    // A plus sign settles the form: "@100+16" reads 100 in the run's first frame, 116 in the
    // second and 132 in the third. A comma in either half then fails as a number.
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
    // A trailing comma leaves no empty part behind for the loop to refuse, so it is looked for
    // here.
    if (readings.empty() || body.back() == ',') return false;
    // A list holds the successive readings within a single frame, so it cannot be spread over a
    // longer run.
    if (readings.size() > 1 && run.frames != 1) {
        problem = "a list of clock readings is for one frame, not " + std::to_string(run.frames);
        return false;
    }
    problem.clear();
    // One reading serves the whole frame, which is what Steady does at offset 0; the step keeps
    // its initial value.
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
    // Text that did not parse compares unequal to 0 and is returned as nothing below. Refusing
    // zero means a parsed run covers at least one frame.
    if (value == uint64_t{0}) return std::nullopt;
    return value;
}

// "=D": the state digest, 16 hex digits.
std::optional<uint64_t> ParseDigest(const std::string& text) {
    // 17 is the equals sign and 16 digits, lower case as FormatRun writes them. The exact length
    // also keeps the value within 64 bits.
    if (text.size() != 17 || text[0] != '=' || text.find_first_not_of("0123456789abcdef", 1) != std::string::npos)
        return std::nullopt;
    return std::strtoull(text.c_str() + 1, nullptr, 16);
}

// The fields after the keys: at most one clock and one digest, in that order.
void ParseExtras(const std::vector<std::string>& fields, ScriptRun& run, std::string& problem) {
    size_t at = 0;
    // The index moves on only when the field starts with "@". A clock placed after the digest is
    // therefore left over and reported as unexpected.
    if (at < fields.size() && fields[at][0] == '@' && !ParseClock(fields[at++], run, problem)) return;
    if (at < fields.size() && fields[at][0] == '=') {
        run.digest = ParseDigest(fields[at]);
        if (!run.digest) {
            problem = "bad state digest " + Quote(fields[at]) + " (use =<16 hex digits>)";
            return;
        }
        ++at;
    }
    if (at < fields.size()) problem = "unexpected " + Quote(fields[at]);
}

// Every recording starts so, of this format ("# Lumaris recording 2: ...")
// and of the one before ("# Lumaris recording: ...").
const std::string RecordingMark = "# Lumaris recording";
// The space tells the formats apart: a digit follows it in a numbered header, while the older line
// has a colon in its place. It is built from RecordingMark, which must stay defined above it.
const std::string HeaderStart = RecordingMark + " ";

// Older recordings began "# Lumaris recording:", a plain comment.
bool IsRecordingHeader(const std::string& line) {
    return line.rfind(HeaderStart, 0) == 0 && line.size() > HeaderStart.size() &&
           std::isdigit(static_cast<unsigned char>(line[HeaderStart.size()]));
}

std::optional<RecordingInfo> ParseRecordingHeader(const std::string& line, std::string& problem) {
    const std::string malformed =
        "bad recording header (expected \"" + HeaderStart + "<format>: lumaris <version>, bitmaps <SHA-256>; ...\")";
    problem = malformed;
    const size_t colon = line.find(": lumaris ", HeaderStart.size());
    // The search starts at the first mark, so the second lies behind it and the lengths taken from
    // their difference cannot go negative. Both marks are 10 characters long, hence the tens
    // below.
    const size_t comma = line.find(", bitmaps ", colon == std::string::npos ? 0 : colon);
    if (colon == std::string::npos || comma == std::string::npos) return std::nullopt;
    std::optional<uint32_t> format = ParseTick(line.substr(HeaderStart.size(), colon - HeaderStart.size()));
    if (!format) return std::nullopt;
    // Lower format numbers are accepted; only a higher one is refused, with a message of its own
    // instead of the general one.
    if (*format > RecordingFormat) {
        problem = "the recording's format " + std::to_string(*format) + " is newer than this program plays (" +
                  std::to_string(RecordingFormat) + ")";
        return std::nullopt;
    }
    RecordingInfo info;
    info.format = *format;
    info.program = line.substr(colon + 10, comma - colon - 10);
    // substr stops at the end of the line, so a short hash shows up as a size other than 64. The
    // character after it must be a semicolon or the line's end, which refuses a hash of 65 digits.
    info.bitmaps = line.substr(comma + 10, 64);
    const size_t after = comma + 10 + info.bitmaps.size();
    if (info.program.empty() || info.bitmaps.size() != 64 ||
        info.bitmaps.find_first_not_of("0123456789abcdef") != std::string::npos ||
        (after < line.size() && line[after] != ';'))
        return std::nullopt;
    problem.clear();
    return info;
}

}  // namespace

std::string FormatRecordingHeader(const RecordingInfo& info) {
    // The text after the semicolon is for readers; ParseRecordingHeader ignores it.
    return HeaderStart + std::to_string(info.format) + ": lumaris " + info.program + ", bitmaps " + info.bitmaps +
           "; lines <frames> <keys held> @<clock readings> =<state digest>\n";
}

std::optional<KeyScript> KeyScript::Parse(const std::string& text, std::string& error) {
    KeyScript script;
    const std::string byteOrderMark = "\xEF\xBB\xBF";
    // A byte order mark left in place would become part of the first line, which would then be
    // neither a header nor a valid count.
    std::stringstream lines(text.rfind(byteOrderMark, 0) == 0 ? text.substr(byteOrderMark.size()) : text);
    std::string line;
    // Comments and blank lines are counted too, so the number in an error matches the line in the
    // file.
    for (int number = 1; std::getline(lines, line); ++number) {
        std::string problem;
        // A header counts once and only before the first run, though comments may stand above it.
        // Later, the same line is an ordinary comment because it starts with "#".
        if (script.runs_.empty() && !script.info_ && IsRecordingHeader(line)) {
            script.info_ = ParseRecordingHeader(Trim(line), problem);
            if (!problem.empty()) {
                error = "line " + std::to_string(number) + ": " + problem;
                return std::nullopt;
            }
            continue;
        }
        size_t hash = line.find('#');
        std::string content = Trim(hash == std::string::npos ? line : line.substr(0, hash));
        if (content.empty()) continue;
        std::stringstream fields(content);
        std::string countText, keysText;
        std::vector<std::string> more;
        fields >> countText >> keysText;
        for (std::string field; fields >> field;) more.push_back(field);
        std::optional<uint64_t> count = ParseCount(countText);
        std::optional<uint16_t> keys;
        // The checks run in order and the first failure names the problem. Testing the sum before
        // it is added keeps total_ within MaxScriptFrames.
        if (!count)
            problem =
                "expected a frame count from 1 to " + std::to_string(MaxScriptFrames) + ", got " + Quote(countText);
        else if (script.total_ + *count > MaxScriptFrames)
            problem = "the counts add up to more than " + std::to_string(MaxScriptFrames) + " frames";
        else if (keysText.empty())
            problem = "missing keys (use - for none)";
        else
            keys = ParseKeys(keysText, problem);
        ScriptRun run;
        if (problem.empty()) {
            // The frame count must be in place before ParseExtras, because ParseClock uses it to
            // refuse a list for more than one frame. The keys are present here: ParseKeys sets a
            // problem whenever it returns nothing.
            run.frames = *count;
            run.keys = *keys;
            ParseExtras(more, run, problem);
        }
        if (!problem.empty()) {
            error = "line " + std::to_string(number) + ": " + problem;
            return std::nullopt;
        }
        script.hasDigests_ = script.hasDigests_ || run.digest.has_value();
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
        const std::string reason =
            why.kind == Platform::WholeFileError::Kind::TooLarge
                ? "larger than " + std::to_string(MaxScriptBytes >> 20) + " MiB, the most a key script may be"
                : std::strerror(why.error);
        error = "cannot read " + path + ": " + reason;
        return std::nullopt;
    }
    std::string text(bytes->begin(), bytes->end());
    // A recording is written a whole line at a time: one that does not end
    // in a line end was cut by a crash, and what it holds before is sound.
    const size_t lastEnd = text.rfind('\n');
    // A script without the recording mark may end without a line end and keeps its last line. A
    // recording with no line end at all has no whole line to fall back on and goes to Parse as it
    // is.
    if (!text.empty() && text.back() != '\n' && text.rfind(RecordingMark, 0) == 0 && lastEnd != std::string::npos) {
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
    // Both sums must be taken before lead is moved from below.
    for (const ScriptRun& run : lead) script.leadFrames_ += run.frames;
    for (const ScriptRun& run : cycle) script.cycleFrames_ += run.frames;
    script.runs_ = std::move(lead);
    script.runs_.insert(script.runs_.end(), cycle.begin(), cycle.end());
    // With a cycle the script fills the frames asked for, however many; without one it cannot
    // outlast its lead.
    script.total_ = script.cycleFrames_ > 0 ? frames : std::min(frames, script.leadFrames_);
    return script;
}

// The frame must lie from 1 to total_, as the callers ensure, because the walk below has no end
// check. With a lead of 10 frames and a cycle of 4, frame 15 becomes 11 + 4 % 4 = 11, the cycle's
// first frame.
const ScriptRun& KeyScript::RunAt(uint64_t frame, uint64_t& offset) const {
    // A frame past the lead of a repeating script is its place in the cycle.
    if (cycleFrames_ > 0 && frame > leadFrames_) frame = leadFrames_ + 1 + (frame - leadFrames_ - 1) % cycleFrames_;
    // The cursor only walks forward, so an earlier frame, including each wrap of a cycle, starts
    // again from the first run. Playing in order seldom has far to go.
    if (frame < cursorStart_) {
        cursorRun_ = 0;
        cursorStart_ = 1;
    }
    // With runs of 3 and 5 frames, frame 6 moves the start from 1 to 4 and stops there, as 6 is
    // below 9; the offset is 2.
    while (frame >= cursorStart_ + runs_[cursorRun_].frames) {
        cursorStart_ += runs_[cursorRun_].frames;
        ++cursorRun_;
    }
    offset = frame - cursorStart_;
    return runs_[cursorRun_];
}

uint16_t KeyScript::KeysAt(uint64_t frame) const {
    // Past the end of the script no key is held.
    if (frame == 0 || frame > total_) return 0;
    uint64_t offset = 0;
    return RunAt(frame, offset).keys;
}

std::optional<uint64_t> KeyScript::DigestAfter(uint64_t frame) const {
    if (!hasDigests_ || frame == 0 || frame > total_) return std::nullopt;
    uint64_t offset = 0;
    const ScriptRun& run = RunAt(frame, offset);
    // A digest describes the state after the run's last frame. For a run of 4 frames starting at
    // frame 7, only frame 10 (offset 3) gets an answer.
    if (offset + 1 != run.frames) return std::nullopt;
    return run.digest;
}

uint32_t KeyScript::TickAt(uint64_t frame, size_t reading, const VirtualClock& clock) const {
    // Past the end, the clock stays at the last frame's reading. An empty script skips this, since
    // clamp needs its lower bound not above the upper one, and its virtual clock runs on.
    if (total_ > 0) frame = std::clamp<uint64_t>(frame, 1, total_);
    // A start of 1000 and a step of 16 give 1032 in frame 3. Large values wrap around at 32 bits.
    const uint32_t virtualTick = clock.start + static_cast<uint32_t>((frame > 0 ? frame - 1 : 0) * clock.step);
    if (total_ == 0) return virtualTick;
    uint64_t offset = 0;
    const ScriptRun& run = RunAt(frame, offset);
    switch (run.clock) {
        case ScriptClock::Virtual: break;
        case ScriptClock::Steady: return run.tick + static_cast<uint32_t>(offset * run.step);
        // Readings beyond the list repeat its last entry: with 5,7,9 recorded, the fifth reading
        // is 9. The list must not be empty, and ParseClock makes one only from two or more
        // readings.
        case ScriptClock::Listed: return run.readings[std::min(reading, run.readings.size() - 1)];
    }
    return virtualTick;
}

std::string FormatKeys(uint16_t keys) {
    std::string text;
    // Names come out in table order, so "Ctrl+Left" is written back as "Left+Ctrl".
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
            // The step has no effect within a single frame, so it is left out and "@T" reads back
            // to the same tick.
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
    if (run.digest) {
        // Space, equals sign, 16 digits and the terminator take 19 bytes. The zero padding
        // matters, as ParseDigest refuses fewer than 16 digits.
        char digest[20];
        std::snprintf(digest, sizeof digest, " =%016llx", static_cast<unsigned long long>(*run.digest));
        line += digest;
    }
    return line + "\n";
}

std::string KeyScript::Format() const {
    std::string text;
    // Only the runs are written, without the header; for a repeating script that is the lead and
    // one pass of the cycle.
    for (const ScriptRun& run : runs_) text += FormatRun(run);
    return text;
}

}  // namespace Run
