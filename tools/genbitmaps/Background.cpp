/*
 * Paints the space picture as summed light and turns it into bytes at the very end. DrawBackground
 * first draws the stars into a Canvas, because a star spreads over neighbouring pixels. It then
 * goes through the pixels, adds nebula and planet halo to the stored starlight and blends the
 * planet's surface over the sum. Tone mapping and dithering come last, in that order. The random
 * seeds are fixed, so a change in the order of the random draws moves and recolours the stars.
 */
#include "genbitmaps/Background.h"

#include <cstdint>
#include <vector>

#include "Subunit7/SpriteSheet.h"

namespace GenBitmaps {

namespace {

// ---------------------------------------------------------------------------
// Test2.BMP: the background, a dark nebula with stars and a distant planet
// ---------------------------------------------------------------------------

struct Planet {
    double x = 560, y = 412, radius = 96;
    // y grows downward, so the negative y points up. PlanetSurface gives its normals a z of zero
    // or more, so the negative z puts the sun behind the disc.
    Vec3 sun = Normalized({-0.8, -0.55, -0.3});  // light from the upper left, a little from behind
};

Rgb NebulaAt(double x, double y) {
    const Rgb top{0.006, 0.008, 0.030}, bottom{0.018, 0.010, 0.036};
    Rgb colour = Mix(top, bottom, y / Subunit7::ScreenHeight);

    // Domain-warped noise gives the clouds their wispy, folded look.
    const double warpX = FractalNoise(x / 210, y / 210, 4, 0x11);
    const double warpY = FractalNoise(x / 210 + 5.2, y / 210 + 1.3, 4, 0x22);
    const double violetDensity = FractalNoise(x / 150 + 1.8 * warpX, y / 150 + 1.8 * warpY, 5, 0x33);
    const double tealDensity = FractalNoise(x / 95 + 2.2 * warpY, y / 95 - 1.5 * warpX, 5, 0x44);

    // Clouds gather along a broad diagonal band across the picture.
    const double band = 1 - Smoothstep(0, 230, std::abs(y - (0.42 * x + 90)));
    // This band slopes the other way, crosses the first near x = 333, y = 230, and strengthens the
    // teal clouds alone.
    const double band2 = 1 - Smoothstep(0, 150, std::abs(y - (330 - 0.3 * x)));
    const double violet = Smoothstep(0.40, 0.85, violetDensity) * (0.25 + 0.75 * band);
    const double teal = Smoothstep(0.50, 0.88, tealDensity) * (0.15 + 0.85 * std::max(band, band2));
    const double magenta = Smoothstep(0.62, 0.9, violetDensity) * band;

    // Bright filaments along the crests of a ridged noise, inside the clouds.
    const double ridge = 1 - std::abs(2 * FractalNoise(x / 70 + warpY, y / 70 + warpX, 4, 0x77) - 1);
    // The ridge is 1 where its noise is 0.5, and the eighth power keeps little but the crest: 0.9
    // drops to 0.43 and 0.7 to 0.06.
    const double filament = Power(ridge, 8) * std::max(violet, teal);

    colour += Rgb{0.24, 0.08, 0.38} * violet;
    colour += Rgb{0.03, 0.21, 0.26} * teal;
    colour += Rgb{0.26, 0.05, 0.19} * (magenta * magenta);
    colour += Rgb{0.20, 0.15, 0.32} * filament;
    colour += Rgb{0.015, 0.02, 0.05} * band;  // faint glow of the unresolved stars

    // Dark dust lanes across the bright parts.
    const double dust = Smoothstep(0.52, 0.72, FractalNoise(x / 55, y / 55, 5, 0x55));
    return colour * (1 - 0.65 * dust * std::max(violet, teal));
}

// Banded gas giant lit from behind-left, with a thin bright atmosphere at its limb.
Rgb PlanetSurface(const Planet& planet, double x, double y) {
    const double nx = (x - planet.x) / planet.radius, ny = (y - planet.y) / planet.radius;
    // The blended edge also asks for points up to half a pixel outside the disc, where the squares
    // add up to more than 1 (about 1.008 at distance 96.4). The max keeps the root at zero there
    // instead of NaN.
    const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
    const Vec3 normal{nx, ny, nz};
    const double lit = Dot(normal, planet.sun);
    const double daylight = Smoothstep(-0.1, 0.55, lit);

    const double latitude = ny * 0.85 + 0.15 * nx;  // bands tilted a little
    const double turbulence = FractalNoise(x / 30, y / 10, 4, 0x66) - 0.5;
    const double streaks = FractalNoise(x / 14, y / 5, 3, 0x67);
    const double bands = 0.7 * Triangle(latitude * 6.5 + 0.8 * turbulence) + 0.3 * streaks;
    Rgb surface = Mix(Rgb{0.14, 0.26, 0.34}, Rgb{0.30, 0.34, 0.44}, bands);
    surface = Mix(surface, Rgb{0.38, 0.30, 0.40}, Smoothstep(0.75, 1.0, bands) * 0.5);

    const double limb = Power(1 - nz, 3);
    const Rgb atmosphere = Rgb{0.15, 0.45, 0.75} * (limb * Smoothstep(-0.25, 0.5, lit) * 1.1);
    const Rgb nightSide{0.004, 0.006, 0.012};
    return nightSide + surface * (daylight * 0.65) + atmosphere;
}

// Thin halo of lit atmosphere just outside the planet's edge.
Rgb PlanetHalo(const Planet& planet, double x, double y, double distance) {
    const double width = 7;
    const double fade = Clamp01(1 - (distance - planet.radius) / width);
    // DrawBackground asks for the halo where the disc does not fully cover the pixel, so distance
    // is above 95.5 and the division cannot meet zero. The value is a cosine with its sign
    // flipped; the next line flips it back, which makes the halo brightest on the sun's side.
    const double towardSun = -((x - planet.x) * planet.sun.x + (y - planet.y) * planet.sun.y) / distance;
    const double lit = Smoothstep(-0.2, 0.8, -towardSun);
    return Rgb{0.10, 0.32, 0.55} * (fade * fade * lit * 0.7);
}

class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height), light_(static_cast<std::size_t>(width) * height) {}
    int Width() const { return width_; }
    int Height() const { return height_; }
    Rgb& At(int x, int y) { return light_[static_cast<std::size_t>(y) * width_ + x]; }
    // Points outside the picture are dropped, so star cores and glows may overlap its edges. At
    // makes no such check.
    void Add(int x, int y, Rgb colour) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_) At(x, y) += colour;
    }

