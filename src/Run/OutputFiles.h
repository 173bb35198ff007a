#pragma once
// Checks of the files a run will write, made before its first frame.

#include <optional>
#include <string>

#include "Run/Options.h"

namespace Run {

// A message when two of the files of the options are one file (the trace,
// the recording, the captures a run will write, and the key script), which
// would then be overwritten.
std::optional<std::string> FindFileClash(const Options& options);

// Creates the capture directory when it does not exist yet and checks that
// files can be made in it; false with a message naming it when not.
bool PrepareCaptureDir(const std::string& dir, std::string& error);

}  // namespace Run
