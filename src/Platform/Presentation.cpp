/*
 * Turns rows of 3-byte pixels into 32-bit pixels, enlarged by a whole scale or fitted to another
 * size through a FitPlan. The public entry points settle on a kernel once, then the ...With
 * functions check whether the processor, the channel layout and the scale or plan suit it, and
 * fall back to the plain loops otherwise. The shuffle kernels turn the layout into a BytePlan,
 * build byte masks from it and finish the end of a row pixel by pixel. A FitPlan is computed ahead
 * from the sizes alone, so one plan serves any number of pictures of those sizes.
 */
#include "Platform/Presentation.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Guards the SSSE3 and AVX2 kernels. Without it the plain loops do all the work, with NEON helping
// where a row's bytes already stand in order.
#define LUMARIS_X86_SHUFFLE 1
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#endif

namespace Platform {

namespace {

// Copying through memcpy allows any address: 3-byte pixels put most words off a 4-byte boundary,
// where reading through a uint32_t pointer would be undefined.
uint32_t Load32(const uint8_t* p) {
    uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
}

void Store32(uint8_t* p, uint32_t word) { std::memcpy(p, &word, 4); }

// Source byte n lands in target byte n: each pixel only gains the fill
// byte. Four pixels are three whole words in and four out.
void WidenRowWords(const uint8_t* from, uint8_t* to, int32_t width, uint32_t fill) {
    int32_t x = 0;
    for (; x + 4 <= width; x += 4, from += 12, to += 16) {
        // Read low byte first, a holds source bytes 0 to 3, b 4 to 7 and c 8 to 11. Pixel 1 is
        // bytes 3 to 5, so it joins the top byte of a with the low two of b; pixel 2 is bytes 6 to
        // 8, the top half of b and the low byte of c.
        const uint32_t a = Load32(from), b = Load32(from + 4), c = Load32(from + 8);
        Store32(to, (a & 0xFFFFFF) | fill);
        Store32(to + 4, (((a >> 24) | (b << 8)) & 0xFFFFFF) | fill);
        Store32(to + 8, (((b >> 16) | (c << 16)) & 0xFFFFFF) | fill);
        // The shift already clears the top byte, so this pixel needs no mask before the fill goes
        // in.
        Store32(to + 12, (c >> 8) | fill);
    }
    for (; x < width; ++x, from += 3, to += 4)
        Store32(to, uint32_t{from[0]} | (uint32_t{from[1]} << 8) | (uint32_t{from[2]} << 16) | fill);
}

#ifdef LUMARIS_X86_SHUFFLE
bool HasShuffle() {
    // The processor is asked once, on the first call; later calls read the stored answer.
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

void WidenRow(const uint8_t* from, uint8_t* to, int32_t width, uint32_t fill) {
#if defined(__ARM_NEON)
    // Only the top byte of the fill is used, which is enough because ConvertRows comes here only
    // when the fill's low 24 bits are zero.
    const uint8x8_t filled = vdup_n_u8(static_cast<uint8_t>(fill >> 24));
    int32_t x = 0;
    for (; x + 8 <= width; x += 8, from += 24, to += 32) {
        const uint8x8x3_t in = vld3_u8(from);
        vst4_u8(to, uint8x8x4_t{{in.val[0], in.val[1], in.val[2], filled}});
    }
    // Fewer than eight pixels remain, and from and to already point at the first of them.
    return WidenRowWords(from, to, width - x, fill);
#endif
    WidenRowWords(from, to, width, fill);
}

// redByte is 0 or 2, so 2 - redByte is the blue byte at the pixel's other end; green is in the
// middle either way.
uint32_t PlacedPixel(const uint8_t* from, int redByte, const Layout32& layout) {
    return (uint32_t{from[redByte]} << layout.redShift) | (uint32_t{from[1]} << layout.greenShift) |
           (uint32_t{from[2 - redByte]} << layout.blueShift) | layout.fill;
}

// Any other placement of the channels, one pixel at a time.
void PlaceRow(const uint8_t* from, uint8_t* to, int32_t width, int redByte, const Layout32& layout) {
    for (int32_t x = 0; x < width; ++x, from += 3, to += 4) Store32(to, PlacedPixel(from, redByte, layout));
}

#ifdef LUMARIS_X86_SHUFFLE
// --- shuffle kernels ---------------------------------------------------------------

// Where each byte of a 32-bit target pixel comes from in a 3-byte source
// pixel (-1: the fill), when every channel sits on a whole byte.
struct BytePlan {
    int8_t from[4] = {-1, -1, -1, -1};
};

// Succeeds only if the three channels land on separate whole bytes and the fill stays out of them;
// on false the caller takes the plain path, which shifts by any amount. With redLow false and
// shifts 16, 8 and 0 for red, green and blue, plan.from becomes {0, 1, 2, -1}: the source order
// with the fill on top.
bool PlanBytes(bool redLow, const Layout32& layout, BytePlan& plan) {
    const int redByte = redLow ? 0 : 2;
    const int shifts[3] = {layout.redShift, layout.greenShift, layout.blueShift};
    const int sources[3] = {redByte, 1, 2 - redByte};
    uint32_t used = 0;
    for (int c = 0; c < 3; ++c) {
        if (shifts[c] < 0 || shifts[c] > 24 || shifts[c] % 8 != 0) return false;
        const uint32_t bits = uint32_t{0xFF} << shifts[c];
        // Two channels on the same byte can't be expressed, since a target byte has one source
        // only.
        if ((used & bits) != 0) return false;
        used |= bits;
        plan.from[shifts[c] / 8] = static_cast<int8_t>(sources[c]);
    }
    return (layout.fill & used) == 0;
}

// The widest whole scale the shuffle kernels take; wider ones go the plain way.
constexpr int32_t MaxShuffleScale = 8;

// Masks for four source pixels (12 bytes) to 4 x scale target pixels, in
// scale vectors of four: target pixel j of the group shows source pixel j / scale.
struct ShuffleMasks {
    alignas(16) int8_t bytes[MaxShuffleScale][16];
};

void BuildMasks(const BytePlan& plan, int32_t scale, ShuffleMasks& masks) {
    for (int32_t v = 0; v < scale; ++v)
        for (int q = 0; q < 4; ++q) {
            // At scale 2, vector 1 starts with target pixel 4, which shows source pixel 4 / 2 = 2;
            // with plan {0, 1, 2, -1} its mask bytes are 6, 7, 8, -1. The highest index is 3 * 3 +
            // 2 = 11, inside the 12 bytes of the group.
            const int32_t pixel = (4 * v + q) / scale;
            for (int b = 0; b < 4; ++b)
                masks.bytes[v][4 * q + b] = plan.from[b] < 0 ? -1 : static_cast<int8_t>(3 * pixel + plan.from[b]);
        }
}

// Gives the same pixel as a shuffle followed by the OR with the fill, so the end of a row matches
// the vectors before it.
uint32_t PlannedPixel(const uint8_t* from, const BytePlan& plan, uint32_t fill) {
    uint32_t word = fill;
    for (int b = 0; b < 4; ++b)
        if (plan.from[b] >= 0) word |= uint32_t{from[plan.from[b]]} << (8 * b);
    return word;
}

// The last pixels of a row, one at a time, onto every output row.
void FinishRow(const uint8_t* from, uint8_t* to, int32_t targetPitch, int32_t count, int32_t scale,
               const BytePlan& plan, uint32_t fill) {
    // from and to must already stand at the first pixel the vector loop left; x counts from there,
    // and each source pixel becomes a block of scale x scale.
    for (int32_t x = 0; x < count; ++x, from += 3) {
        const uint32_t word = PlannedPixel(from, plan, fill);
        for (int32_t r = 0; r < scale; ++r)
            for (int32_t k = 0; k < scale; ++k)
                Store32(to + static_cast<ptrdiff_t>(r) * targetPitch + 4 * (x * scale + k), word);
    }
}

// Streamed stores go past the caches, for a target another program reads
// next (a window's framebuffer, which the display server copies): its lines
// are then neither read in before they are written nor left dirty in our
// caches. They need whole vectors on their own alignment.
template <bool Streamed>
__attribute__((target("ssse3"))) inline void Store16(uint8_t* at, __m128i value) {
    // The streaming store faults on an address that isn't a multiple of 16, so the Streamed
    // version may be chosen only after Streams has checked the target.
    if constexpr (Streamed)
        _mm_stream_si128(reinterpret_cast<__m128i*>(at), value);
    else
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), value);
}

template <bool Streamed>
__attribute__((target("avx2"))) inline void Store32Bytes(uint8_t* at, __m256i value) {
    // Here the streamed address must be a multiple of 32, a stricter rule than for Store16.
    if constexpr (Streamed)
        _mm256_stream_si256(reinterpret_cast<__m256i*>(at), value);
    else
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), value);
}

