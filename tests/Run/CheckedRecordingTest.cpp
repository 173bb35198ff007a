// Recordings that check themselves, in this process so that every platform
// the suite runs on (amd64, arm64, wasm) records, replays and checks them:
// a replay that stays on the recorded course is in step to its last frame;
// one that leaves it stops at the first line whose state differs, or before
// the first frame when the bitmaps are not the recorded ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Run/StateDigest.h"
#include "support/GameWorld.h"
#include "support/HeadlessSession.h"

namespace {

using TestSupport::ReadFile;
using TestSupport::Session;
using TestSupport::SplitLines;
using TestSupport::WriteFile;

// Moves and every kind of fire, long enough for lines of 60 frames.
const char* const Keys =
    "20 Right+Ctrl\n15 Alt+Down\n70 Shift+Up\n10 -\n25 Left+Ctrl+Alt+Shift\n40 Down+Alt\n30 Right+Shift\n";

TEST(CheckedRecordingTest, AReplayOfARecordingIsInStepToItsLastFrame) {
    Session session;
    const std::string recording = session.Record(Keys);
    const std::vector<std::string> lines = SplitLines(recording);
    ASSERT_GT(lines.size(), 8u);
    EXPECT_EQ(lines[0], "# Lumaris recording 2: lumaris " LUMARIS_VERSION ", bitmaps " + session.BitmapsSha256() +
                            "; lines <frames> <keys held> @<clock readings> =<state digest>");
    for (size_t n = 1; n < lines.size(); ++n) EXPECT_NE(lines[n].find(" ="), std::string::npos) << lines[n];
    EXPECT_NE(recording.find("60 Up+Shift @"), std::string::npos) << "a long stretch is cut at 60 frames";

    TestSupport::Outcome replay = session.Play(recording);
    EXPECT_EQ(replay.status, 0);
    EXPECT_EQ(replay.summary.outOfStep, "");
    EXPECT_EQ(replay.summary.frames, 210u);
    EXPECT_EQ(replay.trace, session.RecordedTrace());
}

// The state digest of the line holding frame `frame` and the frame it ends on.
struct LineEnd {
    size_t index = 0;
    uint64_t lastFrame = 0;
};
LineEnd LineOf(const std::vector<std::string>& lines, uint64_t frame) {
    uint64_t end = 0;
    for (size_t n = 1; n < lines.size(); ++n) {
        end += std::stoull(lines[n]);
        if (end >= frame) return {n, end};
    }
    return {};
}

std::string WithKeys(std::string line, const std::string& keys) {
    const size_t from = line.find(' ') + 1;
    return line.replace(from, line.find(' ', from) - from, keys);
}

TEST(CheckedRecordingTest, AReplayThatLeavesTheCourseStopsWhereItDid) {
    Session session;
    const std::string recording = session.Record(Keys);
    std::vector<std::string> lines = SplitLines(recording);
    // Frame 100 is in the middle of the ship's climb: without the keys it
    // neither climbs nor fires, and that line's state no longer matches.
    const LineEnd edited = LineOf(lines, 100);
    ASSERT_NE(edited.index, 0u);
    const std::string wanted = lines[edited.index].substr(lines[edited.index].find(" =") + 2);
    lines[edited.index] = WithKeys(lines[edited.index], "-");
    std::string editedText;
    for (const std::string& line : lines) editedText += line + "\n";

    TestSupport::Outcome replay = session.Play(editedText);
    EXPECT_EQ(replay.status, Run::ExitOutOfStep);
    const std::string prefix = "at frame " + std::to_string(edited.lastFrame) + ": the scene's state digest is ";
    ASSERT_EQ(replay.summary.outOfStep.rfind(prefix, 0), 0u) << replay.summary.outOfStep;
    EXPECT_EQ(replay.summary.outOfStep.substr(prefix.size() + 16), ", the recording has " + wanted);
    EXPECT_EQ(replay.summary.frames, edited.lastFrame) << "ends at the first differing line";
    const std::vector<std::string> recorded = SplitLines(session.RecordedTrace()), traced = SplitLines(replay.trace);
    ASSERT_EQ(traced.size(), edited.lastFrame);
    const uint64_t firstEdited = edited.lastFrame - std::stoull(lines[edited.index]) + 1;
    for (uint64_t frame = 1; frame < firstEdited; ++frame) EXPECT_EQ(traced[frame - 1], recorded[frame - 1]) << frame;
}

TEST(CheckedRecordingTest, OtherBitmapsThanTheRecordedOnesAreRefusedBeforeTheFirstFrame) {
    Session session;
    const std::string recording = session.Record("30 Right+Alt\n");
    const std::string ours = session.BitmapsSha256();
    const struct {
        const char* name;
        bool changeHeader;  // else a byte of the background
    } cases[] = {{"the header names other bitmaps", true}, {"the background changed", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string played = recording;
        std::string recorded = ours;
        if (c.changeHeader) {
            recorded.replace(10, 1, recorded[10] == '0' ? "1" : "0");
            played.replace(played.find(ours), ours.size(), recorded);
        } else {
            std::string background = ReadFile(session.File("Test2.BMP"));
            background[background.size() - 1] ^= 1;
            WriteFile(session.File("Test2.BMP"), background);
        }
        const std::string now = session.BitmapsSha256();
        TestSupport::Outcome replay = session.Play(played);
        EXPECT_EQ(replay.status, Run::ExitOutOfStep);
        EXPECT_EQ(replay.summary.outOfStep, "before the first frame: the bitmaps' SHA-256 is " + now +
                                                ", the recording was made with " + recorded);
        EXPECT_EQ(replay.trace, "") << "no frame ran";
    }
}

TEST(CheckedRecordingTest, ARecordingFromBeforeDigestsStillPlays) {
    Session session;
    const std::string old = ReadFile(std::string(LUMARIS_SOURCE_DIR) + "/tests/data/before-digests.rec");
    ASSERT_FALSE(old.empty());
    // The keys it was made from, with the clock readings it recorded.
    TestSupport::Outcome fromKeys = session.Play(
        "20 Right+Ctrl\n1 Up+Alt @400,401,401\n1 Up+Alt @417\n30 Shift+Down\n1 Left @900,900,902\n25 Left+Ctrl+Alt\n");
    TestSupport::Outcome replay = session.Play(old);
    EXPECT_EQ(replay.status, 0);
    EXPECT_EQ(replay.summary.outOfStep, "");
    EXPECT_EQ(replay.summary.frames, 78u);
    EXPECT_EQ(replay.trace, fromKeys.trace);
}

TEST(CheckedRecordingTest, TheStateDigestCountsEveryFieldAndTheSeed) {
    TestSupport::GameWorld world;  // the player reads the clock
    const uint64_t empty = Run::StateDigest();
    Subunit7::TPlayer* player = Subunit7::TPlayer::Init(3, 100, 200, 10);
    ASSERT_NE(player, nullptr);
    Subunit7::Actors.Set(1, player);
    Subunit7::Actors.Set(
        7, Subunit7::TMover::Init<Subunit7::TFlare>(1, 30, 40, 100, Subunit7::Real6(-3), Subunit7::Real6(1),
                                                    Subunit7::Real6(0), Subunit7::Real6(0)));
    const uint64_t filled = Run::StateDigest();
    // Pinned: the serialisation is fixed and the same on every platform (the
    // empty table is 100 zero bytes and the seed 0, little-endian).
    EXPECT_EQ(Run::DigestHex(empty), "8d0350be04626145");
    EXPECT_EQ(Run::DigestHex(filled), "4f54bf106de1e9b3");
    const std::vector<std::function<void()>> changes = {
        [&] { player->FrameTick += 1; },
        [&] { player->VelY = Subunit7::Real6(3); },
        [&] { player->SrcRect.Bottom += 1; },
        [&] { Subunit7::SetRandSeed(Subunit7::RandSeed() + 1); },
        [&] {
            Subunit7::TActor* first = Subunit7::Actors[1];
            Subunit7::Actors.Set(1, Subunit7::Actors[2]);
            Subunit7::Actors.Set(2, first);
        },
    };
    uint64_t before = filled;
    for (size_t n = 0; n < changes.size(); ++n) {
        changes[n]();
        const uint64_t after = Run::StateDigest();
        EXPECT_NE(after, before) << "change " << n;
        before = after;
    }
}

}  // namespace
