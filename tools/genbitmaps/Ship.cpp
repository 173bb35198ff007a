/*
 * Models the player's ship as a set of parts, each a function that answers for one point with a
 * surface sample, or an empty one when the point lies outside the part. ShipAt folds y into a
 * distance from the axis, offers each part's sample to KeepHigher and adds the lights last. The
 * part heights therefore share one scale, and changing one can alter which part shows. DrawShip
 * hands ShipAt to RenderSprite as the field to draw.
 */
#include "genbitmaps/Ship.h"

#include <cstdint>

namespace GenBitmaps {

namespace {

// ---------------------------------------------------------------------------
// Kinds 3 and 4: the player's ship, seen from above, nose to the right. It is
// mirror-symmetric about its axis; `side` is the distance from that axis.
// ---------------------------------------------------------------------------

constexpr double kShipRearX = 12.0;   // back of the fuselage, where the main nozzle sits
constexpr double kPodSide = 15.0;     // axis of each wing engine
constexpr double kCannonSide = 30.5;  // axis of each wingtip cannon

const Rgb kHullWhite{0.78, 0.80, 0.86};
const Rgb kHullGrey{0.55, 0.59, 0.67};
const Rgb kGunmetal{0.33, 0.35, 0.41};
const Rgb kAccentRed{0.85, 0.20, 0.07};
const Rgb kTrimBlue{0.12, 0.32, 0.78};

// Gives the metal parts one common bluish sheen, so they differ just in colour, height and
// highlight.
SurfaceSample Metal(Rgb albedo, double height, double gloss, int shininess) {
    return Solid(albedo, height, gloss, shininess, Rgb{0.05, 0.08, 0.14});
}

// Outline of the hull: narrow at the engine housing, full width from 18 to 34, then a parabola
// that closes at 34 + 17.5 = 51.5. At x = 42.75, t is 0.5 and the half-width 7 * 0.75 = 5.25. Zero
// means there is no hull at this x.
double FuselageHalfWidth(double x) {
    if (x < kShipRearX || x > 51.5) return 0;
    if (x < 15) return 5.5;
    if (x < 18) return Lerp(5.5, 7.0, (x - 15) / 3);
    if (x < 34) return 7.0;
    const double t = (x - 34) / 17.5;
    return 7.0 * (1 - t * t);
}

// A round hull resting on a base of 4: where the half-width is 7, the height falls from 11 on the
// axis to 4 at the edge.
double FuselageHeight(double x, double side) { return 4 + CylinderHeight(FuselageHalfWidth(x), side); }

SurfaceSample ShipFuselage(double x, double side) {
    const double halfWidth = FuselageHalfWidth(x);
    // As side is never negative, this also rejects a half-width of zero, which would otherwise be
    // a divisor below.
    if (side >= halfWidth) return {};
    double height = FuselageHeight(x, side);
    Rgb colour = kHullWhite;
    if (x < 15.5) colour = kGunmetal;            // engine housing
    if (x > 47) colour = Rgb{0.38, 0.38, 0.44};  // nose cone
    const double across = side / halfWidth;
    // The stripe is placed by share of the half-width, so it follows the outline; at half-width 7
    // it runs from side 3.85 to 5.6.
    if (x > 16 && x < 33 && across > 0.55 && across < 0.8) colour = kTrimBlue;
    if (std::abs(x - 21) < 0.35 || std::abs(x - 28) < 0.35) height -= 0.5;  // panel seams
    return Metal(colour, height, 0.55, 32);
}

SurfaceSample ShipCanopy(double x, double side) {
    // An ellipse centred on x = 39.5: e is 0 in the middle and reaches 1 at the rim, which keeps
    // the square root below real.
    const double e = Square((x - 39.5) / 7.5) + Square(side / 3.8);
    if (e >= 1) return {};
    SurfaceSample s;
    s.inside = true;
    // The dome is added to the hull height, and the extra 0.5 keeps even its rim above the
    // fuselage.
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
    // Both edges are straight lines in side, so the wing narrows outward: from 12.5 to 38 at the
    // axis, but about 14.9 to 19.7 at the tip.
    const double leading = 38 - 0.6 * side, trailing = 12.5 + 0.08 * side;
    if (x <= trailing || x >= leading) return {};
    // The edge slopes by 0.6, and 1 / sqrt(1 + 0.36) is about 0.857; change the two together.
    const double fromLeading = (leading - x) * 0.857;  // perpendicular distance to the swept edge
    const double fromEdge = std::min({x - trailing, fromLeading, kTipSide - side});
    // Bevels the outer edges from height 1 up to 3 over 3.5 units. The root has no bevel, as the
    // wing runs on under the fuselage.
    double height = 1 + 2 * Smoothstep(0, 3.5, fromEdge);
    if (std::abs(fromLeading - 6.5) < 0.35 || (std::abs(side - 20) < 0.35 && fromLeading > 6.5))
        height -= 0.5;  // panel seams
    Rgb colour = kHullGrey * (1 - 0.25 * side / kTipSide);
    if (fromLeading > 1.2 && fromLeading < 3.0 && side > 9) colour = kAccentRed;
    // Comes after the red stripe and scales the colour, so near the tip, where the two overlap,
    // the red is darkened too.
    if (x - trailing < 2.5) colour = colour * 0.75;  // flaps
    return Metal(colour, height, 0.35, 24);
}

SurfaceSample ShipCanard(double x, double side) {
    if (side < 3.0 || side > 11) return {};
    // The edges close in by 0.95 for each unit of side and would meet near side 11.95, just past
    // the cut at 11.
    const double leading = 48.0 - (side - 3.0) * 0.6, trailing = 39.5 + (side - 3.0) * 0.35;
    if (x <= trailing || x >= leading) return {};
    const Rgb colour = leading - x < 1.6 ? kAccentRed : kHullGrey;
    return Metal(colour, 3.6 + 0.8 * Smoothstep(0, 1.5, std::min(leading - x, x - trailing)), 0.5, 28);
}

SurfaceSample ShipWingEngine(double x, double side) {
    constexpr double kRadius = 3.0, kRear = 11.0, kCapStart = 22.0, kFront = 26.0;
    if (x <= kRear || x >= kFront) return {};
    double radius = kRadius;
    // Rounds off the front as a quarter ellipse: at x = 24 the radius is 3 * sqrt(0.75), about
    // 2.6, and it shrinks to nothing at kFront.
    if (x > kCapStart) radius *= std::sqrt(1 - Square((x - kCapStart) / (kFront - kCapStart)));
    // Since side is already mirrored, this one cylinder serves both wings, with axes at y = 19.5
    // and y = 49.5.
    const double offset = std::abs(side - kPodSide);
    if (offset >= radius) return {};
    Rgb colour = kGunmetal;
    if (x > 23.2) colour = Rgb{0.08, 0.09, 0.12};                              // air intake
    if (std::abs(x - 15) < 0.5 || std::abs(x - 18) < 0.5) colour = kHullGrey;  // bands
    return Metal(colour, 3.2 + CylinderHeight(radius, offset), 0.6, 30);
}

// Shared by ShipNozzle and ShipFlame, so a plume stays attached when its nozzle is moved.
struct ShipEngine {
    double side;        // distance of the engine's axis from the ship's axis
    double nozzleRear;  // x of the back of the nozzle
    double nozzleLength;
    double nozzleRadius;  // at the front of the nozzle; it flares toward the back
    double flameRadius;
};

constexpr ShipEngine kMainEngine{0.0, 9.0, kShipRearX - 9.0, 4.3, 4.0};
// The nozzle ends at 8.5 + 2.5 = 11, which is kRear in ShipWingEngine; keep them equal or a gap or
// overlap appears.
constexpr ShipEngine kWingEngine{kPodSide, 8.5, 2.5, 2.5, 2.4};

SurfaceSample ShipNozzle(double x, double side, const ShipEngine& engine, double glow) {
    const double rear = engine.nozzleRear, front = rear + engine.nozzleLength;
    if (x <= rear || x >= front) return {};
    // Widens toward the back: the main nozzle goes from 4.3 at the front to 4.3 + 3 * 0.3 = 5.2 at
    // the rear.
    const double flare = engine.nozzleRadius + (front - x) * 0.3;
    const double offset = std::abs(side - engine.side);
    if (offset >= flare) return {};
    SurfaceSample s = Metal(Rgb{0.22, 0.22, 0.27}, 2.5 + 0.7 * CylinderHeight(flare, offset), 0.5, 20);
    // Peaks at 1 on the axis at the rear and fades to 0 at the front and sides; squaring it below
    // draws the glow in further.
    const double heat = Clamp01((front - x) / engine.nozzleLength) * (1 - Square(offset / flare));
    s.emission = Rgb{0.25, 0.55, 1.0} * (glow * heat * heat);
    return s;
}

SurfaceSample ShipCannon(double x, double side) {
    constexpr double kRadius = 1.7, kRear = 13.0, kTaper = 27.0, kMuzzle = 31.0;
    if (x <= kRear || x >= kMuzzle) return {};
    double radius = kRadius;
    // Beyond kTaper the barrel thins evenly from 1.7 to 0.6, so it is 1.15 at x = 29.
    if (x > kTaper) radius = Lerp(kRadius, 0.6, (x - kTaper) / (kMuzzle - kTaper));
    const double offset = std::abs(side - kCannonSide);
    if (offset >= radius) return {};
    Rgb colour = Rgb{0.48, 0.50, 0.57};
    if (x > kTaper) colour = Rgb{0.30, 0.30, 0.35};
    return Metal(colour, 4 + CylinderHeight(radius, offset), 0.7, 36);
}

// Exhaust plume: blue-white ion flame tapering to a point behind the nozzle.
SurfaceSample ShipFlame(double x, double side, const ShipEngine& engine, double length, std::uint32_t seed) {
    // The plume begins 0.2 inside the nozzle, so no gap opens between them.
    const double nozzleX = engine.nozzleRear + 0.2, tipX = nozzleX - length;
    if (x <= tipX || x >= nozzleX) return {};
    const double along = (x - tipX) / length;  // 0 at the tip, 1 at the nozzle
    const double flicker = 0.8 + 0.35 * ValueNoise(x * 0.7, side * 0.9, seed);
    // The square root keeps the plume broad until close to the tip: a quarter of the way along it
    // still has half its width, before flicker.
    const double halfWidth = engine.flameRadius * std::sqrt(along) * flicker;
    const double offset = std::abs(side - engine.side);
    if (offset >= halfWidth) return {};
    static constexpr RampStop kIonFlame[] = {{0.00, {0.06, 0.02, 0.22}},
                                             {0.30, {0.18, 0.22, 0.95}},
                                             {0.60, {0.30, 0.75, 1.00}},
                                             {0.85, {0.80, 0.95, 1.00}},
                                             {1.00, {1.20, 1.20, 1.20}}};
    const double across = 1 - Square(offset / halfWidth);
    // Hottest on the axis at the nozzle, where the ramp position is 1; halfway along, the axis
    // gives 0.25 + 0.75 * 0.25 = 0.4375. Height -1 lies below every metal part.
    return Glowing(SampleRamp(kIonFlame, across * (0.25 + 0.75 * along * along)), -1);
}

// Red light on the upper wingtip, green on the lower one.
Rgb NavigationLightGlow(double x, double y, double level) {
    constexpr double kLightX = 15.5;
    // Needs y itself, because side cannot tell the two wingtips apart.
    const bool upper = y < kShipAxisY;
    const double lightY = upper ? kShipAxisY - kCannonSide : kShipAxisY + kCannonSide;
    const double distance = std::sqrt(Square(x - kLightX) + Square(y - lightY));
    // Reaches zero 3.2 units from the light; at 1.6 it is 0.5, squared to 0.25 below.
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

}  // namespace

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
    // The other seed gives the wing plumes a flicker unlike the main one, though the two match
    // each other.
    KeepHigher(best, ShipFlame(x, side, kWingEngine, frame.podFlameLength, frame.flickerSeed + 1));
    // Light is added just where some part was found, so it leaves no halo on the empty background.
    if (best.inside) {
        best.emission += NavigationLightGlow(x, y, frame.navigationLight);
        best.emission += StrobeGlow(x, y, frame.strobeLight);
    }
    return best;
}

Sprite DrawShip(int width, int height, const ShipFrame& frame) {
    return RenderSprite(width, height, [&frame](double x, double y) { return ShipAt(x, y, frame); });
}

}  // namespace GenBitmaps
