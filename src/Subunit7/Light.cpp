// Additive light in the shape of the light stamp, and the two light balls.
#include <algorithm>
#include <cstdlib>

#include "MainUnt7/MainUnt7.h"
#include "Subunit7/Subunit7.h"

namespace Subunit7 {

using MainUnt7::Basic;

TLightStamp LightStamp;

namespace {

__extension__ typedef unsigned __int128 Wide;

// Exact floor(n / d) for the falloff, by multiplying with a reciprocal:
// the division is the costliest step of the inner loop.
class Divider {
public:
    explicit Divider(uint32_t d) : d_(d), reciprocal_(~uint64_t{0} / d) {}
    uint32_t operator()(uint32_t n) const {
        auto q = static_cast<uint32_t>((static_cast<Wide>(n) * reciprocal_) >> 64);
        if (static_cast<uint64_t>(q + 1) * d_ <= n) ++q;
        return q;
    }

private:
    uint64_t d_;
    uint64_t reciprocal_;
};

struct ChannelBytes {
    int boosted;  // the tint's own channel: + K
    int other1;   // the other two: + F
    int other2;
};

uint8_t AddSaturated(uint8_t value, uint64_t add) {
    return static_cast<uint8_t>(std::min<uint64_t>(uint64_t{value} + add, 255));
}

}  // namespace

void BlendLight(uint8_t tint, int32_t x, int32_t y, const TLightStamp* stamp, int32_t intensity) {
    if (x < 0 || y < 0 || stamp == nullptr || stamp->empty() || Basic == nullptr) return;
    uint32_t header = (*stamp)[0];
    int32_t w = static_cast<int32_t>(header & 0xFFFF);
    int32_t h = static_cast<int32_t>(header >> 16);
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

    if (Basic->SwapRB && (tint == 0 || tint == 2)) tint = static_cast<uint8_t>(2 - tint);
    ChannelBytes bytes;
    switch (tint) {
        case 0: bytes = {2, 1, 0}; break;
        case 1: bytes = {1, 2, 0}; break;
        case 2: bytes = {0, 2, 1}; break;
        default: return;
    }
    const int32_t halfW = w / 2;
    const int32_t halfH = h / 2;
    const Divider byD(static_cast<uint32_t>(area / intensity / 2));
    // Anything from 255 up saturates the channel alike.
    const auto boost = static_cast<uint32_t>(std::min<int64_t>(int64_t{intensity} * 255 / 64, 255));

    auto* surface = static_cast<uint8_t*>(lock.lpSurface);
    const uint32_t* element = stamp->data() + 1;
    for (int32_t j = 0; j < rows; ++j, element += w) {
        const uint32_t dy = static_cast<uint32_t>(halfH - std::abs(j - halfH));
        uint8_t* pixel = surface + static_cast<ptrdiff_t>(y + j) * lock.lPitch + static_cast<ptrdiff_t>(x) * 3;
        for (int32_t i = 0; i < columns; ++i, pixel += 3) {
            if (element[i] == 0) continue;
            const uint32_t dx = static_cast<uint32_t>(halfW - std::abs(i - halfW));
            const uint64_t falloff = uint64_t{4} * byD(dx * dy);
            pixel[bytes.boosted] = AddSaturated(pixel[bytes.boosted], boost);
            pixel[bytes.other1] = AddSaturated(pixel[bytes.other1], falloff);
            pixel[bytes.other2] = AddSaturated(pixel[bytes.other2], falloff);
        }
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