// Fixed is the scale the loops are built for (so the compiler unrolls
// them), or 0 for any: the common scales get a kernel of their own.
template <int32_t Fixed, bool Streamed>
__attribute__((target("ssse3"))) void ScaleRowsSsse3(const uint8_t* source, int32_t sourcePitch, uint8_t* target,
                                                     int32_t targetPitch, int32_t width, int32_t height,
                                                     int32_t anyScale, const BytePlan& plan, uint32_t fill) {
    // With Fixed set this is a compile-time constant and anyScale is ignored, so a caller must
    // pass the same scale in both places.
    const int32_t scale = Fixed != 0 ? Fixed : anyScale;
    ShuffleMasks table;
    BuildMasks(plan, scale, table);
    __m128i masks[MaxShuffleScale];
    // The aligned load relies on the alignas(16) of ShuffleMasks; scale must not exceed
    // MaxShuffleScale, the size of both arrays.
    for (int32_t v = 0; v < scale; ++v) masks[v] = _mm_load_si128(reinterpret_cast<const __m128i*>(table.bytes[v]));
    const __m128i filled = _mm_set1_epi32(static_cast<int>(fill));
    for (int32_t y = 0; y < height; ++y, source += sourcePitch, target += static_cast<ptrdiff_t>(targetPitch) * scale) {
        const uint8_t* from = source;
        uint8_t* to = target;
        int32_t x = 0;
        // A load takes 16 bytes for the 12 it uses: nothing past the row is read.
        for (; x + 6 <= width; x += 4, from += 12, to += 16 * scale) {
            // The loop converts four pixels but asks for six: five would be only 15 bytes, one
            // short of this load.
            const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            for (int32_t v = 0; v < scale; ++v) {
                // A mask byte of -1 has its top bit set, so the shuffle writes zero there and the
                // OR puts the fill in its place.
                const __m128i out = _mm_or_si128(_mm_shuffle_epi8(in, masks[v]), filled);
                uint8_t* row = to + 16 * v;
                // The same vector goes to every output row of this source row, so the shuffle is
                // done once however large the scale.
                for (int32_t r = 0; r < scale; ++r, row += targetPitch) Store16<Streamed>(row, out);
            }
        }
        FinishRow(from, to, targetPitch, width - x, scale, plan, fill);
    }
    // Streamed stores are weakly ordered; the fence puts them ahead of any later store, such as
    // one telling another program that the picture is ready.
    if constexpr (Streamed) _mm_sfence();
}

