/*
 * Lights surface samples and gathers them into sprites. RenderSprite lets ShadedField evaluate the
 * field, then stores the average light of each pixel it accepts; Shade is the lighting formula for
 * one sample and its normal. The remaining functions build samples and heights for the shapes.
 */
#include "genbitmaps/Sprite.h"

namespace GenBitmaps {

Lighting MakeLighting() {
    Lighting light;
    light.key = Normalized({-0.45, -0.55, 0.70});
    light.rim = Normalized({0.75, 0.5, 0.25});
    // Adding 1 to z adds the unit vector toward the viewer, which gives the halfway direction only
    // because key is already normalized.
    light.halfway = Normalized({light.key.x, light.key.y, light.key.z + 1});
    return light;
}

Rgb Shade(const SurfaceSample& s, Vec3 normal, const Lighting& light) {
    const double key = std::max(0.0, Dot(normal, light.key));
    const double rim = std::max(0.0, Dot(normal, light.rim));
    const double highlight = s.gloss * Power(std::max(0.0, Dot(normal, light.halfway)), s.shininess);
    // Zero where the surface faces the viewer, 1 where it is edge-on; expects a unit normal.
    const double grazing = Square(1 - normal.z);
    const Rgb lightSum = light.ambient + light.keyColour * key + light.rimColour * rim;
    return s.albedo * lightSum + light.keyColour * highlight + s.sheen * grazing + s.emission;
}

Sprite RenderSprite(int width, int height, const SurfaceField& field) {
    const ShadedField shaded(width, height, field);
    Sprite sprite{width, height, std::vector<Rgb>(static_cast<std::size_t>(width) * height),
                  std::vector<bool>(static_cast<std::size_t>(width) * height)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Coverage is all or nothing: a rejected pixel stays black and uncovered, even if some
            // samples hit the shape.
            if (!shaded.CentreInside(x, y)) continue;
            const ShadedField::PixelLight light = shaded.Light(x, y);
            const std::size_t index = static_cast<std::size_t>(y) * width + x;
            sprite.colour[index] = light.sum * (1.0 / light.count);
            sprite.covered[index] = true;
        }
    }
    return sprite;
}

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

SurfaceSample Glowing(Rgb emission, double height) {
    SurfaceSample s;
    s.inside = true;
    s.height = height;
    s.emission = emission;
    return s;
}

double CylinderHeight(double radius, double offset) {
    // The clamp yields 0 beyond the radius instead of a NaN; radius 5 at offset 3 gives 4.
    return std::sqrt(std::max(0.0, Square(radius) - Square(offset)));
}

}  // namespace GenBitmaps
