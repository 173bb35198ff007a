#pragma once
// Kinds 3 and 4: the player's ship, seen from above, nose to the right, in
// its two frames; the icon draws it too.

#include <cstdint>

#include "genbitmaps/Sprite.h"

namespace GenBitmaps {

struct ShipFrame {
    double mainFlameLength;  // exhaust plume behind the main nozzle
    double podFlameLength;   // exhaust plumes behind the two wing engines
    double nozzleGlow;       // heat of the nozzle rims
    double navigationLight;  // brightness of the blinking wingtip lights
    double strobeLight;      // brightness of the white light behind the canopy
    std::uint32_t flickerSeed;
};

constexpr double kShipAxisY = 34.5;

// The two frames alternate: a long plume with the wingtip lights on, then a
// short one with the wingtip lights off and the strobe flashing.
constexpr ShipFrame kShipFrame1{8.6, 6.8, 1.0, 1.0, 0.0, 0xf1a3e};
constexpr ShipFrame kShipFrame2{5.8, 4.6, 0.7, 0.15, 1.0, 0x2c0de};

// The ship's surface at a point of the ship's own coordinates.
SurfaceSample ShipAt(double x, double y, const ShipFrame& frame);

Sprite DrawShip(int width, int height, const ShipFrame& frame);

}  // namespace GenBitmaps
