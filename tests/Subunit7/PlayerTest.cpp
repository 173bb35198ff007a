/*
 * Checks the player's ship: movement and its limits, the three ways of firing, animation timing
 * and its end under enemy fire. The ship goes into slot 1, as in a real scene, and keys are set
 * straight on the global keyboard. Most tests call Step or Draw on the ship alone, so nothing else
 * in the table moves or disappears; the others run whole frames. Where random numbers matter, the
 * test sets the seed and replays the same draws beside the game.
 */
#include <gtest/gtest.h>

#include "Platform/Input.h"
#include "support/GameWorld.h"
#include "support/SceneHelpers.h"

using namespace Subunit7;
using Platform::TheKeyboard;
using TestSupport::GameWorld;

namespace {

class PlayerTest : public ::testing::Test {
protected:
    PlayerTest() {
        world.Start();
        world.Basic().FreeActors();
        world.backend.EndInput();
    }
    // Tests that make more than one ship dispose of the old one and empty slot 1 before calling
    // this again.
    TPlayer* Ship(int32_t x = 100, int32_t y = 200, int32_t energy = 5000) {
        TPlayer* ship = TPlayer::Init(3, x, y, energy);
        Actors.Set(1, ship);
        return ship;
    }
    void Hold(std::initializer_list<int> keys) {
        // The reset makes each call replace the held keys instead of adding to them, so an empty
        // list releases everything.
        TheKeyboard().Reset();
        for (int vk : keys) TheKeyboard().Set(vk, true);
    }
    int Count(const char* type) {
        int count = 0;
        for (int slot = 1; slot <= MaxActors; ++slot) {
            TActor* a = Actors[slot];
            if (a == nullptr) continue;
            // The first cast that succeeds decides the name, so each object is counted under one
            // type at most. The ship and other objects get an empty name and match nothing.
            std::string name = dynamic_cast<TStreak*>(a)   ? "TStreak"
                               : dynamic_cast<TFlare*>(a)  ? "TFlare"
                               : dynamic_cast<TBullet*>(a) ? "TBullet"
                                                           : "";
            count += name == type;
        }
        return count;
    }
    GameWorld world;
};

TEST_F(PlayerTest, StartsAsTheSceneStartMakesIt) {
    // Set before the ship is made, because its FrameTick is taken from the clock at that moment.
    world.backend.SetTick(1234);
    TPlayer* ship = Ship();
    EXPECT_EQ(ship->Kind, 3);
    EXPECT_EQ(ship->Width, 52);
    EXPECT_EQ(ship->Height, 69);
    EXPECT_EQ(ship->VelX.Value(), 2);
    EXPECT_EQ(ship->FrameTick, 1234u);
    EXPECT_EQ(ship->Frame, 0);
    EXPECT_EQ(ship->FireDelay, 0);
}

TEST_F(PlayerTest, ArrowsMoveTwoPixelsAndStopAtTheEdges) {
    using namespace Platform;
    struct Case {
        const char* name;
        int32_t x, y;
        std::initializer_list<int> keys;
        int32_t xAfter, yAfter;
    };
    // Left is applied and stopped at the edge before right, and up before down. From x = 1 with
    // both keys held, left gives 0 and right then gives 2, whereas from 100 the two cancel as 98
    // and back to 100.
    const Case cases[] = {
        {"left", 100, 200, {VK_LEFT}, 98, 200},
        {"left at 0", 0, 200, {VK_LEFT}, 0, 200},
        {"left at 1", 1, 200, {VK_LEFT}, 0, 200},
        {"right at 586 stops at 587", 586, 200, {VK_RIGHT}, 587, 200},
        {"right at 587", 587, 200, {VK_RIGHT}, 587, 200},
        {"left and right cancel", 100, 200, {VK_LEFT, VK_RIGHT}, 100, 200},
        {"left and right at 0", 0, 200, {VK_LEFT, VK_RIGHT}, 2, 200},
        {"left and right at 1", 1, 200, {VK_LEFT, VK_RIGHT}, 2, 200},
        {"up at 0", 100, 0, {VK_UP}, 100, 0},
        {"up and down at 0", 100, 0, {VK_UP, VK_DOWN}, 100, 2},
        {"up and down at 1", 100, 1, {VK_UP, VK_DOWN}, 100, 2},
        {"down at 409 stops at 410", 100, 409, {VK_DOWN}, 100, 410},
        {"down at 410", 100, 410, {VK_DOWN}, 100, 410},
        {"diagonal", 100, 200, {VK_RIGHT, VK_UP}, 102, 198},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPlayer* ship = Ship(c.x, c.y);
        Hold(c.keys);
        EXPECT_TRUE(ship->Step());
        EXPECT_EQ(ship->X, c.xAfter);
        EXPECT_EQ(ship->Y, c.yAfter);
        // Each case needs a fresh ship, so the old one is released and its slot emptied before the
        // next round.
        Dispose(ship);
        Actors.Set(1, nullptr);
    }
}

TEST_F(PlayerTest, BulletsAndFlaresEveryStepBurstsEveryTenth) {
    TPlayer* ship = Ship();
    Hold({Platform::VK_CONTROL, Platform::VK_MENU, Platform::VK_SHIFT});
    std::vector<int> delays;
    for (int step = 1; step <= 21; ++step) {
        ship->Step();
        delays.push_back(ship->FireDelay);
    }
    // Only the ship is stepped, so shots are never removed and these counts are everything fired
    // in 21 steps.
    EXPECT_EQ(Count("TBullet"), 21);
    EXPECT_EQ(Count("TFlare"), 21);
    EXPECT_EQ(Count("TStreak"), 15) << "bursts on steps 1, 11 and 21";
    EXPECT_EQ(delays[0], 10);
    // Step 1 fires and sets the delay to 10, and step 10 leaves 1. Step 11 counts that down to 0
    // and fires in the same step, which puts it back to 10.
    EXPECT_EQ(delays[9], 1);
    EXPECT_EQ(delays[10], 10);

    // Shift pressed while the delay runs fires nothing and the delay goes on.
    world.Basic().FreeActors();
    ship = Ship();
    Hold({Platform::VK_SHIFT});
    ship->Step();
    Hold({});
    // The first step left the delay at 10, and these three bring it to 7 with no key held. The
    // step with Shift then makes it 6, and the streaks stay at the 5 of the first burst.
    for (int i = 0; i < 3; ++i) ship->Step();
    Hold({Platform::VK_SHIFT});
    ship->Step();
    EXPECT_EQ(ship->FireDelay, 6);
    EXPECT_EQ(Count("TStreak"), 5);
}

TEST_F(PlayerTest, CtrlAltShiftTogetherMakeSevenObjectsInOrder) {
    TPlayer* ship = Ship(100, 200);
    Hold({Platform::VK_CONTROL, Platform::VK_MENU, Platform::VK_SHIFT});
    uint32_t seed = 12345;
    // The local copy of the seed follows the game's generator from here, so the expected speeds
    // can be worked out draw by draw.
    SetRandSeed(seed);
    EXPECT_TRUE(ship->Step());
    auto* bullet = dynamic_cast<TBullet*>(Actors[2]);
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->Kind, 0);
    EXPECT_EQ(bullet->X, 115);
    EXPECT_EQ(bullet->Y, 230);
    EXPECT_EQ(bullet->Energy, 20);
    EXPECT_EQ(bullet->VelX.Value(), 16);
    // Each shot takes the lowest free slot: the bullet 2, the flare 3 and the five streaks 4 to 8.
    // This makes slot order the order of creation.
    for (int slot = 3; slot <= 8; ++slot) {
        SCOPED_TRACE(slot);
        auto* light = dynamic_cast<TMover*>(Actors[slot]);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(dynamic_cast<TStreak*>(light) != nullptr, slot > 3);
        EXPECT_EQ(light->X, 140);
        EXPECT_EQ(light->Y, 225);
        EXPECT_EQ(light->Energy, 100);
        // Random(10) first, then Random(9), for each light in turn.
        EXPECT_EQ(light->VelX.Value(), 16 + int(TestSupport::DrawWith(seed, 10)));
        // The second draw, 0 to 8, less 4 gives a vertical speed from -4 to 4.
        EXPECT_EQ(light->VelY.Value(), int(TestSupport::DrawWith(TestSupport::NextSeed(seed), 9)) - 4);
        seed = TestSupport::Advance(seed, 2);
    }
    // Six lights use two draws each. An equal seed after those twelve shows that the bullet draws
    // none.
    EXPECT_EQ(RandSeed(), seed);
    EXPECT_EQ(Actors[9], nullptr);
}

