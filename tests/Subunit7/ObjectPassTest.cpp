/*
 * Exercises the frame pass over the shared Actors table: the order in which slots step and draw,
 * removal, the free slot search, disposal, failed allocation and overlapping sprites. Each test
 * starts from a running GameWorld with its table emptied, places objects in chosen slots and then
 * runs whole frames or calls the table functions directly. Probes report to a log and a counter in
 * the fixture, so one sequence shows the order of calls across several objects.
 */
#include <gtest/gtest.h>

#include "support/GameWorld.h"
#include "support/SceneHelpers.h"

using namespace Subunit7;
using DDraw::IDirectDrawSurface;
using TestSupport::GameWorld;
using TestSupport::Place;
using TestSupport::Probe;

namespace {

// A running game with an empty table, ready for hand-placed objects.
class ObjectPassTest : public ::testing::Test {
protected:
    ObjectPassTest() {
        // The table is emptied only after Start, because the tests rely on a slot being null
        // unless they filled it themselves.
        world.Start();
        world.Basic().FreeActors();
        world.backend.EndInput();
    }
    Probe* PlaceProbe(int slot, const std::string& name) {
        Probe* probe = Place<Probe>(slot, 3, 0, 0);
        probe->name = name;
        probe->log = &log;
        probe->dones = &dones;
        return probe;
    }
    GameWorld world;
    std::vector<std::string> log;
    int dones = 0;
};

TEST_F(ObjectPassTest, SlotsRunDownwardAndNewObjectsBelowRunInTheSameFrame) {
    // Filling slots 1 to 9 makes 10 the lowest free slot, which lies below the maker in 50. The
    // pass runs from high slots to low, so it still reaches slot 10 in this frame, while 60 is
    // already behind it and waits for the next one.
    for (int slot = 1; slot <= 9; ++slot) Place<TBullet>(slot, 3, 0, 0);
    Probe* maker = PlaceProbe(50, "maker");
    maker->onStep = [&](Probe&) {
        int32_t slot = 0;
        EXPECT_TRUE(FreeSlot(slot));
        EXPECT_EQ(slot, 10);
        PlaceProbe(slot, "below");
        PlaceProbe(60, "above");
        return true;
    };
    world.Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"maker.Step", "maker.Draw", "below.Step", "below.Draw"}));
    log.clear();
    // Without this the maker would place objects again in the second frame, and FreeSlot would no
    // longer return 10.
    maker->onStep = nullptr;
    world.Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"above.Step", "above.Draw", "maker.Step", "maker.Draw", "below.Step",
                                             "below.Draw"}));
}

TEST_F(ObjectPassTest, AStepThatSaysNoRemovesTheObjectUndrawn) {
    Probe* doomed = PlaceProbe(7, "doomed");
    doomed->onStep = [](Probe&) { return false; };
    world.Frames(1);
    // The missing "doomed.Draw" shows that the result of Step is looked at before drawing.
    EXPECT_EQ(log, std::vector<std::string>{"doomed.Step"});
    EXPECT_EQ(Actors[7], nullptr);
    EXPECT_EQ(dones, 1);
}

TEST_F(ObjectPassTest, FreeSlotFindsTheLowestEmptySlot) {
    int32_t slot = -1;
    for (int i = 1; i <= 3; ++i) Place<TBullet>(i, 3, 0, 0);
    ASSERT_TRUE(FreeSlot(slot));
    EXPECT_EQ(slot, 4);
    Dispose(Actors[2]);
    // The search goes by null entries, so the slot is cleared here. Slot 2 then wins over the
    // still free slot 4.
    Actors.Set(2, nullptr);
    ASSERT_TRUE(FreeSlot(slot));
    EXPECT_EQ(slot, 2);
    TestSupport::FillTable();
    // Reset from 2, so that an untouched slot can be told from one left by the previous search.
    slot = -1;
    EXPECT_FALSE(FreeSlot(slot));
    EXPECT_EQ(slot, -1) << "a full table leaves the slot unchanged";
}

TEST_F(ObjectPassTest, FreeActorsDisposesEachObjectOnce) {
    for (int slot : {1, 2, 17, 64, 100}) PlaceProbe(slot, "probe");
    world.Basic().FreeActors();
    EXPECT_EQ(dones, 5);
    for (int slot = 1; slot <= MaxActors; ++slot) EXPECT_EQ(Actors[slot], nullptr);
    // A second call finds an empty table, so the count stays at 5 and no object is finished twice.
    world.Basic().FreeActors();
    EXPECT_EQ(dones, 5);
}

TEST_F(ObjectPassTest, WithoutMemoryNothingIsCreatedAndPlayGoesOn) {
    // This hook is not part of the fixture and would outlast the test, so the last line clears it
    // again.
    ActorAllocationFails = [] { return true; };
    EXPECT_EQ((TMover::Init<TBullet>(0, 10, 10, 20, Real6(16), Real6(0), Real6(0), Real6(0))), nullptr);
    world.Basic().StartScene();
    EXPECT_EQ(Actors[1], nullptr);
    EXPECT_EQ(Actors[2], nullptr);
    world.Frames(3);
    // One present for each frame, even though there is no object to step or draw.
    EXPECT_EQ(world.backend.Presents(), 3);
    ActorAllocationFails = nullptr;
}

