#pragma once
// The object table of a heavy fight at its fullest: the ship in slot 1, the
// enemy in slot 2 and 98 bullets, flares and streaks in the mix such a fight
// has, placed where nothing hits anything in the next frame. The benchmark
// mode sets it before each of its frames and the frame benchmark before the
// frame it times, so both measure a frame's whole work, the enemy's included.
// It replaces whatever the table held and sets the random seed to 1.

namespace Run {

void BuildHeavyScene();

}  // namespace Run