TEST_F(PlayerTest, AFullTableDrawsNoNumbersButTheBurstStillWaits) {
    TPlayer* ship = Ship();
    TestSupport::FillTable();
    Hold({Platform::VK_MENU, Platform::VK_SHIFT});
    SetRandSeed(77);
    ship->Step();
    // An unchanged seed means the lights' speeds are not drawn when no slot is free, while the
    // next line shows the delay starting all the same.
    EXPECT_EQ(RandSeed(), 77u);
    EXPECT_EQ(ship->FireDelay, 10);
}

TEST_F(PlayerTest, ASpentShipStillMovesAndFiresThenLeavesUndrawn) {
    TPlayer* ship = Ship(100, 200, 0);
    Hold({Platform::VK_RIGHT, Platform::VK_CONTROL});
    EXPECT_FALSE(ship->Step());
    EXPECT_EQ(ship->X, 102);
    EXPECT_EQ(Count("TBullet"), 1);
    world.backend.SetTick(ship->FrameTick + 1000);
    // Step was called by hand above, so the ship is still in the table. The pass steps it again,
    // gets false and removes it.
    world.Frames(1);
    EXPECT_EQ(Actors[1], nullptr) << "removed by the pass, without a draw";
}

TEST_F(PlayerTest, LightsFiredNearTheRightEdgeGetADefinedColumn) {
    struct Case {
        int32_t shipX;
        int32_t lightX;
        Extended lightPosX;
    };
    // A light starts 40 to the right of the ship. From 560 that is 600: PosX keeps 600, but the
    // whole-number column X is held at 599. From 587, the ship's own limit, PosX is 627 and X
    // still 599.
    for (const Case& c : {Case{559, 599, 599}, Case{560, 599, 600}, Case{587, 599, 627}}) {
        SCOPED_TRACE(c.shipX);
        world.Basic().FreeActors();
        TPlayer* ship = Ship(c.shipX, 200);
        Hold({Platform::VK_MENU});
        ship->Step();
        TActor* flare = Actors[2];
        ASSERT_NE(flare, nullptr);
        EXPECT_EQ(flare->X, c.lightX);
        EXPECT_EQ(flare->PosX.Value(), c.lightPosX);
    }
}

