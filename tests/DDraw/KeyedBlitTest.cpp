// BltFast against a plain per-pixel reference: random sprites, keys,
// rectangles and positions (clipped on every side), with and without row
// padding, in both pixel orders; and the keyed blit's cache of opaque runs
// forgotten whenever the source's pixels may have changed.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <vector>

#include "Backends/Headless/HeadlessBackend.h"
#include "DDUtils/DDUtils.h"
#include "DDraw/DDraw.h"
#include "support/BmpWriter.h"
#include "support/GameWorld.h"
#include "support/Surfaces.h"

using namespace DDraw;

namespace {

// x and y place the rectangle's own left top corner on the target and may be negative. The
// rectangle is half-open and may reach beyond the source, so both surfaces clip it.
struct Blit {
    int32_t x, y;
    RECT from;
    bool keyed;
};

// What BltFast must leave in the target's memory, padding included.
std::vector<uint8_t> Expected(const IDirectDrawSurface& target, const IDirectDrawSurface& source, const Blit& b,
                              const DDCOLORKEY* key) {
    // Starts from the target as it is, so each byte the blit must not touch, padding included, is
    // expected back unchanged. Writing into this copy while reading the live source also settles
    // what a surface blitted onto itself must give: the pixels from before the blit, however the
    // areas overlap.
    std::vector<uint8_t> bytes(target.Pixels(), target.Pixels() + target.Pitch() * target.Height());
    for (int32_t sy = std::max(b.from.Top, 0); sy < std::min(b.from.Bottom, source.Height()); ++sy)
        for (int32_t sx = std::max(b.from.Left, 0); sx < std::min(b.from.Right, source.Width()); ++sx) {
            // Clipping at the source's edge must not move the pixels that remain. With x = -3 and
            // Left = -5, source column 0 lands on -3 + 0 + 5 = 2. The sum is done in 64 bits so
            // that no int32_t position can overflow it.
            const int64_t tx = int64_t{b.x} + sx - b.from.Left, ty = int64_t{b.y} + sy - b.from.Top;
            if (tx < 0 || ty < 0 || tx >= target.Width() || ty >= target.Height()) continue;
            const uint8_t* p = source.Pixels() + sy * source.Pitch() + sx * 3;
            const uint32_t value = p[0] | (p[1] << 8) | (p[2] << 16);
            // The key is a range of whole 24-bit values, both ends included, and not a range for
            // each channel. With the key 0x000010 to 0x102030, the value 0x0FFFFF is skipped
            // although its lower two bytes are above 0x20 and 0x30.
            if (b.keyed && key != nullptr && value >= key->dwColorSpaceLowValue && value <= key->dwColorSpaceHighValue)
                continue;
            std::copy(p, p + 3, bytes.begin() + ty * target.Pitch() + tx * 3);
        }
    return bytes;
}

// Covers Pitch() bytes a row, so a write into the padding fails the comparison just as a wrong
// pixel does.
std::vector<uint8_t> Memory(const IDirectDrawSurface& s) {
    return std::vector<uint8_t>(s.Pixels(), s.Pixels() + s.Pitch() * s.Height());
}

// The parameters are the red mask, which sets the pixel order, and the number of spare bytes a
// row.
class KeyedBlitTest : public ::testing::TestWithParam<std::tuple<uint32_t, int32_t>> {
protected:
    // By the time this body runs, the backend is built and installed, so the window and the
    // display object are made on it. EXPECT is used because the ASSERT macros return from the
    // function, which a constructor cannot do with a value.
    KeyedBlitTest() : backend(Options()) {
        window = backend.CreateWindow({});
        EXPECT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    }
    // The body runs before the members are destroyed, so the display object goes while its backend
    // still exists.
    ~KeyedBlitTest() override {
        if (dd != nullptr) dd->Release();
    }
    static Platform::HeadlessOptions Options() {
        Platform::HeadlessOptions options = TestSupport::QuietOptions();
        options.redMask = std::get<0>(GetParam());
        options.extraPitch = std::get<1>(GetParam());
        return options;
    }
    IDirectDrawSurface* Offscreen(uint32_t width, uint32_t height) { return TestSupport::Offscreen(dd, width, height); }
    // Random bytes, about half the pixels inside the key's range in runs of
    // random length, as sprites have them.
    void Sprite(IDirectDrawSurface* s, const DDCOLORKEY& key) {
        std::uniform_int_distribution<uint32_t> inKey(key.dwColorSpaceLowValue, key.dwColorSpaceHighValue);
        uint8_t* bytes = s->MutablePixels();
        for (int32_t y = 0; y < s->Height(); ++y) {
            bool keyedRun = random() % 2 == 0;
            for (int32_t x = 0; x < s->Width(); ++x) {
                // A one in five chance of switching at each pixel gives runs of about five pixels,
                // including runs that end at either edge of a row.
                if (random() % 5 == 0) keyedRun = !keyedRun;
                // A pixel outside a keyed run is any 24-bit value and can still fall in the key by
                // chance, about one in sixteen for the widest key here. Expected looks at the
                // values themselves, so this does no harm.
                uint32_t value = keyedRun ? inKey(random) : random() & 0xFFFFFF;
                uint8_t* p = bytes + y * s->Pitch() + x * 3;
                p[0] = uint8_t(value), p[1] = uint8_t(value >> 8), p[2] = uint8_t(value >> 16);
            }
        }
    }
    void Noise(IDirectDrawSurface* s) {
        // Goes over the padding too: with noise there, padding copied from one surface to another
        // is noticed.
        for (int32_t i = 0; i < s->Pitch() * s->Height(); ++i) s->MutablePixels()[i] = uint8_t(random());
    }
    Blit RandomBlit(const IDirectDrawSurface& source, const IDirectDrawSurface& target) {
        auto between = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
        Blit b;
        b.from.Left = between(-5, source.Width());
        b.from.Top = between(-5, source.Height());
        // Right is drawn from Left upwards, so a rectangle can be empty but never reversed. It can
        // also lie wholly beyond the source, where Left equals the width.
        b.from.Right = between(b.from.Left, source.Width() + 5);
        b.from.Bottom = between(b.from.Top, source.Height() + 5);
        // The extremes put a rectangle that fits the source just outside the target, so blits that
        // draw nothing are covered as well.
        b.x = between(-source.Width(), target.Width());
        b.y = between(-source.Height(), target.Height());
        b.keyed = random() % 4 != 0;
        return b;
    }
    // Blits and compares the target's whole memory with the reference.
    void Check(IDirectDrawSurface* target, IDirectDrawSurface* source, const Blit& b, const DDCOLORKEY* key) {
        // The reference must be worked out first: the blit overwrites the target, and the source
        // too when both are one surface.
        std::vector<uint8_t> want = Expected(*target, *source, b, key);
        ASSERT_EQ(target->BltFast(b.x, b.y, source, &b.from, b.keyed ? DDBLTFAST_SRCCOLORKEY : DDBLTFAST_NOCOLORKEY),
                  DD_OK);
        ASSERT_EQ(Memory(*target), want) << "blit of (" << b.from.Left << ", " << b.from.Top << ", " << b.from.Right
                                         << ", " << b.from.Bottom << ") to (" << b.x << ", " << b.y << ")"
                                         << (b.keyed ? " keyed" : "");
    }