template <int32_t Fixed, bool Streamed>
__attribute__((target("avx2"))) void ScaleRowsAvx2(const uint8_t* source, int32_t sourcePitch, uint8_t* target,
                                                   int32_t targetPitch, int32_t width, int32_t height, int32_t anyScale,
                                                   const BytePlan& plan, uint32_t fill) {
    const int32_t scale = Fixed != 0 ? Fixed : anyScale;
    ShuffleMasks table;
    BuildMasks(plan, scale, table);
    __m256i masks[MaxShuffleScale];
    for (int32_t v = 0; v < scale; ++v)
        masks[v] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(table.bytes[v])));
    const __m256i filled = _mm256_set1_epi32(static_cast<int>(fill));
    for (int32_t y = 0; y < height; ++y, source += sourcePitch, target += static_cast<ptrdiff_t>(targetPitch) * scale) {
        const uint8_t* from = source;
        uint8_t* to = target;
        int32_t x = 0;
        // Pixels x .. x + 3 in the low lane, x + 4 .. x + 7 in the high one;
        // the second load ends 28 bytes in, within the ten pixels required.
        for (; x + 10 <= width; x += 8, from += 24, to += 32 * scale) {
            // Since a lane can't reach the other's bytes, the high lane is loaded separately from
            // byte 12, which puts pixel x + 4 at its start just as pixel x is at the low lane's.
            const __m256i in =
                _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from))),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 12)), 1);
            // Output vector v of the low lane's pixels goes to 16 v, of the
            // high lane's to 16 (scale + v).
            int32_t v = 0;
            // Two output vectors at a time: their low lanes are 32 bytes in a
            // row, and so are their high lanes.
            for (; v + 2 <= scale; v += 2) {
                const __m256i a = _mm256_or_si256(_mm256_shuffle_epi8(in, masks[v]), filled);
                const __m256i b = _mm256_or_si256(_mm256_shuffle_epi8(in, masks[v + 1]), filled);
                // 0x20 joins the low lanes of a and b, 0x31 their high lanes. At scale 2, low is
                // then target pixels 0 to 7 and high pixels 8 to 15, stored 16 * 2 = 32 bytes
                // further on.
                const __m256i low = _mm256_permute2x128_si256(a, b, 0x20), high = _mm256_permute2x128_si256(a, b, 0x31);
                uint8_t* row = to + 16 * v;
                for (int32_t r = 0; r < scale; ++r, row += targetPitch) {
                    Store32Bytes<Streamed>(row, low);
                    Store32Bytes<Streamed>(row + 16 * scale, high);
                }
            }
            // An odd scale leaves one vector, and scale 1 has nothing but this one; its lanes go
            // to places 16 * scale bytes apart, as two 16-byte stores.
            if (v < scale) {
                const __m256i out = _mm256_or_si256(_mm256_shuffle_epi8(in, masks[v]), filled);
                const __m128i low = _mm256_castsi256_si128(out), high = _mm256_extracti128_si256(out, 1);
                uint8_t* row = to + 16 * v;
                for (int32_t r = 0; r < scale; ++r, row += targetPitch) {
                    Store16<Streamed>(row, low);
                    Store16<Streamed>(row + 16 * scale, high);
                }
            }
        }
        FinishRow(from, to, targetPitch, width - x, scale, plan, fill);
    }
    if constexpr (Streamed) _mm_sfence();
}

