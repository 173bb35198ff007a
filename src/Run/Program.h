#pragma once
// The program's life: set up the backends, create the form, run the
// application, shut down, and give the exit status.

#include <cstdint>
#include <string>

#include "Run/KeyScript.h"
#include "Run/Options.h"

namespace MainUnt7 {
class FrameObserver;
}
namespace Platform {
class SystemBackend;
class DisplayBackend;
class FrameSink;
}  // namespace Platform

namespace Run {

struct Backends {
    Platform::SystemBackend* system = nullptr;
    Platform::DisplayBackend* display = nullptr;
    Platform::FrameSink* video = nullptr;  // --video's file, opened already
};

// How a run went, beyond its exit status.
struct RunSummary {
    uint64_t frames = 0;    // frames run
    std::string outOfStep;  // where and how a replay left the recorded course, or ""
};

// Exit statuses.
inline constexpr int ExitOutOfStep = 3;

// Returns the exit status: 0 after a clean run, 1 when an error ended it or
// any error was reported (in every mode), 2 when a file of the options
// failed, 3 when a replay left the course its recording says it took (and
// one line says where, unless summary is given to take it). input, when
// given, is the key script or recording played. exeName, when given, stands
// in for the executable's path; watcher, when given, is told about every
// frame.
int RunProgram(const Options& options, const KeyScript* input, const Backends& backends,
               const std::string& exeName = {}, MainUnt7::FrameObserver* watcher = nullptr,
               RunSummary* summary = nullptr);

}  // namespace Run
