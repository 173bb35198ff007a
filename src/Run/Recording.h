#pragma once
// The lines of a recording, made frame by frame as a run goes: frames with
// equal keys whose clock readings are one value each, stepping evenly from
// frame to frame, share one line, up to DigestEvery frames, and each line
// ends with the state digest after its last frame.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Run/KeyScript.h"

namespace Run {

// The longest a line gets, so a replay checks its course at least once a
// second of play and a long still stretch cannot hide where it went wrong.
inline constexpr uint64_t DigestEvery = 60;

class RecordingLines {
public:
    // Takes the next frame: the keys the ship's poll saw, the clock
    // readings in the order taken and the state digest after it. Gives the
    // line this frame closed, or "".
    std::string Add(uint16_t keys, const std::vector<uint32_t>& readings, uint64_t digest);
    // The line still open, or ""; nothing is open afterwards.
    std::string Flush();

private:
    bool Extends(uint16_t keys, const std::vector<uint32_t>& readings);

    std::optional<ScriptRun> open_;
};

}  // namespace Run
