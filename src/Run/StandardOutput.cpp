#include "Run/StandardOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Run {

bool WriteStandardOutput(const std::string& text, std::string& error) {
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    if (written) return true;
    // stdio keeps its error flag: a later write would fail the same way.
    error = std::string("cannot write standard output: ") + std::strerror(errno != 0 ? errno : EIO);
    std::clearerr(stdout);
    return false;
}

}  // namespace Run
