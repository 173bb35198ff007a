#pragma once
// The cause of the last failure a stand-in reported, in English, as
// GetLastError keeps a code: the error box shows it as a second line and
// standard error gets it, while the program's own message stays as it is.

#include <string>

namespace Platform {

void SetFailureCause(std::string cause);
// The cause, once; empty when nothing failed since it was last taken.
std::string TakeFailureCause();

}  // namespace Platform
