#include "Run/FileLock.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

namespace Run {

bool LockForWriting(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))) return true;
    int result;
    do result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    // A file system without locks (some network ones) is written unlocked.
    return result == 0 || errno != EWOULDBLOCK;
}

}  // namespace Run
