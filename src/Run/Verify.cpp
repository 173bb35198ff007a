/*
 * Replays the recording and condenses its summary and status into one printed line, the first
 * matching case winning.
 */
#include "Run/Verify.h"

#include <cstdio>

#include "Run/StandardOutput.h"

namespace Run {

int RunVerify(const Options& options, const KeyScript& input, const Backends& backends) {
    RunSummary summary;
    int status = RunProgram(options, &input, backends, {}, nullptr, &summary);
    const std::string file = options.verifyFile + ": ";
    std::string line;
    // Tested before the status, since a replay out of step also returns nonzero and would read as
    // merely stopped.
    if (!summary.outOfStep.empty()) {
        line = file + "out of step " + summary.outOfStep;
    } else if (status != 0) {
        line = file + "stopped after " + std::to_string(summary.frames) + " frames";
    } else if (!input.HasDigests()) {
        line = file + std::to_string(summary.frames) + " frames, not checked: it holds no state digests";
        // The replay itself returned 0 here; 1 keeps an unchecked recording from passing as in
        // step.
        status = 1;
    } else {
        line = file + std::to_string(summary.frames) + " frames, in step";
    }
    std::string error;
    if (!WriteStandardOutput(line + "\n", error)) {
        std::fprintf(stderr, "lumaris: %s\n", error.c_str());
        // Replaces whatever status the replay gave.
        return 2;
    }
    return status;
}

}  // namespace Run
