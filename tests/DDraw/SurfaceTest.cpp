/*
 * Checks how surfaces behave on a headless display: clipping, keyed copies, locking, flipping,
 * loss and release, and how a fault plan picks the calls it fails. Each fixture test has a backend
 * and display object of its own and makes its surfaces through Offscreen or Primary. Fill and
 * Pattern put known bytes straight into surface memory, the test calls the interface, and PixelAt
 * or the raw bytes show the result. The fault plan test at the end needs no display at all.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Backends/Headless/HeadlessBackend.h"
#include "DDraw/DDraw.h"
#include "support/GameWorld.h"
#include "support/Surfaces.h"

using namespace DDraw;
using TestSupport::PixelAt;

namespace {

// A display object on a headless display whose rows carry 4 spare bytes,
// so writes past a row's last pixel show up.
class SurfaceTest : public ::testing::Test {
protected:
    // The backend member takes its options before this body runs, and it is already installed when
    // the display object is created.
    SurfaceTest() : backend(Options()) {
        window = backend.CreateWindow({});
        EXPECT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    }
    ~SurfaceTest() override {
        // Null when a test has released the object itself.
        if (dd != nullptr) dd->Release();
    }
    static Platform::HeadlessOptions Options() {
        Platform::HeadlessOptions options = TestSupport::QuietOptions();
        options.extraPitch = 4;
        return options;
    }
    IDirectDrawSurface* Offscreen(uint32_t width, uint32_t height) { return TestSupport::Offscreen(dd, width, height); }
    // Builds the flipping pair, a primary with one back buffer. The order matters: exclusive
    // full-screen control comes first, then the mode, then the surface that depends on both. The
    // checks are EXPECT because the function returns a value, which the ASSERT macros do not
    // allow.
    IDirectDrawSurface* Primary() {
        EXPECT_EQ(dd->SetCooperativeLevel(window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
        EXPECT_EQ(dd->SetDisplayMode(640, 480, 24, 0, 0), DD_OK);
        DDSURFACEDESC desc;
        desc.dwSize = DDSURFACEDESC_SIZE;
        // Says which of the fields below are filled in; the back buffer count would otherwise not
        // be looked at.
        desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.dwBackBufferCount = 1;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        IDirectDrawSurface* primary = nullptr;
        EXPECT_EQ(dd->CreateSurface(&desc, &primary, nullptr), DD_OK);
        return primary;
    }
    // Every byte of the surface, row padding included, set to a value.
    static void Fill(IDirectDrawSurface* s, uint8_t value) {
        std::fill(s->MutablePixels(), s->MutablePixels() + s->Pitch() * s->Height(), value);
    }
    // Pixel (x, y) of the source holds (x, y, 7); black where x == y.
    static void Pattern(IDirectDrawSurface* s) {
        for (int y = 0; y < s->Height(); ++y)
            for (int x = 0; x < s->Width(); ++x) {
                uint8_t* p = s->MutablePixels() + y * s->Pitch() + x * 3;
                // The black diagonal gives the colour key something to skip. Off it each pixel
                // names its own position, so (3, 1) holds 3, 1, 7 and a copy from the wrong place
                // is noticed.
                bool black = x == y;
                p[0] = black ? 0 : uint8_t(x);
                p[1] = black ? 0 : uint8_t(y);
                p[2] = black ? 0 : 7;
            }
    }

    Platform::HeadlessBackend backend;
    Platform::ScopedBackends installed{nullptr, &backend};
    Platform::HWND window = 0;
    IDirectDraw* dd = nullptr;
};

TEST_F(SurfaceTest, BltFastCopiesOnlyWhatLiesOnBothSurfaces) {
    struct Case {
        const char* name;
        int32_t x, y;
        RECT source;
    };
    // The source is 8 by 6 and the target 10 by 10. At (8, 9) only two pixels of the 6 by 5
    // rectangle fit. At (-2, -1) source columns 2 to 4 and rows 1 to 3 land on the target's first
    // three columns and rows. Rectangles that miss a surface altogether still have to return DD_OK
    // and draw nothing.
    const Case cases[] = {
        {"inside", 1, 2, {0, 0, 4, 3}},
        {"past the right and bottom edges", 8, 9, {0, 0, 6, 5}},
        {"negative destination", -2, -1, {0, 0, 5, 4}},
        {"source rectangle partly off the source", 0, 0, {5, 3, 12, 9}},
        {"wholly off the destination", 10, 0, {0, 0, 3, 3}},
        {"source rectangle wholly off the source", 0, 0, {20, 20, 25, 25}},
    };
    IDirectDrawSurface* source = Offscreen(8, 6);
    IDirectDrawSurface* dest = Offscreen(10, 10);
    Pattern(source);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Refilled for each case so nothing from the last one remains; the pattern has no 0xEE on
        // a source this small.
        Fill(dest, 0xEE);
        ASSERT_EQ(dest->BltFast(c.x, c.y, source, &c.source, DDBLTFAST_NOCOLORKEY), DD_OK);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                // Works backwards from the target pixel to the source pixel that should be there.
                // In the negative case (0, 0) comes from (0 + 2, 0 + 1) = (2, 1).
                int sx = x - c.x + c.source.Left, sy = y - c.y + c.source.Top;
                bool copied = sx >= c.source.Left && sx < c.source.Right && sy >= c.source.Top &&
                              sy < c.source.Bottom && sx >= 0 && sx < 8 && sy >= 0 && sy < 6;
                TestSupport::Pixel expected = copied ? PixelAt(source, sx, sy) : TestSupport::Pixel{0xEE, 0xEE, 0xEE};
                ASSERT_EQ(PixelAt(dest, x, y), expected) << "at " << x << "," << y;
            }
            // Ten pixels of three bytes end at byte 30; what follows up to the pitch must keep its
            // fill.
            for (int pad = 30; pad < dest->Pitch(); ++pad) ASSERT_EQ(dest->Pixels()[y * dest->Pitch() + pad], 0xEE);
        }
    }
}

TEST_F(SurfaceTest, ColourKeySkipsBlackSourcePixels) {
    IDirectDrawSurface* source = Offscreen(4, 4);
    IDirectDrawSurface* dest = Offscreen(4, 4);
    Pattern(source);
    // The key is left at its default values, and the checks below rely on these matching black.
    DDCOLORKEY black;
    ASSERT_EQ(source->SetColorKey(DDCKEY_SRCBLT, &black), DD_OK);
    RECT all{0, 0, 4, 4};
    Fill(dest, 0x55);
    ASSERT_EQ(dest->BltFast(0, 0, source, &all, DDBLTFAST_SRCCOLORKEY), DD_OK);
    EXPECT_EQ(PixelAt(dest, 2, 2), (TestSupport::Pixel{0x55, 0x55, 0x55}));
    EXPECT_EQ(PixelAt(dest, 3, 1), PixelAt(source, 3, 1));
    // The key is still set on the source, but without the flag it has no effect and the black
    // pixel is copied.
    ASSERT_EQ(dest->BltFast(0, 0, source, &all, DDBLTFAST_NOCOLORKEY), DD_OK);
    EXPECT_EQ(PixelAt(dest, 2, 2), (TestSupport::Pixel{0, 0, 0}));
}

TEST_F(SurfaceTest, LockChecksItsRectangleAndDoesNotNest) {
    IDirectDrawSurface* surface = Offscreen(20, 10);
    DDSURFACEDESC desc;
    desc.dwSize = DDSURFACEDESC_SIZE;
    RECT tooBig{0, 0, 640, 480};
    // A rectangle beyond the surface is refused, not clipped as in BltFast. The refusal hands out
    // no pointer and leaves the surface unlocked, or the next Lock would fail.
    EXPECT_EQ(surface->Lock(&tooBig, &desc, DDLOCK_WAIT, nullptr), DDERR_INVALIDRECT);
    EXPECT_EQ(desc.lpSurface, nullptr);
    RECT part{2, 1, 20, 10};
    ASSERT_EQ(surface->Lock(&part, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    // The pointer goes to the rectangle's first pixel: one row down and 2 * 3 = 6 bytes in.
    EXPECT_EQ(desc.lpSurface, surface->Pixels() + surface->Pitch() + 6);
    EXPECT_GE(desc.lPitch, 60);
    EXPECT_EQ(surface->Lock(&part, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    IDirectDrawSurface* other = Offscreen(20, 10);
    // A locked surface cannot be the source of a blit either.
    EXPECT_EQ(other->BltFast(0, 0, surface, nullptr, 0), DDERR_SURFACEBUSY);
    EXPECT_EQ(surface->Unlock(desc.lpSurface), DD_OK);
    EXPECT_EQ(surface->Unlock(desc.lpSurface), DDERR_NOTLOCKED);
}

TEST_F(SurfaceTest, FlipShowsTheBackBufferAndSwapsMemory) {
    IDirectDrawSurface* primary = Primary();
    DDSCAPS caps;
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    IDirectDrawSurface* back = nullptr;
    ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
    Fill(back, 0x40);
    // The two surface objects keep their roles and exchange memory: the primary now holds the 0x40
    // bytes, and the back buffer the black ones the primary had. Only the primary may be flipped.
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(backend.Presents(), 1);
    EXPECT_EQ(backend.LastFrameRgb()[0], 0x40);
    EXPECT_EQ(PixelAt(primary, 0, 0), (TestSupport::Pixel{0x40, 0x40, 0x40}));
    EXPECT_EQ(PixelAt(back, 0, 0), (TestSupport::Pixel{0, 0, 0}));
    EXPECT_EQ(back->Flip(nullptr, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
}

TEST_F(SurfaceTest, LostSurfacesReportLossUntilRestored) {
    IDirectDrawSurface* primary = Primary();
    DDSCAPS caps;
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    IDirectDrawSurface* back = nullptr;
    primary->GetAttachedSurface(&caps, &back);
    IDirectDrawSurface* sprite = Offscreen(8, 8);
    Fill(sprite, 0x77);
    // The argument is how many Restore calls fail before one succeeds, here the first two.
    backend.Faults()->LoseSurfaces(2);

    DDSURFACEDESC desc;
    desc.dwSize = DDSURFACEDESC_SIZE;
    Platform::HDC dc = nullptr;
    EXPECT_EQ(back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(back->BltFast(0, 0, sprite, nullptr, 0), DDERR_SURFACELOST);
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
    EXPECT_EQ(sprite->GetDC(&dc), DDERR_SURFACELOST);

    EXPECT_NE(primary->Restore(), DD_OK);
    EXPECT_NE(primary->Restore(), DD_OK);
    EXPECT_EQ(primary->Restore(), DD_OK);
    EXPECT_EQ(back->IsLost(), DD_OK) << "the back buffer comes back with its primary";
    EXPECT_EQ(sprite->IsLost(), DDERR_SURFACELOST);
    // Off-screen surfaces do not come back with the primary and need a Restore each. This one
    // succeeds at once because the two failures have been used up.
    EXPECT_EQ(sprite->Restore(), DD_OK);
    EXPECT_EQ(PixelAt(sprite, 3, 3), (TestSupport::Pixel{0, 0, 0})) << "contents are discarded";
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
}

TEST_F(SurfaceTest, ReleasingThePrimaryTakesItsBackBufferAlong) {
    IDirectDrawSurface* primary = Primary();
    // Its result is dropped on purpose, so that one surface is left for the display object to
    // destroy. With the primary and its back buffer that makes three.
    Offscreen(4, 4);
    EXPECT_EQ(dd->LiveSurfaces(), 3u);
    primary->Release();
    EXPECT_EQ(dd->LiveSurfaces(), 1u);
    dd->Release();  // the object takes what is left with it
    // Keeps the fixture's destructor from releasing the object a second time.
    dd = nullptr;
    EXPECT_EQ(LiveDirectDrawObjects(), 0);
    EXPECT_FALSE(backend.DisplayOpen());
}

TEST(FaultPlanTest, RulesHitTheChosenCalls) {
    struct Case {
        const char* name;
        FaultRule rule;
        std::vector<bool> hits;  // calls 1, 2, 3, ...
    };
    // After the call's name, a rule gives the first call hit, the period, the length of a run and
    // the result. 2, 0, 3 hits calls 2 to 4 once, as period 0 means no repeat; 3, 3, 1 hits calls
    // 3 and 6.
    const Case cases[] = {
        {"once", {DDCall::Lock, 2, 0, 1, DDERR_GENERIC}, {false, true, false, false}},
        {"a run of three", {DDCall::Lock, 2, 0, 3, DDERR_GENERIC}, {false, true, true, true, false}},
        {"every third", {DDCall::Lock, 3, 3, 1, DDERR_GENERIC}, {false, false, true, false, false, true, false}},
        {"other calls untouched", {DDCall::Flip, 1, 1, 1, DDERR_GENERIC}, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new plan for each case, so that its calls are counted from 1.
        FaultPlan plan;
        plan.Add(c.rule);
        for (size_t i = 0; i < c.hits.size(); ++i)
            EXPECT_EQ(plan.Before(DDCall::Lock, nullptr) != DD_OK, c.hits[i]) << "call " << i + 1;
    }
}

}  // namespace
