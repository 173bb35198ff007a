#pragma once
// Why a bitmap file could not be read, in one English sentence a player can
// act on: missing, unreadable, cut short, not a bitmap, or damaged.

#include <string>

namespace Platform {

// Names the file by its own name; the folder only when the file is missing.
std::string DescribeBmpFault(const std::string& path);

// 921654 as "921,654".
std::string WithThousands(unsigned long long value);

}  // namespace Platform
