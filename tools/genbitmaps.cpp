// genbitmaps OUTDIR: draws the game's two bitmaps procedurally and writes them
// as 640 x 480, 24-bit, bottom-up BMP files:
//   Test1.BMP  the sprite sheet (black is the transparent colour)
//   Test2.BMP  the space background
// genbitmaps --icon SIZE FILE.png: draws the program's icon, SIZE pixels square.
//
// The pictures are built only from +, -, *, / and sqrt (all exactly rounded in
// IEEE arithmetic), floor and an integer hash, so the files come out
// byte-identical on every run and machine.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "Formats/Png.h"

// Fused multiply-add rounds differently from a multiply and an add, so keep
// every operation separately rounded: then all machines produce the same bytes.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace {

constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 480;

// ---------------------------------------------------------------------------
// Small maths and colour
// ---------------------------------------------------------------------------

struct Rgb {
    double r = 0, g = 0, b = 0;
};

Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb operator-(Rgb a, Rgb b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
Rgb operator*(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }
Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
Rgb& operator+=(Rgb& a, Rgb b) { return a = a + b; }
Rgb Grey(double v) { return {v, v, v}; }

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double Square(double v) { return v * v; }
double Fract(double v) { return v - std::floor(v); }
double Lerp(double a, double b, double t) { return a + (b - a) * t; }
Rgb Mix(Rgb a, Rgb b, double t) { return a + (b - a) * t; }

double Smoothstep(double edge0, double edge1, double x) {
    const double t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

// Integer power by repeated multiplication (no libm, so no rounding differences).
double Power(double base, int exponent) {
    double result = 1;
    for (int i = 0; i < exponent; ++i) result *= base;
    return result;
}

// Triangle wave with period 1: 0 at whole numbers, 1 halfway between.
double Triangle(double v) { return 1 - std::abs(2 * Fract(v) - 1); }

struct RampStop {
    double at;
    Rgb colour;
};

// Piecewise linear colour ramp; stops are sorted by `at`.
Rgb SampleRamp(std::span<const RampStop> stops, double t) {
    if (t <= stops.front().at) return stops.front().colour;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].at) {
            const double local = (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at);
            return Mix(stops[i - 1].colour, stops[i].colour, local);
        }
    }
    return stops.back().colour;
}

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 Normalized(Vec3 v) {
    const double length = std::sqrt(Dot(v, v));
    return {v.x / length, v.y / length, v.z / length};
}

// ---------------------------------------------------------------------------
// Hashing, random numbers and value noise
// ---------------------------------------------------------------------------

std::uint32_t MixBits(std::uint32_t v) {
    v ^= v >> 16;
    v *= 0x7feb352dU;
    v ^= v >> 15;
    v *= 0x846ca68bU;
    v ^= v >> 16;
    return v;
}

std::uint32_t HashCell(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    const std::uint32_t row = MixBits(static_cast<std::uint32_t>(y) * 0xd8163841U + seed);
    return MixBits(static_cast<std::uint32_t>(x) * 0x8da6b343U + row);
}

double UnitFromBits(std::uint32_t bits) { return bits / 4294967296.0; }

// Counter-based generator: deterministic, and independent of the C++ library.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : state_(seed) {}
    double Unit() {
        state_ += 0x9e3779b9U;
        return UnitFromBits(MixBits(state_));
    }
    double Range(double low, double high) { return Lerp(low, high, Unit()); }

private:
    std::uint32_t state_;
};

double Quintic(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// Smoothly interpolated random values on the integer lattice, in [0, 1).
double ValueNoise(double x, double y, std::uint32_t seed) {
    const double cellX = std::floor(x), cellY = std::floor(y);
    const auto ix = static_cast<std::int32_t>(cellX);
    const auto iy = static_cast<std::int32_t>(cellY);
    const double tx = Quintic(x - cellX), ty = Quintic(y - cellY);
    const double v00 = UnitFromBits(HashCell(ix, iy, seed));
    const double v10 = UnitFromBits(HashCell(ix + 1, iy, seed));
    const double v01 = UnitFromBits(HashCell(ix, iy + 1, seed));
    const double v11 = UnitFromBits(HashCell(ix + 1, iy + 1, seed));
    return Lerp(Lerp(v00, v10, tx), Lerp(v01, v11, tx), ty);
}

// Sum of noise octaves, normalised to [0, 1). Each octave is rotated by an
// exact 3-4-5 rotation so the lattices of the octaves do not line up.
double FractalNoise(double x, double y, int octaves, std::uint32_t seed) {
    double sum = 0, amplitude = 1, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * ValueNoise(x, y, seed + static_cast<std::uint32_t>(i) * 0x632be5abU);
        total += amplitude;
        const double rotatedX = 0.8 * x - 0.6 * y, rotatedY = 0.6 * x + 0.8 * y;
        x = rotatedX * 2.03 + 17.1;
        y = rotatedY * 2.03 - 9.7;
        amplitude *= 0.5;
    }
    return sum / total;
}

// ---------------------------------------------------------------------------
// 8-bit picture, tone mapping and the BMP file format
// ---------------------------------------------------------------------------

struct Pixel {
    std::uint8_t r = 0, g = 0, b = 0;
};

bool IsBlack(Pixel p) { return p.r == 0 && p.g == 0 && p.b == 0; }

class Image {
public:
    Image(int width, int height)
        : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height) {}
    int Width() const { return width_; }
    int Height() const { return height_; }
    Pixel& At(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    const Pixel& At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

private:
    int width_;
    int height_;
    std::vector<Pixel> pixels_;
};

// Linear up to a knee, then rolls off smoothly toward 1 instead of clipping.
double SoftClip(double v) {
    constexpr double kKnee = 0.8;
    if (v <= kKnee) return std::max(v, 0.0);
    const double over = v - kKnee;
    return kKnee + (1 - kKnee) * over / (over + (1 - kKnee));
}

// Over-bright light bleeds into the other channels, so hot cores turn white.
Rgb ToneMap(Rgb c) {
    const double peak = std::max({c.r, c.g, c.b});
    if (peak > 1) c += Grey((peak - 1) * 0.3);
    return {SoftClip(c.r), SoftClip(c.g), SoftClip(c.b)};
}

std::uint8_t ToByte(double v) { return static_cast<std::uint8_t>(Clamp01(v) * 255.0 + 0.5); }

Pixel ToPixel(Rgb c) {
    const Rgb mapped = ToneMap(c);
    return {ToByte(mapped.r), ToByte(mapped.g), ToByte(mapped.b)};
}

void PutLe16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Uncompressed 24-bit BMP: 14-byte file header, 40-byte info header, then the
// rows from the bottom of the picture up, each blue-green-red and padded to 4 bytes.
std::vector<std::uint8_t> EncodeBmp(const Image& image) {
    constexpr std::uint32_t kHeadersSize = 14 + 40;
    constexpr std::uint32_t kPixelsPerMetre = 2835;  // 72 dots an inch
    const auto width = static_cast<std::uint32_t>(image.Width());
    const auto height = static_cast<std::uint32_t>(image.Height());
    const std::uint32_t rowSize = (width * 3 + 3) / 4 * 4;
    const std::uint32_t pixelDataSize = rowSize * height;

    std::vector<std::uint8_t> out;
    out.reserve(kHeadersSize + pixelDataSize);
    out.push_back('B');
    out.push_back('M');
    PutLe32(out, kHeadersSize + pixelDataSize);  // file size
    PutLe16(out, 0);                             // reserved
    PutLe16(out, 0);                             // reserved
    PutLe32(out, kHeadersSize);                  // offset of the pixel data

    PutLe32(out, 40);      // info header size
    PutLe32(out, width);   // width
    PutLe32(out, height);  // positive height: rows stored bottom-up
    PutLe16(out, 1);       // planes
    PutLe16(out, 24);      // bits a pixel
    PutLe32(out, 0);       // no compression
    PutLe32(out, pixelDataSize);
    PutLe32(out, kPixelsPerMetre);
    PutLe32(out, kPixelsPerMetre);
    PutLe32(out, 0);  // colours used: none, no palette
    PutLe32(out, 0);  // important colours: all

    for (int y = image.Height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.Width(); ++x) {
            const Pixel p = image.At(x, y);
            out.push_back(p.b);
            out.push_back(p.g);
            out.push_back(p.r);
        }
        for (std::uint32_t pad = width * 3; pad < rowSize; ++pad) out.push_back(0);
    }
    return out;
}