// What a fitted group's offsets gain to become a shuffle mask: each target
// byte's channel within its pixel, or -128 for the fill, which keeps the
// mask's top bit set so the shuffle gives zero there.
struct FitPattern {
    alignas(16) int8_t bytes[16];
};

FitPattern PatternOf(const BytePlan& plan) {
    FitPattern pattern;
    // PlanGroups lets an offset reach 13 at most, and -128 + 13 = -115 keeps the top bit. The -1
    // that BuildMasks uses would wrap to 12 here and fetch a real byte instead of zero.
    for (int q = 0; q < 4; ++q)
        for (int b = 0; b < 4; ++b) pattern.bytes[4 * q + b] = plan.from[b] < 0 ? int8_t{-128} : plan.from[b];
    return pattern;
}

// The output pixels after the last whole group, one at a time, onto every
// output row of the source row.
void FinishFittedRow(const FitPlan& fit, const uint8_t* source, uint8_t* target, int32_t targetPitch, int32_t rows,
                     const BytePlan& plan, uint32_t fill) {
    // When GroupCount() is 0 this loop makes the whole row, which is how outputs narrower than
    // four pixels are drawn.
    for (int32_t x = 4 * fit.GroupCount(); x < fit.OutWidth(); ++x) {
        const uint32_t word = PlannedPixel(source + 3 * fit.ColumnOf(x), plan, fill);
        for (int32_t r = 0; r < rows; ++r) Store32(target + static_cast<ptrdiff_t>(r) * targetPitch + 4 * x, word);
    }
}

__attribute__((target("ssse3"))) __m128i FittedGroup(const uint8_t* source, const FitPlan& fit, int32_t group,
                                                     __m128i pattern, __m128i filled) {
    // LoadAt keeps these 16 bytes inside the source row, so no spare bytes are needed after it.
    const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + fit.LoadAt(group)));
    const __m128i offsets = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fit.Offsets(group)));
    // An offset says where a pixel starts within the load and the pattern adds the channel: offset
    // 6 with channels 0, 1, 2 picks bytes 6, 7 and 8.
    return _mm_or_si128(_mm_shuffle_epi8(in, _mm_add_epi8(offsets, pattern)), filled);
}

