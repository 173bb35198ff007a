/*
 * Holds the process's current system and display backends, which ScopedBackends swaps and puts
 * back.
 */
#include "Platform/Backends.h"

namespace Platform {

namespace {
SystemBackend* currentSystem = nullptr;
DisplayBackend* currentDisplay = nullptr;
}  // namespace

SystemBackend* CurrentSystemBackend() { return currentSystem; }
DisplayBackend* CurrentDisplayBackend() { return currentDisplay; }

// Scopes may nest, but must end in reverse order, since each restores the pair it found.
ScopedBackends::ScopedBackends(SystemBackend* system, DisplayBackend* display)
    : previousSystem_(currentSystem), previousDisplay_(currentDisplay) {
    currentSystem = system;
    currentDisplay = display;
}

ScopedBackends::~ScopedBackends() {
    currentSystem = previousSystem_;
    currentDisplay = previousDisplay_;
}

}  // namespace Platform