// Writes the whole file or reports why not; a partial file is removed.
bool WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
               std::string& error) {
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        if (!file) {
            error = "cannot create " + path.string();
            return false;
        }
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        file.close();
        if (file) return true;
    }
    error = "cannot write " + path.string();
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return false;
}

// ---------------------------------------------------------------------------
// Sprite rendering: a sprite is a field that says, for any point, whether it
// belongs to the shape, how high the surface is there and what it is made of.
// The field is sampled 3 x 3 times a pixel; slopes of the height give normals
// for lighting; a pixel belongs to the sprite when its centre sample does, so
// the edge against the transparent black stays crisp.
// ---------------------------------------------------------------------------

struct SurfaceSample {
    bool inside = false;
    double height = 0;   // toward the viewer, in pixels
    Rgb albedo;          // colour under the lights
    Rgb emission;        // light of its own, added unshaded
    Rgb sheen;           // colour picked up at grazing angles
    double gloss = 0;    // strength of the shiny highlight
    int shininess = 16;  // sharpness of the shiny highlight
};

using SurfaceField = std::function<SurfaceSample(double x, double y)>;

// The higher of two overlapping parts is the one seen.
void KeepHigher(SurfaceSample& best, const SurfaceSample& candidate) {
    if (candidate.inside && (!best.inside || candidate.height > best.height)) best = candidate;
}

struct Lighting {
    Vec3 key;      // warm light from the upper left, in front of the sprite
    Vec3 rim;      // cool bounce light from the lower right
    Vec3 halfway;  // between the key light and the viewer, for highlights
    Rgb ambient{0.13, 0.14, 0.19};
    Rgb keyColour{1.0, 0.95, 0.87};
    Rgb rimColour{0.16, 0.26, 0.48};
};

Lighting MakeLighting() {
    Lighting light;
    light.key = Normalized({-0.45, -0.55, 0.70});
    light.rim = Normalized({0.75, 0.5, 0.25});
    light.halfway = Normalized({light.key.x, light.key.y, light.key.z + 1});
    return light;
}

Rgb Shade(const SurfaceSample& s, Vec3 normal, const Lighting& light) {
    const double key = std::max(0.0, Dot(normal, light.key));
    const double rim = std::max(0.0, Dot(normal, light.rim));
    const double highlight = s.gloss * Power(std::max(0.0, Dot(normal, light.halfway)), s.shininess);
    const double grazing = Square(1 - normal.z);
    const Rgb lightSum = light.ambient + light.keyColour * key + light.rimColour * rim;
    return s.albedo * lightSum + light.keyColour * highlight + s.sheen * grazing + s.emission;
}

struct Sprite {
    int width = 0;
    int height = 0;
    std::vector<Rgb> colour;
    std::vector<bool> covered;
};

constexpr int kSubsamples = 3;

// A field sampled kSubsamples x kSubsamples times a pixel and lit.
class ShadedField {
public:
    struct PixelLight {
        Rgb sum;        // shaded colours of the samples inside the shape
        int count = 0;  // how many of the pixel's samples are inside
    };

    ShadedField(int width, int height, const SurfaceField& field)
        : gridWidth_(width * kSubsamples),
          gridHeight_(height * kSubsamples),
          grid_(static_cast<std::size_t>(gridWidth_) * gridHeight_),
          light_(MakeLighting()) {
        for (int j = 0; j < gridHeight_; ++j)
            for (int i = 0; i < gridWidth_; ++i)
                grid_[static_cast<std::size_t>(j) * gridWidth_ + i] =
                    field((i + 0.5) / kSubsamples, (j + 0.5) / kSubsamples);
    }

    bool CentreInside(int x, int y) const {
        return SampleAt(x * kSubsamples + kSubsamples / 2, y * kSubsamples + kSubsamples / 2).inside;
    }

    PixelLight Light(int x, int y) const {
        constexpr double kNeighbourSpan = 2.0 / kSubsamples;  // pixels between the two neighbours
        PixelLight light;
        for (int j = y * kSubsamples; j < (y + 1) * kSubsamples; ++j) {
            for (int i = x * kSubsamples; i < (x + 1) * kSubsamples; ++i) {
                const SurfaceSample& s = SampleAt(i, j);
                if (!s.inside) continue;
                const double slopeX = (HeightAt(i + 1, j) - HeightAt(i - 1, j)) / kNeighbourSpan;
                const double slopeY = (HeightAt(i, j + 1) - HeightAt(i, j - 1)) / kNeighbourSpan;
                light.sum += Shade(s, Normalized({-slopeX, -slopeY, 1}), light_);
                ++light.count;
            }
        }
        return light;
    }

private:
    const SurfaceSample& SampleAt(int i, int j) const {
        i = std::clamp(i, 0, gridWidth_ - 1);
        j = std::clamp(j, 0, gridHeight_ - 1);
        return grid_[static_cast<std::size_t>(j) * gridWidth_ + i];
    }
    double HeightAt(int i, int j) const {
        const SurfaceSample& s = SampleAt(i, j);
        return s.inside ? s.height : 0.0;
    }

    int gridWidth_;
    int gridHeight_;
    std::vector<SurfaceSample> grid_;
    Lighting light_;
};

Sprite RenderSprite(int width, int height, const SurfaceField& field) {
    const ShadedField shaded(width, height, field);
    Sprite sprite{width, height, std::vector<Rgb>(static_cast<std::size_t>(width) * height),
                  std::vector<bool>(static_cast<std::size_t>(width) * height)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!shaded.CentreInside(x, y)) continue;
            const ShadedField::PixelLight light = shaded.Light(x, y);
            const std::size_t index = static_cast<std::size_t>(y) * width + x;
            sprite.colour[index] = light.sum * (1.0 / light.count);
            sprite.covered[index] = true;
        }
    }
    return sprite;
}

// A lit shape part.
SurfaceSample Solid(Rgb albedo, double height, double gloss, int shininess, Rgb sheen) {
    SurfaceSample s;
    s.inside = true;
    s.height = height;
    s.albedo = albedo;
    s.gloss = gloss;
    s.shininess = shininess;
    s.sheen = sheen;
    return s;
}

// A shape part that only glows (flames, bolts, plasma).
SurfaceSample Glowing(Rgb emission, double height = 0) {
    SurfaceSample s;
    s.inside = true;
    s.height = height;
    s.emission = emission;
    return s;
}