TEST_F(PlayerTest, TheAnimationUsesASignedDifferenceAcrossTheClocksWrap) {
    struct Case {
        const char* name;
        uint32_t frameTick, now;
        bool flips;
    };
    // Across the wrap, 0xFFFFFFF0 to 0x20 is 16 + 32 = 48 ms and to 0x23 is 51 ms. A flip needs
    // more than 50, and a clock 60 ms behind flips as well.
    const Case cases[] = {
        {"50 ms is not enough", 1000, 1050, false},          {"51 ms flips", 1000, 1051, true},
        {"48 ms across the wrap", 0xFFFFFFF0u, 0x20, false}, {"51 ms across the wrap", 0xFFFFFFF0u, 0x23, true},
        {"a clock that went back 60 ms", 1000, 940, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPlayer* ship = Ship();
        ship->FrameTick = c.frameTick;
        world.backend.SetTick(c.now);
        ship->Draw();
        EXPECT_EQ(ship->Frame, c.flips ? 1 : 0);
        // A draw that comes too early leaves FrameTick alone, so the wait is measured from the
        // last flip and not from the last draw.
        EXPECT_EQ(ship->FrameTick, c.flips ? c.now : c.frameTick);
        Dispose(ship);
        Actors.Set(1, nullptr);
    }
}

TEST_F(PlayerTest, EnemyBulletsWearTheShipDownAndSlotOneIsThenAnyonesTarget) {
    world.Basic().StartScene();
    // Hits take it from 120 to 70, 20 and then -30, which keeps the wait short.
    Actors[1]->Energy = 120;  // three hits of 50
    int frames = 0;
    // The cast also ends the loop if another object has taken slot 1, and the frame limit ends it
    // if the ship is never hit.
    while (dynamic_cast<TPlayer*>(Actors[1]) != nullptr && frames < 5000) {
        world.Frames(1);
        ++frames;
    }
    ASSERT_LT(frames, 5000) << "the enemy's bullets found the ship";
    EXPECT_EQ(Actors[1], nullptr);
    // With slot 1 empty the enemy holds its fire...
    auto enemyBullets = [] {
        int count = 0;
        for (int slot = 1; slot <= MaxActors; ++slot) count += Actors[slot] != nullptr && Actors[slot]->Kind == 2;
        return count;
    };
    // These frames give bullets already in flight time to go, so a count of 0 means that no new
    // ones were fired.
    for (int frame = 0; frame < 200; ++frame) world.Frames(1);
    EXPECT_EQ(enemyBullets(), 0);
    // ...until something takes the slot, as a streak's successor may: then it
    // aims at that.
    TestSupport::Place<TStreak>(1, 1, 20, 400, 100, 0, 0);
    // Stops at the first enemy bullet, so that just one is there for the direction check below.
    for (int frame = 0; frame < 50 && enemyBullets() == 0; ++frame) world.Frames(1);
    ASSERT_EQ(enemyBullets(), 1);
    for (int slot = 2; slot <= MaxActors; ++slot)
        if (auto* bullet = dynamic_cast<TBullet*>(Actors[slot]); bullet && bullet->Kind == 2) {
            EXPECT_LT(bullet->VelX.Value(), 0) << "toward the streak, left";
            EXPECT_GT(bullet->VelY.Value(), 0) << "and down";
        }
}

}  // namespace
