#pragma once
// Something that takes every shown frame as it is presented (a video file),
// kept behind this interface so the run needs no encoder of its own.

#include <optional>
#include <string>

#include "Platform/Frame.h"

namespace Platform {

// The kinds of video a run writes, named by the file's ending.
enum class VideoKind { Mp4, WebM, Mkv };

inline std::optional<VideoKind> VideoKindOf(const std::string& path) {
    auto endsWith = [&](const char* ending) {
        const std::string end(ending);
        return path.size() > end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0;
    };
    if (endsWith(".mp4")) return VideoKind::Mp4;
    if (endsWith(".webm")) return VideoKind::WebM;
    if (endsWith(".mkv")) return VideoKind::Mkv;
    return std::nullopt;
}

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // The next shown frame; its bytes are only valid during the call.
    virtual void TakeFrame(const DisplayFrame& frame) = 0;
    // Writes what is left and closes the file.
    virtual void Finish() = 0;
    // The first failure as "PATH: reason", or "" while none.
    virtual const std::string& Failure() const = 0;
};

}  // namespace Platform
