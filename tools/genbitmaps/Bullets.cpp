/*
 * Draws the three small sprites. The two bullets are functions that give a surface sample for a
 * point, with their sizes fixed in constants, and RenderSprite turns them into sprites; an empty
 * sample means the point is outside the shape. The light shape fills its sprite directly and
 * scales with the requested width and height.
 */
#include "genbitmaps/Bullets.h"

namespace GenBitmaps {

namespace {

// ---------------------------------------------------------------------------
// Kind 0: the player's bullet, a bolt with a hot head pointing right
// ---------------------------------------------------------------------------

SurfaceSample PlayerBulletAt(double x, double y) {
    constexpr double kAxisY = 5.5, kTailX = 0.5, kHeadX = 20.0, kHeadLength = 6.6, kHalfHeight = 5.4;
    double halfWidth = 0, along = 1;  // along: 0 at the end of the tail, 1 at the head
    if (x >= kHeadX) {
        const double t = (x - kHeadX) / kHeadLength;
        if (t >= 1) return {};
        halfWidth = kHalfHeight * std::sqrt(1 - t * t);
    } else {
        along = (x - kTailX) / (kHeadX - kTailX);
        if (along <= 0) return {};
        // The tail widens from a point to the full 5.4 at kHeadX, where the head's half ellipse
        // starts with the same value, so the outline has no step. A quarter of the way along it is
        // about 1.8.
        halfWidth = kHalfHeight * std::sqrt(along) * (0.55 + 0.45 * along);
    }
    const double offset = std::abs(y - kAxisY);
    if (offset >= halfWidth) return {};

    static constexpr RampStop kHeat[] = {{0.00, {0.30, 0.04, 0.02}},
                                         {0.25, {0.95, 0.30, 0.04}},
                                         {0.55, {1.00, 0.72, 0.18}},
                                         {0.80, {1.00, 0.97, 0.65}},
                                         {1.00, {1.30, 1.30, 1.25}}};
    const double across = 1 - Square(offset / halfWidth);
    const double hotSpot = 1 - std::sqrt(Square((x - 21.5) / 5.5) + Square(offset / 2.6));
    // On the axis the trail's heat grows from 0.2 at the tail to 1 at the head. The hot spot is
    // negative outside its own small ellipse, so the max ignores it there.
    const double heat = std::max(across * across * (0.2 + 0.8 * along * along), hotSpot);
    Rgb colour = SampleRamp(kHeat, Clamp01(heat));
    // The thin outer sheath of the trail flickers cyan, like ionised gas.
    const double sheath = (1 - across) * (1 - along) * Smoothstep(0.0, 0.25, along);
    colour = Mix(colour, Rgb{0.15, 0.75, 1.0} * (0.35 + 0.5 * along), Clamp01(sheath * 1.6));
    return Glowing(colour);
}

// ---------------------------------------------------------------------------
// Kind 1: the light shape, an ellipse inscribed in its rectangle. The pixel
// test is exact integer arithmetic on doubled pixel-centre coordinates, so the
// outline is perfectly symmetric.
// ---------------------------------------------------------------------------

bool InsideInscribedEllipse(int x, int y, int width, int height) {
    const long long dx = 2LL * x + 1 - width;  // twice the offset of the pixel centre
    const long long dy = 2LL * y + 1 - height;
    const long long w = width, h = height;
    // The ellipse equation multiplied by both squared sizes, which avoids division and rounding.
    // In a 4 x 4 rectangle the corner pixel has dx = dy = -3 and gives 288 against 256, so it is
    // out; its neighbour gives 160 and is in. The products need 64 bits: at 300 x 300 the right
    // side is 8.1 billion.
    return dx * dx * h * h + dy * dy * w * w <= w * w * h * h;
}

// ---------------------------------------------------------------------------
// Kind 2: the enemy's bullet, a round orb of green-cored magenta plasma
// ---------------------------------------------------------------------------

SurfaceSample EnemyBulletAt(double x, double y) {
    constexpr double kCentre = 5.5, kRadius = 5.5;
    const double distance = std::sqrt(Square(x - kCentre) + Square(y - kCentre));
    if (distance >= kRadius) return {};
    static constexpr RampStop kPlasma[] = {{0.00, {0.22, 0.00, 0.30}}, {0.22, {0.85, 0.08, 0.80}},
                                           {0.50, {1.00, 0.35, 0.90}}, {0.70, {0.40, 1.00, 0.50}},
                                           {0.88, {0.85, 1.00, 0.85}}, {1.00, {1.20, 1.25, 1.20}}};
    const double depth = 1 - distance / kRadius;
    const double swirl = ValueNoise(x * 1.3, y * 1.3, 0x51a5) - 0.5;
    // The swirl is scaled by depth, so it fades out toward the rim and leaves the dark edge even.
    Rgb colour = SampleRamp(kPlasma, Clamp01(depth + 0.18 * swirl * depth));
    const double sparkle = 1 - std::sqrt(Square(x - 4.0) + Square(y - 3.9)) / 1.6;
    // Without the max, points away from the highlight would lose light instead of gaining none.
    colour += Grey(0.8 * std::max(0.0, sparkle));
    return Glowing(colour);
}

}  // namespace

Sprite DrawPlayerBullet(int width, int height) { return RenderSprite(width, height, PlayerBulletAt); }

Sprite DrawLightShape(int width, int height) {
    Sprite sprite{width, height, std::vector<Rgb>(static_cast<std::size_t>(width) * height),
                  std::vector<bool>(static_cast<std::size_t>(width) * height)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!InsideInscribedEllipse(x, y, width, height)) continue;
            // Pixel centres mapped to the range -1 to 1; with a width of 4, the last pixel gets
            // 0.75. Skipped pixels keep their initial uncovered state.
            const double u = (2.0 * x + 1 - width) / width, v = (2.0 * y + 1 - height) / height;
            const double falloff = Clamp01(1 - (u * u + v * v));
            const double glow = 0.14 + 0.86 * falloff * falloff;
            const std::size_t index = static_cast<std::size_t>(y) * width + x;
            sprite.colour[index] = Mix(Rgb{0.70, 0.78, 1.0}, Rgb{1.0, 0.98, 0.93}, falloff) * glow;
            sprite.covered[index] = true;
        }
    }
    return sprite;
}

Sprite DrawEnemyBullet(int width, int height) { return RenderSprite(width, height, EnemyBulletAt); }

}  // namespace GenBitmaps
