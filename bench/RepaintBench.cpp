// A repaint of the window once the game runs: both bitmap files read again
// and reloaded into surfaces that still hold them, and the frame after it,
// whose keyed blits find their runs kept or build them anew.
#include <benchmark/benchmark.h>

#include "support/GameWorld.h"

namespace {

void BM_RepaintFrame(benchmark::State& state) {
    TestSupport::GameWorld world;
    MainUnt7::TBasic& basic = world.Start();
    world.backend.EndInput();
    world.Frames(2);
    for (auto _ : state) {
        basic.FormPaint(&basic);
        world.Frames(1);
    }
}
BENCHMARK(BM_RepaintFrame);

}  // namespace