template <bool Streamed>
__attribute__((target("ssse3"))) void FitRowsSsse3(const FitPlan& fit, const uint8_t* source, int32_t sourcePitch,
                                                   uint8_t* target, int32_t targetPitch, const BytePlan& plan,
                                                   uint32_t fill) {
    const FitPattern bytes = PatternOf(plan);
    const __m128i pattern = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes.bytes));
    const __m128i filled = _mm_set1_epi32(static_cast<int>(fill));
    const int32_t groups = fit.GroupCount();
    for (int32_t y = 0; y < fit.Height(); ++y, source += sourcePitch) {
        const int32_t rows = fit.RowsOf(y);
        // When the picture shrinks, some source rows are shown nowhere; they are skipped and
        // target stays where it is.
        if (rows == 0) continue;
        for (int32_t g = 0; g < groups; ++g) {
            const __m128i out = FittedGroup(source, fit, g, pattern, filled);
            uint8_t* row = target + 16 * g;
            for (int32_t r = 0; r < rows; ++r, row += targetPitch) Store16<Streamed>(row, out);
        }
        FinishFittedRow(fit, source, target, targetPitch, rows, plan, fill);
        // Moves on by the rows just written, not by a fixed count, because a fitted source row may
        // fill more output rows than its neighbour.
        target += static_cast<ptrdiff_t>(targetPitch) * rows;
    }
    if constexpr (Streamed) _mm_sfence();
}

// Two groups at a time: one in each lane, their offsets 32 bytes in a row.
template <bool Streamed>
__attribute__((target("avx2"))) void FitRowsAvx2(const FitPlan& fit, const uint8_t* source, int32_t sourcePitch,
                                                 uint8_t* target, int32_t targetPitch, const BytePlan& plan,
                                                 uint32_t fill) {
    const FitPattern bytes = PatternOf(plan);
    const __m128i pattern = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes.bytes));
    const __m256i patterns = _mm256_broadcastsi128_si256(pattern);
    const __m128i filled = _mm_set1_epi32(static_cast<int>(fill));
    const __m256i filledBoth = _mm256_set1_epi32(static_cast<int>(fill));
    const int32_t groups = fit.GroupCount();
    for (int32_t y = 0; y < fit.Height(); ++y, source += sourcePitch) {
        const int32_t rows = fit.RowsOf(y);
        if (rows == 0) continue;
        int32_t g = 0;
        for (; g + 2 <= groups; g += 2) {
            // The two groups are loaded each from its own place, since the distance between them
            // varies with the fit.
            const __m256i in = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + fit.LoadAt(g)))),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + fit.LoadAt(g + 1))), 1);
            // Groups g and g + 1 have their 16 offsets side by side, so one 32-byte load gives
            // each lane the offsets of its own group.
            const __m256i offsets = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fit.Offsets(g)));
            const __m256i out =
                _mm256_or_si256(_mm256_shuffle_epi8(in, _mm256_add_epi8(offsets, patterns)), filledBoth);
            uint8_t* row = target + 16 * g;
            for (int32_t r = 0; r < rows; ++r, row += targetPitch) Store32Bytes<Streamed>(row, out);
        }
        // An odd number of groups leaves one, done at half the width; its 16-byte store is aligned
        // wherever the 32-byte ones are.
        if (g < groups) {
            const __m128i out = FittedGroup(source, fit, g, pattern, filled);
            uint8_t* row = target + 16 * g;
            for (int32_t r = 0; r < rows; ++r, row += targetPitch) Store16<Streamed>(row, out);
        }
        FinishFittedRow(fit, source, target, targetPitch, rows, plan, fill);
        target += static_cast<ptrdiff_t>(targetPitch) * rows;
    }
    if constexpr (Streamed) _mm_sfence();
}

