// Additive light in the shape of the light stamp, and the two light balls.
#include <algorithm>
#include <cstdlib>

#include "MainUnt7/MainUnt7.h"
#include "Subunit7/Subunit7.h"

namespace Subunit7 {

using MainUnt7::Basic;

TLightStamp LightStamp;

namespace {

// Anything from 255 up saturates a channel alike, so adds are kept as bytes.
uint8_t Saturated(uint64_t value) { return static_cast<uint8_t>(value < 255 ? value : 255); }
uint8_t AddSaturated(uint8_t value, uint8_t add) { return Saturated(uint32_t{value} + add); }

// The falloff F = 4 * ((dx * dy) div D) of one row, for dx = 0 .. halfW.
// Stepping dx by one adds dy to the dividend, so one division a row does.
void RowFalloff(uint32_t dy, uint32_t d, int32_t halfW, uint8_t* falloff) {
    const uint32_t stepQuotient = dy / d;
    const uint32_t stepRemainder = dy % d;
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

// Widest half stamp whose row falloff fits the table on the stack.
constexpr int32_t MaxHalfWidth = 4095;

struct BlendJob {
    uint8_t* topLeft;  // the pixel under the stamp's first element
    int32_t pitch;
    const uint32_t* elements;
    int32_t w, halfW, halfH;
    int32_t columns, rows;  // the part on the surface
    uint32_t d;
    uint8_t boost;
};

// The blend with the tint's byte (+ K) and the other two (+ F) fixed at
// compile time, so the inner loop has constant offsets.
template <int Boosted, int Other1, int Other2>
void BlendRows(const BlendJob& job) {
    uint8_t falloff[MaxHalfWidth + 1];
    const uint32_t* element = job.elements;
    uint8_t* row = job.topLeft;
    for (int32_t j = 0; j < job.rows; ++j, element += job.w, row += job.pitch) {
        RowFalloff(static_cast<uint32_t>(job.halfH - std::abs(j - job.halfH)), job.d, job.halfW, falloff);
        uint8_t* pixel = row;
        for (int32_t i = 0; i < job.columns; ++i, pixel += 3) {
            if (element[i] == 0) continue;
            const uint8_t f = falloff[i <= job.halfW ? i : 2 * job.halfW - i];  // dx = halfW - |i - halfW|
            pixel[Boosted] = AddSaturated(pixel[Boosted], job.boost);
            pixel[Other1] = AddSaturated(pixel[Other1], f);
            pixel[Other2] = AddSaturated(pixel[Other2], f);
        }
    }
}

}  // namespace

void BlendLight(uint8_t tint, int32_t x, int32_t y, const TLightStamp* stamp, int32_t intensity) {
    if (x < 0 || y < 0 || stamp == nullptr || stamp->empty() || Basic == nullptr) return;
    const uint32_t header = (*stamp)[0];
    const int32_t w = static_cast<int32_t>(header & 0xFFFF);
    const int32_t h = static_cast<int32_t>(header >> 16);
    if (w == 0 || h == 0 || stamp->size() != 1 + static_cast<size_t>(w) * static_cast<size_t>(h)) return;
    // Outside 1 .. (W x H) div 2 the falloff divisor would be zero: refuse.
    const int64_t area = int64_t{w} * h;
    if (intensity < 1 || intensity > area / 2) return;
    const DDraw::DDSURFACEDESC& lock = Basic->LockDesc;
    if (lock.lpSurface == nullptr) return;
    // Only the part on the locked surface is drawn.
    const int64_t columns = std::min<int64_t>(w, int64_t{lock.dwWidth} - x);
    const int64_t rows = std::min<int64_t>(h, int64_t{lock.dwHeight} - y);
    if (columns <= 0 || rows <= 0) return;
    const int32_t halfW = w / 2;
    const int32_t halfH = h / 2;
    if (halfW > MaxHalfWidth) return;

    if (Basic->SwapRB && (tint == 0 || tint == 2)) tint = static_cast<uint8_t>(2 - tint);
    BlendJob job;
    job.topLeft = static_cast<uint8_t*>(lock.lpSurface) + static_cast<ptrdiff_t>(y) * lock.lPitch +
                  static_cast<ptrdiff_t>(x) * 3;
    job.pitch = lock.lPitch;
    job.elements = stamp->data() + 1;
    job.w = w;
    job.halfW = halfW;
    job.halfH = halfH;
    job.columns = static_cast<int32_t>(columns);
    job.rows = static_cast<int32_t>(rows);
    job.d = static_cast<uint32_t>(area / intensity / 2);
    job.boost = Saturated(uint64_t(intensity) * 255 / 64);
    switch (tint) {
        case 0: BlendRows<2, 1, 0>(job); break;
        case 1: BlendRows<1, 2, 0>(job); break;
        case 2: BlendRows<0, 2, 1>(job); break;
        default: break;  // any other tint adds nothing
    }
}

// --- flares and streaks ------------------------------------------------------

namespace {

// Lock, blend, fade, unlock. Without a lock the picture is left alone, but
// the light still fades.
void DrawLight(TMover& light, uint8_t tint, int32_t fade) {
    if (Basic == nullptr) {
        light.Energy -= fade;
        return;
    }
    if (Basic->LockBack()) BlendLight(tint, light.X, light.Y, &LightStamp, light.Energy);
    light.Energy -= fade;
    Basic->UnlockBack();
}

}  // namespace

void TFlare::Draw() { DrawLight(*this, 0, 8); }

void TStreak::Draw() { DrawLight(*this, 2, 15); }

bool TStreak::Step() {
    if (Energy <= 0 || X < 0 || X >= ScreenWidth - Width || Y < 0 || Y >= ScreenHeight - Height) return false;
    if (!CheckHit()) return false;
    if (Energy != 100) return true;
    // The successor stands one velocity ahead, strictly inside the screen.
    long double velX = VelX.Value();
    long double velY = VelY.Value();
    long double nextX = X + velX;
    long double nextY = Y + velY;
    if (!(nextX > 0 && nextX < ScreenWidth - Width && nextY > 0 && nextY < ScreenHeight - Height)) return true;
    int32_t slot = 0;
    if (!FreeSlot(slot)) return true;
    Actors[slot] = TMover::Init<TStreak>(1, Conv(PosX.Value() + velX), Conv(PosY.Value() + velY), 100, VelX, VelY,
                                         Real6(0), Real6(0));
    return true;
}

}  // namespace Subunit7
