/*
 * Checks how actors take a position, how Fly moves them and how CheckHit picks a target. Small
 * tables of cases pin the limits by hand, while the random tests compare Fly and CheckHit with
 * plain step-by-step versions, FlyStepByStep and FirstSlotHit. An actor holds its place twice, as
 * integers X and Y and as reals PosX and PosY, and many cases turn on how the two differ. The
 * tests share the Actors table, so slot numbers matter: the lowest slot holding a target under the
 * bullet takes the damage.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "support/GameWorld.h"
#include "support/SceneHelpers.h"

using namespace Subunit7;
using TestSupport::Place;
using TestSupport::Ratio;

namespace {

// Actors outlives a single test, so the scene is reset on both sides to keep one test's actors out
// of the next one's scans.
class MotionTest : public ::testing::Test {
protected:
    MotionTest() { TestSupport::ResetScene(); }
    ~MotionTest() override { TestSupport::ResetScene(); }
};

TEST_F(MotionTest, IntegerSettersRefuseAndRealSettersClamp) {
    // A player's bullet: 27 x 11.
    struct Case {
        const char* name;
        std::function<void(TActor&)> set;
        int32_t x, y;
        Extended posX, posY;
    };
    // On a 640 x 480 screen this size allows columns 0 to 612 and rows 0 to 468. A refused integer
    // leaves both forms of the position alone, while a clamped real changes both. The real limit
    // is below 613, so 612.75 passes unclamped and rounds to X = 613, a column SetX refuses.
    const Case cases[] = {
        {"SetX 612 accepted", [](TActor& a) { a.SetX(612); }, 612, 50, 612, 50},
        {"SetX 613 refused", [](TActor& a) { a.SetX(613); }, 100, 50, 100, 50},
        {"SetX -1 refused", [](TActor& a) { a.SetX(-1); }, 100, 50, 100, 50},
        {"SetY 468 accepted", [](TActor& a) { a.SetY(468); }, 100, 468, 100, 468},
        {"SetY 469 refused", [](TActor& a) { a.SetY(469); }, 100, 50, 100, 50},
        {"SetPosX -0.25", [](TActor& a) { a.SetPosX(Real6(Ratio(-1, 4))); }, 0, 50, 0, 50},
        {"SetPosX 700", [](TActor& a) { a.SetPosX(Real6(700)); }, 612, 50, 612, 50},
        {"SetPosX 612.75", [](TActor& a) { a.SetPosX(Real6(Ratio(2451, 4))); }, 613, 50, Ratio(2451, 4), 50},
        {"SetPosX 2.5", [](TActor& a) { a.SetPosX(Real6(Ratio(5, 2))); }, 3, 50, Ratio(5, 2), 50},
        {"SetPosX 2.25", [](TActor& a) { a.SetPosX(Real6(Ratio(9, 4))); }, 2, 50, Ratio(9, 4), 50},
        {"SetPosY 470", [](TActor& a) { a.SetPosY(Real6(470)); }, 100, 468, 100, 468},
        {"SetPosY -3", [](TActor& a) { a.SetPosY(Real6(-3)); }, 100, 0, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBullet* bullet = Place<TBullet>(3, 0, 100, 50);
        c.set(*bullet);
        EXPECT_EQ(bullet->X, c.x);
        EXPECT_EQ(bullet->Y, c.y);
        EXPECT_EQ(bullet->PosX.Value(), c.posX);
        EXPECT_EQ(bullet->PosY.Value(), c.posY);
    }
}

// Placing differs from SetPosX, which clamps both forms: here only the integers are brought into
// range, so a ball placed at column 600 has X = 599 but PosX = 600.
TEST_F(MotionTest, APlaceOffTheScreenStillGivesDefinedCoordinates) {
    struct Case {
        int32_t x, y;
        int32_t wantX, wantY;
    };
    // A light ball: 40 x 22, columns 0..599 and rows 0..457 accepted.
    for (const Case& c : {Case{600, 435, 599, 435}, Case{-5, 500, 0, 457}, Case{599, 457, 599, 457}}) {
        SCOPED_TRACE(c.x);
        TFlare* flare = Place<TFlare>(3, 1, c.x, c.y);
        EXPECT_EQ(flare->X, c.wantX);
        EXPECT_EQ(flare->Y, c.wantY);
        EXPECT_EQ(flare->PosX.Value(), c.x) << "the real position keeps the requested value";
        EXPECT_EQ(flare->PosY.Value(), c.y);
    }
}

TEST_F(MotionTest, FlyMovesInsideTheScreenAndLeavesAtItsEdges) {
    struct Case {
        const char* name;
        int32_t x, y;
        Extended velX, velY, accX;
        bool keeps;
        int32_t xAfter, yAfter;
    };
    // Fly tests the sum of place and velocity before it moves anything. 600 + 16 = 616 is past the
    // last column 612, so the bullet stays at 600 and Fly returns false; 596 + 16 = 612 is still
    // in. A real column of 102.5 becomes X = 103.
    const Case cases[] = {
        {"616 is out", 600, 50, 16, 0, 0, false, 600, 50},
        {"612 is in", 596, 50, 16, 0, 0, true, 612, 50},
        {"a sum of 0 stays", 4, 50, -4, 0, 0, true, 0, 50},
        {"a sum below 0 leaves", 3, 50, -4, 0, 0, false, 3, 50},
        {"469 is out at the bottom", 100, 465, 0, 4, 0, false, 100, 465},
        {"a fraction rounds the column", 100, 50, Ratio(5, 2), 0, 0, true, 103, 50},
        {"acceleration comes after the move", 100, 50, 2, 0, 1, true, 102, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBullet* bullet = Place<TBullet>(3, 0, c.x, c.y, 20, c.velX, c.velY, c.accX);
        EXPECT_EQ(bullet->Fly(), c.keeps);
        EXPECT_EQ(bullet->X, c.xAfter);
        EXPECT_EQ(bullet->Y, c.yAfter);
        if (c.keeps) {
            EXPECT_EQ(bullet->VelX.Value(), c.velX + c.accX);
        }
    }
}

// Fly's steps 3 to 6 as written, each sum in Extended and stored on its way.
bool FlyStepByStep(TMover& m) {
    // A false result here does not stop the move; it is only handed back at the end. Leaving the
    // screen is the one early return, and it skips the position and velocity updates.
    const bool result = m.Alive();
    const Extended nextX = m.X + m.VelX.Value();
    const Extended nextY = m.Y + m.VelY.Value();
    // The limits are tested on the integer place, but the move below adds to the real one. When
    // the two disagree, a mover can pass this test and still be clamped by SetPosX.
    if (nextX < 0 || nextX >= ScreenWidth - m.Width || nextY < 0 || nextY >= ScreenHeight - m.Height) return false;
    m.SetPosX(Real6(m.PosX.Value() + m.VelX.Value()));
    m.SetPosY(Real6(m.PosY.Value() + m.VelY.Value()));
    // Acceleration is added last, so it first affects the next move.
    m.VelX = Real6(m.VelX.Value() + m.AccX.Value());
    m.VelY = Real6(m.VelY.Value() + m.AccY.Value());
    return result;
}

// Movers whose values lie on both sides of every edge of the whole numbers of
// 2^-32ths below 2^29 that Fly adds as integers: fractions down to 2^-40,
// exponents from tiny to huge, sizes and places near the limits.
class RandomMover {
public:
    explicit RandomMover(uint64_t seed) : random_(seed) {}

    void Into(TMover& m) {
        m.Kind = 3;  // hits nothing
        m.Energy = Pick(3) == 0 ? 0 : 20;
        m.Width = Size();
        m.Height = Size();
        m.X = Place();
        m.Y = Place();
        // Half of the positions agree with the integer place and half have nothing to do with it,
        // so an integer shortcut in Fly cannot rely on the two being equal.
        m.PosX = Pick(2) == 0 ? Real6(m.X) : Real();
        m.PosY = Pick(2) == 0 ? Real6(m.Y) : Real();
        m.VelX = Real();
        m.VelY = Real();
        m.AccX = Pick(2) == 0 ? Real6() : Real();
        m.AccY = Pick(2) == 0 ? Real6() : Real();
    }

private:
    int32_t Pick(uint32_t n) { return static_cast<int32_t>(random_() % n); }
    int32_t Near(int32_t value) { return value + Pick(5) - 2; }

    int32_t Size() {
        switch (Pick(4)) {
            // As a width this puts the right-hand limit itself at the edge of the integer range:
            // 640 - (640 - 2^29) = 2^29, give or take 2.
            case 0: return Near(640 - (1 << 29));
            case 1: return Pick(700);
            default: return Pick(60);
        }
    }
    int32_t Place() {
        switch (Pick(8)) {
            case 0: return Near(1 << 29);
            case 1: return Near(-(1 << 29));
            default: return Pick(700) - 30;
        }
    }
    Real6 Real() {
        switch (Pick(4)) {
            case 0: return Real6(Pick(41) - 20);
            case 1: return Real6(Extended(Pick(2001) - 1000) * TestSupport::Pow2(-Pick(41)));
            default: {
                // Exponents around 1 and around both edges, the fraction's low
                // bits cleared as far as a random place.
                const int32_t exponents[] = {Pick(256), 129 + Pick(21) - 10, 97 + Pick(9) - 4, 158 + Pick(9) - 4};
                // The shift by 25 leaves 39 random bits, the width of the fraction, so the top bit
                // of the last byte stays free for the sign set below. Clearing 39 bits leaves a
                // pure power of two.
                const uint64_t fraction = (random_() >> 25) & ~((uint64_t{1} << Pick(40)) - 1);
                std::array<uint8_t, 6> bytes{static_cast<uint8_t>(exponents[Pick(4)])};
                for (int i = 0; i < 5; ++i) bytes[1 + i] = static_cast<uint8_t>(fraction >> (8 * i));
                if (Pick(2) != 0) bytes[5] |= 0x80;
                return Real6::FromBytes(bytes);
            }
        }
    }

    std::mt19937_64 random_;
};

TEST_F(MotionTest, FlyGivesTheBitsOfItsStepsInExtended) {
    RandomMover source(0xF17);
    int withFixedForm = 0, kept = 0;
    constexpr int Movers = 300000;
    for (int i = 0; i < Movers; ++i) {
        TBullet flown;
        source.Into(flown);
        // Copied before Fly runs, because Fly changes the position and velocity that the
        // step-by-step version must start from.
        TBullet stepped = flown;
        Fixed unused;
        // Counts a mover only if all six of its values have a Fixed form; one value without it is
        // enough to leave the mover out.
        withFixedForm += flown.PosX.ToFixed(unused) && flown.VelX.ToFixed(unused) && flown.AccX.ToFixed(unused) &&
                         flown.PosY.ToFixed(unused) && flown.VelY.ToFixed(unused) && flown.AccY.ToFixed(unused);
        const bool keeps = flown.Fly();
        ASSERT_EQ(keeps, FlyStepByStep(stepped)) << i;
        ASSERT_EQ(flown.X, stepped.X) << i;
        ASSERT_EQ(flown.Y, stepped.Y) << i;
        // Bytes are compared rather than values, so the stored forms must match exactly.
        ASSERT_EQ(flown.PosX.Bytes(), stepped.PosX.Bytes()) << i;
        ASSERT_EQ(flown.PosY.Bytes(), stepped.PosY.Bytes()) << i;
        ASSERT_EQ(flown.VelX.Bytes(), stepped.VelX.Bytes()) << i;
        ASSERT_EQ(flown.VelY.Bytes(), stepped.VelY.Bytes()) << i;
        kept += keeps;
    }
    // Values with and without a Fixed form, and both outcomes, are met often.
    EXPECT_GT(withFixedForm, Movers / 10);
    EXPECT_LT(withFixedForm, Movers * 9 / 10);
    EXPECT_GT(kept, Movers / 10);
}

TEST_F(MotionTest, TheHitTestUsesTwoPointsAndTheFirstTargetOnly) {
    // The ship (52 x 69) at 100, 200 in slot 1; an enemy bullet (11 x 11) tests it.
    struct Case {
        const char* name;
        int32_t x, y;
        bool hits;
    };
    // The ship covers columns 100 to 151 and rows 200 to 268. The points tested are (X, Y) and (X
    // + 11, Y + 11), the second lying just outside the bullet. From (89, 189) it is (100, 200), a
    // hit with no shared pixel. From (145, 190) the points are (145, 190) and (156, 201), both off
    // the ship, so a real overlap is missed.
    const Case cases[] = {
        {"top-left pixel inside", 120, 250, true},
        {"top-left pixel in the last column and row", 151, 268, true},
        {"only the point beyond the bottom-right in the first column and row", 89, 189, true},
        {"only the point beyond the bottom-right lies on it", 89, 190, true},
        {"the last column touches, the row below does not", 89, 180, false},
        {"overlapping with its top-right part only", 145, 190, false},
        {"overlapping with its bottom-left part only", 95, 265, false},
        {"right of the ship", 152, 220, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::ResetScene();
        TActor* ship = Place<TBullet>(1, 3, 100, 200, 5000);
        TBullet* bullet = Place<TBullet>(5, 2, c.x, c.y, 50);
        // CheckHit returns true when nothing was hit. A hit takes the bullet's energy from the
        // target, 5000 - 50 = 4950, and leaves the bullet's own as it was.
        EXPECT_EQ(bullet->CheckHit(), !c.hits);
        EXPECT_EQ(ship->Energy, c.hits ? 4950 : 5000);
        EXPECT_EQ(bullet->Energy, 50);
    }

    TestSupport::ResetScene();
    TActor* lower = Place<TFlare>(4, 1, 200, 200);
    TActor* higher = Place<TFlare>(9, 1, 200, 200);
    TBullet* bullet = Place<TBullet>(12, 2, 210, 205, 50);
    EXPECT_FALSE(bullet->CheckHit());
    EXPECT_EQ(lower->Energy, 50) << "an enemy bullet dims a light ball";
    EXPECT_EQ(higher->Energy, 100) << "only the first target in slot order is hit";
}

TEST_F(MotionTest, TheFirstTargetInSlotOrderIsHitAsTheTableChanges) {
    // Light balls under an enemy bullet on both sides of slot 64, where the
    // scan's sets of slots go on in their second word.
    for (int slot : {100, 65, 64, 63}) Place<TFlare>(slot, 1, 200, 200);
    // With an energy of 1 each hit costs its target just 1, so the balls last through all the
    // steps.
    TBullet* bullet = Place<TBullet>(12, 2, 210, 205, 1);
    struct Step {
        const char* change;
        std::function<void()> apply;
        int hit;  // the slot that loses energy, 0 for none
    };
    const auto empty = [](int slot) {
        Dispose(Actors[slot]);
        Actors.Set(slot, nullptr);
    };
    // The steps build on each other, so their order matters. An enemy bullet targets kinds 1, 3
    // and 4: a kind 0 bullet in slot 63 passes the hit on to 64, and once that is emptied it goes
    // to 65. Moving the ship with SetX and SetY alone must be enough to make slot 2 the next hit.
    const Step steps[] = {
        {"as placed", [] {}, 63},
        {"a player's bullet in its place", [] { Place<TBullet>(63, 0, 200, 200); }, 64},
        {"emptied", [&] { empty(64); }, 65},
        {"a target in the first slot", [] { Place<TFlare>(1, 1, 200, 200); }, 1},
        {"replaced by a kind no one targets", [] { Place<TBullet>(1, 9, 200, 200); }, 65},
        {"the ship, elsewhere on the screen", [] { Place<TBullet>(2, 3, 400, 300); }, 65},
        {"the ship moved under the bullet", [] { Actors[2]->SetX(190), Actors[2]->SetY(190); }, 2},
        {"the last two emptied as well", [&] { empty(2), empty(65), empty(100); }, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        step.apply();
        std::vector<int32_t> energies;
        // Starts at slot 0 so that an index into the list is also the slot number.
        for (int slot = 0; slot <= MaxActors; ++slot) energies.push_back(Actors[slot] ? Actors[slot]->Energy : 0);
        EXPECT_EQ(bullet->CheckHit(), step.hit == 0);
        for (int slot = 1; slot <= MaxActors; ++slot) {
            if (Actors[slot] == nullptr || slot == 12) continue;
            EXPECT_EQ(Actors[slot]->Energy, energies[slot] - (slot == step.hit ? 1 : 0)) << slot;
        }
    }
}

// The scan as written: every slot in order, the first target either point lies on.
int FirstSlotHit(const TActor& s, TKindSet targets) {
    // The sums are made in 64 bits so that they cannot overflow. The right and bottom ends are
    // exclusive, so a box of zero or negative size contains no point.
    const auto on = [](const TActor& box, int64_t px, int64_t py) {
        return box.X <= px && px < int64_t{box.X} + box.Width && box.Y <= py && py < int64_t{box.Y} + box.Height;
    };
    for (int slot = 1; slot <= MaxActors; ++slot) {
        const TActor* o = Actors[slot];
        // Kinds above 7 are ruled out before the shift; they belong to no target set, and a large
        // kind would be an invalid shift count.
        if (o == nullptr || o->Kind > 7 || (targets >> o->Kind & 1) == 0) continue;
        if (on(*o, s.X, s.Y) || on(*o, int64_t{s.X} + s.Width, int64_t{s.Y} + s.Height)) return slot;
    }
    // Slot 0 is never scanned, so 0 is free to mean no hit.
    return 0;
}

TEST_F(MotionTest, TheScanHitsTheFirstTargetItsPointsLieOnInRandomTables) {
    std::mt19937 random(0x5CA7);
    const auto pick = [&](int32_t low, int32_t high) {
        return low + static_cast<int32_t>(random() % static_cast<uint32_t>(high - low + 1));
    };
    int hits = 0;
    for (int table = 0; table < 300; ++table) {
        TestSupport::ResetScene();
        for (int slot = 1; slot <= MaxActors; ++slot) {
            if (pick(0, 5) == 0) continue;
            TActor* o = Place<TBullet>(slot, static_cast<uint8_t>(pick(0, 6)), 0, 0, 1000);
            // The fields are written directly because the setters would refuse or clamp such
            // places. This gives boxes partly off the screen and ones with no area.
            o->X = pick(-20, 200), o->Y = pick(-20, 200);
            o->Width = pick(-3, 50), o->Height = pick(-3, 50);
        }
        for (int scan = 0; scan < 20; ++scan) {
            TBullet s;
            s.Kind = pick(0, 1) == 0 ? 0 : 2;
            s.X = pick(-20, 200), s.Y = pick(-20, 200);
            s.Width = pick(-20, 20), s.Height = pick(-20, 20);
            s.Energy = 1;
            // Worked out before CheckHit changes any energy. The scanning bullet is not in the
            // table, so it cannot find itself.
            const int want = FirstSlotHit(s, TargetKinds(s.Kind));
            std::vector<int32_t> energies;
            for (const TActor* o : Actors) energies.push_back(o != nullptr ? o->Energy : 0);
            ASSERT_EQ(s.CheckHit(), want == 0);
            for (int slot = 1; slot <= MaxActors; ++slot)
                if (Actors[slot] != nullptr) {
                    ASSERT_EQ(Actors[slot]->Energy, energies[slot] - (slot == want)) << slot;
                }
            hits += want != 0;
        }
    }
    // There are 300 x 20 = 6000 scans, so these bounds make sure that both outcomes occur often
    // enough to be tested.
    EXPECT_GT(hits, 1000) << "most scans find a target";
    EXPECT_LT(hits, 5000) << "many find none";
}

TEST_F(MotionTest, EachKindHitsOnlyItsTargets) {
    struct Case {
        uint8_t kind;
        TKindSet targets;
    };
    // Bit k stands for kind k: 0x20 is kind 5 alone, and 0x1A = 2 + 8 + 16 is kinds 1, 3 and 4.
    for (const Case& c : {Case{0, 0x20}, Case{1, 0x20}, Case{2, 0x1A}, Case{3, 0}, Case{4, 0}, Case{5, 0}, Case{9, 0}})
        EXPECT_EQ(TargetKinds(c.kind), c.targets) << int(c.kind);

    // All three stand on the same spot, so only the target sets can keep them from hitting each
    // other.
    TActor* enemyBullet = Place<TBullet>(1, 2, 100, 100, 50);
    TBullet* playerBullet = Place<TBullet>(2, 0, 100, 100, 20, 16);
    TBullet* ship = Place<TBullet>(3, 3, 100, 100, 5000);
    EXPECT_TRUE(playerBullet->CheckHit()) << "bullets of the two sides pass each other";
    EXPECT_TRUE(ship->CheckHit());
    EXPECT_EQ(enemyBullet->Energy, 50);
}

TEST_F(MotionTest, ASpentBulletDealsNoDamageButStillMoves) {
    // A TBullet with kind 5 serves as the enemy here, since the scan chooses targets by Kind and
    // not by class.
    TActor* enemy = Place<TBullet>(2, 5, 300, 100, 10000);
    TBullet* bullet = Place<TBullet>(3, 0, 310, 150, 0, 16);
    EXPECT_FALSE(bullet->Fly());
    EXPECT_EQ(enemy->Energy, 10000);
    // Fly returned false for lack of energy, yet the bullet moved from 310 to 326, still over the
    // enemy. That is why the second Fly, with energy 20, can hit it and leave 10000 - 20 = 9980.
    EXPECT_EQ(bullet->X, 326);
    bullet->Energy = 20;
    EXPECT_FALSE(bullet->Fly()) << "a hit removes it";
    EXPECT_EQ(enemy->Energy, 9980);
}

}  // namespace
