// --video as a user meets it: a lossless video of a replay holds exactly the
// captured pictures, the players' kinds show their frames at 60 a second,
// and a file that cannot be written is named with the reason.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/GameWorld.h"
#include "support/PngReader.h"
#include "support/Process.h"

using TestSupport::ProcessResult;
using TestSupport::ReadText;
using TestSupport::RunProcess;
using TestSupport::TempDir;

namespace {

// RunProcess starts this path directly, with no shell between, so arguments need no quoting.
const std::string Exe = LUMARIS_EXE;
// The length of the script in Recorded: 15 + 15 + 10 frames. Whoever changes that script must
// change this number, and the 40 at the end of the expected ffprobe lines as well.
constexpr int Frames = 40;

// Looks in /usr/bin only, because the tests start the tools by that full path. A tool installed
// elsewhere counts as absent and its test is skipped.
bool Have(const char* tool) { return std::filesystem::exists(std::string("/usr/bin/") + tool); }

// A recording of moves and every kind of fire, so the frames differ.
std::string Recorded(const TempDir& dir) {
    // The stream is a temporary: it is closed, and the text is on disk, at the end of this
    // statement, before the program is started to read it.
    std::ofstream(dir.File("keys")) << "15 Right+Alt\n15 Up+Shift+Ctrl\n10 Left+Alt\n";
    ProcessResult made = RunProcess(Exe, {"--headless", "--input", dir.File("keys"), "--record", dir.File("rec")});
    // An ASSERT cannot be used in a function that returns a value, so a failed recording is
    // reported here and the test goes on to its replay.
    EXPECT_EQ(made.status, 0) << made.err;
    return dir.File("rec");
}

#ifdef LUMARIS_HAVE_VIDEO
TEST(VideoTest, ALosslessVideoOfAReplayHoldsTheCapturedPixelsOfEveryFrame) {
    if (!Have("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    TempDir dir;
    const std::string recording = Recorded(dir);
    // Captures and video are compared as decoded colours, so the same check must hold for either
    // byte order in memory. The pictures get a folder for each order; the video has one name for
    // both.
    for (const char* order : {"bgr", "rgb"}) {
        SCOPED_TRACE(order);
        const std::string shots = dir.File(std::string("shots-") + order), video = dir.File("replay.mkv");
        std::filesystem::create_directory(shots);
        ProcessResult replay = RunProcess(
            Exe, {"--headless", "--input", recording, "--pixel-format", order, "--capture", shots, "--video", video});
        ASSERT_EQ(replay.status, 0) << replay.err;
        EXPECT_EQ(replay.err, "") << "no progress or notes to a pipe";
        // The rawvideo output has no headers and no gaps, which makes the position of a frame a
        // plain multiplication. The -y lets the second round overwrite the first one's frames.rgb.
        ProcessResult decoded = RunProcess("/usr/bin/ffmpeg", {"-v", "error", "-i", video, "-f", "rawvideo", "-pix_fmt",
                                                               "rgb24", "-y", dir.File("frames.rgb")});
        ASSERT_EQ(decoded.status, 0) << decoded.err;
        const std::string pixels = ReadText(dir.File("frames.rgb"));
        const size_t frameBytes = 640 * 480 * 3;
        // 40 frames of 921,600 bytes make 36,864,000. This must stop the test on a mismatch, since
        // the memcmp below would otherwise read past the end of a short file.
        ASSERT_EQ(pixels.size(), Frames * frameBytes);
        // Captured pictures are numbered from 1 and bytes from 0: /000001.png is compared at
        // offset 0 and /000040.png at 39 * 921,600 = 35,942,400.
        for (int frame = 1; frame <= Frames; ++frame) {
            char name[16];
            std::snprintf(name, sizeof name, "/%06d.png", frame);
            std::optional<TestSupport::RgbImage> shot = TestSupport::ReadPng(shots + name);
            ASSERT_TRUE(shot) << frame;
            ASSERT_EQ(shot->rgb.size(), frameBytes);
            ASSERT_EQ(std::memcmp(shot->rgb.data(), pixels.data() + (frame - 1) * frameBytes, frameBytes), 0)
                << "frame " << frame << " differs";
        }
        // Without this, the second round could decode the video left by the first and pass on it.
        std::filesystem::remove(video);
    }
}

TEST(VideoTest, VideosForPlayersShowEveryFrameAtSixtyASecond) {
    if (!Have("ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
    TempDir dir;
    const std::string recording = Recorded(dir);
    const struct {
        const char* file;
        const char* stream;  // codec, pixel format, rate, frames
    } cases[] = {{"play.mp4", "h264,yuv420p,60/1,40"}, {"play.webm", "vp9,yuv420p,60/1,40"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ProcessResult replay = RunProcess(Exe, {"--headless", "--input", recording, "--video", dir.File(c.file)});
        ASSERT_EQ(replay.status, 0) << replay.err;
        // With -count_frames ffprobe decodes the stream and counts what comes out, instead of
        // relying on what the file says of itself. The p=0 drops the section name, which leaves
        // one bare line such as h264,yuv420p,60/1,40.
        ProcessResult probe =
            RunProcess("/usr/bin/ffprobe",
                       {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                        "stream=codec_name,pix_fmt,r_frame_rate,nb_read_frames", "-of", "csv=p=0", dir.File(c.file)});
        EXPECT_EQ(probe.out, std::string(c.stream) + "\n") << probe.err;
    }
}

TEST(VideoTest, AVideoThatCannotBeWrittenIsNamedWithTheReason) {
    TempDir dir;
    // /dev/full can be opened, but each write to it fails for lack of space. The link gives it a
    // name ending in .mp4, so that this case gets past the choice of the kind by name, where
    // play.avi stops, and fails while writing.
    std::filesystem::create_symlink("/dev/full", dir.File("full.mp4"));
    const struct {
        std::string video;
        std::string message;
    } cases[] = {
        {"/nonexistent/play.mp4", "cannot write video /nonexistent/play.mp4: No such file or directory"},
        {dir.File("full.mp4"), "cannot write video " + dir.File("full.mp4") + ": No space left on device"},
        {dir.File("play.avi"), "bad value '" + dir.File("play.avi") + "' for option --video"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.video);
        ProcessResult run = RunProcess(Exe, {"--headless", "--frames", "600", "--video", c.video});
        EXPECT_EQ(run.status, 2);
        // The whole of stderr is compared, so a second message or a progress note would fail the
        // test too.
        EXPECT_EQ(run.err, "lumaris: " + c.message + "\n");
    }
}
#else
// Takes the place of the three tests above when LUMARIS_HAVE_VIDEO is not defined. The option is
// still recognised, and refused with the same status 2.
TEST(VideoTest, ThisBuildSaysItWritesNoVideos) {
    ProcessResult run = RunProcess(Exe, {"--headless", "--frames", "5", "--video", "/tmp/play.mp4"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("this build writes no videos"), std::string::npos) << run.err;
}
#endif

}  // namespace
