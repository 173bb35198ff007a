/*
 * Runs one TEnemy through single Step calls and checks its walk, the random numbers it uses and
 * the bullet it fires. Each test fills the slots it needs, finds a seed whose next draws have the
 * wanted values, sets it and then steps. The draws come in a fixed order: two for the walk, one
 * for firing, two for the bullet's velocity and two for its acceleration. Adding, dropping or
 * swapping a draw in Step therefore breaks these tests. Firing also needs an actor in slot 1, and
 * the bullet is then looked for in slot 3.
 */
#include <gtest/gtest.h>

#include "support/GameWorld.h"
#include "support/SceneHelpers.h"

using namespace Subunit7;
using TestSupport::Place;
using TestSupport::SeedGiving;

namespace {

class EnemyTest : public ::testing::Test {
protected:
    EnemyTest() { TestSupport::ResetScene(); }
    ~EnemyTest() override { TestSupport::ResetScene(); }
    TEnemy* Enemy(int32_t x, int32_t y, int32_t energy = 10000) {
        TEnemy* enemy = TEnemy::Init(5, x, y, energy);
        Actors.Set(2, enemy);
        return enemy;
    }
    // The ship as the scene start makes it, at a chosen place.
    TActor* Ship(int32_t x, int32_t y) { return Place<TBullet>(1, 3, x, y, 5000); }
};

TEST_F(EnemyTest, WalksAtMostOnePixelAndStaysOnTheScreen) {
    struct Case {
        const char* name;
        int32_t x, y;
        uint32_t rx, ry;  // the two Random(3) draws
        int32_t xAfter, yAfter;
    };
    // A draw minus 1 is the step, so draws 2 and 0 take (100, 100) to (101, 99). A step to -1,
    // column 390 or row 210 is refused and that coordinate stays.
    const Case cases[] = {
        {"left edge, step left", 0, 50, 0, 1, 0, 50},   {"right edge, step right", 389, 50, 2, 1, 389, 50},
        {"top edge, step up", 100, 0, 1, 0, 100, 0},    {"bottom edge, step down", 100, 209, 1, 2, 100, 209},
        {"inside, both axes", 100, 100, 2, 0, 101, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEnemy* enemy = Enemy(c.x, c.y);
        SetRandSeed(SeedGiving({{3, c.rx}, {3, c.ry}, {2, 1}}));
        EXPECT_TRUE(enemy->Step());
        EXPECT_EQ(enemy->X, c.xAfter);
        EXPECT_EQ(enemy->Y, c.yAfter);
        EXPECT_EQ(enemy->PosX.Value(), c.xAfter);
        Dispose(enemy);
        Actors.Set(2, nullptr);
    }
}

TEST_F(EnemyTest, DrawsExactlyTheNumbersItsPathNeeds) {
    struct Case {
        const char* name;
        uint32_t fire;  // the Random(2) draw
        bool shipThere;
        bool tableFull;
        int draws;
        bool bullet;
    };
    // With slot 1 empty, Step stops after the third draw. With a full table it has already drawn
    // the two velocity offsets before it finds no slot, which makes 5; the two acceleration draws
    // make 7.
    const Case cases[] = {
        {"no fire", 1, true, false, 3, false},
        {"fire, slot 1 empty", 0, false, false, 3, false},
        {"fire, no free slot", 0, true, true, 5, false},
        {"fire", 0, true, false, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::ResetScene();
        TEnemy* enemy = Enemy(300, 100);
        if (c.shipThere) Ship(100, 200);
        if (c.tableFull) TestSupport::FillTable();
        uint32_t seed = SeedGiving({{3, 1}, {3, 1}, {2, c.fire}});
        SetRandSeed(seed);
        enemy->Step();
        EXPECT_EQ(RandSeed(), TestSupport::Advance(seed, c.draws));
        // In a full table slot 3 is occupied as well, so the kind has to tell a fired bullet from
        // a filler.
        EXPECT_EQ(Actors[3] != nullptr && dynamic_cast<TBullet*>(Actors[3])->Kind == 2, c.bullet);
    }
}

TEST_F(EnemyTest, AimsAtTheCentreOfWhatStandsInSlotOne) {
    struct Case {
        const char* name;
        int32_t targetX, targetY, targetKind;
        int32_t aimX, aimY;  // the aimed components before the random offsets
    };
    // The aim origin is (300, 200). The 52 x 69 ship at (100, 200) has its centre at (126, 234),
    // so the offset is (-174, 34), the distance about 177.3 and a sixteenth of it about 11.08. The
    // quotients -15.70 and 3.07 gain 0.5 and are truncated towards zero, giving -15 and 3. That
    // rounding is also why straight left gives -15 but straight right 16.
    const Case cases[] = {
        {"the ship at its start (worked example)", 100, 200, 3, -15, 3},
        {"straight left at the aim origin's height", 100, 166, 3, -15, 0},
        {"a bullet in slot 1", 600, 195, 2, 16, 0},
        {"the target's centre on the aim origin", 274, 166, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::ResetScene();
        Place<TBullet>(1, static_cast<uint8_t>(c.targetKind), c.targetX, c.targetY, 50);
        TEnemy* enemy = Enemy(300, 100);
        // The walk leaves it in place and it fires.
        uint32_t seed = SeedGiving({{3, 1}, {3, 1}, {2, 0}});
        SetRandSeed(seed);
        // Skips the walk and fire draws, then works out the four that Step will make next.
        uint32_t s = TestSupport::Advance(seed, 3);
        int32_t jx = int32_t(TestSupport::DrawWith(s, 5));
        int32_t jy = int32_t(TestSupport::DrawWith(TestSupport::NextSeed(s), 5));
        s = TestSupport::Advance(s, 2);
        int32_t ax = int32_t(TestSupport::DrawWith(s, 3)) - 1;
        int32_t ay = int32_t(TestSupport::DrawWith(TestSupport::NextSeed(s), 3)) - 1;
        EXPECT_TRUE(enemy->Step());
        auto* bullet = dynamic_cast<TBullet*>(Actors[3]);
        ASSERT_NE(bullet, nullptr);
        EXPECT_EQ(bullet->Kind, 2);
        EXPECT_EQ(bullet->X, 300);
        EXPECT_EQ(bullet->Y, 200);
        EXPECT_EQ(bullet->Energy, 50);
        EXPECT_EQ(bullet->VelX.Value(), jx + c.aimX - 2);
        EXPECT_EQ(bullet->VelY.Value(), jy + c.aimY - 2);
        EXPECT_EQ(bullet->AccX.Value(), ax);
        EXPECT_EQ(bullet->AccY.Value(), ay);
    }
}

TEST_F(EnemyTest, ASpentEnemyStillWalksAndFiresOnce) {
    TEnemy* enemy = Enemy(389, 209, 0);
    Ship(100, 200);
    SetRandSeed(SeedGiving({{3, 0}, {3, 0}, {2, 0}}));
    EXPECT_FALSE(enemy->Step());
    EXPECT_EQ(enemy->X, 388);
    EXPECT_EQ(enemy->Y, 208);
    ASSERT_NE(Actors[3], nullptr);
    EXPECT_EQ(Actors[3]->X, 388) << "the bullet's start always passes its own checks";
    EXPECT_EQ(Actors[3]->Y, 308);
}

}  // namespace
