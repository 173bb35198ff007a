/*
 * Checks the additive light blend byte by byte on a headless 640 x 480 back surface, then the
 * flares and streaks that are drawn with it. The blend tests lock the surface, fill it with a
 * known background, call BlendLight and read the pixels back, so the lock must be held throughout.
 * Expected colours come from one formula: the tinted channel gains a flat K, the other two gain F,
 * which falls off from the stamp's centre. The later tests put actors into the global Actors table
 * and run whole frames or single steps, following Energy as it fades.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "support/GameWorld.h"
#include "support/SceneHelpers.h"

using namespace Subunit7;
using TestSupport::GameWorld;
using TestSupport::Place;

namespace {

// A 40 x 22 stamp, non-zero everywhere except at (5, 5).
TLightStamp FullStamp() {
    // Element 0 is the header, width in the low 16 bits and height in the high 16; pixels follow
    // row by row from index 1.
    TLightStamp stamp(1 + 40 * 22, 0x010101);
    stamp.Set(0, 40 | (22 << 16));
    stamp.Set(1 + 5 * 40 + 5, 0);
    return stamp;
}

TLightStamp StampOfSize(uint32_t w, uint32_t h) {
    TLightStamp stamp(1 + w * h, 1);
    stamp.Set(0, w | (h << 16));
    return stamp;
}

// Runs each test once per byte order; the parameter is the red mask handed to the headless
// platform.
class BlendLightTest : public ::testing::TestWithParam<uint32_t> {
protected:
    // The actors are freed so that only the test's own light reaches the surface. A constructor
    // can't use ASSERT_TRUE, which returns from the function, so a failed lock is only recorded
    // here.
    BlendLightTest() : world(Options()), basic(world.Start()) {
        basic.FreeActors();
        EXPECT_TRUE(basic.LockBack());
    }
    ~BlendLightTest() override { basic.UnlockBack(); }
    static Platform::HeadlessOptions Options() {
        Platform::HeadlessOptions options = TestSupport::QuietOptions();
        options.redMask = GetParam();
        // Makes a row longer than its 640 * 3 = 1920 picture bytes, so code that confuses pitch
        // with width, or writes past the right edge, shows up.
        options.extraPitch = 6;
        return options;
    }
    uint8_t* Bytes() { return static_cast<uint8_t*>(basic.LockDesc.lpSurface); }
    // Counts whole rows with their padding, so Fill and the comparisons cover the padding too.
    size_t Size() const { return size_t(basic.LockDesc.lPitch) * 480; }
    void Fill(uint8_t value) { std::fill(Bytes(), Bytes() + Size(), value); }
    // Red, green and blue of a pixel, whatever the byte order.
    std::array<int, 3> Rgb(int x, int y) {
        const uint8_t* p = Bytes() + y * basic.LockDesc.lPitch + x * 3;
        return basic.SwapRB ? std::array<int, 3>{p[0], p[1], p[2]} : std::array<int, 3>{p[2], p[1], p[0]};
    }
    size_t ChangedBytes(uint8_t background) {
        return size_t(std::count_if(Bytes(), Bytes() + Size(), [&](uint8_t b) { return b != background; }));
    }
    // True when every changed byte belongs to a pixel of the rectangle whose
    // stamp element is not zero.
    bool OnlyLitPixelsChanged(uint8_t background, int x0, int y0, int w, int h, const TLightStamp& stamp) {
        // Each byte offset is turned back into row and column; a column from 1920 on is padding
        // and must never change.
        for (size_t at = 0; at < Size(); ++at) {
            if (Bytes()[at] == background) continue;
            int y = int(at / basic.LockDesc.lPitch), column = int(at % basic.LockDesc.lPitch);
            int x = column / 3;
            if (column >= 1920 || x < x0 || x >= x0 + w || y < y0 || y >= y0 + h) return false;
            // The stride stays 40 even when w is smaller because the stamp is clipped, so this
            // helper fits only stamps 40 wide.
            if (stamp[1 + (y - y0) * 40 + (x - x0)] == 0) return false;
        }
        return true;
    }

    // Must stay declared before basic, which is bound to what world.Start() returns.
    GameWorld world;
    MainUnt7::TBasic& basic;
};

TEST_P(BlendLightTest, AddsLightExactly) {
    struct Case {
        const char* name;
        uint8_t background;
        uint8_t tint;
        int32_t intensity;
        int px, py;  // the pixel checked, in stamp coordinates (stamp at 100, 50)
        std::array<int, 3> rgb;
    };
    // With D = 880 / intensity / 2 in whole numbers, K is intensity * 255 / 64 and F is 4 *
    // (closeness in x * closeness in y / D). At the centre with intensity 60, D = 14 / 2 = 7, F =
    // 4 * (20 * 11 / 7) = 124 and K = 239. At intensity 1, D = 440 and F drops to 0. Column 0 has
    // closeness 0, but column 39 has 1, so F = 4 * (11 / 4) = 8 there.
    const Case cases[] = {
        {"centre, intensity 100", 0, 0, 100, 20, 11, {255, 220, 220}},
        {"centre, intensity 60", 0, 0, 60, 20, 11, {239, 124, 124}},
        {"centre, intensity 4", 0, 0, 4, 20, 11, {15, 8, 8}},
        {"intensity 1 lifts only the tint", 0, 0, 1, 20, 11, {3, 0, 0}},
        {"left column has no falloff", 0, 0, 100, 0, 11, {255, 0, 0}},
        {"right column", 0, 0, 100, 39, 11, {255, 8, 8}},
        {"sums above 255 saturate", 250, 0, 100, 2, 10, {255, 255, 255}},
        {"blue light", 0, 2, 4, 20, 11, {8, 8, 15}},
        {"green light", 0, 1, 4, 20, 11, {8, 15, 8}},
        {"a zero element is left alone", 77, 0, 100, 5, 5, {77, 77, 77}},
        {"over a picture", 30, 2, 100, 10, 4, {30 + 4 * (40 / 4), 30 + 40, 255}},
    };
    TLightStamp stamp = FullStamp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(c.background);
        BlendLight(c.tint, 100, 50, &stamp, c.intensity);
        EXPECT_EQ(Rgb(100 + c.px, 50 + c.py), c.rgb);
    }
}

TEST_P(BlendLightTest, RefusedCallsLeaveEveryByteAsItWas) {
    struct Case {
        const char* name;
        uint8_t tint;
        int32_t x, y;
        TLightStamp stamp;
        bool noStamp;
        int32_t intensity;
    };
    // Each case breaks one condition and keeps the rest valid. Intensity 441 is refused because
    // 880 / 441 / 2 is 0, which would then be a divisor.
    const Case cases[] = {
        {"x = -1", 0, -1, 50, FullStamp(), false, 100},
        {"y = -1", 0, 100, -1, FullStamp(), false, 100},
        {"no stamp", 0, 100, 50, {}, true, 100},
        {"an empty stamp", 0, 100, 50, {}, false, 100},
        {"width 0", 0, 100, 50, StampOfSize(0, 22), false, 100},
        {"height 0", 0, 100, 50, StampOfSize(40, 0), false, 100},
        {"a header bigger than the block", 0, 100, 50, {40 | (22 << 16), 1, 1}, false, 100},
        {"tint 3", 3, 100, 50, FullStamp(), false, 100},
        {"intensity 0", 0, 100, 50, FullStamp(), false, 0},
        {"intensity above W x H div 2", 0, 100, 50, FullStamp(), false, 441},
        {"wholly below the screen", 0, 100, 480, FullStamp(), false, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(90);
        BlendLight(c.tint, c.x, c.y, c.noStamp ? nullptr : &c.stamp, c.intensity);
        EXPECT_EQ(ChangedBytes(90), 0u);
    }
    Fill(90);
    TLightStamp stamp = FullStamp();
    // The highest intensity allowed for 40 x 22: 880 / 440 / 2 leaves a divisor of 1.
    BlendLight(0, 100, 50, &stamp, 440);
    EXPECT_GT(ChangedBytes(90), 0u) << "440 is still allowed";
    EXPECT_TRUE(OnlyLitPixelsChanged(90, 100, 50, 40, 22, stamp));
}

TEST_P(BlendLightTest, NothingPastTheLitPixelsOrTheScreenEdgeChanges) {
    TLightStamp stamp = FullStamp();
    Fill(10);
    // 600 + 40 = 640 and 458 + 22 = 480, so the stamp just fits and nothing is clipped.
    BlendLight(0, 600, 458, &stamp, 100);  // the last column and row of the screen
    EXPECT_EQ(Rgb(639, 479)[0], 255);
    EXPECT_TRUE(OnlyLitPixelsChanged(10, 600, 458, 40, 22, stamp)) << "nor the row padding";
    // A stamp crossing the right edge is clipped to the screen.
    Fill(10);
    // Columns 620..659 are asked for and only 20 of them exist; unclipped, the rest would run into
    // the padding and the next row.
    BlendLight(0, 620, 10, &stamp, 100);
    EXPECT_EQ(Rgb(639, 21)[0], 255);
    EXPECT_TRUE(OnlyLitPixelsChanged(10, 620, 10, 20, 22, stamp));
}

TEST_P(BlendLightTest, StampsOfAnyShapeFollowTheFormula) {
    // Tall and wide stamps take other paths through the blend than the
    // program's own; every pixel must still get K and F as defined.
    struct Case {
        uint32_t w, h;
        int32_t intensity;
    };
    // In the 5 x 3 case d = 15 / 7 / 2 = 1 and k = 27; the centre has f = 4 * (2 * 1) = 8, so 20
    // becomes 47, 28, 28.
    for (const Case& c : {Case{40, 120, 100}, Case{300, 7, 1000}, Case{5, 3, 7}, Case{33, 21, 3}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        TLightStamp stamp = StampOfSize(c.w, c.h);
        Fill(20);
        BlendLight(0, 10, 10, &stamp, c.intensity);
        const int d = int(c.w * c.h) / c.intensity / 2, k = c.intensity * 255 / 64;
        const int hw = int(c.w) / 2, hh = int(c.h) / 2;
        for (int j = 0; j < int(c.h); ++j)
            for (int i = 0; i < int(c.w); ++i) {
                int f = 4 * (((hw - std::abs(i - hw)) * (hh - std::abs(j - hh))) / d);
                std::array<int, 3> want{std::min(255, 20 + k), std::min(255, 20 + f), std::min(255, 20 + f)};
                ASSERT_EQ(Rgb(10 + i, 10 + j), want) << i << "," << j;
            }
    }
}

TEST_P(BlendLightTest, RandomLightsMatchThePlainLoop) {
    // Random shapes, holes, intensities, tints and places (clipped at the
    // right and bottom edges), over a random picture; the same light again
    // and again, and shapes that differ only by one row, as lights that are
    // remembered between calls would get wrong.
    std::mt19937 random(99);
    // Plain remainders of mt19937 give the same lights on every platform, which the standard
    // distributions don't promise.
    auto below = [&](int n) { return int(random() % uint32_t(n)); };
    std::vector<uint8_t> want(Size());
    for (int n = 0; n < 300; ++n) {
        // Every seventh light is 22 or 23 rows high by turns, which makes the near-equal shapes.
        const uint32_t w = 1 + below(n % 3 == 0 ? 40 : 70), h = n % 7 == 0 ? 22 + n % 2 : 1 + below(40);
        TLightStamp stamp(1 + w * h);
        stamp.Set(0, w | (h << 16));
        for (size_t i = 1; i < stamp.size(); ++i) stamp.Set(i, below(4) == 0 ? 0 : 1 + below(0xFFFFFF));
        const int32_t area = int32_t(w * h);
        // A single pixel has no valid intensity, and below(0) would divide by zero.
        if (area < 2) continue;
        // Staying within 1..area / 2 keeps d at 1 or more, so no light here is refused for its
        // intensity.
        const int32_t intensity = n % 5 == 0 ? std::min(100, area / 2) : 1 + below(area / 2);
        const uint8_t tint = uint8_t(below(3));
        // Half of the lights start in 640 - w..640, from just fitting to wholly off the screen;
        // rows are chosen the same way.
        const int32_t x = below(2) ? below(640) : 640 - below(int(w) + 1);
        const int32_t y = below(2) ? below(480) : 480 - below(int(h) + 1);
        // Only every 97th byte is renewed; the others keep what earlier lights left. The copy into
        // want must come after this and before the blend.
        for (size_t i = 0; i < Size(); i += 97) Bytes()[i] = uint8_t(random());
        std::copy(Bytes(), Bytes() + Size(), want.begin());
        // The plain loop.
        const int d = area / intensity / 2, k = std::min(255, intensity * 255 / 64);
        const int hw = int(w) / 2, hh = int(h) / 2;
        // Green is the middle byte in both orders. Red is byte 2, or 0 when SwapRB is set, and
        // blue is the opposite one.
        const int byteOfTint = (tint == 1) ? 1 : ((tint == 0) != basic.SwapRB ? 2 : 0);
        for (int j = 0; j < int(h) && y + j < 480; ++j)
            for (int i = 0; i < int(w) && x + i < 640; ++i) {
                if (stamp[1 + j * w + i] == 0) continue;
                const int f = 4 * (((hw - std::abs(i - hw)) * (hh - std::abs(j - hh))) / d);
                uint8_t* p = want.data() + (y + j) * basic.LockDesc.lPitch + (x + i) * 3;
                for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::min(255, p[c] + (c == byteOfTint ? k : f)));
            }
        BlendLight(tint, x, y, &stamp, intensity);
        ASSERT_TRUE(std::equal(want.begin(), want.end(), Bytes()))
            << "light " << n << ": " << w << "x" << h << " at " << x << "," << y << " intensity " << intensity
            << " tint " << int(tint);
    }
}

TEST_P(BlendLightTest, AChangedStampLightsItsNewShape) {
    // The stamp keeps its lit runs between blends; every change must show.
    TLightStamp stamp = FullStamp();
    struct Change {
        const char* name;
        std::function<void()> apply;
        bool centreLit;
    };
    // The changes build on each other and must run in this order. assign overwrites the header as
    // well, so the size is set again after it.
    const Change changes[] = {
        {"a hole punched", [&] { stamp.Set(1 + 11 * 40 + 20, 0); }, false},
        {"the hole filled", [&] { stamp.Set(1 + 11 * 40 + 20, 7); }, true},
        {"assigned dark", [&] { stamp.assign(1 + 40 * 22, 0), stamp.Set(0, 40 | (22 << 16)); }, false},
        {"assigned lit", [&] { stamp.assign(1 + 40 * 22, 1), stamp.Set(0, 40 | (22 << 16)); }, true},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        Fill(0);
        // This first blend makes the stamp build runs for its old shape; without it, the first
        // change would meet no remembered runs.
        BlendLight(0, 300, 200, &stamp, 100);
        change.apply();
        Fill(0);
        BlendLight(0, 300, 200, &stamp, 100);
        EXPECT_EQ(Rgb(320, 211),
                  change.centreLit ? (std::array<int, 3>{255, 220, 220}) : (std::array<int, 3>{0, 0, 0}));
        // The neighbour shows that a hole takes out one pixel and not the rest of its run.
        EXPECT_EQ(Rgb(321, 211)[0], stamp[1 + 11 * 40 + 21] != 0 ? 255 : 0);
    }
}

TEST_P(BlendLightTest, TheRealStampLightsItsCentreWhite) {
    ASSERT_EQ(LightStamp.size(), 1u + 40 * 22);
    Fill(0);
    BlendLight(0, 300, 200, &LightStamp, 100);
    EXPECT_EQ(Rgb(320, 211), (std::array<int, 3>{255, 220, 220}));
    // Even a corner with F = 0 would turn red from K if its element were lit, so black proves the
    // element is zero.
    EXPECT_EQ(Rgb(300, 200), (std::array<int, 3>{0, 0, 0})) << "the ellipse leaves its corners dark";
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, BlendLightTest, ::testing::Values(Platform::RedHighMask, Platform::RedLowMask),
                         [](const auto& info) { return info.param == Platform::RedHighMask ? "RedHigh" : "RedLow"; });

TEST(SwapRBTest, TintZeroLandsOnTheRedByte) {
    for (auto [redMask, redByte] : {std::pair{Platform::RedHighMask, 2}, std::pair{Platform::RedLowMask, 0}}) {
        Platform::HeadlessOptions options = TestSupport::QuietOptions();
        options.redMask = redMask;
        GameWorld world(options);
        MainUnt7::TBasic& basic = world.Start();
        ASSERT_TRUE(basic.LockBack());
        auto* p = static_cast<uint8_t*>(basic.LockDesc.lpSurface) + 11 * basic.LockDesc.lPitch + 20 * 3;
        TLightStamp stamp = FullStamp();
        // With the stamp at (0, 0), its centre is the pixel p points to. Intensity 4 gives K = 15
        // and F = 8, small enough to tell the channels apart; the exact sums need a black surface
        // beforehand.
        BlendLight(0, 0, 0, &stamp, 4);
        EXPECT_EQ(p[redByte], 15);
        EXPECT_EQ(p[2 - redByte], 8);
        basic.UnlockBack();
    }
}

// --- flares and streaks --------------------------------------------------------

class LightBallTest : public ::testing::Test {
protected:
    LightBallTest() {
        world.Start();
        world.Basic().FreeActors();
        world.backend.EndInput();
    }
    // Frames until the slot empties; returns how many drew the object.
    int DrawsUntilGone(int slot) {
        // A draw is recognised by the Energy it costs, so the frame that only removes the object
        // isn't counted. Energy is read before the frame because the actor may be gone after it.
        // The limit of 100 frames ends the loop if the slot never empties.
        int draws = 0;
        for (int frame = 0; frame < 100 && Actors[slot] != nullptr; ++frame) {
            int32_t before = Actors[slot]->Energy;
            world.Frames(1);
            if (Actors[slot] != nullptr && Actors[slot]->Energy < before) ++draws;
            if (Actors[slot] == nullptr && before > 0 && draws > 0) break;
        }
        return draws;
    }
    GameWorld world;
};

// A flare loses 8 per draw, 100, 92 down to 4, which makes 13 draws; a streak loses 15, 100, 85
// down to 10, which makes 7.
TEST_F(LightBallTest, AFlareDraws13TimesAndAStreak7) {
    Place<TFlare>(5, 1, 100, 300, 100, 1, 0);
    EXPECT_EQ(DrawsUntilGone(5), 13);
    Place<TStreak>(5, 1, 580, 300, 100, 20, 0);  // its successor would be off the screen
    EXPECT_EQ(DrawsUntilGone(5), 7);
    for (int slot = 1; slot <= MaxActors; ++slot) EXPECT_EQ(Actors[slot], nullptr);
}

TEST_F(LightBallTest, AStreaksSuccessorStandsOneVelocityAheadInsideTheScreen) {
    struct Case {
        const char* name;
        int32_t x, y;
        Extended velX, velY;
        bool successor;
        int32_t nextX, nextY;
    };
    // A successor needs a column below 600 and a row strictly between 0 and 458; with a 40 x 22
    // light, 640 - 40 and 480 - 22 are the last places that fit.
    const Case cases[] = {
        {"column 560 + 20", 560, 300, 20, 0, true, 580, 300},
        {"column 580 + 20 is not below 600", 580, 300, 20, 0, false, 0, 0},
        {"row 4 - 4 is not above 0", 300, 4, 16, -4, false, 0, 0},
        {"row 5 - 4", 300, 5, 16, -4, true, 316, 1},
        {"row 454 + 4 is not below 458", 300, 454, 16, 4, false, 0, 0},
        {"row 453 + 4", 300, 453, 16, 4, true, 316, 457},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.Basic().FreeActors();
        TStreak* streak = Place<TStreak>(5, 1, c.x, c.y, 100, c.velX, c.velY);
        // Step is called without a frame, so nothing is drawn and the successor still has its full
        // 100. It takes slot 1, the first free one.
        EXPECT_TRUE(streak->Step());
        TActor* next = Actors[1];
        ASSERT_EQ(next != nullptr, c.successor);
        if (next == nullptr) continue;
        EXPECT_EQ(next->X, c.nextX);
        EXPECT_EQ(next->Y, c.nextY);
        EXPECT_EQ(next->Energy, 100);
        EXPECT_EQ(dynamic_cast<TStreak*>(next)->VelX.Value(), c.velX);
        EXPECT_EQ(dynamic_cast<TStreak*>(next)->VelY.Value(), c.velY);
    }
}

TEST_F(LightBallTest, ADimmedStreakPlacesNothingAndFadesFromItsEnergy) {
    // The next place, (120, 300), would be well inside the screen, so it is the lower energy that
    // prevents a successor.
    Place<TStreak>(5, 1, 100, 300, 50, 20, 0);
    EXPECT_EQ(DrawsUntilGone(5), 4);  // 50, 35, 20, 5
    for (int slot = 1; slot <= MaxActors; ++slot) EXPECT_EQ(Actors[slot], nullptr);
}

TEST_F(LightBallTest, AStreakThatHitsTheEnemyIsRemovedWithoutSuccessor) {
    // An enemy that neither walks nor fires, so the hit doesn't depend on random draws and no
    // bullet takes slot 1.
    struct StillEnemy : TEnemy {
        bool Step() override { return true; }
    };
    StillEnemy* enemy = Place<StillEnemy>(2, 5, 300, 100, 10000);
    Place<TStreak>(5, 1, 320, 150, 100, 20, 0);
    world.Frames(1);
    EXPECT_EQ(Actors[5], nullptr);
    EXPECT_EQ(Actors[1], nullptr);
    EXPECT_EQ(enemy->Energy, 9900);
}

TEST_F(LightBallTest, AFullTablePlacesNoSuccessor) {
    Place<TStreak>(5, 1, 100, 300, 100, 20, 0);
    TestSupport::FillTable();
    // Step still returns true: finding no slot for a successor doesn't end the streak itself.
    EXPECT_TRUE(dynamic_cast<TStreak*>(Actors[5])->Step());
    for (int slot = 1; slot <= MaxActors; ++slot) EXPECT_NE(Actors[slot], nullptr);
}

TEST_F(LightBallTest, ASuccessorBelowItsCreatorIsDrawnInTheSameFrame) {
    // With slots 1 to 9 taken, the successor goes to slot 10. A frame runs from high slots to low,
    // so slot 10 is still to come after slot 50. Its own successor goes to slot 11, which has been
    // passed already, and the chain stops there until the next frame.
    for (int slot = 1; slot <= 9; ++slot) Place<TBullet>(slot, 3, 0, 0);
    Place<TStreak>(50, 1, 100, 300, 100, 20, 0);
    world.Frames(1);
    ASSERT_NE(Actors[10], nullptr);
    EXPECT_EQ(Actors[10]->X, 120);
    EXPECT_EQ(Actors[10]->Energy, 85) << "stepped and drawn in the frame of its creation";
    ASSERT_NE(Actors[11], nullptr) << "and it placed its own successor at once";
    EXPECT_EQ(Actors[11]->X, 140);
}

TEST_F(LightBallTest, WithoutALockALightLeavesThePictureButStillFades) {
    TFlare* flare = Place<TFlare>(5, 1, 100, 300, 100, 1, 0);
    world.Frames(1);  // a normal frame, for the picture to compare
    std::vector<uint8_t> before = world.backend.LastFrameRgb();
    // Calls + 1 picks the very next Lock, so the first frame stays normal and the second can't
    // draw its lights.
    world.Faults().Add(
        {DDraw::DDCall::Lock, world.Faults().Calls(DDraw::DDCall::Lock) + 1, 0, 1, DDraw::DDERR_GENERIC});
    flare->SetPosX(Real6(100));  // back to where it was drawn
    flare->VelX = Real6(0);
    world.Frames(1);
    // Two frames at 8 each: the fade goes on although the second one drew nothing.
    EXPECT_EQ(flare->Energy, 84);
    EXPECT_FALSE(world.Basic().Locked);
    // The frame shows the background alone where the flare stands.
    const std::vector<uint8_t>& after = world.backend.LastFrameRgb();
    // The flare's corner (100, 300) plus half a stamp (20, 11) is pixel (120, 311); the frame copy
    // has no row padding, and the index points at red.
    size_t centre = (311 * 640 + 120) * 3;
    EXPECT_LT(after[centre], before[centre]);
}

}  // namespace
