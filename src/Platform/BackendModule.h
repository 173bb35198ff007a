#pragma once
// Backends built as modules: shared libraries installed beside the program
// and loaded only by a run that needs one, so that a run without a window
// loads none of the window system's libraries (nor FFmpeg's without a
// video). A module exports ModuleStampSymbol and one entry point; it takes
// the program's Platform functions from the program itself, which exports
// them, so both share one copy of the platform layer's state.

#include <string>

#include "Platform/Backends.h"

namespace Platform {

// The text a module exports as ModuleStampSymbol and the program compares
// with its own before it calls the module, so that a module of another build
// is refused, not called. The interface's number is raised whenever what
// passes through an entry point changes (the backend interfaces, the
// options, the frame). Expanded where LUMARIS_VERSION is defined.
#define LUMARIS_MODULE_STAMP "lumaris module interface 2, version " LUMARIS_VERSION
inline constexpr char ModuleStampSymbol[] = "LumarisModuleStamp";

// A window backend a module made: one object behind both interfaces,
// deleted through this one.
class WindowBackend {
public:
    virtual ~WindowBackend() = default;
    virtual SystemBackend& System() = 0;
    virtual DisplayBackend& Display() = 0;
};

// Where the module of this file name lies: beside the executable's real
// path (the package's /usr/lib/lumaris/, a build's bin/), whatever PATH or
// LD_LIBRARY_PATH say.
std::string ModulePath(const std::string& fileName);

// Loads the module and returns its entry point's address, after checking
// that it was built for this program (stamp: the program's own
// LUMARIS_MODULE_STAMP). Null with error set to one line naming the
// file and the reason when it is missing, broken or from another build.
void* LoadModuleEntry(const std::string& fileName, const char* entry, const std::string& stamp, std::string& error);

template <typename Entry>
Entry* LoadModuleEntryOf(const std::string& fileName, const char* entry, const std::string& stamp, std::string& error) {
    return reinterpret_cast<Entry*>(LoadModuleEntry(fileName, entry, stamp, error));
}

// Says why the program cannot start (a module that cannot be loaded, a bad
// settings line) where the user will see it: standard error, and when the program was started from a desktop (no
// terminal reads standard error) an error box by zenity, which needs none of
// the window's libraries.
void ReportStartFailure(const std::string& message);

}  // namespace Platform
