#pragma once
// What the display shows over the picture once a round is over.

#include "MainUnt7/MainUnt7.h"

namespace Run {

// The lines for the round's end, or null while the round is on.
const char* RoundNotice(MainUnt7::RoundEnd round);

}  // namespace Run
