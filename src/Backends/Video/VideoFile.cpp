/*
 * Encodes the frames it is given into a video file, with the codec and container chosen by the
 * path's kind. Open creates the container and the file, but the codec waits for the first usable
 * frame, whose size and pixel order then bind the later ones. Each frame is converted, stamped
 * with its number and sent to the encoder, and the packets that come out are written. The first
 * failure is kept and stops the encoding; Finish drains the encoder, writes the trailer and closes
 * the file.
 */
#include "Backends/Video/VideoFile.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace Platform {

namespace {

constexpr int FramesPerSecond = 60;

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// A progress bar on the terminal, for long exports only, redrawn a few
// times a second; nothing when standard error is not a terminal.
class Progress {
public:
    // A total of 0 keeps the bar hidden, so Draw never divides by it.
    explicit Progress(uint64_t total) : total_(total), shown_(total > 0 && isatty(STDERR_FILENO) == 1) {}

    void Frame(uint64_t written) {
        if (!shown_) return;
        const auto now = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(now - start_).count();
        // Nothing is drawn in the first second, so a short export leaves the terminal as it was:
        // Done finds drawn_ false and adds no newline.
        if (seconds < 1.0 || now - lastDrawn_ < std::chrono::milliseconds(200)) return;
        lastDrawn_ = now;
        Draw(written, seconds);
    }

    void Done(uint64_t written) {
        if (!shown_ || !drawn_) return;
        Draw(written, std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count());
        std::fputc('\n', stderr);
    }

private:
    void Draw(uint64_t written, double seconds) {
        // More frames than expected hold the bar at 100% and keep total_ - done from wrapping
        // below zero.
        const uint64_t done = written < total_ ? written : total_;
        const double rate = seconds > 0 ? written / seconds : 0;
        // With 150 of 600 frames written in 3 s the rate is 50, so 450 / 50 gives 0:09 left; 30 *
        // 150 / 600 fills 7 cells, the half being cut off.
        const int left = rate > 0 ? static_cast<int>((total_ - done) / rate + 0.5) : 0;
        const int width = 30, filled = static_cast<int>(width * done / total_);
        std::fprintf(stderr, "\r[%s%s] %llu/%llu frames %3d%%  %.0f frames/s  %d:%02d left ",
                     std::string(filled, '#').c_str(), std::string(width - filled, '-').c_str(),
                     static_cast<unsigned long long>(done), static_cast<unsigned long long>(total_),
                     static_cast<int>(100 * done / total_), rate, left / 60, left % 60);
        std::fflush(stderr);
        drawn_ = true;
    }

    uint64_t total_;
    bool shown_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastDrawn_;
};

}  // namespace

struct VideoFile::Encoder {
    VideoKind kind = VideoKind::Mp4;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* picture = nullptr;
    AVPacket* packet = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t redMask = 0;
    int64_t frames = 0;
    bool headerWritten = false;
    // Draws nothing until Open puts in one that knows the expected frames; its clock starts there.
    Progress progress{0};

