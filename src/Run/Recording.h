#pragma once
// The lines of a recording, made frame by frame as a run goes: frames with
// equal keys whose clock readings are one value each, stepping evenly from
// frame to frame, share one line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Run/KeyScript.h"

namespace Run {

// The first line of every recording.
inline constexpr const char* RecordingHeader = "# Lumaris recording: <frames> <keys held> @<clock readings>\n";

class RecordingLines {
public:
    // Takes the next frame: the keys the ship's poll saw and the clock
    // readings in the order taken. Gives the line this frame closed, or "".
    std::string Add(uint16_t keys, const std::vector<uint32_t>& readings);
    // The line still open, or ""; nothing is open afterwards.
    std::string Flush();

private:
    bool Extends(uint16_t keys, const std::vector<uint32_t>& readings);

    std::optional<ScriptRun> open_;
};

}  // namespace Run