    // The fixed seed makes a failure repeatable with the same standard library. Each test has its
    // own fixture object and so starts the sequence afresh.
    std::mt19937 random{1234};
    Platform::HeadlessBackend backend;
    // Holds a pointer to the backend, so it must stay declared after it: members are destroyed in
    // reverse order.
    Platform::ScopedBackends installed{nullptr, &backend};
    Platform::HWND window = 0;
    IDirectDraw* dd = nullptr;
};

TEST_P(KeyedBlitTest, EveryBlitGivesTheReferencePixels) {
    // A single value at the bottom of the 24-bit range, a wide range, and a single value at the
    // very top, where an off-by-one in a bound would show.
    const DDCOLORKEY keys[] = {{0, 0}, {0x000010, 0x102030}, {0xFFFFFF, 0xFFFFFF}};
    for (const DDCOLORKEY& key : keys) {
        // Each sprite is blitted 25 times to one target and 5 times onto itself, 3 * 12 * 30 =
        // 1080 blits for a parameter pair. The target is not reset in between, since each
        // reference starts from its current memory. The blits onto itself change the source, so
        // runs found for one must not serve the next.
        for (int sprite = 0; sprite < 12; ++sprite) {
            IDirectDrawSurface* source = Offscreen(1 + random() % 70, 1 + random() % 40);
            IDirectDrawSurface* target = Offscreen(1 + random() % 90, 1 + random() % 60);
            Sprite(source, key);
            Noise(target);
            ASSERT_EQ(source->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
            for (int n = 0; n < 25; ++n) Check(target, source, RandomBlit(*source, *target), &key);
            // A surface onto itself, overlapping.
            for (int n = 0; n < 5; ++n) Check(source, source, RandomBlit(*source, *source), &key);
            source->Release();
            target->Release();
        }
    }
}

TEST_P(KeyedBlitTest, WholeFramesCopyAsOneBlockOrRowByRow) {
    IDirectDrawSurface* source = Offscreen(640, 480);
    IDirectDrawSurface* target = Offscreen(640, 480);
    Noise(source);
    Noise(target);
    // The full frame in place could be copied as one block only when no padding lies between the
    // rows; otherwise the source's noise would land in the target's padding.
    Check(target, source, Blit{0, 0, RECT{0, 0, 640, 480}, false}, nullptr);
    // Three rows lower, 477 rows fit and the target's first three stay as they were.
    Check(target, source, Blit{0, 3, RECT{0, 0, 640, 480}, false}, nullptr);
    // Onto itself and seven rows down, a plain copy from the top would overwrite rows 7 and on
    // before reading them.
    Check(source, source, Blit{0, 7, RECT{0, 0, 640, 480}, false}, nullptr);
    source->Release();
    target->Release();
}

// Every way the source's pixels may change between two keyed blits from it.
TEST_P(KeyedBlitTest, TheRunsAreForgottenWheneverTheSourceMayChange) {
    TestSupport::TempDir dir;
    const std::string bitmap = dir.File("sprite.bmp");
    {
        TestSupport::BgrPicture picture(48, 32);
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 48; ++x)
                picture.Set(x, y, (x / 3 + y) % 4 == 0 ? TestSupport::Bgr{} : TestSupport::Bgr{9, uint8_t(x), 200});
        TestSupport::BmpFile file = TestSupport::WriteBmp(picture, TestSupport::BmpOptions{});
        std::ofstream(bitmap, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.Bytes.data()), static_cast<std::streamsize>(file.Bytes.size()));
    }
    const DDCOLORKEY black{0, 0};
    struct Change {
        const char* name;
        std::function<void(IDirectDrawSurface*)> apply;
    };
    const Change changes[] = {
        {"written through a lock",
         [](IDirectDrawSurface* s) {
             DDSURFACEDESC desc;
             desc.dwSize = DDSURFACEDESC_SIZE;
             ASSERT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
             auto* bytes = static_cast<uint8_t*>(desc.lpSurface);
             // Changes pixels both ways. The first ten pixels of each row, 30 bytes, become black
             // and must now be skipped; row 5 is then filled with a value outside the key and must
             // be copied whole. Both rectangles blitted below contain parts of each.
             for (int32_t y = 0; y < s->Height(); ++y)
                 std::fill(bytes + y * desc.lPitch, bytes + y * desc.lPitch + 30, 0);
             std::fill(bytes + 5 * desc.lPitch, bytes + 5 * desc.lPitch + 3 * s->Width(), 0x55);
             s->Unlock(desc.lpSurface);
         }},
        {"reloaded from a bitmap through a device context",
         [&](IDirectDrawSurface* s) { DDUtils::ReloadBitmapSurface(s, bitmap); }},
        {"restored after a loss",
         [&](IDirectDrawSurface* s) {
             // With 0, the first Restore succeeds. The restored surface is black throughout, so
             // under the black key it must draw nothing, while runs kept from before would still
             // copy pixels.
             backend.Faults()->LoseSurfaces(0);
             ASSERT_EQ(s->Restore(), DD_OK);
         }},
        {"the target of a blit",
         [&](IDirectDrawSurface* s) {
             IDirectDrawSurface* other = Offscreen(20, 20);
             Noise(other);
             ASSERT_EQ(s->BltFast(3, 2, other, nullptr, DDBLTFAST_NOCOLORKEY), DD_OK);
             other->Release();
         }},
        {"given another key",
         [](IDirectDrawSurface* s) {
             // Here no pixel changes, only which of them count as opaque: values whose third byte
             // is below 0x80 are now skipped.
             DDCOLORKEY key{0x000000, 0x7FFFFF};
             ASSERT_EQ(s->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
         }},
        {"written through the inspection accessor", [&](IDirectDrawSurface* s) { Noise(s); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        IDirectDrawSurface* source = Offscreen(48, 32);
        IDirectDrawSurface* target = Offscreen(64, 48);
        Sprite(source, black);
        ASSERT_EQ(source->SetColorKey(DDCKEY_SRCBLT, &black), DD_OK);
        Noise(target);
        // Two rectangles of the sheet, so each has runs kept when it changes.
        Check(target, source, Blit{4, 6, RECT{0, 0, 48, 32}, true}, &black);
        Check(target, source, Blit{9, 2, RECT{5, 3, 40, 30}, true}, &black);
        change.apply(source);
        // The reference must use the key the source holds after the change, and one change alone
        // replaces it.
        DDCOLORKEY now{0, 0};
        if (std::string(change.name) == "given another key") now = DDCOLORKEY{0x000000, 0x7FFFFF};
        // A fresh target: a loss took the old one's memory too.
        target->Release();
        target = Offscreen(64, 48);
        Noise(target);
        // The same rectangles as before the change, so runs still kept for them would be used
        // again and give the old shape.
        Check(target, source, Blit{4, 6, RECT{0, 0, 48, 32}, true}, &now);
        Check(target, source, Blit{9, 2, RECT{5, 3, 40, 30}, true}, &now);
        source->Release();
        target->Release();
    }
}

INSTANTIATE_TEST_SUITE_P(PixelOrdersAndPadding, KeyedBlitTest,
                         ::testing::Combine(::testing::Values(Platform::RedHighMask, Platform::RedLowMask),
                                            ::testing::Values(0, 4)));

}  // namespace
