#pragma once
// Starting a program on Windows, behind a plain header: windows.h cannot
// share a translation unit with the stand-ins' headers.

#include <string>
#include <vector>

namespace TestSupport {

struct WindowsRun {
    int exitCode = -1;  // -1: the program could not be started
    long peakKiB = 0;   // peak working set
};

// Runs exe with args in workDir (empty: this one), its standard output and
// error into the files named, and waits for it.
WindowsRun RunWindowsProcess(const std::string& exe, const std::vector<std::string>& args, const std::string& workDir,
                             const std::string& outPath, const std::string& errPath);

}  // namespace TestSupport
