#pragma once
// The program's SHA-256, for pinning files and pictures by their digest.

#include "Formats/Sha256.h"

namespace TestSupport {

using Platform::Sha256;
using Platform::Sha256Hex;

}  // namespace TestSupport
