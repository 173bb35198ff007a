// The Windows program is built for the desktop (no console of its own);
// started from a console it still writes there. Wine shows consoles only with
// a display: these run in the window test, under a virtual X server.
#ifdef _WIN32
#include <gtest/gtest.h>

#include "support/Process.h"

namespace {

using TestSupport::Exe;
using TestSupport::RunInNewConsole;

TEST(ConsoleOnDisplayTest, OutputAndErrorsReachTheStartingConsole) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string shown;
    };
    const Case cases[] = {
        {{"--version"}, 0, "lumaris " LUMARIS_VERSION "\n"},
        {{"--frames", "x"}, 2, "lumaris: bad value 'x' for option --frames\n"},
    };
    for (const Case& c : cases) {
        TestSupport::ConsoleRun run = RunInNewConsole(Exe, c.args);
        EXPECT_EQ(run.exitCode, c.status) << c.args[0];
        EXPECT_EQ(run.text, c.shown) << c.args[0];
    }
}

TEST(ConsoleOnDisplayTest, HelpFillsTheConsole) {
    TestSupport::ConsoleRun run = RunInNewConsole(Exe, {"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.text.rfind("Usage: lumaris [options]\n", 0), 0u) << run.text;
    EXPECT_NE(run.text.find("  --version             print the version and exit\n"), std::string::npos) << run.text;
}

}  // namespace
#endif
