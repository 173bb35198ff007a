#pragma once
// One JSON line per frame: the frame number, the clock, the random seed,
// the keys the ship's poll saw and every occupied slot of the table.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Input.h"

namespace Run {

std::string TraceLine(uint32_t frame, uint32_t tick, uint32_t seed, const std::vector<Platform::KeyPoll>& polls);

}  // namespace Run
