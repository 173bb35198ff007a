#pragma once
// A digest of the scene's state: every slot of the table with its object
// field by field, then the random seed, serialised in a fixed order with
// integers little-endian and reals as their six bytes, hashed by 64-bit
// FNV-1a. It is the same on every platform, so a recording can carry it
// and a replay anywhere can check that it is still on the recorded course.

#include <cstdint>
#include <string>

namespace Run {

uint64_t StateDigest();

// 16 lowercase hex digits.
std::string DigestHex(uint64_t digest);

}  // namespace Run
