#pragma once
// A whole file into memory, bounded: a file larger than the limit, or an
// endless source (/dev/zero), is refused rather than filling the memory.
// Bitmaps and key scripts are read through it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

enum class FileKinds {
    RegularOnly,  // opened without waiting, so a FIFO cannot stop the caller
    Any,          // pipes and devices too, read until their end
};

// Why a read gave nothing.
struct WholeFileError {
    enum class Kind { None, System, NotRegular, TooLarge };
    Kind kind = Kind::None;
    int error = 0;  // the system's errno, for System
};

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, size_t limit, FileKinds kinds,
                                                  WholeFileError* why = nullptr);
// The same into bytes, whose memory is reused: a caller that reads the same
// files again and again keeps one buffer. False when nothing was read; bytes
// then hold nothing of use.
bool ReadWholeFileInto(const std::string& path, size_t limit, FileKinds kinds, std::vector<uint8_t>& bytes,
                       WholeFileError* why = nullptr);

}  // namespace Platform
