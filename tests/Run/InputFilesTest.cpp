// Key scripts that cannot be read, or are too large to be real, are refused
// with the reason before anything runs.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <fstream>

#include "support/GameWorld.h"
#include "support/Process.h"

using TestSupport::ProcessResult;
using TestSupport::RunProcess;
using TestSupport::TempDir;

namespace {

using TestSupport::Exe;

#ifdef _WIN32
void Deadline() {}  // nothing runs in a child there: ctest's timeout stands in
#else
void Deadline() { alarm(60); }
#endif

TEST(InputFilesTest, AKeyScriptThatCannotBeReadIsRefusedWithTheReason) {
    TempDir dir;
    std::ofstream(dir.File("huge"), std::ios::binary) << std::string((16 << 20) + 1, '\n');
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
#ifdef _WIN32
        {dir.Path(), "Permission denied"},  // the C runtime's reason there
#else
        {dir.Path(), "Is a directory"},
#endif
        {dir.File("missing"), "No such file or directory"},
#ifndef _WIN32  // devices of the kernel
        {"/proc/self/mem", "Input/output error"},
        {"/dev/zero", "larger than 16 MiB, the most a key script may be"},
#endif
        {dir.File("huge"), "larger than 16 MiB, the most a key script may be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ProcessResult run = RunProcess(Exe, {"--headless", "--input", c.path, "--trace", dir.File("t")}, {}, Deadline);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "lumaris: cannot read " + c.path + ": " + c.reason + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir.File("t"))) << "refused before anything ran";
    }
}

TEST(InputFilesTest, ABadOptionValueIsQuotedShortAndVisible) {
#ifdef _WIN32
    const size_t digits = 30000;  // a Windows command line holds at most 32767 characters
#else
    const size_t digits = 100000;
#endif
    ProcessResult run = RunProcess(Exe, {"--headless", "--frames", std::string(digits, '9') + "\x1b"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "lumaris: bad value '" + std::string(40, '9') + "' (the first 40 of " +
                           std::to_string(digits + 1) + " bytes) for option --frames\n");
}

TEST(InputFilesTest, TheHelpSaysAnUnboundedHeadlessRunNeverEnds) {
    ProcessResult run = RunProcess(Exe, {"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("without\n                        --frames or --input the run never ends"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("16 MiB"), std::string::npos);
}

}  // namespace
