#pragma once
// Key scripts: lines "<count> <keys>", meaning these keys are held for the
// next <count> frames. <keys> is "-" or names joined by "+"; "#" starts a
// comment. Such frames read the virtual clock of the run's tick options.
// A recording writes the same lines with the clock readings the frames
// took after them: "@T" (every reading of the frame is T), "@T+S" (frame
// after frame: T, T+S, T+2S ...) or, for one frame, "@T1,T2,..." (its
// readings in order). A recording ends each line with "=D", D the digest
// of the scene's state after the line's last frame (16 hex digits), and
// starts with a header naming its format, the program and the bitmaps.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Run {

// Keys a script may hold, as bits.
enum ScriptKey : uint16_t {
    KeyLeft = 1 << 0,
    KeyRight = 1 << 1,
    KeyUp = 1 << 2,
    KeyDown = 1 << 3,
    KeyCtrl = 1 << 4,
    KeyAlt = 1 << 5,
    KeyShift = 1 << 6,
    KeyEsc = 1 << 7,
    KeyF12 = 1 << 8,
    KeyEnter = 1 << 9,  // play again once a round is over
};

struct ScriptKeyInfo {
    const char* name;
    uint16_t bit;
    int vk;
};
// In the order the ship polls them, then Esc, F12 and Enter.
const std::vector<ScriptKeyInfo>& ScriptKeys();
// The name of a polled key (Left ... Shift), or null.
const char* PolledKeyName(int vk);
std::optional<uint16_t> ScriptBitOfKey(int vk);

// What the clock reads in a run of frames.
enum class ScriptClock : uint8_t {
    Virtual,  // the run's tick options
    Steady,   // every reading of a frame alike: tick, then tick + step ...
    Listed,   // one frame, its readings in order; the last repeats
};

struct ScriptRun {
    uint64_t frames = 0;
    uint16_t keys = 0;
    ScriptClock clock = ScriptClock::Virtual;
    uint32_t tick = 0;
    uint32_t step = 0;
    std::vector<uint32_t> readings;  // Listed
    std::optional<uint64_t> digest;  // the state after the run's last frame
};

// Frames holding keys on the virtual clock: the run a generated script is made of.
inline ScriptRun HeldFor(uint64_t frames, uint16_t keys) {
    ScriptRun run;
    run.frames = frames;
    run.keys = keys;
    return run;
}

// The format of recordings written now; the ones before it had no header
// line of this kind and no digests.
inline constexpr uint32_t RecordingFormat = 2;

// What a recording's header says about where it was made.
struct RecordingInfo {
    uint32_t format = RecordingFormat;
    std::string program;  // the version that recorded it
    std::string bitmaps;  // SHA-256 of Test1.BMP followed by Test2.BMP, hex
};

// The header line: "# Lumaris recording 2: lumaris V, bitmaps SHA; ...".
std::string FormatRecordingHeader(const RecordingInfo& info);

// The virtual clock: frame n reads start + (n - 1) x step.
struct VirtualClock {
    uint32_t start = 0;
    uint32_t step = 16;
};

// The most frames a run can count to, and so the most a script may hold.
constexpr uint64_t MaxScriptFrames = UINT32_MAX;
// The largest key script read, far above any real one: a recording is about
// ten bytes a change of keys, so 16 MiB holds days of play, while the
// scripts people write are a few kilobytes.
constexpr size_t MaxScriptBytes = size_t{16} << 20;

class KeyScript {
public:
    // Parses a script; on a malformed line gives nothing and sets error to
    // a message with the line number. A leading UTF-8 byte-order mark is
    // skipped, as editors write one.
    static std::optional<KeyScript> Parse(const std::string& text, std::string& error);
    // Reads and parses a file of at most MaxScriptBytes; on failure error
    // names the file and says why. A recording whose last line was cut
    // short (the program writing it died) is read up to that line, and
    // warning, when given, says so.
    static std::optional<KeyScript> Load(const std::string& path, std::string& error, std::string* warning = nullptr);

    // The lead's runs once, then the cycle's again and again, frames in all:
    // a script of any length in the room of a few lines. Format() and
    // Runs() give the lead and one cycle.
    static KeyScript Repeating(std::vector<ScriptRun> lead, std::vector<ScriptRun> cycle, uint64_t frames);

    // Keys held in frame n (from 1); 0 beyond the end.
    uint16_t KeysAt(uint64_t frame) const;
    // Reading number `reading` (from 0) of frame n; past the end, frame n
    // reads as the last frame does.
    uint32_t TickAt(uint64_t frame, size_t reading, const VirtualClock& clock) const;
    // The recorded state digest after frame n, when a line ends there and
    // carries one.
    std::optional<uint64_t> DigestAfter(uint64_t frame) const;
    bool HasDigests() const { return hasDigests_; }
    // The header of a recording of the present format; nothing for key
    // scripts and older recordings.
    const std::optional<RecordingInfo>& Info() const { return info_; }
    uint64_t TotalFrames() const { return total_; }
    const std::vector<ScriptRun>& Runs() const { return runs_; }

    std::string Format() const;

private:
    // The run holding frame n (1 .. TotalFrames()) and the frame's place in it.
    const ScriptRun& RunAt(uint64_t frame, uint64_t& offset) const;

    std::vector<ScriptRun> runs_;
    uint64_t total_ = 0;
    bool hasDigests_ = false;
    std::optional<RecordingInfo> info_;
    // Repeating: runs_ is the lead (leadFrames_) and then the cycle.
    uint64_t leadFrames_ = 0;
    uint64_t cycleFrames_ = 0;
    // Lookup cursor: scripts are read frame after frame.
    mutable size_t cursorRun_ = 0;
    mutable uint64_t cursorStart_ = 1;
};

std::string FormatKeys(uint16_t keys);
// One line of a script: "<count> <keys>[ @<clock>][ =<digest>]\n".
std::string FormatRun(const ScriptRun& run);

}  // namespace Run