// Cross-section of a cylinder of the given radius, at distance `offset` from its axis.
double CylinderHeight(double radius, double offset) {
    return std::sqrt(std::max(0.0, Square(radius) - Square(offset)));
}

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
        halfWidth = kHalfHeight * std::sqrt(along) * (0.55 + 0.45 * along);
    }
    const double offset = std::abs(y - kAxisY);
    if (offset >= halfWidth) return {};

    static constexpr RampStop kHeat[] = {
        {0.00, {0.30, 0.04, 0.02}}, {0.25, {0.95, 0.30, 0.04}}, {0.55, {1.00, 0.72, 0.18}},
        {0.80, {1.00, 0.97, 0.65}}, {1.00, {1.30, 1.30, 1.25}}};
    const double across = 1 - Square(offset / halfWidth);
    const double hotSpot = 1 - std::sqrt(Square((x - 21.5) / 5.5) + Square(offset / 2.6));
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
    return dx * dx * h * h + dy * dy * w * w <= w * w * h * h;
}

Sprite DrawLightShape(int width, int height) {
    Sprite sprite{width, height, std::vector<Rgb>(static_cast<std::size_t>(width) * height),
                  std::vector<bool>(static_cast<std::size_t>(width) * height)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!InsideInscribedEllipse(x, y, width, height)) continue;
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

// ---------------------------------------------------------------------------
// Kind 2: the enemy's bullet, a round orb of green-cored magenta plasma
// ---------------------------------------------------------------------------

SurfaceSample EnemyBulletAt(double x, double y) {
    constexpr double kCentre = 5.5, kRadius = 5.5;
    const double distance = std::sqrt(Square(x - kCentre) + Square(y - kCentre));
    if (distance >= kRadius) return {};
    static constexpr RampStop kPlasma[] = {
        {0.00, {0.22, 0.00, 0.30}}, {0.22, {0.85, 0.08, 0.80}}, {0.50, {1.00, 0.35, 0.90}},
        {0.70, {0.40, 1.00, 0.50}}, {0.88, {0.85, 1.00, 0.85}}, {1.00, {1.20, 1.25, 1.20}}};
    const double depth = 1 - distance / kRadius;
    const double swirl = ValueNoise(x * 1.3, y * 1.3, 0x51a5) - 0.5;
    Rgb colour = SampleRamp(kPlasma, Clamp01(depth + 0.18 * swirl * depth));
    const double sparkle = 1 - std::sqrt(Square(x - 4.0) + Square(y - 3.9)) / 1.6;
    colour += Grey(0.8 * std::max(0.0, sparkle));
    return Glowing(colour);
}

// ---------------------------------------------------------------------------
// Kinds 3 and 4: the player's ship, seen from above, nose to the right. It is
// mirror-symmetric about its axis; `side` is the distance from that axis.
// ---------------------------------------------------------------------------

struct ShipFrame {
    double mainFlameLength;  // exhaust plume behind the main nozzle
    double podFlameLength;   // exhaust plumes behind the two wing engines
    double nozzleGlow;       // heat of the nozzle rims
    double navigationLight;  // brightness of the blinking wingtip lights
    double strobeLight;      // brightness of the white light behind the canopy
    std::uint32_t flickerSeed;
};

constexpr double kShipAxisY = 34.5;
constexpr double kShipRearX = 12.0;   // back of the fuselage, where the main nozzle sits
constexpr double kPodSide = 15.0;     // axis of each wing engine
constexpr double kCannonSide = 30.5;  // axis of each wingtip cannon

const Rgb kHullWhite{0.78, 0.80, 0.86};
const Rgb kHullGrey{0.55, 0.59, 0.67};
const Rgb kGunmetal{0.33, 0.35, 0.41};
const Rgb kAccentRed{0.85, 0.20, 0.07};
const Rgb kTrimBlue{0.12, 0.32, 0.78};

SurfaceSample Metal(Rgb albedo, double height, double gloss, int shininess) {
    return Solid(albedo, height, gloss, shininess, Rgb{0.05, 0.08, 0.14});
}

double FuselageHalfWidth(double x) {
    if (x < kShipRearX || x > 51.5) return 0;
    if (x < 15) return 5.5;
    if (x < 18) return Lerp(5.5, 7.0, (x - 15) / 3);
    if (x < 34) return 7.0;
    const double t = (x - 34) / 17.5;
    return 7.0 * (1 - t * t);
}

double FuselageHeight(double x, double side) {
    return 4 + CylinderHeight(FuselageHalfWidth(x), side);
}

SurfaceSample ShipFuselage(double x, double side) {
    const double halfWidth = FuselageHalfWidth(x);
    if (side >= halfWidth) return {};
    double height = FuselageHeight(x, side);
    Rgb colour = kHullWhite;
    if (x < 15.5) colour = kGunmetal;  // engine housing
    if (x > 47) colour = Rgb{0.38, 0.38, 0.44};  // nose cone
    const double across = side / halfWidth;
    if (x > 16 && x < 33 && across > 0.55 && across < 0.8) colour = kTrimBlue;
    if (std::abs(x - 21) < 0.35 || std::abs(x - 28) < 0.35) height -= 0.5;  // panel seams
    return Metal(colour, height, 0.55, 32);
}

SurfaceSample ShipCanopy(double x, double side) {
    const double e = Square((x - 39.5) / 7.5) + Square(side / 3.8);
    if (e >= 1) return {};
    SurfaceSample s;
    s.inside = true;
    s.height = FuselageHeight(x, side) + 0.5 + 3 * std::sqrt(1 - e);
    s.albedo = Rgb{0.05, 0.12, 0.24};
    s.emission = Rgb{0.02, 0.16, 0.30} * (0.4 + 0.6 * Clamp01((x - 33) / 14));  // instrument glow
    s.sheen = Rgb{0.25, 0.55, 0.75};
    s.gloss = 1.4;
    s.shininess = 40;
    if (std::abs(x - 37.5) < 0.4) {  // canopy frame
        s.albedo = kGunmetal;
        s.emission = {};
        s.gloss = 0.4;
    }
    return s;
}

SurfaceSample ShipWing(double x, double side) {
    constexpr double kTipSide = 30.5;
    if (side > kTipSide) return {};
    const double leading = 38 - 0.6 * side, trailing = 12.5 + 0.08 * side;
    if (x <= trailing || x >= leading) return {};
    const double fromLeading = (leading - x) * 0.857;  // perpendicular distance to the swept edge
    const double fromEdge = std::min({x - trailing, fromLeading, kTipSide - side});
    double height = 1 + 2 * Smoothstep(0, 3.5, fromEdge);
    if (std::abs(fromLeading - 6.5) < 0.35 || (std::abs(side - 20) < 0.35 && fromLeading > 6.5))
        height -= 0.5;  // panel seams
    Rgb colour = kHullGrey * (1 - 0.25 * side / kTipSide);
    if (fromLeading > 1.2 && fromLeading < 3.0 && side > 9) colour = kAccentRed;
    if (x - trailing < 2.5) colour = colour * 0.75;  // flaps
    return Metal(colour, height, 0.35, 24);
}

SurfaceSample ShipCanard(double x, double side) {
    if (side < 3.0 || side > 11) return {};
    const double leading = 48.0 - (side - 3.0) * 0.6, trailing = 39.5 + (side - 3.0) * 0.35;
    if (x <= trailing || x >= leading) return {};
    const Rgb colour = leading - x < 1.6 ? kAccentRed : kHullGrey;
    return Metal(colour, 3.6 + 0.8 * Smoothstep(0, 1.5, std::min(leading - x, x - trailing)), 0.5, 28);
}

SurfaceSample ShipWingEngine(double x, double side) {
    constexpr double kRadius = 3.0, kRear = 11.0, kCapStart = 22.0, kFront = 26.0;
    if (x <= kRear || x >= kFront) return {};
    double radius = kRadius;
    if (x > kCapStart) radius *= std::sqrt(1 - Square((x - kCapStart) / (kFront - kCapStart)));
    const double offset = std::abs(side - kPodSide);
    if (offset >= radius) return {};
    Rgb colour = kGunmetal;
    if (x > 23.2) colour = Rgb{0.08, 0.09, 0.12};  // air intake
    if (std::abs(x - 15) < 0.5 || std::abs(x - 18) < 0.5) colour = kHullGrey;  // bands
    return Metal(colour, 3.2 + CylinderHeight(radius, offset), 0.6, 30);
}

struct ShipEngine {
    double side;          // distance of the engine's axis from the ship's axis
    double nozzleRear;    // x of the back of the nozzle
    double nozzleLength;
    double nozzleRadius;  // at the front of the nozzle; it flares toward the back
    double flameRadius;
};

constexpr ShipEngine kMainEngine{0.0, 9.0, kShipRearX - 9.0, 4.3, 4.0};
constexpr ShipEngine kWingEngine{kPodSide, 8.5, 2.5, 2.5, 2.4};

SurfaceSample ShipNozzle(double x, double side, const ShipEngine& engine, double glow) {
    const double rear = engine.nozzleRear, front = rear + engine.nozzleLength;
    if (x <= rear || x >= front) return {};
    const double flare = engine.nozzleRadius + (front - x) * 0.3;
    const double offset = std::abs(side - engine.side);
    if (offset >= flare) return {};
    SurfaceSample s = Metal(Rgb{0.22, 0.22, 0.27}, 2.5 + 0.7 * CylinderHeight(flare, offset), 0.5, 20);
    const double heat = Clamp01((front - x) / engine.nozzleLength) * (1 - Square(offset / flare));
    s.emission = Rgb{0.25, 0.55, 1.0} * (glow * heat * heat);
    return s;
}

SurfaceSample ShipCannon(double x, double side) {
    constexpr double kRadius = 1.7, kRear = 13.0, kTaper = 27.0, kMuzzle = 31.0;
    if (x <= kRear || x >= kMuzzle) return {};
    double radius = kRadius;
    if (x > kTaper) radius = Lerp(kRadius, 0.6, (x - kTaper) / (kMuzzle - kTaper));
    const double offset = std::abs(side - kCannonSide);
    if (offset >= radius) return {};
    Rgb colour = Rgb{0.48, 0.50, 0.57};
    if (x > kTaper) colour = Rgb{0.30, 0.30, 0.35};
    return Metal(colour, 4 + CylinderHeight(radius, offset), 0.7, 36);
}

// Exhaust plume: blue-white ion flame tapering to a point behind the nozzle.
SurfaceSample ShipFlame(double x, double side, const ShipEngine& engine, double length, std::uint32_t seed) {
    const double nozzleX = engine.nozzleRear + 0.2, tipX = nozzleX - length;
    if (x <= tipX || x >= nozzleX) return {};
    const double along = (x - tipX) / length;  // 0 at the tip, 1 at the nozzle
    const double flicker = 0.8 + 0.35 * ValueNoise(x * 0.7, side * 0.9, seed);
    const double halfWidth = engine.flameRadius * std::sqrt(along) * flicker;
    const double offset = std::abs(side - engine.side);
    if (offset >= halfWidth) return {};
    static constexpr RampStop kIonFlame[] = {
        {0.00, {0.06, 0.02, 0.22}}, {0.30, {0.18, 0.22, 0.95}}, {0.60, {0.30, 0.75, 1.00}},
        {0.85, {0.80, 0.95, 1.00}}, {1.00, {1.20, 1.20, 1.20}}};
    const double across = 1 - Square(offset / halfWidth);
    return Glowing(SampleRamp(kIonFlame, across * (0.25 + 0.75 * along * along)), -1);
}

// Red light on the upper wingtip, green on the lower one.
Rgb NavigationLightGlow(double x, double y, double level) {
    constexpr double kLightX = 15.5;
    const bool upper = y < kShipAxisY;
    const double lightY = upper ? kShipAxisY - kCannonSide : kShipAxisY + kCannonSide;
    const double distance = std::sqrt(Square(x - kLightX) + Square(y - lightY));
    const double glow = Clamp01(1 - distance / 3.2);
    const Rgb colour = upper ? Rgb{1.0, 0.15, 0.1} : Rgb{0.1, 1.0, 0.25};
    return colour * (level * glow * glow * 1.1);
}

// White anti-collision light on the spine behind the canopy.
Rgb StrobeGlow(double x, double y, double level) {
    constexpr double kLightX = 29.0;
    const double distance = std::sqrt(Square(x - kLightX) + Square(y - kShipAxisY));
    const double glow = Clamp01(1 - distance / 3.0);
    return Rgb{0.9, 0.95, 1.0} * (level * glow * glow * 1.8);
}

SurfaceSample ShipAt(double x, double y, const ShipFrame& frame) {
    const double side = std::abs(y - kShipAxisY);
    SurfaceSample best;
    KeepHigher(best, ShipWing(x, side));
    KeepHigher(best, ShipCanard(x, side));
    KeepHigher(best, ShipCannon(x, side));
    KeepHigher(best, ShipWingEngine(x, side));
    KeepHigher(best, ShipFuselage(x, side));
    KeepHigher(best, ShipCanopy(x, side));
    KeepHigher(best, ShipNozzle(x, side, kMainEngine, frame.nozzleGlow));
    KeepHigher(best, ShipNozzle(x, side, kWingEngine, frame.nozzleGlow));
    KeepHigher(best, ShipFlame(x, side, kMainEngine, frame.mainFlameLength, frame.flickerSeed));
    KeepHigher(best, ShipFlame(x, side, kWingEngine, frame.podFlameLength, frame.flickerSeed + 1));
    if (best.inside) {
        best.emission += NavigationLightGlow(x, y, frame.navigationLight);
        best.emission += StrobeGlow(x, y, frame.strobeLight);
    }
    return best;
}

// ---------------------------------------------------------------------------
// Kind 5: the enemy, a bio-mechanical mothership facing left: an armoured head
// with eyes, pincers and a glowing maw, a segmented shell with luminous seams
// and veins, a reactor window, spines with fin membranes, and engine pods at
// the back. Mirror-symmetric about its axis except for surface noise.
// ---------------------------------------------------------------------------

constexpr double kEnemyAxisY = 135.0;
constexpr double kShellFront = 70.0, kShellBack = 232.0;
constexpr double kShellDome = 55.0;

const Rgb kShellPurple{0.44, 0.12, 0.34};
const Rgb kShellDeep{0.15, 0.04, 0.19};
const Rgb kShellSheen{0.05, 0.42, 0.42};
const Rgb kChitinIvory{0.86, 0.78, 0.62};
const Rgb kSeamTeal{0.10, 0.90, 0.75};
const Rgb kEnemyMetal{0.34, 0.36, 0.42};

SurfaceSample Organic(Rgb albedo, double height, double gloss, int shininess) {
    return Solid(albedo, height, gloss, shininess, kShellSheen);
}

// Where along the shell a point lies: 0 at the front, 1 at the back.
double ShellAlong(double x) { return (x - kShellFront) / (kShellBack - kShellFront); }

// 4t(1-t): 1 in the middle of the shell, 0 at both ends.
double ShellRoundness(double t) { return std::max(0.0, 4 * t * (1 - t)); }

double ShellHalfWidth(double x) {
    const double t = ShellAlong(x);
    if (t <= 0 || t >= 1) return 0;
    return 96 * std::sqrt(ShellRoundness(t)) * (0.8 + 0.2 * t);
}

struct Photophore {
    double x, y, radius;
    Rgb colour;
};

// Small luminous spots scattered over the front part of the shell.
std::vector<Photophore> MakePhotophores() {
    std::vector<Photophore> spots;
    Rng rng(0x9e0f0b1);
    while (spots.size() < 24) {
        const double x = rng.Range(86, 196);
        const double side = rng.Range(10, 84);
        if (side > ShellHalfWidth(x) * 0.82) continue;
        const double radius = rng.Range(0.9, 1.8);
        const Rgb colour = rng.Unit() < 0.7 ? Rgb{0.25, 1.0, 0.8} : Rgb{0.7, 0.4, 1.0};
        spots.push_back({x, kEnemyAxisY - side, radius, colour});
        spots.push_back({x, kEnemyAxisY + side, radius, colour});
    }
    return spots;
}

Rgb PhotophoreGlow(double x, double y, std::span<const Photophore> spots) {
    Rgb glow;
    for (const Photophore& spot : spots) {
        const double distanceSquared = Square(x - spot.x) + Square(y - spot.y);
        const double reach = Square(spot.radius * 2.2);
        if (distanceSquared >= reach) continue;
        const double falloff = 1 - distanceSquared / reach;
        glow += spot.colour * (falloff * falloff * 1.3);
    }
    return glow;
}

SurfaceSample EnemyShell(double x, double y, std::span<const Photophore> spots) {
    const double dy = y - kEnemyAxisY;
    const double halfWidth = ShellHalfWidth(x);
    if (halfWidth <= 0 || std::abs(dy) >= halfWidth) return {};
    const double t = ShellAlong(x);
    const double e = Square(dy / halfWidth);
    const double dome = std::sqrt(1 - e);
    double height = kShellDome * dome * std::sqrt(ShellRoundness(t));

    // Overlapping armour plates, swept back into chevrons toward the sides.
    const double plate = Fract((x - 0.004 * dy * dy - kShellFront) / 19);
    const double plateFade = Smoothstep(0.0, 0.35, dome) * Smoothstep(0.04, 0.12, t);
    height += 6 * Smoothstep(0.0, 0.09, plate) * (1 - 0.6 * plate) * plateFade;

    // A raised ridge along the spine, studded with amber lights.
    const double ridgeFade = Smoothstep(0.05, 0.2, t) * Smoothstep(0.9, 0.7, t);
    height += 4 * Smoothstep(14, 0, std::abs(dy)) * ridgeFade;
    const double ridgeLight = Clamp01(1 - std::sqrt(Square(14 * Fract(x / 14) - 7) + Square(dy)) / 4.5);

    const double mottle = FractalNoise(x / 11, y / 11, 4, 0x7a11);
    Rgb colour = Mix(kShellDeep, kShellPurple, dome) * (0.75 + 0.5 * mottle);
    colour = colour * (0.55 + 0.45 * dome);  // darker toward the rim

    // Bio-luminous seams between plates and veins across them.
    const double seam = (1 - Smoothstep(0.0, 0.06, plate)) * plateFade;
    const double veinNoise = FractalNoise(x / 38, y / 38, 3, 0x3e1d);
    const double vein = 1 - Smoothstep(0.0, 0.022, std::abs(veinNoise - 0.5));
    const double veinMask = Smoothstep(0.2, 0.5, dome) * Smoothstep(0.82, 0.6, t);
    height -= 1.5 * vein * veinMask;
    const double pulse = 0.5 + 0.8 * ValueNoise(x / 9, y / 9, 0x5eed);
    Rgb emission = kSeamTeal * (0.55 * seam * pulse + 0.45 * vein * veinMask);
    emission += PhotophoreGlow(x, y, spots) * Smoothstep(0.78, 0.6, t);
    emission += Rgb{1.0, 0.55, 0.12} * (1.6 * Square(ridgeLight) * ridgeFade);

    // The back of the shell turns into machinery: gunmetal panels.
    const double machine = Smoothstep(0.74, 0.80, t + 0.05 * (mottle - 0.5));
    if (machine > 0) {
        const bool panelLine = Fract(x / 9) < 0.1 || Fract((dy + 200) / 13) < 0.08;
        Rgb metal = kEnemyMetal * (0.6 + 0.4 * dome);
        if (panelLine) metal = metal * 0.5;
        colour = Mix(colour, metal, machine);
        emission = emission * (1 - machine);
        if (panelLine) height -= 0.8 * machine;
    }
    SurfaceSample s = Organic(colour, height, Lerp(0.35, 0.6, machine), 22);
    s.emission = emission;
    return s;
}

constexpr double kHeadX = 62.0, kHeadRadiusX = 50.0, kHeadRadiusY = 50.0;
constexpr double kEyeX = 52.0, kEyeSide = 24.0, kEyeRadius = 7.5;
constexpr double kMawBack = 46.0, kMawFront = 12.0, kMawHalfWidth = 15.0;

double MawHalfWidth(double x) {
    if (x <= kMawFront - 10 || x >= kMawBack) return 0;
    return kMawHalfWidth * Clamp01((kMawBack - x) / (kMawBack - kMawFront));
}

SurfaceSample EnemyHead(double x, double y) {
    const double dy = y - kEnemyAxisY;
    const double e = Square((x - kHeadX) / kHeadRadiusX) + Square(dy / kHeadRadiusY);
    if (e >= 1) return {};
    const double dome = std::sqrt(1 - e);
    double height = 48 * dome;
    height += 2 * Smoothstep(10, 0, std::abs(dy)) * Smoothstep(kMawBack, kMawBack + 8, x);  // crest
    // Scales fanning out from the maw in overlapping arcs.
    const double fromMaw = std::sqrt(Square(x - kMawFront) + Square(dy));
    const double scale = Fract(fromMaw / 13);
    const double scaleFade = Smoothstep(30, 40, fromMaw) * Smoothstep(0.1, 0.35, dome);
    height += 3 * Smoothstep(0.0, 0.12, scale) * (1 - 0.7 * scale) * scaleFade;
    const double mottle = FractalNoise(x / 9, y / 9, 3, 0x4ead);
    Rgb colour = Mix(Rgb{0.12, 0.04, 0.14}, Rgb{0.38, 0.15, 0.31}, dome) * (0.8 + 0.4 * mottle);
    colour = Mix(colour, kChitinIvory * 0.55, 0.35 * Smoothstep(0.5, 1.0, scale) * scaleFade);
    SurfaceSample s = Organic(colour, height, 0.45, 26);
    // Dark sockets around the eyes.
    const double eyeY = dy < 0 ? -kEyeSide : kEyeSide;
    const double fromEye = std::sqrt(Square(x - kEyeX) + Square(dy - eyeY));
    if (fromEye < kEyeRadius + 3) {
        s.albedo = s.albedo * 0.35;
        s.height -= 2 * Smoothstep(kEyeRadius + 3, kEyeRadius, fromEye);
    }
    return s;
}

// The maw: a wedge-shaped cavity in the front of the head, lined with teeth,
// with the next plasma shot charging inside.
SurfaceSample EnemyMaw(double x, double y) {
    const double side = std::abs(y - kEnemyAxisY);
    const double halfWidth = MawHalfWidth(x);
    if (side >= halfWidth) return {};
    const double inHead = Square((x - kHeadX) / kHeadRadiusX) + Square(side / kHeadRadiusY);
    if (inHead >= 1) return {};
    const double toothLength = 3.2 * Triangle((x - kMawFront) / 5.0 + 0.5);
    if (side > halfWidth - toothLength) {
        const Rgb tooth = kChitinIvory * (0.7 + 0.3 * (halfWidth - side) / 3.2);
        return Organic(tooth, 24 + 2 * (side / halfWidth), 0.8, 30);
    }
    SurfaceSample s = Organic(Rgb{0.28, 0.03, 0.07}, 12 + 4 * (side / halfWidth), 0.3, 14);
    const double charge = 1 - std::sqrt(Square(x - 27) + Square(side)) / 11;
    static constexpr RampStop kCharge[] = {
        {0.00, {0.20, 0.00, 0.10}}, {0.35, {0.85, 0.08, 0.75}}, {0.70, {0.45, 1.00, 0.55}},
        {1.00, {1.30, 1.30, 1.30}}};
    s.emission = SampleRamp(kCharge, Clamp01(charge));
    s.emission += Rgb{0.35, 0.02, 0.08} * Clamp01(1 - side / halfWidth);  // flesh glowing in the light
    return s;
}

// Two curved pincers reaching forward past the maw.
SurfaceSample EnemyPincer(double x, double y) {
    constexpr double kTip = 2.0, kRoot = 52.0;
    if (x <= kTip || x >= kRoot) return {};
    const double s = (x - kTip) / (kRoot - kTip);  // 0 at the tip, 1 at the root
    const double centreSide = 18 + 32 * s * s;
    const double thickness = 1.0 + 8 * s;
    const double offset = std::abs(std::abs(y - kEnemyAxisY) - centreSide);
    if (offset >= thickness) return {};
    double height = 26 + 1.2 * CylinderHeight(thickness, offset);
    const double ring = Fract(x / 6.5);
    if (ring < 0.12 && s > 0.15) height -= 1.2;  // segment joints
    Rgb colour = Mix(kChitinIvory, Rgb{0.35, 0.10, 0.24}, Smoothstep(0.3, 1.0, s));
    return Organic(colour, height, 0.7, 30);
}

SurfaceSample EnemyEye(double x, double y) {
    const double eyeY = y < kEnemyAxisY ? kEnemyAxisY - kEyeSide : kEnemyAxisY + kEyeSide;
    const double distance = std::sqrt(Square(x - kEyeX) + Square(y - eyeY));
    if (distance >= kEyeRadius) return {};
    const double e = Square(distance / kEyeRadius);
    SurfaceSample s;
    s.inside = true;
    const double head = 1 - Square((x - kHeadX) / kHeadRadiusX) - Square((y - kEnemyAxisY) / kHeadRadiusY);
    s.height = 48 * std::sqrt(std::max(0.0, head)) + 3 * std::sqrt(1 - e);
    s.albedo = Rgb{0.1, 0.03, 0.02};
    s.gloss = 1.6;
    s.shininess = 60;
    static constexpr RampStop kIris[] = {
        {0.00, {0.35, 0.04, 0.00}}, {0.40, {1.00, 0.35, 0.02}}, {0.80, {1.00, 0.85, 0.25}},
        {1.00, {1.20, 1.10, 0.70}}};
    s.emission = SampleRamp(kIris, 1 - distance / kEyeRadius);
    // A vertical slit pupil, widest across the middle of the eye.
    const double pupilHalfWidth = 1.3 * std::sqrt(std::max(0.0, 1 - Square((y - eyeY) / (kEyeRadius * 0.85))));
    if (std::abs(x - kEyeX) < pupilHalfWidth) s.emission = Rgb{0.08, 0.0, 0.02};
    return s;
}

constexpr double kCoreX = 152.0, kCoreWindow = 17.0, kCoreFrame = 23.0;

// The reactor: a domed window showing the blazing heart, in a metal collar.
SurfaceSample EnemyCore(double x, double y) {
    const double distance = std::sqrt(Square(x - kCoreX) + Square(y - kEnemyAxisY));
    if (distance >= kCoreFrame) return {};
    if (distance >= kCoreWindow) {
        const double across = (distance - kCoreWindow) / (kCoreFrame - kCoreWindow);
        const double studs = Triangle(8 * (x - kCoreX) / kCoreFrame) * Triangle(8 * (y - kEnemyAxisY) / kCoreFrame);
        const double collarHeight = 64 + 4 * std::sqrt(Clamp01(1 - Square(2 * across - 1)));
        SurfaceSample s = Organic(kEnemyMetal * (0.8 + 0.3 * studs), collarHeight, 0.8, 32);
        s.sheen = Rgb{0.1, 0.1, 0.14};
        return s;
    }
    const double depth = 1 - distance / kCoreWindow;
    SurfaceSample s;
    s.inside = true;
    s.height = 62 + 4 * std::sqrt(1 - Square(distance / kCoreWindow));
    s.albedo = Rgb{0.05, 0.02, 0.04};
    s.gloss = 1.2;
    s.shininess = 50;
    static constexpr RampStop kReactor[] = {
        {0.00, {0.45, 0.03, 0.18}}, {0.35, {1.00, 0.25, 0.10}}, {0.65, {1.00, 0.70, 0.25}},
        {0.85, {1.00, 0.95, 0.70}}, {1.00, {1.40, 1.40, 1.30}}};
    const double rings = 0.8 + 0.2 * Triangle(distance / 3.5);
    s.emission = SampleRamp(kReactor, depth) * rings;
    return s;
}

struct Spine {
    double baseX, baseSide, sweep, tipSide, width;
};

// Five spines a side along the rim of the shell, swept back and growing shorter.
std::vector<Spine> MakeSpines() {
    std::vector<Spine> spines;
    for (int k = 0; k < 5; ++k) {
        const double baseX = 98 + 26 * k;
        const double baseSide = ShellHalfWidth(baseX) - 8;
        const double tipSide = std::min(132.0, baseSide + 42 - 4 * k);
        spines.push_back({baseX, baseSide, 20.0 + 3 * k, tipSide, 9.5 - 0.7 * k});
    }
    return spines;
}

SurfaceSample EnemySpine(double x, double side, const Spine& spine) {
    if (side <= spine.baseSide || side >= spine.tipSide) return {};
    const double s = (side - spine.baseSide) / (spine.tipSide - spine.baseSide);
    const double centreX = spine.baseX + spine.sweep * s * s;
    const double halfWidth = spine.width * (1 - s);
    const double offset = std::abs(x - centreX);
    if (offset >= halfWidth) return {};
    const Rgb colour = Mix(Rgb{0.32, 0.09, 0.27}, kChitinIvory, Smoothstep(0.0, 0.7, s));
    const double height = 8 + 10 * (1 - s) + 1.3 * CylinderHeight(halfWidth, offset);
    SurfaceSample sample = Organic(colour, height, 0.7, 30);
    sample.emission = Rgb{0.3, 0.9, 1.0} * (1.2 * Smoothstep(0.8, 1.0, s));  // glowing tip
    return sample;
}

// Translucent webbing between the spines, glowing brighter toward its edge.
SurfaceSample EnemyFin(double x, double side) {
    if (x < 96 || x > 210) return {};
    const double rim = ShellHalfWidth(x);
    const double scallop = 1 - Square(2 * Fract((x - 98) / 26) - 1);
    const double depth = 6 + 18 * scallop * Smoothstep(96, 110, x) * Smoothstep(210, 190, x);
    if (side <= rim - 10 || side >= rim + depth) return {};
    const double outward = Clamp01((side - rim) / depth);
    SurfaceSample s = Organic(Rgb{0.22, 0.05, 0.20}, 4, 0.2, 12);
    const double strands = 0.6 + 0.4 * Triangle(x / 5.0);
    s.emission = Rgb{0.50, 0.08, 0.55} * (outward * outward * strands) + Rgb{0.05, 0.0, 0.08};
    return s;
}

// Engine pods sticking out of the back, banded, with hot nozzle rims and a
// short violet plume.
SurfaceSample EnemyThruster(double x, double y) {
    constexpr double kFront = 192.0, kBell = 236.0, kRear = 246.0, kPlumeEnd = 249.7;
    const double dy = y - kEnemyAxisY;
    double axis = 0, radius = 15;
    if (std::abs(dy) > 28) {
        axis = dy < 0 ? -46 : 46;
        radius = 11;
    }
    const double offset = std::abs(dy - axis);
    if (x >= kRear && x < kPlumeEnd) {
        const double along = (kPlumeEnd - x) / (kPlumeEnd - kRear);
        const double halfWidth = (radius - 3) * std::sqrt(along);
        if (offset >= halfWidth) return {};
        const double across = 1 - Square(offset / halfWidth);
        return Glowing(Mix(Rgb{0.20, 0.05, 0.45}, Rgb{0.85, 0.75, 1.2}, across * along), -1);
    }
    if (x <= kFront || x >= kRear) return {};
    const double flare = x > kBell ? radius + (x - kBell) * 0.35 : radius;
    if (offset >= flare) return {};
    double height = 22 + 1.1 * CylinderHeight(flare, offset);
    if (x < kBell && Fract(x / 7) < 0.15) height -= 1.2;  // bands
    SurfaceSample s = Organic(x > kBell ? Rgb{0.45, 0.32, 0.22} : kEnemyMetal, height, 0.7, 34);
    s.sheen = Rgb{0.1, 0.1, 0.16};
    const double heat = Smoothstep(kRear - 5, kRear, x);
    s.emission = Rgb{0.55, 0.25, 1.0} * (heat * heat * 1.2);
    return s;
}

// Light from the reactor and the eyes spilling onto the surfaces around them.
Rgb EnemyLightSpill(double x, double y) {
    const double coreDistance = std::sqrt(Square(x - kCoreX) + Square(y - kEnemyAxisY));
    const double coreSpill = Clamp01(1 - (coreDistance - kCoreFrame) / 26);
    const double eyeY = y < kEnemyAxisY ? kEnemyAxisY - kEyeSide : kEnemyAxisY + kEyeSide;
    const double eyeDistance = std::sqrt(Square(x - kEyeX) + Square(y - eyeY));
    const double eyeSpill = Clamp01(1 - (eyeDistance - kEyeRadius) / 9);
    return Rgb{0.55, 0.15, 0.08} * (coreSpill * coreSpill * 0.6) +
           Rgb{0.60, 0.22, 0.02} * (eyeSpill * eyeSpill * 0.5);
}

class EnemyField {
public:
    EnemyField() : photophores_(MakePhotophores()), spines_(MakeSpines()) {}

    SurfaceSample operator()(double x, double y) const {
        const double side = std::abs(y - kEnemyAxisY);
        SurfaceSample best;
        KeepHigher(best, EnemyFin(x, side));
        for (const Spine& spine : spines_) KeepHigher(best, EnemySpine(x, side, spine));
        KeepHigher(best, EnemyThruster(x, y));
        KeepHigher(best, EnemyShell(x, y, photophores_));
        KeepHigher(best, EnemyHead(x, y));
        KeepHigher(best, EnemyPincer(x, y));
        KeepHigher(best, EnemyCore(x, y));
        KeepHigher(best, EnemyEye(x, y));
        const SurfaceSample maw = EnemyMaw(x, y);
        if (maw.inside) best = maw;  // the cavity is cut into the head
        if (best.inside) best.emission += EnemyLightSpill(x, y);
        return best;
    }

private:
    std::vector<Photophore> photophores_;
    std::vector<Spine> spines_;
};

// ---------------------------------------------------------------------------
// Test1.BMP: the sprite sheet
// ---------------------------------------------------------------------------

struct SheetRect {
    int left, top, right, bottom;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

constexpr SheetRect kPlayerBulletRect{0, 0, 27, 11};
constexpr SheetRect kLightRect{30, 0, 70, 22};
constexpr SheetRect kEnemyBulletRect{73, 0, 84, 11};
constexpr SheetRect kShipFrame1Rect{0, 26, 52, 95};
constexpr SheetRect kShipFrame2Rect{56, 26, 108, 95};
constexpr SheetRect kEnemyRect{7, 99, 257, 369};

// Copies a sprite's shape onto the sheet. A shape pixel is never pure black,
// since black is the transparent colour.
void PlaceSprite(Image& sheet, const Sprite& sprite, const SheetRect& rect) {
    for (int y = 0; y < sprite.height; ++y) {
        for (int x = 0; x < sprite.width; ++x) {
            const std::size_t index = static_cast<std::size_t>(y) * sprite.width + x;
            if (!sprite.covered[index]) continue;
            Pixel p = ToPixel(sprite.colour[index]);
            if (IsBlack(p)) p = {1, 1, 1};
            sheet.At(rect.left + x, rect.top + y) = p;
        }
    }
}

// The two frames alternate: a long plume with the wingtip lights on, then a
// short one with the wingtip lights off and the strobe flashing.
constexpr ShipFrame kShipFrame1{8.6, 6.8, 1.0, 1.0, 0.0, 0xf1a3e};
constexpr ShipFrame kShipFrame2{5.8, 4.6, 0.7, 0.15, 1.0, 0x2c0de};

Sprite RenderShip(const SheetRect& rect, const ShipFrame& frame) {
    return RenderSprite(rect.Width(), rect.Height(),
                        [&frame](double x, double y) { return ShipAt(x, y, frame); });
}

Image DrawSpriteSheet() {
    Image sheet(kPictureWidth, kPictureHeight);
    const SheetRect& bullet = kPlayerBulletRect;
    PlaceSprite(sheet, RenderSprite(bullet.Width(), bullet.Height(), PlayerBulletAt), bullet);
    PlaceSprite(sheet, DrawLightShape(kLightRect.Width(), kLightRect.Height()), kLightRect);
    const SheetRect& orb = kEnemyBulletRect;
    PlaceSprite(sheet, RenderSprite(orb.Width(), orb.Height(), EnemyBulletAt), orb);

    PlaceSprite(sheet, RenderShip(kShipFrame1Rect, kShipFrame1), kShipFrame1Rect);
    PlaceSprite(sheet, RenderShip(kShipFrame2Rect, kShipFrame2), kShipFrame2Rect);

    const EnemyField enemy;
    PlaceSprite(sheet, RenderSprite(kEnemyRect.Width(), kEnemyRect.Height(), enemy), kEnemyRect);
    return sheet;
}

// ---------------------------------------------------------------------------
// The program's icon: the ship of the first frame, nose to the upper right,
// on a transparent square. Edge pixels are as opaque as the share of their
// samples inside the ship.
// ---------------------------------------------------------------------------

constexpr double kIconShipCentreX = 26.0;  // middle of the ship's length, plume included
constexpr double kIconShipSpan = 72.0;     // ship units across the icon, with a margin
constexpr double kHalfRootTwo = 0.70710678118654752;

SurfaceSample IconShipAt(double u, double v, int size) {
    const double scale = size / kIconShipSpan;  // icon pixels a ship unit
    const double du = (u - size * 0.5) / scale, dv = (v - size * 0.5) / scale;
    // A turn by 45 degrees: the ship's +x points to the icon's upper right.
    const double x = kIconShipCentreX + (du - dv) * kHalfRootTwo;
    const double y = kShipAxisY + (du + dv) * kHalfRootTwo;
    SurfaceSample s = ShipAt(x, y, kShipFrame1);
    s.height *= scale;  // the same slopes, so the same light, at every size
    return s;
}

// Rows from the top, 4 bytes a pixel: red, green, blue, alpha.
std::vector<std::uint8_t> DrawIcon(int size) {
    const ShadedField shaded(size, size, [size](double u, double v) { return IconShipAt(u, v, size); });
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
    constexpr int kSamples = kSubsamples * kSubsamples;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const ShadedField::PixelLight light = shaded.Light(x, y);
            if (light.count == 0) continue;
            const Pixel p = ToPixel(light.sum * (1.0 / light.count));
            std::uint8_t* out = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            out[0] = p.r;
            out[1] = p.g;
            out[2] = p.b;
            out[3] = static_cast<std::uint8_t>((light.count * 255 + kSamples / 2) / kSamples);
        }
    }
    return rgba;
}