// Whether the stores may stream: asked for, and every row of the target
// starts on the vectors' alignment.
bool Streams(Stores stores, const uint8_t* target, int32_t targetPitch, int32_t alignment) {
    // The pitch counts as much as the start: rows of 1366 pixels packed at 5464 bytes leave a
    // remainder of 8 by 16, so every second row would be off and ordinary stores are used.
    return stores == Stores::Streamed && reinterpret_cast<uintptr_t>(target) % static_cast<uintptr_t>(alignment) == 0 &&
           targetPitch % alignment == 0;
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// --- plain -----------------------------------------------------------------------

void ConvertRows(const uint8_t* source, int32_t sourcePitch, bool redLow, uint8_t* target, int32_t targetPitch,
                 int32_t width, int32_t height, const Layout32& layout) {
    const int redByte = redLow ? 0 : 2;
    // True when the source bytes already stand in target order, for example redLow with red at 0,
    // green at 8 and blue at 16. The fill must then touch the top byte alone, because the widening
    // loops count on that.
    const bool inOrder = layout.greenShift == 8 && layout.redShift == 8 * redByte &&
                         layout.blueShift == 8 * (2 - redByte) && (layout.fill & 0xFFFFFF) == 0;
    for (int32_t y = 0; y < height; ++y, source += sourcePitch, target += targetPitch) {
        if (inOrder)
            WidenRow(source, target, width, layout.fill);
        else
            PlaceRow(source, target, width, redByte, layout);
    }
}

void ScaleRowsPlain(const uint8_t* source, int32_t sourcePitch, bool redLow, uint8_t* target, int32_t targetPitch,
                    int32_t width, int32_t height, int32_t scale, const Layout32& layout) {
    if (scale <= 1) {
        ConvertRows(source, sourcePitch, redLow, target, targetPitch, width, height, layout);
        return;
    }
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(scale) * 4;
    for (int32_t y = 0; y < height; ++y, source += sourcePitch) {
        // The row once at its own size, then spread out from the right so no
        // pixel is overwritten before it is read.
        uint8_t* first = target;
        ConvertRows(source, sourcePitch, redLow, first, targetPitch, width, 1, layout);
        for (int32_t x = width - 1; x >= 0; --x) {
            uint32_t pixel;
            // The pixel is copied out first because its block can cover its own place: pixel 0 is
            // written back over itself.
            std::memcpy(&pixel, first + 4 * x, 4);
            for (int32_t k = scale - 1; k >= 0; --k) std::memcpy(first + 4 * (x * scale + k), &pixel, 4);
        }
        target += targetPitch;
        // The remaining rows repeat the finished one. rowBytes covers the pixels only, so bytes
        // between the row's end and the pitch stay untouched.
        for (int32_t k = 1; k < scale; ++k, target += targetPitch) std::memcpy(target, first, rowBytes);
    }
}

// Needs only the plan's columns and row counts, not its groups, so it serves each plan and layout
// the shuffle kernels turn down.
void FitRowsPlain(const FitPlan& fit, const uint8_t* source, int32_t sourcePitch, bool redLow, uint8_t* target,
                  int32_t targetPitch, const Layout32& layout) {
    const int redByte = redLow ? 0 : 2;
    const size_t rowBytes = static_cast<size_t>(fit.OutWidth()) * 4;
    for (int32_t y = 0; y < fit.Height(); ++y, source += sourcePitch) {
        const int32_t rows = fit.RowsOf(y);
        if (rows == 0) continue;
        uint8_t* first = target;
        for (int32_t x = 0; x < fit.OutWidth(); ++x)
            Store32(first + 4 * x, PlacedPixel(source + 3 * fit.ColumnOf(x), redByte, layout));
        target += targetPitch;
        for (int32_t k = 1; k < rows; ++k, target += targetPitch) std::memcpy(target, first, rowBytes);
    }
}

// Tests the widest kernel first, so a processor with both gets AVX2.
ConvertKernel Fastest() {
#ifdef LUMARIS_X86_SHUFFLE
    if (HasAvx2()) return ConvertKernel::Avx2;
    if (HasShuffle()) return ConvertKernel::Ssse3;
#endif
    return ConvertKernel::Plain;
}

}  // namespace

// A kernel that isn't built for this processor family has no case of its own and falls to the
// default, so it is reported as not running.
bool KernelRuns(ConvertKernel kernel) {
    switch (kernel) {
        case ConvertKernel::Plain: return true;
#ifdef LUMARIS_X86_SHUFFLE
        case ConvertKernel::Ssse3: return HasShuffle();
        case ConvertKernel::Avx2: return HasAvx2();
#endif
        default: return false;
    }
}

