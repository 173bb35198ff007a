#include "Run/OutputFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "Platform/Host.h"

namespace Run {

namespace {

namespace fs = std::filesystem;

// The path a file not yet made would get, following the directories and a
// link to a file that is not there yet.
fs::path WhereWritten(const std::string& name) {
    std::error_code ignored;
    fs::path path = fs::weakly_canonical(fs::absolute(Platform::PathFromUtf8(name), ignored), ignored);
    for (int links = 0; links < 40 && fs::is_symlink(path, ignored); ++links) {
        fs::path target = fs::read_symlink(path, ignored);
        path = fs::weakly_canonical(target.is_absolute() ? target : path.parent_path() / target, ignored);
    }
    return path.lexically_normal();
}

// Two names are one file when both exist and are the same file (device and
// inode; on Windows, where stat gives no inode, volume and file index), or
// when neither exists yet and both lead to the same place.
// Devices (/dev/null, a terminal) are never "overwritten" and may be shared.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code failure;
    fs::path pathA = Platform::PathFromUtf8(a), pathB = Platform::PathFromUtf8(b);
    bool hasA = fs::exists(pathA, failure), hasB = fs::exists(pathB, failure);
    if (hasA && hasB) return fs::equivalent(pathA, pathB, failure) && !fs::is_character_file(pathA, failure);
    if (hasA || hasB) return false;
    return WhereWritten(a) == WhereWritten(b);
}

// Makes and removes an empty file: the one sure test that files can be made
// there (permissions, a read-only file system, a directory of the kernel).
int CanMakeFileIn(const std::string& dir) {
    std::string probe = dir + "/.lumaris-probe-" + std::to_string(Platform::ProcessId());
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | Platform::kOpenCloseOnExec, 0600);
    if (fd < 0) return errno == EEXIST ? 0 : errno;
    ::close(fd);
    ::unlink(probe.c_str());
    return 0;
}

}  // namespace

std::optional<std::string> FindFileClash(const Options& options) {
    struct Named {
        const char* option;
        const std::string& path;
    };
    const Named outputs[] = {{"--trace", options.traceFile}, {"--record", options.recordFile}};
    if (!options.traceFile.empty() && !options.recordFile.empty() && SameFile(options.traceFile, options.recordFile))
        return "--trace and --record name the same file " + options.recordFile;
    for (const Named& output : outputs)
        if (!output.path.empty() && !options.inputFile.empty() && SameFile(output.path, options.inputFile))
            return std::string(output.option) + " would overwrite the --input file " + options.inputFile;
    return std::nullopt;
}

bool PrepareCaptureDir(const std::string& dir, std::string& error) {
    std::error_code failure;
    fs::create_directories(Platform::PathFromUtf8(dir), failure);
    if (failure) {
        error = "cannot create capture directory " + dir + ": " + failure.message();
        return false;
    }
    int reason = fs::is_directory(Platform::PathFromUtf8(dir), failure) ? CanMakeFileIn(dir) : ENOTDIR;
    if (reason != 0) {
        error = "cannot write capture directory " + dir + ": " + std::strerror(reason);
        return false;
    }
    return true;
}

}  // namespace Run