    // These calls accept the null of a part never set up, so an encoder that failed halfway
    // through Start is released too. After Finish pb is already null and closing it again does
    // nothing.
    ~Encoder() {
        sws_freeContext(scaler);
        av_frame_free(&picture);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        if (format != nullptr) {
            avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // The codec for the first frame's size; the reason when it cannot be set up.
    std::string Start(const DisplayFrame& frame);
    // Sends a frame (null: the end) and writes the packets that come out.
    std::string Send(const AVFrame* frame);
};

std::string VideoFile::Encoder::Start(const DisplayFrame& frame) {
    width = frame.width;
    height = frame.height;
    redMask = frame.redMask;
    // Lossless: H.264 at qp 0 on the RGB itself (libx264rgb), many times
    // faster than FFV1 on this picture and as exact.
    const char* name = kind == VideoKind::Mp4 ? "libx264" : kind == VideoKind::WebM ? "libvpx-vp9" : "libx264rgb";
    const AVCodec* found = avcodec_find_encoder_by_name(name);
    if (found == nullptr) return std::string("this system's FFmpeg has no ") + name + " encoder";
    codec = avcodec_alloc_context3(found);
    if (codec == nullptr) return "out of memory";
    codec->width = width;
    codec->height = height;
    codec->time_base = AVRational{1, FramesPerSecond};
    codec->framerate = AVRational{FramesPerSecond, 1};
    // At most 120 frames, two seconds, between key frames, which bounds how far a player must
    // decode when it seeks.
    codec->gop_size = 2 * FramesPerSecond;
    // BGR24 keeps a full colour for each pixel; yuv420p shares one colour sample among four, so it
    // cannot be exact.
    codec->pix_fmt = kind == VideoKind::Mkv ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_YUV420P;
    if (kind != VideoKind::Mkv) {
        // What players take RGB through yuv420p as: the studio range of BT.601.
        codec->color_range = AVCOL_RANGE_MPEG;
        codec->colorspace = AVCOL_SPC_SMPTE170M;
        codec->color_primaries = AVCOL_PRI_SMPTE170M;
        codec->color_trc = AVCOL_TRC_SMPTE170M;
    }
    if (kind == VideoKind::Mp4) {
        av_opt_set(codec->priv_data, "preset", "veryfast", 0);
        av_opt_set(codec->priv_data, "crf", "20", 0);
    } else if (kind == VideoKind::WebM) {
        av_opt_set(codec->priv_data, "deadline", "realtime", 0);
        av_opt_set(codec->priv_data, "cpu-used", "8", 0);
        av_opt_set(codec->priv_data, "crf", "30", 0);
        av_opt_set(codec->priv_data, "row-mt", "1", 0);
        // With a bit rate of 0 libvpx takes crf as a constant quality; another rate would act as a
        // cap on it.
        codec->bit_rate = 0;
    } else {
        av_opt_set(codec->priv_data, "preset", "ultrafast", 0);
        av_opt_set(codec->priv_data, "qp", "0", 0);
    }
    codec->thread_count = 0;  // as many as there are cores
    // Such containers hold the codec's headers once, in their own. The flag must be set before
    // avcodec_open2, which makes those headers, and the parameters are copied to the stream only
    // after it.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (int code = avcodec_open2(codec, found, nullptr); code < 0) return AvError(code);
    stream = avformat_new_stream(format, nullptr);
    if (stream == nullptr) return "out of memory";
    // Only a proposal: avformat_write_header may choose another time base, which is why Send
    // rescales each packet.
    stream->time_base = codec->time_base;
    stream->avg_frame_rate = codec->framerate;
    if (int code = avcodec_parameters_from_context(stream->codecpar, codec); code < 0) return AvError(code);
    if (int code = avformat_write_header(format, nullptr); code < 0) return AvError(code);
    headerWritten = true;

    const AVPixelFormat from = RedIsLow(redMask) ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_BGR24;
    // Both sizes are the same, so only the pixel format changes.
    scaler = sws_getContext(width, height, from, width, height, codec->pix_fmt,
                            SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    picture = av_frame_alloc();
    packet = av_packet_alloc();
    if (scaler == nullptr || picture == nullptr || packet == nullptr) return "out of memory";
    picture->format = codec->pix_fmt;
    picture->width = width;
    picture->height = height;
    if (int code = av_frame_get_buffer(picture, 0); code < 0) return AvError(code);
    return {};
}

std::string VideoFile::Encoder::Send(const AVFrame* frame) {
    // One frame may bring no packet or several, since encoders hold frames back. The loop takes
    // packets until EAGAIN (more input wanted) or EOF (drained after the null frame); both are
    // success, and another negative code is the failure returned.
    int code = avcodec_send_frame(codec, frame);
    while (code >= 0) {
        code = avcodec_receive_packet(codec, packet);
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return {};
        if (code < 0) break;
        // From sixtieths of a second to the stream's unit: in a container that counts
        // milliseconds, frame 90 moves from 90 to 1500.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // This takes over the packet's data and leaves the packet blank, ready for the next
        // receive.
        code = av_interleaved_write_frame(format, packet);
    }
    return AvError(code);
}

std::unique_ptr<VideoFile> VideoFile::Open(const VideoOptions& options, std::string& error) {
    // The library's own notes would reach a pipe or a file; failures are
    // reported as every output's are.
    av_log_set_level(AV_LOG_QUIET);
    auto encoder = std::make_unique<Encoder>();
    const std::optional<VideoKind> kind = VideoKindOf(options.path);
    // Stands only when the path's kind is unknown; otherwise FFmpeg's error replaces it, or an
    // empty string for success.
    std::string reason = "not a kind of video written (.mp4, .webm or .mkv)";
    if (kind) {
        encoder->kind = *kind;
        const char* container = *kind == VideoKind::Mp4 ? "mp4" : *kind == VideoKind::WebM ? "webm" : "matroska";
        int code = avformat_alloc_output_context2(&encoder->format, nullptr, container, options.path.c_str());
        if (code >= 0) code = avio_open(&encoder->format->pb, options.path.c_str(), AVIO_FLAG_WRITE);
        reason = code < 0 ? AvError(code) : "";
    }
    if (!reason.empty()) {
        error = "cannot write video " + options.path + ": " + reason;
        return nullptr;
    }
    encoder->progress = Progress(options.expectedFrames);
    return std::unique_ptr<VideoFile>(new VideoFile(options, std::move(encoder)));
}

VideoFile::VideoFile(const VideoOptions& options, std::unique_ptr<Encoder> encoder)
    : options_(options), encoder_(std::move(encoder)) {}

VideoFile::~VideoFile() = default;

uint64_t VideoFile::FramesWritten() const { return static_cast<uint64_t>(encoder_->frames); }

void VideoFile::Fail(const std::string& reason) {
    if (failure_.empty()) failure_ = options_.path + ": " + reason;
}

void VideoFile::TakeFrame(const DisplayFrame& frame) {
    // A skipped frame leaves no gap in the video, because the frame number advances only further
    // down.
    if (!failure_.empty() || finished_ || !frame.Usable()) return;
    Encoder& e = *encoder_;
    // No codec means no frame was taken yet. A failed Start is not tried again, since the failure
    // it records stops later calls above.
    if (e.codec == nullptr) {
        if (std::string reason = e.Start(frame); !reason.empty()) return Fail(reason);
    }
    // One size and one pixel order for the whole video.
    if (frame.width != e.width || frame.height != e.height || frame.redMask != e.redMask)
        return Fail("the shown frames changed size or pixel order");
    // The encoder may still hold the last picture's buffer. This swaps in a new one in that case,
    // so the conversion below does not overwrite a frame waiting to be encoded.
    if (int code = av_frame_make_writable(e.picture); code < 0) return Fail(AvError(code));
    const uint8_t* planes[1] = {frame.pixels};
    const int strides[1] = {frame.pitch};
    sws_scale(e.scaler, planes, strides, 0, e.height, e.picture->data, e.picture->linesize);
    // Time is counted in frames, not read from a clock: frame 60 is shown at one second however
    // long the encoding took.
    e.picture->pts = e.frames++;
    if (std::string reason = e.Send(e.picture); !reason.empty()) return Fail(reason);
    // Output is buffered, so a failed write, as on a full disk, may be noted on pb without Send
    // returning it.
    if (e.format->pb->error < 0) return Fail(AvError(e.format->pb->error));
    e.progress.Frame(static_cast<uint64_t>(e.frames));
}

void VideoFile::Finish() {
    if (finished_) return;
    finished_ = true;
    Encoder& e = *encoder_;
    // Null tells the encoder that no more frames come, so it gives up those it held back. This
    // must precede the trailer, which ends the file's packets. With no frame taken there is
    // neither codec nor header, and both steps are skipped.
    if (e.codec != nullptr && failure_.empty())
        if (std::string reason = e.Send(nullptr); !reason.empty()) Fail(reason);
    if (e.headerWritten && failure_.empty())
        if (int code = av_write_trailer(e.format); code < 0) Fail(AvError(code));
    // The file is closed after a failure too. Flushing first brings out errors of the last
    // buffered bytes while pb can still be read.
    if (e.format->pb != nullptr) {
        avio_flush(e.format->pb);
        if (failure_.empty() && e.format->pb->error < 0) Fail(AvError(e.format->pb->error));
        if (int code = avio_closep(&e.format->pb); code < 0) Fail(AvError(code));
    }
    e.progress.Done(static_cast<uint64_t>(e.frames));
}

}  // namespace Platform
