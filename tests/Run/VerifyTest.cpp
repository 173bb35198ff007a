// Checked recordings as a user meets them: the one line and the exit status
// of a replay that leaves its course, and --verify.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "support/GameWorld.h"
#include "support/Process.h"

using TestSupport::ProcessResult;
using TestSupport::ReadText;
using TestSupport::RunProcess;
using TestSupport::TempDir;

namespace {

// Runs the executable by its command line and compares its exit status, output and error text.
// Recorded plays a key script headless and keeps the recording's lines; Edited writes a copy with
// one line changed, for the tests to replay or verify. The statuses expected are 0 for a recording
// in step, 1 for one that cannot be checked, 2 for bad options or an unreadable file, and 3 for
// one out of step.
const std::string Exe = LUMARIS_EXE;

// A recording of varied keys, and its lines.
struct Recorded {
    TempDir dir;
    std::vector<std::string> lines;

    // A constructor cannot use the ASSERT macros, which return from the function, so a failed
    // recording is only noted here and the test goes on.
    Recorded() {
        std::ofstream(dir.File("keys")) << "20 Right+Ctrl\n15 Alt+Down\n70 Shift+Up\n10 -\n25 Left+Ctrl+Alt+Shift\n";
        ProcessResult made = RunProcess(Exe, {"--headless", "--input", dir.File("keys"), "--record", dir.File("rec")});
        EXPECT_EQ(made.status, 0) << made.err;
        std::istringstream text(ReadText(dir.File("rec")));
        for (std::string line; std::getline(text, line);) lines.push_back(line);
    }
    // The recording with line n replaced, written as `name`.
    std::string Edited(size_t n, const std::string& line, const std::string& name) {
        std::ofstream out(dir.File(name));
        for (size_t i = 0; i < lines.size(); ++i) out << (i == n ? line : lines[i]) << "\n";
        return dir.File(name);
    }
};

TEST(VerifyTest, ARecordingIsInStepAndAnEditedOneIsRefusedAtTheFrameItLeavesItsCourse) {
    Recorded recorded;
    ProcessResult verify = RunProcess(Exe, {"--verify", recorded.dir.File("rec")});
    EXPECT_EQ(verify.status, 0) << verify.err;
    // The script's runs add up: 20 + 15 + 70 + 10 + 25 = 140.
    EXPECT_EQ(verify.out, recorded.dir.File("rec") + ": 140 frames, in step\n");

    // Lines: 20 Right+Ctrl, 15 Alt+Down, 60 Up+Shift (frames 36 to 95) ...
    ASSERT_EQ(recorded.lines[3].rfind("60 Up+Shift @560+16 =", 0), 0u) << recorded.lines[3];
    // The line ends in its digest, 16 hexadecimal digits.
    const std::string wanted = recorded.lines[3].substr(recorded.lines[3].size() - 16);
    // Only the key changes; the old digest stays. The run goes astray from frame 36, but the
    // mismatch is reported at the line's last frame, 20 + 15 + 60 = 95.
    const std::string edited = recorded.Edited(3, "60 Down+Shift @560+16 =" + wanted, "edited");
    // The digest the edited run reaches is not known beforehand, so a pattern stands for it.
    // regex_match must cover the whole error text, so one extra line would fail.
    const std::regex message(
        "lumaris: replay out of step at frame 95: the scene's state digest is [0-9a-f]{16}, "
        "the recording has " +
        wanted + "\n");
    ProcessResult replay = RunProcess(Exe, {"--headless", "--input", edited, "--trace", recorded.dir.File("t")});
    EXPECT_EQ(replay.status, 3);
    EXPECT_TRUE(std::regex_match(replay.err, message)) << replay.err;
    const std::string trace = ReadText(recorded.dir.File("t"));
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 95) << "the run ends there";

    ProcessResult verifyEdited = RunProcess(Exe, {"--verify", edited});
    EXPECT_EQ(verifyEdited.status, 3);
    // With --verify the verdict goes to standard output, where the replay above used standard
    // error.
    EXPECT_EQ(verifyEdited.out.rfind(edited + ": out of step at frame 95: the scene's state digest is ", 0), 0u)
        << verifyEdited.out;
    EXPECT_EQ(verifyEdited.err, "");
}

TEST(VerifyTest, AChangedBitmapHeaderIsRefusedBeforeTheFirstFrame) {
    Recorded recorded;
    const std::string& header = recorded.lines[0];
    // 8 is the length of "bitmaps ", so this is the index of the hash's first digit.
    const size_t sha = header.find("bitmaps ") + 8;
    std::string changed = header;
    // Picks a digit that differs from the old one whatever it was, and is still hexadecimal, so
    // the header keeps its form.
    changed[sha] = changed[sha] == 'a' ? 'b' : 'a';
    const std::string edited = recorded.Edited(0, changed, "edited");
    ProcessResult replay = RunProcess(Exe, {"--headless", "--input", edited, "--trace", recorded.dir.File("t")});
    EXPECT_EQ(replay.status, 3);
    // The hash computed now comes first, the recorded one second; SHA-256 takes 64 hexadecimal
    // digits.
    EXPECT_EQ(replay.err, "lumaris: replay out of step before the first frame: the bitmaps' SHA-256 is " +
                              header.substr(sha, 64) + ", the recording was made with " + changed.substr(sha, 64) +
                              "\n");
    EXPECT_EQ(ReadText(recorded.dir.File("t")), "") << "no frame ran";
}

TEST(VerifyTest, WhatCannotBeCheckedIsSaid) {
    TempDir dir;
    std::ofstream(dir.File("keys")) << "30 Right\n";
    const std::string old = std::string(LUMARIS_SOURCE_DIR) + "/tests/data/before-digests.rec";
    // A readable file without digests gives status 1 and a line on standard output; a missing file
    // or clashing options give 2 and a line on standard error.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {{"--verify", old}, 1, old + ": 78 frames, not checked: it holds no state digests\n", ""},
        {{"--verify", dir.File("keys")},
         1,
         dir.File("keys") + ": 30 frames, not checked: it holds no state digests\n",
         ""},
        {{"--verify", dir.File("missing")},
         2,
         "",
         "lumaris: cannot read " + dir.File("missing") + ": No such file or directory\n"},
        {{"--verify", old, "--window"}, 2, "", "lumaris: options --verify and --window exclude each other\n"},
        {{"--verify", old, "--input", old}, 2, "", "lumaris: options --verify and --input exclude each other\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        ProcessResult run = RunProcess(Exe, c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

}  // namespace
