#pragma once
// A video of the shown frames, 60 a second, written with FFmpeg's libraries:
// .mp4 (H.264, yuv420p, for players and sites), .webm (VP9) or .mkv (H.264 at
// qp 0 on the RGB pixels, lossless: every frame decodes to the exact pixels). Its own
// header does not expose FFmpeg's.

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/FrameSink.h"

namespace Platform {

struct VideoOptions {
    std::string path;
    uint64_t expectedFrames = 0;  // the run's length when known, for the progress bar; 0: unknown
};

class VideoFile final : public FrameSink {
public:
    // Opens the file for writing; null with error set ("cannot write video
    // PATH: reason") when it cannot be.
    static std::unique_ptr<VideoFile> Open(const VideoOptions& options, std::string& error);
    ~VideoFile() override;
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    void TakeFrame(const DisplayFrame& frame) override;
    void Finish() override;
    const std::string& Failure() const override { return failure_; }
    uint64_t FramesWritten() const;

private:
    struct Encoder;
    VideoFile(const VideoOptions& options, std::unique_ptr<Encoder> encoder);
    void Fail(const std::string& reason);

    VideoOptions options_;
    std::unique_ptr<Encoder> encoder_;
    std::string failure_;
    bool finished_ = false;
};

}  // namespace Platform
