#include "genbitmaps/Icon.h"

#include "genbitmaps/Ship.h"

namespace GenBitmaps {

namespace {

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

}  // namespace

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

}  // namespace GenBitmaps
