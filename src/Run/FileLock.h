#pragma once
// Advisory locks on the files a run writes, held for the run's length, so
// two runs given one file refuse instead of mixing their lines.

#include <string>

namespace Run {

// The reason given when another program holds the lock.
inline constexpr const char* LockHeldReason = "another program is writing it";

// Takes the lock on the open regular file for as long as fd stays open;
// false when another program holds it. Devices and pipes are shared by
// nature and are not locked. (Directories: Platform::LockDirectory.)
bool LockForWriting(int fd);

}  // namespace Run
