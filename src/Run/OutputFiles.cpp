#include "Run/OutputFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "Host/Host.h"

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
    if (Platform::NamesADevice(a) || Platform::NamesADevice(b)) return false;
    std::error_code failure;
    fs::path pathA = Platform::PathFromUtf8(a), pathB = Platform::PathFromUtf8(b);
    bool hasA = fs::exists(pathA, failure), hasB = fs::exists(pathB, failure);
    if (hasA && hasB) return fs::equivalent(pathA, pathB, failure);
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

bool SameDirectory(const fs::path& a, const std::string& b) {
    std::error_code failure;
    const fs::path pathB = Platform::PathFromUtf8(b);
    if (fs::exists(a, failure) && fs::exists(pathB, failure)) return fs::equivalent(a, pathB, failure);
    return a == WhereWritten(b);
}

// The frame a capture of this file name would hold, or 0: the names are
// written with %06u, so only that spelling of a number counts.
uint32_t FrameOfCaptureName(const std::string& name) {
    const size_t digits = name.size() >= 4 ? name.size() - 4 : 0;
    if (digits < 6 || digits > 10 || name.compare(digits, 4, ".png") != 0) return 0;
    uint64_t frame = 0;
    for (size_t i = 0; i < digits; ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        frame = frame * 10 + static_cast<uint64_t>(name[i] - '0');
    }
    char spelt[16];
    std::snprintf(spelt, sizeof spelt, "%06llu", static_cast<unsigned long long>(frame));
    return frame <= UINT32_MAX && name.compare(0, digits, spelt) == 0 ? static_cast<uint32_t>(frame) : 0;
}

// Whether the run would write a capture of that frame.
bool Captures(const Options& options, uint32_t frame) {
    if (frame == 0 || (options.frames && frame > *options.frames)) return false;
    return options.captureFrames.empty() || options.captureFrames.count(frame) != 0;
}

// Whether a capture of the run would be written over the file: by its name,
// or as another name (a hard link) of one already in the capture directory.
bool CaptureOverwrites(const Options& options, const std::string& file) {
    const fs::path where = WhereWritten(file);
    if (SameDirectory(where.parent_path(), options.captureDir) &&
        Captures(options, FrameOfCaptureName(Platform::Utf8Of(where.filename()))))
        return true;
    std::error_code failure;
    const fs::path target = Platform::PathFromUtf8(file);
    if (!fs::is_regular_file(target, failure)) return false;
    // The C runtime on Windows gives every file one link: look at them all there.
    if (Platform::kKnowsLinkCounts && (fs::hard_link_count(target, failure) < 2 || failure)) return false;
    for (fs::directory_iterator entry(Platform::PathFromUtf8(options.captureDir), failure), end;
         !failure && entry != end; entry.increment(failure)) {
        std::error_code unreadable;
        if (Captures(options, FrameOfCaptureName(Platform::Utf8Of(entry->path().filename()))) &&
            fs::equivalent(entry->path(), target, unreadable))
            return true;
    }
    return false;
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
    if (options.captureDir.empty()) return std::nullopt;
    if (!options.inputFile.empty() && CaptureOverwrites(options, options.inputFile))
        return "--capture would overwrite the --input file " + options.inputFile;
    for (const Named& output : outputs)
        if (!output.path.empty() && CaptureOverwrites(options, output.path))
            return std::string("--capture and ") + output.option + " name the same file " + output.path;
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
