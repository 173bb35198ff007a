// The enemy and the player ship.
#include <cstdlib>

#include "MainUnt7/BasicView.h"
#include "Platform/Input.h"
#include "Subunit7/Subunit7.h"

namespace Subunit7 {

namespace {

int32_t RandomInt(uint32_t n) { return static_cast<int32_t>(Random(n)); }

bool Pressed(int vk) { return Platform::GetAsyncKeyState(vk) != 0; }

}  // namespace

// --- the enemy ---------------------------------------------------------------

TEnemy* TEnemy::Init(uint8_t kind, int32_t x, int32_t y, int32_t energy) {
    return TMover::Init<TEnemy>(kind, x, y, energy, Real6(2), Real6(2), Real6(0), Real6(0));
}

bool TEnemy::Step() {
    const bool result = Energy > 0;
    SetX(X + RandomInt(3) - 1);
    SetY(Y + RandomInt(3) - 1);
    if (Random(2) != 0) return result;
    TActor* target = Actors[1];
    if (target == nullptr) return result;

    // Aim from the enemy's left edge, 100 rows below its top, at the
    // target's centre, about 16 pixels a frame.
    const int32_t dx = target->X + target->Width / 2 - X;
    const int32_t dy = target->Y + target->Height / 2 - (Y + 100);
    const auto squares = static_cast<int32_t>(int64_t{dx} * dx + int64_t{dy} * dy);
    const Real6 d(Sqrt(squares) / 16);
    const Extended distance = d.Value();
    // A target at the aim origin gives no direction: only the random offsets.
    const int32_t aimX = distance == 0 ? 0 : Conv(dx / distance);
    const int32_t aimY = distance == 0 ? 0 : Conv(dy / distance);
    const int32_t velX = RandomInt(5) + aimX - 2;
    const int32_t velY = RandomInt(5) + aimY - 2;

    int32_t slot = 0;
    if (!FreeSlot(slot)) return result;
    const int32_t accX = RandomInt(3) - 1;
    const int32_t accY = RandomInt(3) - 1;
    Actors.Set(slot, TMover::Init<TBullet>(2, X, Y + 100, 50, Real6(velX), Real6(velY), Real6(accX), Real6(accY)));
    return result;
}

// --- the player ship -------------------------------------------------------------

TPlayer* TPlayer::Init(uint8_t kind, int32_t x, int32_t y, int32_t energy) {
    TPlayer* player = TMover::Init<TPlayer>(kind, x, y, energy, Real6(2), Real6(2), Real6(0), Real6(0));
    if (player == nullptr) return nullptr;
    player->Frame = 0;
    player->FrameTick = Platform::GetTickCount();
    player->FireDelay = 0;
    return player;
}

void TPlayer::Draw() {
    // The two frames alternate on the 32-bit millisecond clock; the signed
    // difference keeps working across its wrap.
    const uint32_t now = Platform::GetTickCount();
    const int64_t elapsed = std::llabs(static_cast<int64_t>(static_cast<int32_t>(FrameTick - now)));
    if (elapsed > 50) {
        Frame ^= 1;
        FrameTick = Platform::GetTickCount();
    }
    MainUnt7::TBasicView* view = MainUnt7::BasicView();
    if (view == nullptr) return;
    const size_t entry = static_cast<size_t>(Kind) + static_cast<size_t>(Frame);
    TRect rect = entry < SpriteRects.size() ? SpriteRects[entry] : SrcRect;
    MainUnt7::RetryUntilChecked(*view, [&] { return view->BltSprite(X, Y, rect); });
}

bool TPlayer::Step() {
    const bool result = Energy > 0;
    if (FireDelay > 0) --FireDelay;
    Move();
    Fire();
    return result;
}

void TPlayer::Move() {
    if (Pressed(Platform::VK_LEFT)) SetPosX(Real6(PosX.Value() - VelX.Value()));
    if (Pressed(Platform::VK_RIGHT)) SetPosX(Real6(PosX.Value() + VelX.Value()));
    if (Pressed(Platform::VK_UP)) SetPosY(Real6(PosY.Value() - VelY.Value()));
    if (Pressed(Platform::VK_DOWN)) SetPosY(Real6(PosY.Value() + VelY.Value()));
}

namespace {

// A flare or a streak leaves the ship's nose with a random velocity; the
// numbers are drawn only once a slot was found.
template <class Light>
void FireLight(int32_t x, int32_t y) {
    int32_t slot = 0;
    if (!FreeSlot(slot)) return;
    const int32_t velX = RandomInt(10) + 16;
    const int32_t velY = RandomInt(9) - 4;
    Actors.Set(slot, TMover::Init<Light>(1, x + 40, y + 25, 100, Real6(velX), Real6(velY), Real6(0), Real6(0)));
}

}  // namespace

void TPlayer::Fire() {
    if (Pressed(Platform::VK_CONTROL)) {
        int32_t slot = 0;
        if (FreeSlot(slot))
            Actors.Set(slot, TMover::Init<TBullet>(0, X + 15, Y + 30, 20, Real6(16), Real6(0), Real6(0), Real6(0)));
    }
    if (Pressed(Platform::VK_MENU)) FireLight<TFlare>(X, Y);
    // Shift is polled on every step; it fires only when the delay is over.
    if (Pressed(Platform::VK_SHIFT) && FireDelay == 0) {
        for (int i = 0; i < 5; ++i) FireLight<TStreak>(X, Y);
        FireDelay = 10;
    }
}

}  // namespace Subunit7