TEST_F(ObjectPassTest, SpritesAreKeyedAndLowerSlotsPaintOver) {
    // An enemy that stands still, and a bullet under it in a higher slot.
    struct StillEnemy : TEnemy {
        // Returning true keeps the enemy in the table, and leaving its position alone keeps the
        // mapping from sheet to screen fixed.
        bool Step() override { return true; }
    };
    Place<StillEnemy>(2, 5, 300, 100, 10000);
    const IDirectDrawSurface* sheet = world.Basic().SpriteSurface();
    const Platform::TRect& rect = SpriteRects[5];
    // Two black (keyed) pixels and a coloured one of the enemy on the sheet.
    int keyedX = -1, keyedY = -1, lastKeyedX = -1, lastKeyedY = -1, shownX = -1, shownY = -1;
    for (int y = rect.Top; y < rect.Bottom; ++y)
        for (int x = rect.Left; x < rect.Right; ++x) {
            bool black = TestSupport::PixelAt(sheet, x, y) == TestSupport::Pixel{0, 0, 0};
            // The first black pixel is kept, while the next line overwrites its pair each time and
            // so ends on the last one.
            if (black && keyedX < 0) keyedX = x, keyedY = y;
            if (black) lastKeyedX = x, lastKeyedY = y;
            if (!black && shownX < 0 && x - rect.Left < 230 && y - rect.Top > 40) shownX = x, shownY = y;
        }
    ASSERT_GE(keyedX, 0);
    // The two black pixels must differ, since one stays unpainted to show the background and the
    // other gets paint beneath it. Joining x and y in one number compares both at once.
    ASSERT_NE(lastKeyedX * 1000 + lastKeyedY, keyedX * 1000 + keyedY);
    ASSERT_GE(shownX, 0);
    // Moves a sheet position to the enemy's place at 300, 100: a pixel 10 right of and 50 below
    // the sprite's corner lands on 310, 150.
    auto onScreen = [&](int x, int y) { return std::pair{x - rect.Left + 300, y - rect.Top + 100}; };
    // An object in a higher slot paints a pixel under a coloured enemy pixel
    // and one under a keyed one.
    struct Painter : TMover {
        std::vector<std::pair<int, int>> points;
        bool Step() override { return true; }
        void Draw() override {
            ASSERT_TRUE(MainUnt7::Basic->LockBack());
            for (auto [x, y] : points) {
                // LockDesc is used only between LockBack and UnlockBack. Rows are lPitch bytes
                // apart and pixels 3 bytes.
                auto* p = static_cast<uint8_t*>(MainUnt7::Basic->LockDesc.lpSurface) +
                          y * MainUnt7::Basic->LockDesc.lPitch + x * 3;
                p[0] = 1, p[1] = 2, p[2] = 3;
            }
            MainUnt7::Basic->UnlockBack();
        }
    };
    auto [coveredX, coveredY] = onScreen(shownX, shownY);
    auto [throughX, throughY] = onScreen(lastKeyedX, lastKeyedY);
    // Slot 3 is drawn before slot 2, so these pixels are already on the back surface when the
    // enemy is painted.
    Place<Painter>(3, 3, 0, 0)->points = {{coveredX, coveredY}, {throughX, throughY}};
    world.Frames(1);
    const IDirectDrawSurface* shown = world.Basic().Primary;
    const IDirectDrawSurface* background = world.Basic().BackgroundSurface();
    auto [sx, sy] = onScreen(keyedX, keyedY);
    EXPECT_EQ(TestSupport::PixelAt(shown, sx, sy), TestSupport::PixelAt(background, sx, sy))
        << "the background shows through the enemy's black pixels";
    EXPECT_EQ(TestSupport::PixelAt(shown, throughX, throughY), (TestSupport::Pixel{1, 2, 3}))
        << "and so does what lies under them";
    EXPECT_EQ(TestSupport::PixelAt(shown, coveredX, coveredY), TestSupport::PixelAt(sheet, shownX, shownY))
        << "the enemy in slot 2 covers what slot 3 drew";
}

TEST_F(ObjectPassTest, WithSlotOneEmptyTheEnemyWandersAndNeverFires) {
    world.Basic().StartScene();
    Dispose(Actors[1]);
    Actors.Set(1, nullptr);
    // Both start beyond the expected range, so the first frame sets them both, and minX stays
    // equal to maxX if the enemy never moves.
    int32_t minX = 640, maxX = -1;
    for (int frame = 0; frame < 300; ++frame) {
        world.Frames(1);
        ASSERT_NE(Actors[2], nullptr);
        minX = std::min(minX, Actors[2]->X);
        maxX = std::max(maxX, Actors[2]->X);
        // Looking after every frame also catches a shot that would be gone again by the end.
        for (int slot = 3; slot <= MaxActors; ++slot) ASSERT_EQ(Actors[slot], nullptr);
    }
    EXPECT_LT(minX, maxX) << "it moves";
    EXPECT_EQ(world.backend.Presents(), 300);
}

}  // namespace
