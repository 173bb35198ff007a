// PrintScreen's pictures: where they go, that each press gives its own file
// even when two games save at the same second, and that a failed one leaves
// nothing and lets the game go on.
#include <gtest/gtest.h>

// The page has no threads: these run in the native and Windows builds.
#ifndef __EMSCRIPTEN__
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "Host/Host.h"
#include "Platform/Screenshot.h"
#include "support/Files.h"
#include "support/PngReader.h"

namespace {

namespace fs = std::filesystem;
using Platform::ScreenshotPath;

// 2026-12-18 12:34:56 local time.
std::time_t Stamp() {
    std::tm when{};
    when.tm_year = 126, when.tm_mon = 11, when.tm_mday = 18, when.tm_hour = 12, when.tm_min = 34, when.tm_sec = 56;
    when.tm_isdst = -1;
    return std::mktime(&when);
}

// A small frame whose colour tells the pictures apart.
struct Frame {
    explicit Frame(uint8_t shade) : bytes(8 * 4 * 3, shade) {}
    Platform::DisplayFrame Shown() const {
        Platform::DisplayFrame frame;
        frame.pixels = bytes.data();
        frame.width = 8;
        frame.height = 4;
        frame.pitch = 24;
        return frame;
    }
    std::vector<uint8_t> bytes;
};

std::set<std::string> PicturesIn(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind("lumaris-", 0) == 0) names.insert(entry.path().string());
    return names;
}

// Named by the second it was taken in, local time; the next of that second
// gets a counter, and the file holds the frame whole.
TEST(ScreenshotTest, EachPictureOfASecondGetsTheFirstFreeNameAndTheWholeFrame) {
    TestSupport::TempDir dir;
    EXPECT_EQ(ScreenshotPath(dir.Path(), Stamp()),
              Platform::Utf8Of(fs::path(dir.Path()) / "lumaris-20261218-123456.png"));
    Frame first(0x30), second(0x90);
    second.bytes[5] = 0x11;  // red of the second pixel
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Platform::SaveScreenshot(Platform::ScreenshotOf(first.Shown(), 1, dir.Path(), Stamp())));
    EXPECT_TRUE(Platform::SaveScreenshot(Platform::ScreenshotOf(second.Shown(), 2, dir.Path(), Stamp())));
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string secondPath = ScreenshotPath(dir.Path(), Stamp(), 2);
    EXPECT_EQ(secondPath, Platform::Utf8Of(fs::path(dir.Path()) / "lumaris-20261218-123456-2.png"));
    EXPECT_NE(out.find("lumaris: screenshot of frame 2 saved to " + secondPath + "\n"), std::string::npos) << out;
    EXPECT_EQ(PicturesIn(dir.Path()).size(), 2u);
    std::optional<TestSupport::RgbImage> png = TestSupport::ReadPng(secondPath);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 8);
    EXPECT_EQ(png->height, 4);
    // The frame's bytes are blue, green, red: the picture is red, green, blue.
    std::vector<uint8_t> want(second.bytes);
    std::swap(want[3], want[5]);
    EXPECT_EQ(png->rgb, want);
}

#ifndef _WIN32
// Forks, links and file size limits: POSIX only.
// Saves `count` pictures of that shade in a child process, all of one
// second; its exit status, 0 when every one was saved.
pid_t SaveInChild(const std::string& dir, uint8_t shade, int count, const std::string& out) {
    pid_t child = fork();
    if (child == 0) {
        alarm(60);
        freopen(out.c_str(), "w", stdout);
        Frame frame(shade);
        int saved = 0;
        for (int i = 0; i < count; ++i)
            saved += Platform::SaveScreenshot(Platform::ScreenshotOf(frame.Shown(), i + 1, dir, Stamp()));
        _exit(saved == count ? 0 : 1);
    }
    return child;
}

