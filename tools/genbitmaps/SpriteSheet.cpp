#include "genbitmaps/SpriteSheet.h"

#include "Subunit7/SpriteSheet.h"
#include "genbitmaps/Bullets.h"
#include "genbitmaps/Enemy.h"
#include "genbitmaps/Ship.h"

namespace GenBitmaps {

namespace {

using Platform::TRect;
using Subunit7::SpriteRects;

int Width(const TRect& rect) { return rect.Right - rect.Left; }
int Height(const TRect& rect) { return rect.Bottom - rect.Top; }

// Copies a sprite's shape onto the sheet. A shape pixel is never pure black,
// since black is the transparent colour.
void PlaceSprite(Image& sheet, const Sprite& sprite, const TRect& rect) {
    for (int y = 0; y < sprite.height; ++y) {
        for (int x = 0; x < sprite.width; ++x) {
            const std::size_t index = static_cast<std::size_t>(y) * sprite.width + x;
            if (!sprite.covered[index]) continue;
            Pixel p = ToPixel(sprite.colour[index]);
            if (IsBlack(p)) p = {1, 1, 1};
            sheet.At(rect.Left + x, rect.Top + y) = p;
        }
    }
}

}  // namespace

Image DrawSpriteSheet() {
    Image sheet(Subunit7::ScreenWidth, Subunit7::ScreenHeight);
    // By kind: the player's bullet, the light shape, the enemy's bullet, the
    // ship's two frames, the enemy.
    const auto place = [&sheet](const Sprite& sprite, const TRect& rect) { PlaceSprite(sheet, sprite, rect); };
    place(DrawPlayerBullet(Width(SpriteRects[0]), Height(SpriteRects[0])), SpriteRects[0]);
    place(DrawLightShape(Width(SpriteRects[1]), Height(SpriteRects[1])), SpriteRects[1]);
    place(DrawEnemyBullet(Width(SpriteRects[2]), Height(SpriteRects[2])), SpriteRects[2]);
    place(DrawShip(Width(SpriteRects[3]), Height(SpriteRects[3]), kShipFrame1), SpriteRects[3]);
    place(DrawShip(Width(SpriteRects[4]), Height(SpriteRects[4]), kShipFrame2), SpriteRects[4]);
    place(DrawEnemy(Width(SpriteRects[5]), Height(SpriteRects[5])), SpriteRects[5]);
    return sheet;
}

}  // namespace GenBitmaps
