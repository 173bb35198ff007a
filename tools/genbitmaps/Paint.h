#pragma once
// The generator's small maths: colours, vectors, an integer hash, value
// noise, and 8-bit pictures with their tone mapping. Built only from +, -, *,
// / and sqrt (all exactly rounded in IEEE arithmetic), floor and the hash, so
// the pictures come out byte-identical on every run and machine.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Fused multiply-add rounds differently from a multiply and an add, so keep
// every operation separately rounded: then all machines produce the same bytes.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace GenBitmaps {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator-(Rgb a, Rgb b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
inline Rgb operator*(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }
inline Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline Rgb& operator+=(Rgb& a, Rgb b) { return a = a + b; }
inline Rgb Grey(double v) { return {v, v, v}; }

inline double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
inline double Square(double v) { return v * v; }
inline double Fract(double v) { return v - std::floor(v); }
inline double Lerp(double a, double b, double t) { return a + (b - a) * t; }
inline Rgb Mix(Rgb a, Rgb b, double t) { return a + (b - a) * t; }

double Smoothstep(double edge0, double edge1, double x);

// Integer power by repeated multiplication (no libm, so no rounding differences).
double Power(double base, int exponent);

// Triangle wave with period 1: 0 at whole numbers, 1 halfway between.
inline double Triangle(double v) { return 1 - std::abs(2 * Fract(v) - 1); }

struct RampStop {
    double at;
    Rgb colour;
};

// Piecewise linear colour ramp; stops are sorted by `at`.
Rgb SampleRamp(std::span<const RampStop> stops, double t);

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

inline double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Normalized(Vec3 v);

// --- hashing, random numbers and value noise

std::uint32_t MixBits(std::uint32_t v);
std::uint32_t HashCell(std::int32_t x, std::int32_t y, std::uint32_t seed);
inline double UnitFromBits(std::uint32_t bits) { return bits / 4294967296.0; }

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

// Smoothly interpolated random values on the integer lattice, in [0, 1).
double ValueNoise(double x, double y, std::uint32_t seed);

// Sum of noise octaves, normalised to [0, 1). Each octave is rotated by an
// exact 3-4-5 rotation so the lattices of the octaves do not line up.
double FractalNoise(double x, double y, int octaves, std::uint32_t seed);

// --- 8-bit pictures and tone mapping

struct Pixel {
    std::uint8_t r = 0, g = 0, b = 0;
};

inline bool IsBlack(Pixel p) { return p.r == 0 && p.g == 0 && p.b == 0; }
class Image {
public:
    Image(int width, int height) : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height) {}
    int Width() const { return width_; }
    int Height() const { return height_; }
    Pixel& At(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    const Pixel& At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

private:
    int width_;
    int height_;
    std::vector<Pixel> pixels_;
};

// Over-bright light bleeds into the other channels, so hot cores turn white.
Rgb ToneMap(Rgb c);
std::uint8_t ToByte(double v);
Pixel ToPixel(Rgb c);

}  // namespace GenBitmaps