int Wait(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(ScreenshotTest, TwoGamesSavingAtOnceEachKeepEveryPicture) {
    TestSupport::TempDir dir;
    pid_t a = SaveInChild(dir.Path(), 0x20, 5, dir.File("a.out"));
    pid_t b = SaveInChild(dir.Path(), 0xD0, 5, dir.File("b.out"));
    EXPECT_EQ(Wait(a), 0);
    EXPECT_EQ(Wait(b), 0);
    std::set<std::string> said;
    for (const char* out : {"a.out", "b.out"}) {
        std::istringstream lines(TestSupport::ReadText(dir.File(out)));
        for (std::string line; std::getline(lines, line);) said.insert(line.substr(line.find(" saved to ") + 10));
    }
    EXPECT_EQ(said.size(), 10u) << "no name said twice";
    EXPECT_EQ(PicturesIn(dir.Path()), said);
    size_t dark = 0;
    for (const std::string& path : said) {
        std::optional<TestSupport::RgbImage> png = TestSupport::ReadPng(path);
        ASSERT_TRUE(png) << path;
        dark += png->rgb.at(0) == 0x20;
    }
    EXPECT_EQ(dark, 5u) << "each game's five pictures are its own";
}

TEST(ScreenshotTest, ALinkPlantedUnderTheNameIsNotFollowed) {
    TestSupport::TempDir dir;
    std::ofstream(dir.File("victim")) << "keep";
    fs::create_symlink(dir.File("victim"), ScreenshotPath(dir.Path(), Stamp()));
    fs::create_symlink(dir.File("nowhere"), ScreenshotPath(dir.Path(), Stamp(), 2));
    Frame frame(0x40);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Platform::SaveScreenshot(Platform::ScreenshotOf(frame.Shown(), 7, dir.Path(), Stamp())));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "lumaris: screenshot of frame 7 saved to " + ScreenshotPath(dir.Path(), Stamp(), 3) + "\n");
    EXPECT_EQ(TestSupport::ReadText(dir.File("victim")), "keep");
    EXPECT_FALSE(fs::exists(dir.File("nowhere")));
}

TEST(ScreenshotTest, APictureThatCannotBeWrittenWholeLeavesNothingAndTheGameGoesOn) {
    TestSupport::TempDir dir;
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);  // standard error, out of the limit's reach
    pid_t child = fork();
    if (child == 0) {
        alarm(60);
        dup2(ends[1], 2);
        signal(SIGXFSZ, SIG_IGN);  // as the program does from its start
        struct rlimit limit {
            20, 20
        };
        setrlimit(RLIMIT_FSIZE, &limit);
        Frame frame(0x60);
        Platform::ScreenshotWriter writer(dir.Path());
        for (uint64_t n = 1; n <= 3; ++n) writer.Take(frame.Shown(), n);
        writer.Drain();
        _exit(0);
    }
    close(ends[1]);
    EXPECT_EQ(Wait(child), 0) << "not killed by the size limit";
    std::string err;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) err.append(buffer, static_cast<size_t>(n));
    close(ends[0]);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3) << err;
    EXPECT_NE(err.find("lumaris: cannot save the screenshot "), std::string::npos) << err;
    EXPECT_NE(err.find(": File too large\n"), std::string::npos) << err;
    EXPECT_TRUE(PicturesIn(dir.Path()).empty()) << "no picture cut short is left";
}

#endif

TEST(ScreenshotTest, EveryPressOfABurstGivesAPictureSavedBeforeTheGameEnds) {
    TestSupport::TempDir dir;
    Frame frame(0x80);
    const size_t presses = Platform::ScreenshotWriter::MaxWaiting;
    testing::internal::CaptureStdout();
    {
        Platform::ScreenshotWriter writer(dir.Path());
        for (uint64_t n = 1; n <= presses; ++n) EXPECT_TRUE(writer.Take(frame.Shown(), n));
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(PicturesIn(dir.Path()).size(), presses) << "saved before the writer is gone";
    EXPECT_EQ(static_cast<size_t>(std::count(out.begin(), out.end(), '\n')), presses);
    EXPECT_NE(out.find("lumaris: screenshot of frame 1 saved to "), std::string::npos);
}

// A screen of noise, slow to compress: presses in a burst outrun the writer.
TEST(ScreenshotTest, APressBeyondTheWaitingPicturesIsRefusedWithAMessage) {
    TestSupport::TempDir dir;
    std::vector<uint8_t> noise(320 * 240 * 3);
    uint32_t state = 12345;
    for (uint8_t& byte : noise) byte = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
    Platform::DisplayFrame frame;
    frame.pixels = noise.data();
    frame.width = 320;
    frame.height = 240;
    frame.pitch = 320 * 3;
    const size_t presses = 2 * Platform::ScreenshotWriter::MaxWaiting;
    size_t taken = 0;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
        Platform::ScreenshotWriter writer(dir.Path());
        for (uint64_t n = 1; n <= presses; ++n) taken += writer.Take(frame, n);
    }
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_LT(taken, presses);
    EXPECT_GE(taken, Platform::ScreenshotWriter::MaxWaiting);
    EXPECT_EQ(PicturesIn(dir.Path()).size(), taken) << "every picture taken is saved";
    EXPECT_EQ(static_cast<size_t>(std::count(err.begin(), err.end(), '\n')), presses - taken) << err;
    EXPECT_NE(err.find("lumaris: screenshot of frame " + std::to_string(presses) + " not taken: "), std::string::npos)
        << err;
}

}  // namespace
#endif
