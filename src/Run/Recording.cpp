/*
 * Packs frames into runs, holding one unfinished run in open_. Add either lengthens it or flushes
 * it and opens another, so a line comes out only when a later frame breaks it, and the last one
 * only through Flush.
 */
#include "Run/Recording.h"

#include <algorithm>

namespace Run {

namespace {

bool OneValue(const std::vector<uint32_t>& readings) {
    return !readings.empty() &&
           std::all_of(readings.begin(), readings.end(), [&](uint32_t tick) { return tick == readings.front(); });
}

// Readings that differ within the frame are kept whole, since no start and step could give them
// back.
ScriptRun RunOf(uint16_t keys, const std::vector<uint32_t>& readings) {
    ScriptRun run;
    run.frames = 1;
    run.keys = keys;
    if (readings.empty()) return run;  // no reading to keep: the virtual clock
    if (OneValue(readings)) {
        run.clock = ScriptClock::Steady;
        run.tick = readings.front();
    } else {
        run.clock = ScriptClock::Listed;
        run.readings = readings;
    }
    return run;
}

}  // namespace

// The clock arithmetic wraps at 32 bits, as the clock itself does.
bool RecordingLines::Extends(uint16_t keys, const std::vector<uint32_t>& readings) {
    if (!open_ || open_->keys != keys || open_->clock != ScriptClock::Steady || !OneValue(readings)) return false;
    if (open_->frames >= DigestEvery) return false;
    const uint32_t tick = readings.front();
    // The second frame sets the step: ticks 100 and 116 make it 16, so the third must read 132.
    if (open_->frames == 1) open_->step = tick - open_->tick;
    if (tick != open_->tick + static_cast<uint32_t>(open_->frames * open_->step)) return false;
    ++open_->frames;
    return true;
}

std::string RecordingLines::Add(uint16_t keys, const std::vector<uint32_t>& readings, uint64_t digest) {
    std::string closed;
    if (!Extends(keys, readings)) {
        closed = Flush();
        open_ = RunOf(keys, readings);
    }
    // Overwritten by each frame, so the line carries the digest of its last.
    open_->digest = digest;
    return closed;
}

std::string RecordingLines::Flush() {
    if (!open_) return {};
    std::string line = FormatRun(*open_);
    open_.reset();
    return line;
}

}  // namespace Run
