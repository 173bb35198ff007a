/*
 * Locks regular files only, reporting success for anything else.
 */
#include "Run/FileLock.h"

#include <sys/stat.h>

#include "Host/Host.h"

namespace Run {

bool LockForWriting(int fd) {
    struct stat info {};
    // A failed fstat also gives true, with no lock taken.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return true;
    return Platform::LockOpenFile(fd);
}

}  // namespace Run
