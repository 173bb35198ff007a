#pragma once
// Writes to standard output that are checked: a version, a help text or a
// benchmark's line is the whole result of its run, so losing it (a full
// disk, a closed pipe, a file size limit) is an error like any other.

#include <string>

namespace Run {

// Writes the text and flushes it; false with error set to one line naming
// standard output and the reason.
bool WriteStandardOutput(const std::string& text, std::string& error);

}  // namespace Run