private:
    int width_;
    int height_;
    std::vector<Rgb> light_;
};

struct Star {
    double x, y, brightness;
    Rgb tint;
};

Rgb StarTint(double pick) {
    if (pick < 0.12) return {1.0, 0.72, 0.50};  // cool orange
    if (pick < 0.32) return {1.0, 0.92, 0.78};  // yellow
    if (pick < 0.72) return {0.95, 0.97, 1.0};  // white
    return {0.70, 0.82, 1.0};                   // hot blue
}

// Mostly faint stars, a few bright ones; more of them inside the nebula band.
std::vector<Star> MakeStars() {
    std::vector<Star> stars;
    Rng rng(0x57a25);
    while (stars.size() < 1400) {
        const double x = rng.Range(0, Subunit7::ScreenWidth), y = rng.Range(0, Subunit7::ScreenHeight);
        const double band = 1 - Smoothstep(0, 200, std::abs(y - (0.42 * x + 90)));
        // Keeps a candidate with a chance of 0.35 far from the band, rising to 1 on its centre
        // line. A rejected one uses no draws for brightness or tint.
        if (rng.Unit() > 0.35 + 0.65 * band) continue;
        // The fifth power makes most stars faint: a draw of 0.5 gives 0.09, and about 27 percent
        // pass the 0.25 that earns a glow.
        const double brightness = 0.06 + 0.94 * Power(rng.Unit(), 5);
        stars.push_back({x, y, brightness, StarTint(rng.Unit())});
    }
    return stars;
}

