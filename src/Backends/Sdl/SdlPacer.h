#pragma once
// The clock SDL's window paces its frames by (Platform/FramePacer.h).

#include "Platform/FramePacer.h"

namespace Platform::Sdl {

// SDL's performance counter, with a real sleep.
PacerClock& SystemPacerClock();

}  // namespace Platform::Sdl
