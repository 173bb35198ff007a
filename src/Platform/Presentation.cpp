#include "Platform/Presentation.h"

#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LUMARIS_X86_SHUFFLE 1
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#endif

namespace Platform {

namespace {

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
        const uint32_t a = Load32(from), b = Load32(from + 4), c = Load32(from + 8);
        Store32(to, (a & 0xFFFFFF) | fill);
        Store32(to + 4, (((a >> 24) | (b << 8)) & 0xFFFFFF) | fill);
        Store32(to + 8, (((b >> 16) | (c << 16)) & 0xFFFFFF) | fill);
        Store32(to + 12, (c >> 8) | fill);
    }
    for (; x < width; ++x, from += 3, to += 4)
        Store32(to, uint32_t{from[0]} | (uint32_t{from[1]} << 8) | (uint32_t{from[2]} << 16) | fill);
}

#ifdef LUMARIS_X86_SHUFFLE
// Four pixels a shuffle. A load takes 16 bytes for the 12 it uses, so the
// last few pixels of a row go the word way and nothing past it is read.
__attribute__((target("ssse3"))) void WidenRowShuffled(const uint8_t* from, uint8_t* to, int32_t width,
                                                       uint32_t fill) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i filled = _mm_set1_epi32(static_cast<int>(fill));
    int32_t x = 0;
    for (; x + 6 <= width; x += 4, from += 12, to += 16) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_or_si128(_mm_shuffle_epi8(in, spread), filled));
    }
    WidenRowWords(from, to, width - x, fill);
}

bool HasShuffle() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

void WidenRow(const uint8_t* from, uint8_t* to, int32_t width, uint32_t fill) {
#ifdef LUMARIS_X86_SHUFFLE
    if (HasShuffle()) return WidenRowShuffled(from, to, width, fill);
#elif defined(__ARM_NEON)
    const uint8x8_t filled = vdup_n_u8(static_cast<uint8_t>(fill >> 24));
    int32_t x = 0;
    for (; x + 8 <= width; x += 8, from += 24, to += 32) {
        const uint8x8x3_t in = vld3_u8(from);
        vst4_u8(to, uint8x8x4_t{{in.val[0], in.val[1], in.val[2], filled}});
    }
    return WidenRowWords(from, to, width - x, fill);
#endif
    WidenRowWords(from, to, width, fill);
}

// Any other placement of the channels, one pixel at a time.
void PlaceRow(const uint8_t* from, uint8_t* to, int32_t width, int redByte, const Layout32& layout) {
    const int blueByte = 2 - redByte;
    for (int32_t x = 0; x < width; ++x, from += 3, to += 4)
        Store32(to, (uint32_t{from[redByte]} << layout.redShift) | (uint32_t{from[1]} << layout.greenShift) |
                        (uint32_t{from[blueByte]} << layout.blueShift) | layout.fill);
}

}  // namespace

void Convert24To32(const uint8_t* source, int32_t sourcePitch, bool redLow, uint8_t* target, int32_t targetPitch,
                   int32_t width, int32_t height, const Layout32& layout) {
    const int redByte = redLow ? 0 : 2;
    const bool inOrder = layout.greenShift == 8 && layout.redShift == 8 * redByte &&
                         layout.blueShift == 8 * (2 - redByte) && (layout.fill & 0xFFFFFF) == 0;
    for (int32_t y = 0; y < height; ++y, source += sourcePitch, target += targetPitch) {
        if (inOrder)
            WidenRow(source, target, width, layout.fill);
        else
            PlaceRow(source, target, width, redByte, layout);
    }
}

void Convert24To32Scaled(const uint8_t* source, int32_t sourcePitch, bool redLow, uint8_t* target,
                         int32_t targetPitch, int32_t width, int32_t height, int32_t scale, const Layout32& layout) {
    if (scale <= 1) {
        Convert24To32(source, sourcePitch, redLow, target, targetPitch, width, height, layout);
        return;
    }
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(scale) * 4;
    for (int32_t y = 0; y < height; ++y, source += sourcePitch) {
        // The row once at its own size, then spread out from the right so no
        // pixel is overwritten before it is read.
        uint8_t* first = target;
        Convert24To32(source, sourcePitch, redLow, first, targetPitch, width, 1, layout);
        for (int32_t x = width - 1; x >= 0; --x) {
            uint32_t pixel;
            std::memcpy(&pixel, first + 4 * x, 4);
            for (int32_t k = scale - 1; k >= 0; --k) std::memcpy(first + 4 * (x * scale + k), &pixel, 4);
        }
        target += targetPitch;
        for (int32_t k = 1; k < scale; ++k, target += targetPitch) std::memcpy(target, first, rowBytes);
    }
}

}  // namespace Platform
