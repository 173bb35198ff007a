#pragma once
// --verify: a recording replayed headless, checked against the states it
// holds, with one line saying how it went.

#include "Run/KeyScript.h"
#include "Run/Options.h"
#include "Run/Program.h"

namespace Run {

// Prints "FILE: N frames, in step" (status 0) or where the replay left its
// course (status 3) or stopped; a recording that holds no digests cannot be
// checked (status 1).
int RunVerify(const Options& options, const KeyScript& input, const Backends& backends);

}  // namespace Run