void Convert24To32ScaledWith(ConvertKernel kernel, const uint8_t* source, int32_t sourcePitch, bool redLow,
                             uint8_t* target, int32_t targetPitch, int32_t width, int32_t height, int32_t scale,
                             const Layout32& layout, Stores stores) {
    if (scale < 1) scale = 1;
#ifdef LUMARIS_X86_SHUFFLE
    BytePlan plan;
    // PlanBytes comes last, so plan is filled in only if the other conditions hold. If one fails,
    // run stays null and the plain loops draw the picture, even when the caller named a kernel
    // that can't run.
    const bool shuffles = kernel != ConvertKernel::Plain && KernelRuns(kernel) && scale <= MaxShuffleScale &&
                          PlanBytes(redLow, layout, plan);
    using Kernel =
        void (*)(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t, int32_t, const BytePlan&, uint32_t);
    Kernel run = nullptr;
    // The AVX2 kernel's high lanes land 16 x scale bytes on: on 32 for even scales.
    if (shuffles && kernel == ConvertKernel::Avx2) {
        // At scale 3 the high lane would start 48 bytes on, off the 32-byte alignment. Scale 1 is
        // fine although odd, because it makes 16-byte stores only.
        if (Streams(stores, target, targetPitch, 32) && (scale == 1 || scale % 2 == 0))
            run = scale == 1 ? ScaleRowsAvx2<1, true> : scale == 2 ? ScaleRowsAvx2<2, true> : ScaleRowsAvx2<0, true>;
        else
            run = scale == 1 ? ScaleRowsAvx2<1, false> : scale == 2 ? ScaleRowsAvx2<2, false> : ScaleRowsAvx2<0, false>;
    }
    if (shuffles && kernel == ConvertKernel::Ssse3) {
        // Each store of this kernel lies a multiple of 16 bytes into its row, so any scale may
        // stream once the rows are aligned.
        if (Streams(stores, target, targetPitch, 16))
            run = scale == 1 ? ScaleRowsSsse3<1, true> : scale == 2 ? ScaleRowsSsse3<2, true> : ScaleRowsSsse3<0, true>;
        else
            run = scale == 1   ? ScaleRowsSsse3<1, false>
                  : scale == 2 ? ScaleRowsSsse3<2, false>
                               : ScaleRowsSsse3<0, false>;
    }
    if (run != nullptr) return run(source, sourcePitch, target, targetPitch, width, height, scale, plan, layout.fill);
#else
    (void)kernel;
    (void)stores;
#endif
    ScaleRowsPlain(source, sourcePitch, redLow, target, targetPitch, width, height, scale, layout);
}

// --- fitted -------------------------------------------------------------------------

FitPlan::FitPlan(int32_t width, int32_t height, int32_t outWidth, int32_t outHeight)
    : width_(width), height_(height), outWidth_(outWidth), outHeight_(outHeight) {
    // A size of zero or less gives an empty plan with all four sizes 0, which also keeps the
    // divisions below from dividing by zero.
    if (width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0) {
        width_ = height_ = outWidth_ = outHeight_ = 0;
        return;
    }
    // Half a step in, then whole steps; every position stays below the size.
    const uint64_t stepX = (uint64_t{static_cast<uint32_t>(width)} << 16) / static_cast<uint32_t>(outWidth);
    // Positions are in 1/65536 of a pixel. From 4 pixels to 6 the step is 43690 and the first
    // position 21845, so the columns are 0, 0, 1, 2, 2, 3.
    columns_.resize(static_cast<size_t>(outWidth));
    for (int32_t x = 0; x < outWidth; ++x)
        columns_[static_cast<size_t>(x)] = static_cast<int32_t>((stepX / 2 + stepX * x) >> 16);
    const uint64_t stepY = (uint64_t{static_cast<uint32_t>(height)} << 16) / static_cast<uint32_t>(outHeight);
    // Counts how many output rows show each source row: 4 rows to 6 gives 2, 1, 2, 1, and 4 rows
    // to 2 gives 0, 1, 0, 1. The counts add up to outHeight.
    rows_.assign(static_cast<size_t>(height), 0);
    for (int32_t y = 0; y < outHeight; ++y) ++rows_[static_cast<size_t>((stepY / 2 + stepY * y) >> 16)];
    PlanGroups();
}

