// The copy kernels of the keyed blit's runs against a per-pixel reference:
// opaque runs of every length the moves treat apart, at every alignment of
// the target, whole or clipped on each side; no byte outside the runs may
// change.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "DDraw/KeyRuns.h"

using DDraw::KeyRuns;

namespace {

constexpr uint32_t Low = 0x000010, High = 0x102030;

struct Sheet {
    int32_t width = 320;
    int32_t height = 26;
    int32_t pitch = 320 * 3 + 5;  // padded, as a surface's rows may be
    std::vector<uint8_t> pixels = std::vector<uint8_t>(static_cast<size_t>(pitch) * height);

    uint32_t Value(int32_t x, int32_t y) const {
        const uint8_t* p = pixels.data() + y * pitch + x * 3;
        return p[0] | (p[1] << 8) | (p[2] << 16);
    }
    void Set(int32_t x, int32_t y, uint32_t value) {
        uint8_t* p = pixels.data() + y * pitch + x * 3;
        p[0] = uint8_t(value), p[1] = uint8_t(value >> 8), p[2] = uint8_t(value >> 16);
    }
};

// Opaque runs of 1, 2, ... 120 pixels in turn (3 to 360 bytes: every size
// of move and runs of many vectors), between keyed gaps of 1 to 5 pixels.
Sheet RunsOfEveryLength(std::mt19937& random) {
    Sheet sheet;
    std::uniform_int_distribution<uint32_t> keyed(Low, High);
    int32_t length = 1, left = 0;
    bool opaque = true;
    for (int32_t y = 0; y < sheet.height; ++y)
        for (int32_t x = 0; x < sheet.width; ++x) {
            if (left == 0) {
                opaque = !opaque;
                left = opaque ? length : 1 + int32_t(random() % 5);
                if (opaque) length = length % 120 + 1;
            }
            --left;
            uint32_t value = keyed(random);
            while (opaque && value >= Low && value <= High) value = random() & 0xFFFFFF;
            sheet.Set(x, y, value);
        }
    return sheet;
}

// What a copy of the clip must leave in the target: row y's column x at
// origin + (y - clip.top) * pitch + 3 * x.
std::vector<uint8_t> Expected(const Sheet& sheet, const KeyRuns::Area& clip, std::vector<uint8_t> target, size_t origin,
                              size_t pitch) {
    for (int32_t y = clip.top; y < clip.bottom; ++y)
        for (int32_t x = clip.left; x < clip.right; ++x) {
            const uint32_t value = sheet.Value(x, y);
            if (value >= Low && value <= High) continue;
            const uint8_t* p = sheet.pixels.data() + y * sheet.pitch + x * 3;
            std::copy(p, p + 3, target.begin() + origin + (y - clip.top) * pitch + x * 3);
        }
    return target;
}

TEST(KeyRunsTest, EveryKernelCopiesExactlyTheOpaquePixels) {
    std::mt19937 random(26);
    const Sheet sheet = RunsOfEveryLength(random);
    struct Case {
        const char* name;
        KeyRuns::Area area;  // the rectangle whose runs are kept
        KeyRuns::Area clip;  // the part of it copied
    };
    const Case cases[] = {
        {"the whole sheet", {0, 0, 320, 26}, {0, 0, 320, 26}},
        {"a rectangle inside it", {7, 3, 301, 22}, {7, 3, 301, 22}},
        {"cut on the left and right, inside runs", {0, 0, 320, 26}, {5, 0, 250, 26}},
        {"cut at the top and bottom", {7, 3, 301, 22}, {7, 9, 301, 13}},
        {"one column", {0, 0, 320, 26}, {119, 0, 120, 26}},
        {"no rows", {0, 0, 320, 26}, {0, 4, 320, 4}},
    };
    const size_t pitch = sheet.width * 3 + 40;
    for (KeyRuns::Kernel kernel : {KeyRuns::Kernel::Plain, KeyRuns::Kernel::Avx2, KeyRuns::Kernel::Vector16}) {
        if (!KeyRuns::KernelRuns(kernel)) continue;
        for (const Case& c : cases) {
            KeyRuns keyRuns;
            const KeyRuns::Packed& runs = keyRuns.For(sheet.pixels.data(), sheet.pitch, c.area, Low, High);
            // Every alignment of the target against a vector's width.
            for (size_t origin = 0; origin < 32; ++origin) {
                SCOPED_TRACE(testing::Message() << "kernel " << int(kernel) << ", " << c.name << ", origin " << origin);
                std::vector<uint8_t> target(pitch * sheet.height + 64);
                for (uint8_t& byte : target) byte = uint8_t(random());
                const std::vector<uint8_t> want = Expected(sheet, c.clip, target, origin, pitch);
                runs.CopyWith(kernel, c.clip, target.data() + origin, static_cast<ptrdiff_t>(pitch));
                ASSERT_EQ(target, want);
            }
        }
    }
}

}  // namespace
