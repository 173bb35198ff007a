// Additive light in the shape of the light stamp, and the two light balls.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#endif

#include "MainUnt7/BasicView.h"
#include "Subunit7/Subunit7.h"

namespace Subunit7 {

using MainUnt7::BasicView;
using MainUnt7::TBasicView;

TLightStamp LightStamp;

namespace {

// Anything from 255 up saturates a channel alike, so adds are kept as bytes.
uint8_t Saturated(uint64_t value) { return static_cast<uint8_t>(value < 255 ? value : 255); }

// bytes[n] += adds[n] for n < count, each held at 255. Whole lit runs of a
// row go through here, so 16 and 8 bytes are added at once where the
// processor allows; every byte touched belongs to a lit pixel.
void AddSaturatedBytes(uint8_t* bytes, const uint8_t* adds, int32_t count) {
    int32_t n = 0;
#ifdef __SSE2__
    for (; n + 16 <= count; n += 16) {
        __m128i sum = _mm_adds_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + n)),
                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(adds + n)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + n), sum);
    }
    if (n + 8 <= count) {
        __m128i sum = _mm_adds_epu8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + n)),
                                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(adds + n)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes + n), sum);
        n += 8;
    }
#elif defined(__wasm_simd128__)
    for (; n + 16 <= count; n += 16)
        wasm_v128_store(bytes + n, wasm_u8x16_add_sat(wasm_v128_load(bytes + n), wasm_v128_load(adds + n)));
    if (n + 8 <= count) {
        v128_t sum = wasm_u8x16_add_sat(wasm_v128_load64_zero(bytes + n), wasm_v128_load64_zero(adds + n));
        wasm_v128_store64_lane(bytes + n, sum, 0);
        n += 8;
    }
#elif defined(__ARM_NEON)
    for (; n + 16 <= count; n += 16) vst1q_u8(bytes + n, vqaddq_u8(vld1q_u8(bytes + n), vld1q_u8(adds + n)));
    if (n + 8 <= count) {
        vst1_u8(bytes + n, vqadd_u8(vld1_u8(bytes + n), vld1_u8(adds + n)));
        n += 8;
    }
#endif
    for (; n < count; ++n) bytes[n] = Saturated(uint32_t{bytes[n]} + adds[n]);
}

// The falloff F = 4 * ((dx * dy) div D) of one row, for dx = 0 .. halfW.
// dx * dy grows by dy a step, so its quotient and remainder by D do too:
// two divisions a row instead of one a column.
void RowFalloff(uint32_t dy, uint32_t d, int32_t halfW, uint8_t* falloff) {
    const uint32_t stepQuotient = dy / d, stepRemainder = dy % d;
    uint64_t quotient = 0;
    uint32_t remainder = 0;
    for (int32_t dx = 0; dx <= halfW; ++dx) {
        falloff[dx] = Saturated(4 * quotient);
        quotient += stepQuotient;
        remainder += stepRemainder;
        if (remainder >= d) {
            remainder -= d;
            ++quotient;
        }
    }
}

// Widest stamp whose row of adds fits the tables on the stack.
constexpr int32_t MaxStampWidth = 2048;

struct BlendJob {
    uint8_t* topLeft;  // the pixel under the stamp's first element
    int32_t pitch;
    const TLightStamp* stamp;
    int32_t w, h, halfW, halfH;
    int32_t columns, rows;  // the part on the surface
    uint32_t d;
    int32_t intensity;
    uint8_t boost;
    int boosted, other1, other2;  // byte numbers: the tint's, then the other two
};

// The adds of every column of a row at distance dy from the top or bottom
// edge: K on the tint's byte, F on the other two (left of the centre dx = i,
// right of it dx = 2 halfW - i).
void BuildRowAdds(const BlendJob& job, uint32_t dy, int32_t columns, uint8_t* adds) {
    const int32_t halfW = job.halfW;
    const int boosted = job.boosted, other1 = job.other1, other2 = job.other2;
    const uint8_t boost = job.boost;
    uint8_t falloff[MaxStampWidth / 2 + 1];
    RowFalloff(dy, job.d, halfW, falloff);
    for (int32_t i = 0; i < columns; ++i) {
        const uint8_t f = falloff[i <= halfW ? i : 2 * halfW - i];
        adds[3 * i + boosted] = boost;
        adds[3 * i + other1] = f;
        adds[3 * i + other2] = f;
    }
}

