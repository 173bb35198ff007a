#include "Formats/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "Host/Host.h"

namespace Platform {

namespace {

// Closes a file descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) close(fd_);
    }
    int Get() const { return fd_; }

private:
    int fd_;
};

bool Fail(WholeFileError* why, WholeFileError::Kind kind, int error = 0) {
    if (why != nullptr) *why = {kind, error};
    return false;
}

}  // namespace

bool ReadWholeFileInto(const std::string& path, size_t limit, FileKinds kinds, std::vector<uint8_t>& bytes,
                       WholeFileError* why) {
    using Kind = WholeFileError::Kind;
    bytes.clear();
    const bool regularOnly = kinds == FileKinds::RegularOnly;
    // O_NONBLOCK keeps open() from waiting forever on a FIFO; it does not
    // change how a regular file reads.
    const FileDescriptor file(
        open(path.c_str(), O_RDONLY | kOpenCloseOnExec | kOpenNoTty | (regularOnly ? kOpenNoWait : 0)));
    if (file.Get() < 0) return Fail(why, Kind::System, errno);
    if (regularOnly) {
        struct stat info {};
        if (fstat(file.Get(), &info) != 0) return Fail(why, Kind::System, errno);
        if (!S_ISREG(info.st_mode)) return Fail(why, Kind::NotRegular);
        if (static_cast<uint64_t>(info.st_size) > limit) return Fail(why, Kind::TooLarge);
        // The size it has now straight into place; what follows below.
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t filled = 0;
        while (filled < bytes.size()) {
            const ssize_t got = read(file.Get(), bytes.data() + filled, bytes.size() - filled);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return Fail(why, Kind::System, errno);
            if (got == 0) break;
            filled += static_cast<size_t>(got);
        }
        bytes.resize(filled);
    }
    // Read until the end rather than trusting st_size: the file may change while we read.
    std::array<uint8_t, 65536> chunk;
    while (true) {
        const ssize_t got = read(file.Get(), chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Fail(why, Kind::System, errno);
        if (got == 0) return true;
        if (bytes.size() + static_cast<size_t>(got) > limit) return Fail(why, Kind::TooLarge);
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
    }
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, size_t limit, FileKinds kinds,
                                                  WholeFileError* why) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFileInto(path, limit, kinds, bytes, why)) return std::nullopt;
    return bytes;
}

}  // namespace Platform
