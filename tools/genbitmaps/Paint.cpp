#include "genbitmaps/Paint.h"

namespace GenBitmaps {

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

Vec3 Normalized(Vec3 v) {
    const double length = std::sqrt(Dot(v, v));
    return {v.x / length, v.y / length, v.z / length};
}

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

namespace {

// Linear up to a knee, then rolls off smoothly toward 1 instead of clipping.
double SoftClip(double v) {
    constexpr double kKnee = 0.8;
    if (v <= kKnee) return std::max(v, 0.0);
    const double over = v - kKnee;
    return kKnee + (1 - kKnee) * over / (over + (1 - kKnee));
}

}  // namespace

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

}  // namespace GenBitmaps