// Adds one row's light: each of the stamp row's lit runs in one go, cut at
// the surface's edge.
void BlendRow(const TLightStamp::Run* run, const TLightStamp::Run* end, int32_t columns, const uint8_t* adds,
              uint8_t* row) {
    for (; run != end && run->begin < columns; ++run) {
        const int32_t to = std::min(run->end, columns);
        AddSaturatedBytes(row + 3 * run->begin, adds + 3 * run->begin, 3 * (to - run->begin));
    }
}

// The adds of a light depend only on the stamp's size, the intensity and
// the tint's byte, and lights come back with the same few of them frame
// after frame: the rows of adds (one per distance from the top or bottom
// edge, at the stamp's full width) are kept for each, in a fixed table
// that needs no memory from the heap.
constexpr size_t KeptAddsBytes = 2048;
constexpr size_t KeptAddsSlots = 128;

struct KeptAdds {
    int32_t w = 0, h = 0, intensity = 0, boosted = -1;
    uint8_t rows[KeptAddsBytes];
};

KeptAdds keptAdds[KeptAddsSlots];

// The kept rows of adds for the job, built when missing; null when a
// stamp's rows do not fit.
const uint8_t* KeptRowsFor(const BlendJob& job) {
    const size_t rowBytes = 3 * static_cast<size_t>(job.w);
    if ((static_cast<size_t>(job.halfH) + 1) * rowBytes > KeptAddsBytes) return nullptr;
    const size_t slot = (static_cast<size_t>(job.intensity) * 3 + static_cast<size_t>(job.boosted)) % KeptAddsSlots;
    KeptAdds& kept = keptAdds[slot];
    if (kept.w == job.w && kept.h == job.h && kept.intensity == job.intensity && kept.boosted == job.boosted)
        return kept.rows;
    for (int32_t dy = 0; dy <= job.halfH; ++dy)
        BuildRowAdds(job, static_cast<uint32_t>(dy), job.w, kept.rows + dy * rowBytes);
    kept.w = job.w;
    kept.h = job.h;
    kept.intensity = job.intensity;
    kept.boosted = job.boosted;
    return kept.rows;
}

// Rows at the same distance from the top and the bottom edge get the same
// adds; when they all fit, each is built once.
constexpr size_t AddsCacheBytes = 16384;

void BlendRows(const BlendJob& job) {
    const int32_t w = job.w, halfH = job.halfH, columns = job.columns, rows = job.rows, pitch = job.pitch;
    if (const uint8_t* kept = KeptRowsFor(job)) {
        const TLightStamp& stamp = *job.stamp;
        uint8_t* row = job.topLeft;
        for (int32_t j = 0; j < rows; ++j, row += pitch) {
            const auto dy = static_cast<size_t>(halfH - std::abs(j - halfH));
            BlendRow(stamp.RowBegin(j), stamp.RowEnd(j), columns, kept + dy * 3 * static_cast<size_t>(w), row);
        }
        return;
    }
    const size_t rowBytes = 3 * static_cast<size_t>(columns);
    uint8_t cache[AddsCacheBytes];
    const bool cached = (static_cast<size_t>(halfH) + 1) * rowBytes <= AddsCacheBytes;
    if (cached)
        for (int32_t dy = 0; dy <= std::min(halfH, rows - 1); ++dy)
            BuildRowAdds(job, static_cast<uint32_t>(dy), columns, cache + dy * rowBytes);
    const TLightStamp& stamp = *job.stamp;
    uint8_t* row = job.topLeft;
    for (int32_t j = 0; j < rows; ++j, row += pitch) {
        const auto dy = static_cast<uint32_t>(halfH - std::abs(j - halfH));
        const uint8_t* adds = cache + (cached ? dy * rowBytes : 0);
        if (!cached) BuildRowAdds(job, dy, columns, cache);
        BlendRow(stamp.RowBegin(j), stamp.RowEnd(j), columns, adds, row);
    }
}

}  // namespace

