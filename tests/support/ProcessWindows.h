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

struct ConsoleRun {
    int exitCode = -1;  // -1: no console, or the program could not be started
    std::string text;   // what the console shows, a line a row, as UTF-8
};

// Runs exe with args as a command prompt starts a program built for the
// desktop: in a console of its own (made for this run) and with no standard
// handles; waits for it and reads the console back. Wine shows a console
// only with a display.
ConsoleRun RunInNewConsole(const std::string& exe, const std::vector<std::string>& args);

}  // namespace TestSupport