// ---------------------------------------------------------------------------
// Test2.BMP: the background, a dark nebula with stars and a distant planet
// ---------------------------------------------------------------------------

struct Planet {
    double x = 560, y = 412, radius = 96;
    Vec3 sun = Normalized({-0.8, -0.55, -0.3});  // light from the upper left, a little from behind
};

Rgb NebulaAt(double x, double y) {
    const Rgb top{0.006, 0.008, 0.030}, bottom{0.018, 0.010, 0.036};
    Rgb colour = Mix(top, bottom, y / kPictureHeight);

    // Domain-warped noise gives the clouds their wispy, folded look.
    const double warpX = FractalNoise(x / 210, y / 210, 4, 0x11);
    const double warpY = FractalNoise(x / 210 + 5.2, y / 210 + 1.3, 4, 0x22);
    const double violetDensity = FractalNoise(x / 150 + 1.8 * warpX, y / 150 + 1.8 * warpY, 5, 0x33);
    const double tealDensity = FractalNoise(x / 95 + 2.2 * warpY, y / 95 - 1.5 * warpX, 5, 0x44);

    // Clouds gather along a broad diagonal band across the picture.
    const double band = 1 - Smoothstep(0, 230, std::abs(y - (0.42 * x + 90)));
    const double band2 = 1 - Smoothstep(0, 150, std::abs(y - (330 - 0.3 * x)));
    const double violet = Smoothstep(0.40, 0.85, violetDensity) * (0.25 + 0.75 * band);
    const double teal = Smoothstep(0.50, 0.88, tealDensity) * (0.15 + 0.85 * std::max(band, band2));
    const double magenta = Smoothstep(0.62, 0.9, violetDensity) * band;

    // Bright filaments along the crests of a ridged noise, inside the clouds.
    const double ridge = 1 - std::abs(2 * FractalNoise(x / 70 + warpY, y / 70 + warpX, 4, 0x77) - 1);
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
    const double towardSun = -((x - planet.x) * planet.sun.x + (y - planet.y) * planet.sun.y) / distance;
    const double lit = Smoothstep(-0.2, 0.8, -towardSun);
    return Rgb{0.10, 0.32, 0.55} * (fade * fade * lit * 0.7);
}

