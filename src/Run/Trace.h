#pragma once
// One JSON line per frame: the frame number, the clock, the random seed,
// the keys the ship's poll saw and every occupied slot of the table. The
// clock is the frame's own reading ("tick") and, when the frame's readings
// were not all one value, all of them in order ("ticks"), so the line alone
// says what the frame read.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Input.h"

namespace Run {

std::string TraceLine(uint32_t frame, uint32_t tick, const std::vector<uint32_t>& readings, uint32_t seed,
                      const std::vector<Platform::KeyPoll>& polls);

}  // namespace Run
