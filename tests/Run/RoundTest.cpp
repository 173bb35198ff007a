// Rounds: once the ship or the enemy is gone, Enter starts the scene again
// as at start-up, the random seed going on; before that, Enter changes
// nothing. Whole headless runs from key scripts, read back from their traces.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/GameWorld.h"
#include "support/Process.h"

namespace {

using TestSupport::ReadText;
using TestSupport::RunProcess;
using TestSupport::TempDir;

std::vector<std::string> TraceOf(const TempDir& dir, const std::string& script, std::vector<std::string> more = {}) {
    std::ofstream(dir.File("keys")) << script;
    std::vector<std::string> args{"--headless", "--input", dir.File("keys"), "--trace", dir.File("trace")};
    args.insert(args.end(), more.begin(), more.end());
    TestSupport::ProcessResult run = RunProcess(LUMARIS_EXE, args);
    EXPECT_EQ(run.status, 0) << run.err;
    std::istringstream lines(ReadText(dir.File("trace")));
    std::vector<std::string> trace;
    for (std::string line; std::getline(lines, line);) trace.push_back(line);
    return trace;
}

std::string FieldOf(const std::string& line, const std::string& name) {
    size_t at = line.find("\"" + name + "\":");
    if (at == std::string::npos) return {};
    at += name.size() + 3;
    return line.substr(at, line.find_first_of(",}", at) - at);
}

size_t ActorsIn(const std::string& line) {
    size_t count = 0;
    for (size_t at = line.find("{\"slot\""); at != std::string::npos; at = line.find("{\"slot\"", at + 1)) ++count;
    return count;
}

TEST(RoundTest, EnterAfterTheRoundsEndStartsTheSceneAgainWithTheSeedGoingOn) {
    struct Case {
        const char* what;
        const char* script;
        size_t newRoundFrame;  // its trace line shows the new scene
    };
    const Case cases[] = {
        // Left alone the ship is gone at frame 432.
        {"the ship lost", "440 -\n1 Enter\n5 -\n", 441},
        // With every weapon the enemy is gone at frame 99.
        {"the enemy destroyed", "100 Ctrl+Alt+Shift\n1 Enter\n5 -\n", 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::vector<std::string> trace = TraceOf(dir, c.script);
        ASSERT_GE(trace.size(), c.newRoundFrame);
        const std::string& before = trace[c.newRoundFrame - 2];
        const std::string& after = trace[c.newRoundFrame - 1];
        EXPECT_TRUE(before.find("TPlayer") == std::string::npos || before.find("TEnemy") == std::string::npos);
        EXPECT_NE(after.find("{\"slot\":1,\"type\":\"TPlayer\""), std::string::npos) << after;
        EXPECT_NE(after.find("{\"slot\":2,\"type\":\"TEnemy\""), std::string::npos) << after;
        // Only what the new ship and enemy made in their first step besides them.
        EXPECT_LE(ActorsIn(after), 3u) << after;
        EXPECT_NE(FieldOf(after, "seed"), FieldOf(trace[0], "seed"));
    }
}

TEST(RoundTest, EnterWhileTheRoundIsOnOrHeldFromBeforeItsEndChangesNothing) {
    TempDir dir;
    const std::vector<std::string> plain = TraceOf(dir, "460 -\n");
    for (const char* script : {"10 Enter\n450 -\n", "460 Enter\n", "200 -\n5 Enter\n255 -\n"}) {
        SCOPED_TRACE(script);
        EXPECT_TRUE(TraceOf(dir, script) == plain);
    }
}

TEST(RoundTest, ARecordingWithANewRoundReplaysExactly) {
    TempDir dir;
    const std::string script = "120 Right+Ctrl+Alt+Shift\n1 Enter\n30 Left+Shift\n";
    std::vector<std::string> played = TraceOf(dir, script, {"--record", dir.File("rec"), "--tick-step", "17"});
    EXPECT_NE(ReadText(dir.File("rec")).find("Enter"), std::string::npos);
    ASSERT_GE(played.size(), 121u);
    EXPECT_EQ(played[119].find("TEnemy"), std::string::npos) << "the round did not end";
    EXPECT_NE(played[120].find("TEnemy"), std::string::npos) << "no new round";
    std::vector<std::string> replayed;
    {
        std::vector<std::string> args{"--headless", "--input", dir.File("rec"), "--trace", dir.File("again")};
        ASSERT_EQ(RunProcess(LUMARIS_EXE, args).status, 0);
        std::istringstream lines(ReadText(dir.File("again")));
        for (std::string line; std::getline(lines, line);) replayed.push_back(line);
    }
    EXPECT_TRUE(played == replayed);
}

}  // namespace
