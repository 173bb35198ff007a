#pragma once
// Sprite rendering: a sprite is a field that says, for any point, whether it
// belongs to the shape, how high the surface is there and what it is made of.
// The field is sampled 3 x 3 times a pixel; slopes of the height give normals
// for lighting; a pixel belongs to the sprite when its centre sample does, so
// the edge against the transparent black stays crisp.

#include <functional>
#include <vector>

#include "genbitmaps/Paint.h"

namespace GenBitmaps {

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
inline void KeepHigher(SurfaceSample& best, const SurfaceSample& candidate) {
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

Lighting MakeLighting();
Rgb Shade(const SurfaceSample& s, Vec3 normal, const Lighting& light);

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

Sprite RenderSprite(int width, int height, const SurfaceField& field);

// A lit shape part.
SurfaceSample Solid(Rgb albedo, double height, double gloss, int shininess, Rgb sheen);

// A shape part that only glows (flames, bolts, plasma).
SurfaceSample Glowing(Rgb emission, double height = 0);

// Cross-section of a cylinder of the given radius, at distance `offset` from its axis.
double CylinderHeight(double radius, double offset);

}  // namespace GenBitmaps