void BlendLight(uint8_t tint, int32_t x, int32_t y, const TLightStamp* stamp, int32_t intensity) {
    TBasicView* view = BasicView();
    if (x < 0 || y < 0 || stamp == nullptr || stamp->empty() || view == nullptr) return;
    const uint32_t header = (*stamp)[0];
    const int32_t w = static_cast<int32_t>(header & 0xFFFF);
    const int32_t h = static_cast<int32_t>(header >> 16);
    if (w == 0 || h == 0 || stamp->size() != 1 + static_cast<size_t>(w) * static_cast<size_t>(h)) return;
    // Outside 1 .. (W x H) div 2 the falloff divisor would be zero: refuse.
    const int64_t area = int64_t{w} * h;
    if (intensity < 1 || intensity > area / 2) return;
    const DDraw::DDSURFACEDESC& lock = view->LockDesc;
    if (lock.lpSurface == nullptr) return;
    // Only the part on the locked surface is drawn.
    const int64_t columns = std::min<int64_t>(w, int64_t{lock.dwWidth} - x);
    const int64_t rows = std::min<int64_t>(h, int64_t{lock.dwHeight} - y);
    if (columns <= 0 || rows <= 0 || w > MaxStampWidth) return;

    if (view->SwapRB && (tint == 0 || tint == 2)) tint = static_cast<uint8_t>(2 - tint);
    BlendJob job;
    job.topLeft =
        static_cast<uint8_t*>(lock.lpSurface) + static_cast<ptrdiff_t>(y) * lock.lPitch + static_cast<ptrdiff_t>(x) * 3;
    job.pitch = lock.lPitch;
    job.stamp = stamp;
    job.w = w;
    job.h = h;
    job.halfW = w / 2;
    job.halfH = h / 2;
    job.columns = static_cast<int32_t>(columns);
    job.rows = static_cast<int32_t>(rows);
    job.d = static_cast<uint32_t>(area / intensity / 2);
    job.intensity = intensity;
    job.boost = Saturated(uint64_t(intensity) * 255 / 64);
    switch (tint) {
        case 0: job.boosted = 2, job.other1 = 1, job.other2 = 0; break;
        case 1: job.boosted = 1, job.other1 = 2, job.other2 = 0; break;
        case 2: job.boosted = 0, job.other1 = 2, job.other2 = 1; break;
        default: return;  // any other tint adds nothing
    }
    BlendRows(job);
}

// --- flares and streaks ------------------------------------------------------

namespace {

// Lock, blend, fade, unlock. Without a lock the picture is left alone, but
// the light still fades.
void DrawLight(TMover& light, uint8_t tint, int32_t fade) {
    TBasicView* view = BasicView();
    const bool locked = view != nullptr && view->LockBack();
    if (locked) BlendLight(tint, light.X, light.Y, &LightStamp, light.Energy);
    light.Energy -= fade;
    if (view != nullptr) view->UnlockBack();
}

}  // namespace

void TFlare::Draw() { DrawLight(*this, 0, 8); }

void TStreak::Draw() { DrawLight(*this, 2, 15); }

bool TStreak::Step() {
    if (Energy <= 0 || X < 0 || X >= ScreenWidth - Width || Y < 0 || Y >= ScreenHeight - Height) return false;
    if (!CheckHit()) return false;
    if (Energy != 100) return true;
    // The successor stands one velocity ahead, strictly inside the screen.
    Extended velX = VelX.Value();
    Extended velY = VelY.Value();
    Extended nextX = X + velX;
    Extended nextY = Y + velY;
    if (!(nextX > 0 && nextX < ScreenWidth - Width && nextY > 0 && nextY < ScreenHeight - Height)) return true;
    int32_t slot = 0;
    if (!FreeSlot(slot)) return true;
    Actors.Set(slot, TMover::Init<TStreak>(1, Conv(PosX.Value() + velX), Conv(PosY.Value() + velY), 100, VelX, VelY,
                                           Real6(0), Real6(0)));
    return true;
}

}  // namespace Subunit7
