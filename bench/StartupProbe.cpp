// Preloaded into the program by bench/startup.py (LD_PRELOAD): says on
// standard error how many milliseconds after the program's start (the
// CLOCK_MONOTONIC reading in LUMARIS_PROBE_T0_NS, taken just before exec)
// its first frame was handed to the window system, and when it exited. It
// stands in front of SDL's two calls that show a frame and passes them on.
#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

double MillisecondsSinceStart() {
    const char* start = std::getenv("LUMARIS_PROBE_T0_NS");
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double nanoseconds = static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
    return start != nullptr ? (nanoseconds - std::atof(start)) / 1e6 : -1;
}

// The program's module loads SDL for itself: its symbols are found there.
template <typename Function>
Function* InSdl(const char* name) {
    void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_NOLOAD | RTLD_LAZY);
    return sdl != nullptr ? reinterpret_cast<Function*>(dlsym(sdl, name)) : nullptr;
}

void FrameShown() {
    static bool reported = false;
    if (reported) return;
    reported = true;
    std::fprintf(stderr, "startup-probe: first frame %.2f ms\n", MillisecondsSinceStart());
}

[[gnu::destructor]] void Exited() { std::fprintf(stderr, "startup-probe: exit %.2f ms\n", MillisecondsSinceStart()); }

}  // namespace

extern "C" {

[[gnu::visibility("default")]] int SDL_UpdateWindowSurface(void* window) {
    static auto* real = InSdl<int(void*)>("SDL_UpdateWindowSurface");
    const int result = real(window);
    FrameShown();
    return result;
}

[[gnu::visibility("default")]] void SDL_RenderPresent(void* renderer) {
    static auto* real = InSdl<void(void*)>("SDL_RenderPresent");
    real(renderer);
    FrameShown();
}
}
