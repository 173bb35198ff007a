// Display faults by the thousand, with the scene busy: the program must go
// on, end when its script ends, hold no lock and leak nothing.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#endif

#include <filesystem>
#include <fstream>
#include <random>

#include "Platform/Gdi.h"
#include "Run/Program.h"
#include "support/GameWorld.h"
#include "support/Process.h"

using namespace DDraw;

namespace {

// Plays StormFrames frames on a headless backend inside the test process while a fault plan or an
// allocation hook makes calls fail again and again. RunStorm sets up the run, checks what is left
// over after it and returns a StormResult, which ExpectTheSceneWentOn judges by the Watcher's
// counts and the trace's last line. The actors and the hook are globals, so the scene is reset
// before and after a run. The soak works differently: it runs the executable as a child process on
// a short and a long script and compares the peak memory of the two.
constexpr int StormFrames = LUMARIS_STORM_FRAMES;

// Checks the lock at every frame's end and counts the objects in play.
struct Watcher : MainUnt7::FrameObserver {
    int frames = 0;
    int completed = 0;  // frames that no error cut short
    int lockedAtEnd = 0;
    int busiest = 0;
    void FrameBegin(uint32_t) override { ++frames; }
    void FrameEnd(uint32_t) override {
        ++completed;
        if (MainUnt7::Basic->Locked || MainUnt7::Basic->BackBuffer()->IsLocked()) ++lockedAtEnd;
        int objects = 0;
        // Slots count from 1 up to and including MaxActors; adding the comparison's bool adds 1
        // for a slot in use.
        for (int slot = 1; slot <= Subunit7::MaxActors; ++slot) objects += Subunit7::Actors[slot] != nullptr;
        busiest = std::max(busiest, objects);
    }
};

struct StormResult {
    // No test expects -1, so a result that was not filled in cannot pass.
    int status = -1;
    Watcher watcher;
    std::string lastTraceLine;
};

StormResult RunStorm(const std::function<void(FaultPlan&)>& faults, std::function<bool()> allocationFails = {}) {
    TestSupport::TempDir dir;
    // The run gets dir.File("lumaris") as its program path, so the bitmaps are put beside that
    // name.
    for (const char* name : {"Test1.BMP", "Test2.BMP"})
        std::filesystem::copy_file(std::string(LUMARIS_BIN_DIR) + "/" + name, dir.File(name));
    std::string error;
    std::optional<Run::KeyScript> script =
        Run::KeyScript::Parse(std::to_string(StormFrames) + " Ctrl+Alt+Shift+Up\n", error);
    Run::Options options;
    options.display = Run::DisplayMode::Headless;
    options.traceFile = dir.File("trace");
    Platform::HeadlessBackend backend(TestSupport::QuietOptions());
    faults(*backend.Faults());
    TestSupport::ResetScene();
    // Assigned in each run: the default, an empty function, replaces a hook left by an earlier
    // storm.
    Subunit7::ActorAllocationFails = std::move(allocationFails);
    // Bitmaps are compared with the count before the run, while DirectDraw objects and device
    // contexts must come down to zero.
    int bitmaps = Platform::LiveGdiBitmaps();
    StormResult result;
    result.status = Run::RunProgram(options, &*script, {&backend, &backend}, dir.File("lumaris"), &result.watcher);
    TestSupport::ResetScene();
    EXPECT_EQ(DDraw::LiveDirectDrawObjects(), 0);
    EXPECT_EQ(Platform::LiveGdiBitmaps(), bitmaps);
    EXPECT_EQ(Platform::LiveGdiDCs(), 0);
    EXPECT_FALSE(backend.DisplayOpen());
    std::ifstream trace(dir.File("trace"));
    // Each line overwrites the one before, so the last stays; an empty trace leaves an empty
    // string.
    for (std::string line; std::getline(trace, line);) result.lastTraceLine = line;
    return result;
}

void ExpectTheSceneWentOn(const StormResult& storm) {
    EXPECT_EQ(storm.watcher.frames, StormFrames);
    // Faults may cut frames short, but fewer than a tenth: of 1000 frames at least 901 must reach
    // FrameEnd.
    EXPECT_GT(storm.watcher.completed, StormFrames * 9 / 10);
    EXPECT_EQ(storm.watcher.lockedAtEnd, 0);
    EXPECT_GT(storm.watcher.busiest, 50) << "the scene was busy";
    // rfind from position 0 tests the start of the line only. The comma ends the number, so frame
    // 100 does not match 1000.
    EXPECT_EQ(storm.lastTraceLine.rfind("{\"frame\":" + std::to_string(StormFrames) + ",", 0), 0u);
}

TEST(StormTest, EveryThirdBlitStillDrawing) {
    StormResult storm = RunStorm([](FaultPlan& f) { f.Add({DDCall::BltFast, 3, 3, 1, DDERR_WASSTILLDRAWING}); });
    EXPECT_EQ(storm.status, 0);
    ExpectTheSceneWentOn(storm);
}

TEST(StormTest, ALossEvery50FramesWithFiveFailedRestores) {
    StormResult storm = RunStorm([](FaultPlan& f) { f.Add({DDCall::Flip, 50, 50, 1, DD_OK, true, 5}); });
    EXPECT_EQ(storm.status, 0);
    ExpectTheSceneWentOn(storm);
}

TEST(StormTest, GetDCFailingDuringReloads) {
    // A loss every 40 flips; every other reload's device context fails.
    StormResult storm = RunStorm([](FaultPlan& f) {
        f.Add({DDCall::Flip, 40, 40, 1, DD_OK, true, 0});
        f.Add({DDCall::GetDC, 4, 4, 1, DDERR_GENERIC});
    });
    // The other storms expect 0: here the run also reaches its last frame, but its exit status
    // must tell of the errors.
    EXPECT_EQ(storm.status, 1) << "the reload errors were reported";
    ExpectTheSceneWentOn(storm);
}

TEST(StormTest, EverySeventhObjectFindsNoMemory) {
    int allocations = 0;
    // Counting before the test refuses calls 7, 14, 21 and so on. The counter is captured by
    // reference so that it can be read after the run; 1001 calls mean 143 refusals.
    StormResult storm = RunStorm([](FaultPlan&) {}, [&] { return ++allocations % 7 == 0; });
    EXPECT_EQ(storm.status, 0);
    ExpectTheSceneWentOn(storm);
    EXPECT_GT(allocations, 1000);
}

// --- the soak ----------------------------------------------------------------

// A random but fixed key script: runs of 1 to 40 frames of any keys.
std::string RandomScript(uint64_t frames) {
    // The standard fixes this generator's sequence, and plain remainders keep the script the same
    // with every library. The fixed seed also makes a shorter script the beginning of a longer
    // one, except for its last, clipped run.
    std::mt19937 random(20261218);
    const char* keys[] = {"Left", "Right", "Up", "Down", "Ctrl", "Alt", "Shift"};
    std::string script;
    for (uint64_t done = 0; done < frames;) {
        // The last run is cut to what is left, so the lengths add up to exactly `frames`: with 90
        // of 100 done, a draw of 25 gives 10.
        uint64_t run = std::min<uint64_t>(1 + random() % 40, frames - done);
        std::string held;
        for (const char* key : keys)
            if (random() % 3 == 0) {
                if (!held.empty()) held += '+';
                held += key;
            }
        script += std::to_string(run) + " " + (held.empty() ? "-" : held) + "\n";
        done += run;
    }
    return script;
}

// Peak resident size in KiB of the executable running the script.
long PeakResidentKiB(const std::string& scriptPath) {
#ifdef _WIN32
    const std::string out = TestSupport::ProcessOutputPath("out"), err = TestSupport::ProcessOutputPath("err");
    TestSupport::WindowsRun run =
        TestSupport::RunWindowsProcess(LUMARIS_EXE, {"--headless", "--input", scriptPath}, {}, out, err);
    EXPECT_EQ(run.exitCode, 0) << TestSupport::ReadText(err);
    return run.peakKiB;
#else
    pid_t child = fork();
    if (child == 0) {
        // Under AddressSanitizer freed memory waits in a quarantine of up to
        // 256 MiB; keep it small so the resident size shows real growth.
        const char* asan = std::getenv("ASAN_OPTIONS");
        // Appended last, so that it overrides a quarantine size the caller has already set.
        std::string options = std::string(asan != nullptr ? asan : "") + ":quarantine_size_mb=2";
        setenv("ASAN_OPTIONS", options.c_str(), 1);
        TestSupport::ExecProgram(LUMARIS_EXE, {"--headless", "--input", scriptPath});
    }
    int status = 0;
    struct rusage usage {};
    // wait4 gives the usage of this one child. A figure for all children together would keep the
    // largest so far and hide the difference between the runs.
    wait4(child, &status, 0, &usage);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    return usage.ru_maxrss;
#endif
}

TEST(SoakTest, MemoryStaysFlatOverALongRun) {
    TestSupport::TempDir dir;
    std::ofstream(dir.File("short.txt"), std::ios::binary) << RandomScript(LUMARIS_SOAK_EARLY_FRAMES);
    std::ofstream(dir.File("long.txt"), std::ios::binary) << RandomScript(LUMARIS_SOAK_FRAMES);
    long early = PeakResidentKiB(dir.File("short.txt"));
    long late = PeakResidentKiB(dir.File("long.txt"));
    // The short run is the baseline for start-up costs; the long one may exceed it by less than 4
    // MiB, so 30000 KiB allows up to 34095.
    EXPECT_LT(late, early + 4 * 1024) << "peak resident size grew from " << early << " KiB to " << late << " KiB";
}

}  // namespace
