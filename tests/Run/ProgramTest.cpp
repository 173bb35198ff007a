// The real executable, run as a user or a script would run it.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>

#include "Formats/BmpDecoder.h"
#include "support/GameWorld.h"
#include "support/PngReader.h"
#include "support/Process.h"

using TestSupport::ProcessResult;
using TestSupport::ReadText;
using TestSupport::RunProcess;
using TestSupport::TempDir;

namespace {

using TestSupport::Exe;
using TestSupport::WriteText;

TEST(ProgramTest, CapturedFramesShowTheBackgroundInTrueColour) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("bgr"));
    std::filesystem::create_directory(dir.File("rgb"));
    ProcessResult bgr = RunProcess(Exe, {"--headless", "--frames", "3", "--capture", dir.File("bgr")});
    // Differs from the first run in two ways: frame 2 is left out, and the pixels are held in the
    // other order. The picture of frame 3 must come out the same, byte for byte, so neither choice
    // may reach the file's colours.
    ProcessResult rgb = RunProcess(Exe, {"--headless", "--frames", "3", "--capture", dir.File("rgb"),
                                         "--capture-frames", "1,3", "--pixel-format", "rgb"});
    ASSERT_EQ(bgr.status, 0) << bgr.err;
    ASSERT_EQ(rgb.status, 0) << rgb.err;
    EXPECT_TRUE(std::filesystem::exists(dir.File("bgr/000002.png")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("rgb/000002.png")));
    EXPECT_EQ(ReadText(dir.File("bgr/000003.png")), ReadText(dir.File("rgb/000003.png")));

    std::optional<TestSupport::RgbImage> shot = TestSupport::ReadPng(dir.File("bgr/000001.png"));
    auto file = Platform::ReadWholeFile(std::string(LUMARIS_BIN_DIR) + "/Test2.BMP");
    ASSERT_TRUE(shot && file);
    std::optional<Platform::DecodedBitmap> background = Platform::DecodeBmp(*file);
    ASSERT_TRUE(background);
    ASSERT_EQ(shot->width, 640);
    ASSERT_EQ(shot->height, 480);
    // Above the enemy (row 98 and up) the first frame is the background alone.
    for (int y = 0; y < 98; ++y)
        for (int x = 0; x < 640; ++x) {
            // Both images are read with the same index, three bytes a pixel and the top row first:
            // x = 1, y = 1 is at (640 + 1) * 3 = 1923. The bitmap holds blue, green, red and the
            // picture red, green, blue, so bytes 0 and 2 are compared crosswise.
            const uint8_t* want = &background->Pixels[(y * 640 + x) * 3];
            const uint8_t* got = &shot->rgb[(y * 640 + x) * 3];
            ASSERT_EQ(got[0], want[2]) << x << "," << y;
            ASSERT_EQ(got[1], want[1]) << x << "," << y;
            ASSERT_EQ(got[2], want[0]) << x << "," << y;
        }
}