void FitPlan::PlanGroups() {
    const int32_t rowBytes = 3 * width_;
    // A row shorter than one 16-byte load can't be read by the vectors, so the plan stays without
    // groups.
    if (rowBytes < 16) return;
    const int32_t groups = outWidth_ / 4;
    loadAt_.resize(static_cast<size_t>(groups));
    offsets_.resize(16 * static_cast<size_t>(groups));
    for (int32_t g = 0; g < groups; ++g) {
        // Never past the row's end: the last groups read its last 16 bytes.
        const int32_t at = std::min(3 * ColumnOf(4 * g), rowBytes - 16);
        // In a row of 6 pixels, 18 bytes, a load starts at byte 2 at the latest; pixel 5 then has
        // offset 15 - 2 = 13 and ends on the load's last byte.
        loadAt_[static_cast<size_t>(g)] = at;
        for (int q = 0; q < 4; ++q) {
            const int32_t offset = 3 * ColumnOf(4 * g + q) - at;
            // Four output pixels spread too far for one load void all groups, not just this one.
            // Halving a wide row takes columns 1, 3, 5, 7, with offsets 0, 6, 12 and 18, and 18 +
            // 2 is past 15.
            if (offset + 2 > 15) {
                loadAt_.clear();
                offsets_.clear();
                return;
            }
            for (int b = 0; b < 4; ++b) offsets_[16 * static_cast<size_t>(g) + 4 * q + b] = static_cast<int8_t>(offset);
        }
    }
}

void Convert24To32FittedWith(ConvertKernel kernel, const FitPlan& plan, const uint8_t* source, int32_t sourcePitch,
                             bool redLow, uint8_t* target, int32_t targetPitch, const Layout32& layout, Stores stores) {
#ifdef LUMARIS_X86_SHUFFLE
    BytePlan bytes;
    // No groups at an output width of four or more means PlanGroups gave up, so the plain loop
    // takes over; below four there are none to make, and FinishFittedRow does the row.
    const bool shuffles = kernel != ConvertKernel::Plain && KernelRuns(kernel) &&
                          (plan.GroupCount() > 0 || plan.OutWidth() < 4) && PlanBytes(redLow, layout, bytes);
    if (shuffles && kernel == ConvertKernel::Avx2 && Streams(stores, target, targetPitch, 32))
        return FitRowsAvx2<true>(plan, source, sourcePitch, target, targetPitch, bytes, layout.fill);
    if (shuffles && kernel == ConvertKernel::Avx2)
        return FitRowsAvx2<false>(plan, source, sourcePitch, target, targetPitch, bytes, layout.fill);
    if (shuffles && kernel == ConvertKernel::Ssse3 && Streams(stores, target, targetPitch, 16))
        return FitRowsSsse3<true>(plan, source, sourcePitch, target, targetPitch, bytes, layout.fill);
    if (shuffles && kernel == ConvertKernel::Ssse3)
        return FitRowsSsse3<false>(plan, source, sourcePitch, target, targetPitch, bytes, layout.fill);
#else
    (void)kernel;
    (void)stores;
#endif
    FitRowsPlain(plan, source, sourcePitch, redLow, target, targetPitch, layout);
}

void Convert24To32Fitted(const FitPlan& plan, const uint8_t* source, int32_t sourcePitch, bool redLow, uint8_t* target,
                         int32_t targetPitch, const Layout32& layout, Stores stores) {
    // Chosen on the first call and kept, so later pictures skip the processor checks made in
    // Fastest.
    static const ConvertKernel fastest = Fastest();
    Convert24To32FittedWith(fastest, plan, source, sourcePitch, redLow, target, targetPitch, layout, stores);
}

void Convert24To32(const uint8_t* source, int32_t sourcePitch, bool redLow, uint8_t* target, int32_t targetPitch,
                   int32_t width, int32_t height, const Layout32& layout) {
    // A plain conversion is the scaled one at scale 1, so it gets the same choice of kernel.
    Convert24To32Scaled(source, sourcePitch, redLow, target, targetPitch, width, height, 1, layout);
}

void Convert24To32Scaled(const uint8_t* source, int32_t sourcePitch, bool redLow, uint8_t* target, int32_t targetPitch,
                         int32_t width, int32_t height, int32_t scale, const Layout32& layout, Stores stores) {
    static const ConvertKernel fastest = Fastest();
    Convert24To32ScaledWith(fastest, source, sourcePitch, redLow, target, targetPitch, width, height, scale, layout,
                            stores);
}

}  // namespace Platform
