// The benchmark mode: its built-in fight keeps the table nearly full, its figures
// are the nearest-rank median and 99th percentile, and the program prints
// them on one line.
#include <gtest/gtest.h>
#include <signal.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "Run/Benchmark.h"
#include "support/GameWorld.h"
#include "support/Process.h"

namespace {

// Sums the occupied slots after every frame from the given one on.
class SlotWatcher final : public MainUnt7::FrameObserver {
public:
    // Counting starts at frame from itself: 150 in a run of 1500 leaves frames 150 to 1500, which
    // are 1351 frames.
    explicit SlotWatcher(uint32_t from) : from_(from) {}
    void FrameBegin(uint32_t) override {}
    void FrameEnd(uint32_t frame) override {
        // Earlier frames are left out because the table is still filling then and would pull the
        // average down.
        if (frame < from_) return;
        int used = 0;
        // Slots are numbered from 1 and the last one is MaxActors itself, hence the inclusive
        // bound. Each comparison adds 0 or 1.
        for (int slot = 1; slot <= Subunit7::MaxActors; ++slot) used += Subunit7::Actors[slot] != nullptr;
        total += used;
        const Subunit7::TActor* first = Subunit7::Actors[1];
        // Overwritten at every counted frame, so after the run it tells only whether slot 1 held a
        // Kind 3 or 4 actor at the end of the last frame. An empty slot counts as not alive.
        shipAlive = first != nullptr && (first->Kind == 3 || first->Kind == 4);
        ++frames;
    }
    // A sum over all counted frames, not an average: the test compares it with a multiple of
    // frames and so needs no division.
    long total = 0;
    bool shipAlive = false;
    int frames = 0;

private:
    uint32_t from_;
};

TEST(BenchmarkTest, TheHeavyFightKeepsTheTableNearlyFull) {
    TestSupport::TempDir dir;
    // The bitmaps go into the directory of the path that RunProgram is given as the program's own.
    // No file named lumaris is needed there.
    for (const char* name : {"Test1.BMP", "Test2.BMP"})
        std::filesystem::copy_file(std::string(LUMARIS_BIN_DIR) + "/" + name, dir.File(name));
    Run::Options options;
    options.display = Run::DisplayMode::Headless;
    options.frames = 1500;
    Run::KeyScript heavy = Run::HeavyScript(1500);
    EXPECT_EQ(heavy.TotalFrames(), 1500u);
    Platform::HeadlessBackend backend(TestSupport::QuietOptions());
    SlotWatcher watcher(150);
    // The actor table is global to the process, so it is reset before the run and again after it.
    // Otherwise actors left by another test would count here, or this fight's actors would leak
    // into the next test.
    TestSupport::ResetScene();
    EXPECT_EQ(Run::RunProgram(options, &heavy, {&backend, &backend}, dir.File("lumaris"), &watcher), 0);
    // Pins that the watcher really ran. With no counted frames the sum below would be 0 >= 0 and
    // pass. At 1351 frames the sum has to reach 90 * 1351 = 121590.
    EXPECT_EQ(watcher.frames, 1351);
    // Nine slots in ten on average: the streaks' chains come and go.
    EXPECT_GE(watcher.total, 90L * watcher.frames);
    EXPECT_EQ(watcher.shipAlive, true) << "the ship lives on";
    TestSupport::ResetScene();
}

// The benchmark's fight: the enemy and a full table at the end of every frame,
// the enemy's blit and every light drawn, whatever the keys do.
TEST(BenchmarkTest, TheBenchmarkFightKeepsTheEnemyAndAFullTable) {
    struct Watcher final : MainUnt7::FrameObserver {
        void FrameBegin(uint32_t) override {}
        void FrameEnd(uint32_t) override {
            int used = 0;
            for (int slot = 1; slot <= Subunit7::MaxActors; ++slot) used += Subunit7::Actors[slot] != nullptr;
            const Subunit7::TActor* enemy = Subunit7::Actors[2];
            // Adds 1 only for a frame whose every slot is taken. One empty slot in one frame
            // leaves full below frames, and the test fails.
            full += used == Subunit7::MaxActors;
            enemyAlive += enemy != nullptr && enemy->Kind == 5 && enemy->Energy > 0;
            ++frames;
        }
        int frames = 0, full = 0, enemyAlive = 0;
    } watcher;
    TestSupport::TempDir dir;
    for (const char* name : {"Test1.BMP", "Test2.BMP"})
        std::filesystem::copy_file(std::string(LUMARIS_BIN_DIR) + "/" + name, dir.File(name));
    Run::Options options;
    options.display = Run::DisplayMode::Headless;
    options.frames = 300;
    Run::KeyScript heavy = Run::HeavyScript(300);
    Platform::HeadlessBackend backend(TestSupport::QuietOptions());
    // The fight is the observer that the program calls, and it passes the calls on to the watcher.
    // The count of 300 frames below would fail if it kept them to itself.
    Run::HeavyFight fight(watcher);
    TestSupport::ResetScene();
    EXPECT_EQ(Run::RunProgram(options, &heavy, {&backend, &backend}, dir.File("lumaris"), &fight), 0);
    EXPECT_EQ(watcher.frames, 300);
    // Unlike the test above there is no warm-up: even frame 1 has to end with a full table.
    EXPECT_EQ(watcher.full, 300);
    EXPECT_EQ(watcher.enemyAlive, 300);
    TestSupport::ResetScene();
}

TEST(BenchmarkTest, FiguresAreNearestRankQuantiles) {
    std::vector<double> times;
    // Pushed longest first, so figures taken by position without regard to size would come out
    // wrong.
    for (int n = 200; n >= 1; --n) times.push_back(n / 1000.0);  // 1 .. 200 ms, unsorted
    // The second argument is the length of the whole run in seconds: 200 frames in 2.0 s make the
    // 100.0 frames/s of the line below. By nearest rank the median is the 100th shortest time, 100
    // ms, and the 99th percentile is number 0.99 * 200 = 198, so 198 ms.
    Run::BenchmarkFigures figures = Run::FiguresOf(times, 2.0);
    EXPECT_EQ(figures.frames, 200u);
    EXPECT_DOUBLE_EQ(figures.medianMs, 100);
    EXPECT_DOUBLE_EQ(figures.p99Ms, 198);
    EXPECT_EQ(Run::BenchmarkLine(figures),
              "lumaris benchmark: 200 frames in 2.000 s, 100.0 frames/s, frame time median 100.000 ms, "
              "99th percentile 198.000 ms");
    // A run without frames in zero seconds must still yield figures.
    EXPECT_EQ(Run::FiguresOf(Run::FrameTimes(), 0).frames, 0u);
    // Kept in fixed buckets: microseconds for short frames, milliseconds for
    // long ones, and the longest time beyond those.
    struct Case {
        std::vector<double> times;
        double medianMs, p99Ms;
    };
    // Times are in seconds, figures in milliseconds. Of three times the median is the second and
    // the 99th percentile the third. In the second case 70.4 ms is reported as 70, the whole
    // millisecond. In the third the median is really 70 s, but it lies beyond the buckets, so the
    // longest time, 99500 ms, stands in for it.
    for (const Case& c : {Case{{0.000123, 0.000124, 0.000124}, 0.124, 0.124}, Case{{0.0654, 0.0700, 0.0704}, 70, 70},
                          Case{{0.001, 70.0, 99.5}, 99500, 99500}}) {
        const Run::BenchmarkFigures f = Run::FiguresOf(c.times, 1.0);
        EXPECT_NEAR(f.medianMs, c.medianMs, 1e-9) << c.times[0];
        EXPECT_NEAR(f.p99Ms, c.p99Ms, 1e-9) << c.times[0];
    }
}

TEST(BenchmarkTest, TheProgramPrintsOneLine) {
    TestSupport::TempDir dir;
    // 30 and 20 frames: without --frames the script's own length, 50, sets the length of the run.
    std::ofstream(dir.File("keys"), std::ios::binary) << "30 Ctrl+Alt\n20 -\n";
    const std::regex line(
        "lumaris benchmark: (\\d+) frames in [0-9.]+ s, [0-9.]+ frames/s, frame time median [0-9.]+ ms, "
        "99th percentile [0-9.]+ ms\n");
    struct Case {
        std::vector<std::string> args;
        const char* frames;
    };
    for (const Case& c :
         {Case{{"--benchmark", "--frames", "40"}, "40"}, Case{{"--benchmark", "--input", dir.File("keys")}, "50"}}) {
        TestSupport::ProcessResult run = TestSupport::RunProcess(LUMARIS_EXE, c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        std::smatch match;
        // The whole output has to match, final newline included, so a second line or stray text
        // fails. The assertion also guards match[1] below, which holds the frame count.
        ASSERT_TRUE(std::regex_match(run.out, match, line)) << run.out;
        EXPECT_EQ(match[1], c.frames);
    }
    TestSupport::ProcessResult clash = TestSupport::RunProcess(LUMARIS_EXE, {"--benchmark", "--window"});
    EXPECT_EQ(clash.status, 2);
    EXPECT_NE(clash.err.find("--benchmark"), std::string::npos);
}

#ifndef _WIN32  // fork, an address-space limit and SIGINT
TEST(BenchmarkTest, TheLongestRunStartsAtOnceInLittleMemoryAndStopsOnSigint) {
    TestSupport::TempDir dir;
    pid_t child = fork();
    if (child == 0) {
        // A pending alarm survives exec, so a program that hangs is killed after 60 s and the
        // waitpid below still returns.
        alarm(60);
#ifndef __SANITIZE_ADDRESS__  // its shadow memory needs far more address space
        // Far below what the fight's keys for every frame would take.
        struct rlimit memory {
            size_t{1} << 30, size_t{1} << 30
        };
        // The limit of 1 GiB also carries over exec. At two bytes a frame, the keys of 4294967295
        // frames would take about 8 GiB.
        setrlimit(RLIMIT_AS, &memory);
#endif
        freopen(dir.File("out").c_str(), "w", stdout);
        TestSupport::ExecProgram(LUMARIS_EXE, {"--benchmark", "--frames", "4294967295", "--trace", dir.File("t")});
    }
    bool started = false;
    for (int i = 0; i < 3000 && !started; ++i) {
        // A line feed in the trace means that one frame's line is complete. The loop looks up to
        // 3000 times, 10 ms apart, which gives the 30 s named in the message below.
        started = TestSupport::ReadText(dir.File("t")).find('\n') != std::string::npos;
        if (!started) usleep(10 * 1000);
    }
    kill(child, SIGINT);
    int status = 0;
    // The child is signalled and reaped before the first assertion, so a failing test leaves no
    // process behind.
    waitpid(child, &status, 0);
    ASSERT_TRUE(started) << "no frame within 30 s";
    ASSERT_TRUE(WIFEXITED(status)) << "died by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Comparing rfind from position 0 with 0 asks whether the output starts with this text: an
    // interrupted run still prints its figures.
    EXPECT_EQ(TestSupport::ReadText(dir.File("out")).rfind("lumaris benchmark: ", 0), 0u);
}
#endif

}  // namespace