TEST(ProgramTest, FindsItsBitmapsFromAnotherDirectory) {
    TempDir elsewhere;
    // The working directory is an empty one, so bitmaps looked up relative to it would not be
    // found. The empty standard error shows that no load failed.
    ProcessResult run = RunProcess(Exe, {"--headless", "--frames", "2"}, elsewhere.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

TEST(ProgramTest, BadOptionsGetOneLineNamingThemAndStatus2) {
    struct Case {
        std::vector<std::string> args;
        // Text that must appear somewhere in the message: mostly the option, in some cases the
        // whole rule that was broken, and in the last the path of the missing script.
        std::string named;
    };
    // Several values lie just outside a limit, such as 2147483648, one more than a 32-bit int
    // holds. Others are well formed but do not fit the mode, such as --fps with --headless, or
    // each other, such as --fps with --no-vsync.
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--headless", "--frames", "0"}, "--frames"},
        {{"--headless", "--frames", "12x"}, "--frames"},
        {{"--headless", "--tick-step"}, "--tick-step"},
        {{"--headless", "--pixel-format", "argb"}, "--pixel-format"},
        {{"--headless", "--capture-frames", "1,,2", "--capture", "/tmp"}, "--capture-frames"},
        {{"--window", "--pixel-format", "rgb"}, "--pixel-format needs --headless"},
        {{"--tick-step", "5"}, "--tick-step needs --headless or --input"},
        {{"--window", "--capture-frames", "3"}, "--capture-frames needs --capture"},
        {{"--window", "--headless"}, "--window"},
        {{"--window", "--scale", "0"}, "--scale"},
        {{"--window", "--scale", "17"}, "--scale"},
        {{"--scale-filter", "bilinear"}, "--scale-filter"},
        {{"--integer-scale=yes"}, "--integer-scale"},
        {{"--headless", "--scale", "2"}, "--scale"},
        {{"--headless", "--integer-scale"}, "--integer-scale"},
        {{"--headless", "--no-vsync"}, "--no-vsync"},
        {{"--window", "--fps", "29"}, "--fps"},
        {{"--window", "--fps", "241"}, "--fps"},
        {{"--window", "--fps", "vsync"}, "--fps"},
        {{"--headless", "--fps", "60"}, "--fps"},
        {{"--window", "--fps", "60", "--no-vsync"}, "--fps and --no-vsync"},
        {{"--window", "--display", "-1"}, "--display"},
        {{"--display", "second"}, "--display"},
        {{"--display="}, "--display"},
        {{"--window", "--display", "2147483648"}, "--display"},
        {{"--headless", "--display", "1"}, "--display"},
        {{"--headless", "--input", "/nonexistent/keys.txt"}, "/nonexistent/keys.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        ProcessResult run = RunProcess(Exe, c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
        // Exactly one line end: the message may not be followed by a usage text or a second
        // complaint.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

TEST(ProgramTest, AMalformedKeyScriptIsRejectedWithItsLineNumber) {
    TempDir dir;
    WriteText(dir.File("keys.txt"), "# warm up\n10 -\n5 Left+Jump\n");
    ProcessResult run = RunProcess(Exe, {"--headless", "--input", dir.File("keys.txt")});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("line 3"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Jump"), std::string::npos) << run.err;
}

TEST(ProgramTest, AMissingBackgroundIsReportedAndTheRunStillEnds) {
    TempDir dir;
    // The program is copied next to Test1.BMP alone. The message then names Test2.BMP in that
    // directory, which shows that bitmaps are looked for beside the executable.
    std::filesystem::copy_file(Exe, dir.File("lumaris"));
    std::filesystem::copy_file(std::string(LUMARIS_BIN_DIR) + "/Test1.BMP", dir.File("Test1.BMP"));
    // No --frames is given, so the missing bitmap itself has to end the run. The status is 1,
    // apart from the 2 that bad options get.
    ProcessResult run = RunProcess(dir.File("lumaris"), {"--headless"});
    EXPECT_EQ(run.status, 1);
    std::string message = "Unable to load bitmap " + dir.File("Test2.BMP");
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
}

TEST(ProgramTest, TheSameKeysGiveTheSameRunAndARecordingReplaysIt) {
    TempDir dir;
    // The runs add up to 20 + 15 + 30 + 10 + 25 = 100 frames, the count that both the trace and
    // --verify have to give.
    WriteText(dir.File("keys.txt"), "20 Right+Ctrl\n15 Alt+Down\n30 Shift+Up\n10 -\n25 Left+Ctrl+Alt+Shift\n");
    ProcessResult first = RunProcess(Exe, {"--headless", "--input", dir.File("keys.txt"), "--trace", dir.File("a"),
                                           "--record", dir.File("rec.txt")});
    // The pixel format differs from the first run on purpose: it may change how pixels are stored
    // but nothing in the trace.
    ProcessResult again = RunProcess(
        Exe, {"--headless", "--input", dir.File("keys.txt"), "--trace", dir.File("b"), "--pixel-format", "rgb"});
    ProcessResult replay = RunProcess(Exe, {"--headless", "--input", dir.File("rec.txt"), "--trace", dir.File("c")});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(again.status, 0) << again.err;
    ASSERT_EQ(replay.status, 0) << replay.err;
    std::string trace = ReadText(dir.File("a"));
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 100) << "one line a frame, and the script's end ends it";
    EXPECT_EQ(trace, ReadText(dir.File("b")));
    EXPECT_EQ(trace, ReadText(dir.File("c")));
    // Shows that the keys had an effect, so the equal traces above are not those of runs in which
    // nothing happened.
    EXPECT_NE(trace.find("\"type\":\"TStreak\""), std::string::npos);
    EXPECT_EQ(RunProcess(Exe, {"--verify", dir.File("rec.txt")}).out, dir.File("rec.txt") + ": 100 frames, in step\n");
}

TEST(ProgramTest, EscInAScriptClosesAsAKeyPressWould) {
    TempDir dir;
    WriteText(dir.File("keys.txt"), "5 -\n1 Esc\n100 Right\n");
    ProcessResult run = RunProcess(Exe, {"--headless", "--input", dir.File("keys.txt"), "--trace", dir.File("t")});
    EXPECT_EQ(run.status, 0) << run.err;
    std::string trace = ReadText(dir.File("t"));
    // The key press is a queued message: one more frame runs before it is handled.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 7);
}

#ifndef _WIN32  // POSIX signals, sent to a child started with fork
TEST(ProgramTest, SigtermAndSigintEndTheRunThroughTheNormalShutDown) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        pid_t child = fork();
        if (child == 0) {
            // The frame count is far beyond what can run here, so only the signal ends the
            // program. ExecProgram must not return, or the child would go on as a second copy of
            // the test.
            TestSupport::ExecProgram(Exe, {"--headless", "--frames", "100000000", "--trace", dir.File("t")});
        }
        // The handlers are in place once a frame has run; a loaded machine or
        // an emulator may take a while to get there.
        for (int i = 0; i < 3000 && ReadText(dir.File("t")).empty(); ++i) usleep(10 * 1000);
        kill(child, signal);
        int status = 0;
        waitpid(child, &status, 0);
        // A signal that arrives without a handler in place ends the process directly, and
        // WIFEXITED is then false. Only a return through the program's own exit gives a status to
        // compare.
        ASSERT_TRUE(WIFEXITED(status)) << "killed instead of shutting down";
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}
#endif

TEST(ProgramTest, WritingATraceDoesNotChangeTheRun) {
    TempDir dir;
    // The script lasts 40 + 40 = 80 frames and the picture is taken of the last one, so a
    // difference made anywhere earlier has had time to show.
    WriteText(dir.File("keys.txt"), "40 Ctrl+Alt+Shift+Down\n40 Left+Alt\n");
    for (const char* sub : {"plain", "traced"}) std::filesystem::create_directory(dir.File(sub));
    ProcessResult plain = RunProcess(
        Exe, {"--headless", "--input", dir.File("keys.txt"), "--capture", dir.File("plain"), "--capture-frames", "80"});
    // Both observers are on in this run, the trace and the recording. The captures go to a
    // directory of their own so that the two pictures can be compared byte for byte.
    ProcessResult traced =
        RunProcess(Exe, {"--headless", "--input", dir.File("keys.txt"), "--capture", dir.File("traced"),
                         "--capture-frames", "80", "--trace", dir.File("t"), "--record", dir.File("r")});
    ASSERT_EQ(plain.status, 0);
    ASSERT_EQ(traced.status, 0);
    EXPECT_EQ(ReadText(dir.File("plain/000080.png")), ReadText(dir.File("traced/000080.png")));
}

}  // namespace

namespace {

// The integer field `name` of the first object of `type` on the trace line
// of frame `frame`.
int TraceField(const std::string& trace, int frame, const std::string& type, const std::string& name) {
    // Each search starts where the one before it ended: the frame's line, then the object, then
    // the field. The comma after the number keeps frame 2 from matching frame 20.
    size_t line = trace.find("{\"frame\":" + std::to_string(frame) + ",");
    size_t object = trace.find("\"type\":\"" + type + "\"", line);
    size_t field = trace.find("\"" + name + "\":", object);
    // A search started from npos finds nothing either, so one check after all three is enough.
    // Callers have to rule out -1 before they use the result as a position.
    if (line == std::string::npos || object == std::string::npos || field == std::string::npos) return -1;
    // Skips the name with its two quotes and the colon: for "x" that is 1 + 3 = 4 characters. stoi
    // then reads up to the first character that is not part of the number.
    return std::stoi(trace.substr(field + name.size() + 3));
}

TEST(ProgramTest, AFlaresCentreInTheCaptureIsTheLightAddedToTheBackground) {
    TempDir dir;
    // Alt is held for frame 1 only, so a single flare is set off; frame 2 is both the frame
    // captured and the trace line read.
    WriteText(dir.File("keys.txt"), "1 Alt\n1 -\n");
    ProcessResult run = RunProcess(Exe, {"--headless", "--input", dir.File("keys.txt"), "--trace", dir.File("t"),
                                         "--capture", dir.Path(), "--capture-frames", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string trace = ReadText(dir.File("t"));
    int x = TraceField(trace, 2, "TFlare", "x"), y = TraceField(trace, 2, "TFlare", "y");
    ASSERT_GE(x, 0) << trace;
    // The trace gives the energy after the frame was drawn: 100 when drawn, 8 less afterwards. The
    // picture therefore has to be checked against intensity 100, not 92.
    EXPECT_EQ(TraceField(trace, 2, "TFlare", "energy"), 92) << "drawn once, at 100";
    std::optional<TestSupport::RgbImage> shot = TestSupport::ReadPng(dir.File("000002.png"));
    auto file = Platform::ReadWholeFile(std::string(LUMARIS_BIN_DIR) + "/Test2.BMP");
    ASSERT_TRUE(shot && file);
    std::optional<Platform::DecodedBitmap> background = Platform::DecodeBmp(*file);
    // Intensity 100 at the stamp's centre: red + 398, green and blue + 220.
    size_t at = (size_t(y + 11) * 640 + size_t(x + 20)) * 3;
    const uint8_t* bgr = &background->Pixels[at];
    // Sums stop at 255 instead of wrapping round. Red is full whatever the background, as 398
    // alone is more than 255; green and blue are full from a background of 35 on, and below that
    // show the exact sum, such as 10 + 220 = 230.
    EXPECT_EQ(shot->rgb[at], std::min(255, bgr[2] + 398));
    EXPECT_EQ(shot->rgb[at + 1], std::min(255, bgr[1] + 220));
    EXPECT_EQ(shot->rgb[at + 2], std::min(255, bgr[0] + 220));
}

}  // namespace
