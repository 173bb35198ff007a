// The real window, under a virtual X server when one can be started: the
// program must open, show frames at a steady pace and close cleanly.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "support/GameWorld.h"
#include "support/Process.h"

namespace {

#ifdef LUMARIS_HAVE_SDL
bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }
#endif

TEST(SdlSmokeTest, OpensShowsFramesAndCloses) {
#ifndef LUMARIS_HAVE_SDL
    GTEST_SKIP() << "built without the SDL backend";
#else
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    struct Case {
        const char* name;
        std::vector<std::string> mode;
    };
    for (const Case& c : {Case{"window", {"--window"}}, Case{"full screen", {}}}) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        std::vector<std::string> args{"-a", "-s", "-screen 0 1024x768x24", LUMARIS_EXE};
        args.insert(args.end(), c.mode.begin(), c.mode.end());
        for (const char* extra : {"--frames", "120", "--trace"}) args.push_back(extra);
        args.push_back(dir.File("trace"));
        auto start = std::chrono::steady_clock::now();
        TestSupport::ProcessResult run = TestSupport::RunProcess("/usr/bin/xvfb-run", args);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_EQ(run.status, 0) << run.err;
        std::string trace = TestSupport::ReadText(dir.File("trace"));
        EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 120);
        // Paced to the display's refresh: 120 frames take well over a second.
        EXPECT_GT(seconds, 1.2) << "frames were not paced";
    }
#endif
}

}  // namespace
