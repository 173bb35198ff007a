#include "Run/LineFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Host/Host.h"
#include "Run/FileLock.h"

namespace Run {

LineFile::~LineFile() {
    if (fd_ >= 0) ::close(fd_);
}

void LineFile::Fail(int error) {
    if (reason_.empty()) reason_ = std::strerror(error);
}

bool LineFile::Open(const std::string& path) {
    path_ = path;
    // Emptied only once the lock is ours: a file another run is writing
    // stays as it is.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | Platform::kOpenCloseOnExec, 0666);
    if (fd_ < 0) {
        Fail(errno);
        return false;
    }
    if (!LockForWriting(fd_)) {
        reason_ = LockHeldReason;
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    struct stat info {};
    regular_ = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
    if (regular_ && ::ftruncate(fd_, 0) != 0) {
        Fail(errno);
        return false;
    }
    return true;
}

bool LineFile::Write(const std::string& line) {
    if (fd_ < 0 || Failed()) return false;
    size_t done = 0;
    while (done < line.size()) {
        ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Fail(n < 0 ? errno : ENOSPC);
            // Take back the part of the line that did get written (if even
            // that fails, the file keeps it).
            if (regular_ && done > 0) static_cast<void>(::ftruncate(fd_, written_) == 0);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    written_ += static_cast<long long>(done);
    return true;
}

bool LineFile::Close() {
    if (fd_ < 0) return !Failed();
    if (::close(fd_) != 0 && errno != EINTR) Fail(errno);
    fd_ = -1;
    return !Failed();
}

}  // namespace Run