// A star's core spread over the 2 x 2 pixels around its exact position.
void DrawStarCore(Canvas& canvas, const Star& star) {
    // Pixel centres lie at half coordinates, hence the shift. A star at x = 10.75 gives left = 10
    // and fx = 0.25, so pixel 10 gets three quarters of the light and pixel 11 the rest. The four
    // weights add up to 1, so brightness does not depend on the position. Floor, unlike a plain
    // cast, keeps fx positive when px is below zero.
    const double px = star.x - 0.5, py = star.y - 0.5;
    const int left = static_cast<int>(std::floor(px)), top = static_cast<int>(std::floor(py));
    const double fx = px - left, fy = py - top;
    const Rgb light = star.tint * (star.brightness * 1.4);
    canvas.Add(left, top, light * ((1 - fx) * (1 - fy)));
    canvas.Add(left + 1, top, light * (fx * (1 - fy)));
    canvas.Add(left, top + 1, light * ((1 - fx) * fy));
    canvas.Add(left + 1, top + 1, light * (fx * fy));
}

// Soft halo around a bright star, and for the brightest four thin spikes.
void DrawStarGlow(Canvas& canvas, const Star& star) {
    const double reach = 2 + 9 * star.brightness;
    const bool spikes = star.brightness > 0.9;
    const double spikeLength = 4 + 8 * star.brightness;
    // For these brightnesses the spikes are longer than the halo's reach, so the larger box holds
    // both.
    const int extent = static_cast<int>(spikes ? spikeLength : reach) + 1;
    const int cx = static_cast<int>(star.x), cy = static_cast<int>(star.y);
    for (int y = cy - extent; y <= cy + extent; ++y) {
        for (int x = cx - extent; x <= cx + extent; ++x) {
            const double dx = x + 0.5 - star.x, dy = y + 0.5 - star.y;
            const double distanceSquared = dx * dx + dy * dy;
            double glow = 0;
            if (distanceSquared < reach * reach) {
                // Subtracting the value at the reach brings the halo down to zero there, without a
                // visible rim.
                const double halo = 1 / (1 + distanceSquared * 1.2) - 1 / (1 + reach * reach * 1.2);
                glow += 0.35 * star.brightness * halo;
            }
            if (spikes) {
                const double alongX = Clamp01(1 - std::abs(dx) / spikeLength);
                const double alongY = Clamp01(1 - std::abs(dy) / spikeLength);
                const double cross = Square(alongX) / (1 + dy * dy * 8) + Square(alongY) / (1 + dx * dx * 8);
                glow += 0.3 * star.brightness * cross;
            }
            canvas.Add(x, y, star.tint * glow);
        }
    }
}

// Deterministic dither of under one step, so dark gradients do not band.
double Dither(int x, int y, std::uint32_t channel) {
    // The channel changes the hash seed, so red, green and blue get separate noise of at most half
    // a byte step either way.
    return (UnitFromBits(HashCell(x, y, 0xd1e7U + channel)) - 0.5) / 255.0;
}

}  // namespace

Image DrawBackground() {
    const Planet planet;
    Canvas starLight(Subunit7::ScreenWidth, Subunit7::ScreenHeight);
    for (const Star& star : MakeStars()) {
        DrawStarCore(starLight, star);
        if (star.brightness > 0.25) DrawStarGlow(starLight, star);
    }

    Image image(Subunit7::ScreenWidth, Subunit7::ScreenHeight);
    for (int y = 0; y < Subunit7::ScreenHeight; ++y) {
        for (int x = 0; x < Subunit7::ScreenWidth; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            const double distance = std::sqrt(Square(cx - planet.x) + Square(cy - planet.y));
            // Full cover up to distance 95.5, half at 96 and none from 96.5 on.
            const double planetCover = Clamp01(planet.radius - distance + 0.5);  // smooth edge
            Rgb colour = starLight.At(x, y);
            if (planetCover < 1) colour += NebulaAt(cx, cy) + PlanetHalo(planet, cx, cy, distance);
            // The planet is mixed in after the sky so that it hides the stars and nebula behind
            // it. Edge pixels need both colours.
            if (planetCover > 0) colour = Mix(colour, PlanetSurface(planet, cx, cy), planetCover);
            colour = ToneMap(colour);
            image.At(x, y) = {ToByte(colour.r + Dither(x, y, 0)), ToByte(colour.g + Dither(x, y, 1)),
                              ToByte(colour.b + Dither(x, y, 2))};
        }
    }
    return image;
}

}  // namespace GenBitmaps
