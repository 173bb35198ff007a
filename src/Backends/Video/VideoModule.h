#pragma once
// The video writer as a module (lumaris-video.so beside the program): the
// program loads it only for --video, so no other run loads FFmpeg's
// libraries, which are many.

#include <string>

#include "Backends/Video/VideoFile.h"
#include "Platform/BackendModule.h"

namespace Platform {

inline constexpr char VideoModuleFile[] = "lumaris-video.so";
inline constexpr char VideoModuleEntryName[] = "LumarisVideoFile";

// The entry point: VideoFile::Open, the video owned by the caller.
extern "C" using VideoModuleEntry = FrameSink * (const VideoOptions& options, std::string& error);

}  // namespace Platform