class Canvas {
public:
    Canvas(int width, int height)
        : width_(width), height_(height), light_(static_cast<std::size_t>(width) * height) {}
    int Width() const { return width_; }
    int Height() const { return height_; }
    Rgb& At(int x, int y) { return light_[static_cast<std::size_t>(y) * width_ + x]; }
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
        const double x = rng.Range(0, kPictureWidth), y = rng.Range(0, kPictureHeight);
        const double band = 1 - Smoothstep(0, 200, std::abs(y - (0.42 * x + 90)));
        if (rng.Unit() > 0.35 + 0.65 * band) continue;
        const double brightness = 0.06 + 0.94 * Power(rng.Unit(), 5);
        stars.push_back({x, y, brightness, StarTint(rng.Unit())});
    }
    return stars;
}

// A star's core spread over the 2 x 2 pixels around its exact position.
void DrawStarCore(Canvas& canvas, const Star& star) {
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
    const int extent = static_cast<int>(spikes ? spikeLength : reach) + 1;
    const int cx = static_cast<int>(star.x), cy = static_cast<int>(star.y);
    for (int y = cy - extent; y <= cy + extent; ++y) {
        for (int x = cx - extent; x <= cx + extent; ++x) {
            const double dx = x + 0.5 - star.x, dy = y + 0.5 - star.y;
            const double distanceSquared = dx * dx + dy * dy;
            double glow = 0;
            if (distanceSquared < reach * reach) {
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
    return (UnitFromBits(HashCell(x, y, 0xd1e7U + channel)) - 0.5) / 255.0;
}

Image DrawBackground() {
    const Planet planet;
    Canvas starLight(kPictureWidth, kPictureHeight);
    for (const Star& star : MakeStars()) {
        DrawStarCore(starLight, star);
        if (star.brightness > 0.25) DrawStarGlow(starLight, star);
    }

    Image image(kPictureWidth, kPictureHeight);
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            const double distance = std::sqrt(Square(cx - planet.x) + Square(cy - planet.y));
            const double planetCover = Clamp01(planet.radius - distance + 0.5);  // smooth edge
            Rgb colour = starLight.At(x, y);
            if (planetCover < 1) colour += NebulaAt(cx, cy) + PlanetHalo(planet, cx, cy, distance);
            if (planetCover > 0) colour = Mix(colour, PlanetSurface(planet, cx, cy), planetCover);
            colour = ToneMap(colour);
            image.At(x, y) = {ToByte(colour.r + Dither(x, y, 0)), ToByte(colour.g + Dither(x, y, 1)),
                              ToByte(colour.b + Dither(x, y, 2))};
        }
    }
    return image;
}

// ---------------------------------------------------------------------------

int Fail(const std::string& message) {
    std::fprintf(stderr, "genbitmaps: %s\n", message.c_str());
    return 1;
}

int WriteBitmaps(const std::filesystem::path& outDir) {
    std::error_code status;
    if (!std::filesystem::is_directory(outDir, status))
        return Fail("output directory '" + outDir.string() + "' does not exist or is not a directory");
    std::string error;
    if (!WriteFile(outDir / "Test1.BMP", EncodeBmp(DrawSpriteSheet()), error)) return Fail(error);
    if (!WriteFile(outDir / "Test2.BMP", EncodeBmp(DrawBackground()), error)) return Fail(error);
    return 0;
}

int WriteIcon(const std::string& sizeText, const std::filesystem::path& file) {
    constexpr int kMaxIconSize = 1024;
    const int size = std::atoi(sizeText.c_str());
    if (sizeText.find_first_not_of("0123456789") != std::string::npos || size < 16 || size > kMaxIconSize)
        return Fail("icon size '" + sizeText + "' is not a number from 16 to 1024");
    std::string error;
    std::optional<std::vector<std::uint8_t>> png = Platform::EncodeRgbaPng(size, size, DrawIcon(size), &error);
    if (!png) return Fail(error);
    if (!WriteFile(file, *png, error)) return Fail(error);
    return 0;
}

constexpr const char* kUsage = "usage: genbitmaps OUTDIR | genbitmaps --icon SIZE FILE.png";

int Run(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--icon" && argv[3][0] != '\0') return WriteIcon(argv[2], argv[3]);
    if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-') return Fail(kUsage);
    return WriteBitmaps(argv[1]);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}
