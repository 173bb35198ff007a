/*
 * Gives the frame pacer a clock that counts in SDL performance counter ticks and sleeps on the
 * calling thread.
 */
#include "Backends/Sdl/SdlPacer.h"

#include <SDL.h>

#include <chrono>
#include <thread>

namespace Platform::Sdl {

namespace {

class PerformanceCounterClock final : public PacerClock {
public:
    uint64_t Now() override { return SDL_GetPerformanceCounter(); }
    uint64_t Frequency() override { return SDL_GetPerformanceFrequency(); }
    void SleepUntil(uint64_t when) override {
        uint64_t now = Now();
        // The ticks are unsigned: a time already past would wrap to a huge wait.
        if (when <= now) return;
        // At 10,000,000 ticks a second, 50,000 ticks ahead become 5,000,000 ns, or 5 ms.
        auto nanoseconds =
            static_cast<int64_t>(static_cast<double>(when - now) * 1e9 / static_cast<double>(Frequency()));
        std::this_thread::sleep_for(std::chrono::nanoseconds(nanoseconds));
    }
};

}  // namespace

PacerClock& SystemPacerClock() {
    static PerformanceCounterClock clock;
    return clock;
}

}  // namespace Platform::Sdl
