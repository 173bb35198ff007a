#pragma once
// The SDL backend as a module (lumaris-sdl.so beside the program): the
// program loads it only for a window, so a headless run loads neither SDL
// nor the libraries of the window systems it speaks to.

#include "Backends/Sdl/SdlBackend.h"
#include "Platform/BackendModule.h"

namespace Platform {

inline constexpr char SdlModuleFile[] = "lumaris-sdl.so";
inline constexpr char SdlModuleEntryName[] = "LumarisSdlBackend";

// The entry point: a new backend, owned by the caller.
extern "C" using SdlModuleEntry = WindowBackend * (const SdlOptions& options);

}  // namespace Platform
