/*
 * Models the enemy as separate parts, each a function that returns a surface sample for a point,
 * or an empty one outside its outline. EnemyField calls them all for a point and merges the
 * results through KeepHigher, so the heights the parts give share one scale and decide which part
 * shows. The maw is the exception and replaces what is there. Light from reactor and eyes is added
 * last, and RenderSprite turns the field into the sprite. Photophores and spines are computed
 * once, when the field is built.
 */
#include "genbitmaps/Enemy.h"

#include <cstdint>
#include <span>
#include <vector>

namespace GenBitmaps {

namespace {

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

// Gives living parts their teal sheen. The reactor collar and the engine pods also start here but
// replace the sheen with a neutral one.
SurfaceSample Organic(Rgb albedo, double height, double gloss, int shininess) {
    return Solid(albedo, height, gloss, shininess, kShellSheen);
}

// Where along the shell a point lies: 0 at the front, 1 at the back.
double ShellAlong(double x) { return (x - kShellFront) / (kShellBack - kShellFront); }

// 4t(1-t): 1 in the middle of the shell, 0 at both ends.
double ShellRoundness(double t) { return std::max(0.0, 4 * t * (1 - t)); }

// Half the shell's height in the picture at this x, and zero beyond its ends. The last factor
// makes the back fuller than the front; in the middle, at x = 151, the result is 86.4. Spines and
// fins take their position from this function, so a change here moves them too.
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
        // Keeps spots away from the rim, where the shell is narrow: at x = 86 the limit is about
        // 38. The test comes before the radius and colour draws, so rejected points use none of
        // those.
        if (side > ShellHalfWidth(x) * 0.82) continue;
        const double radius = rng.Range(0.9, 1.8);
        const Rgb colour = rng.Unit() < 0.7 ? Rgb{0.25, 1.0, 0.8} : Rgb{0.7, 0.4, 1.0};
        // Spots are added in mirrored pairs, so the loop ends at exactly 24, which is 12 a side.
        spots.push_back({x, kEnemyAxisY - side, radius, colour});
        spots.push_back({x, kEnemyAxisY + side, radius, colour});
    }
    return spots;
}

Rgb PhotophoreGlow(double x, double y, std::span<const Photophore> spots) {
    Rgb glow;
    for (const Photophore& spot : spots) {
        const double distanceSquared = Square(x - spot.x) + Square(y - spot.y);
        // This is a squared distance, compared without taking a root. A spot of radius 1.8 glows
        // out to about 4 units, and overlapping glows add up.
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
    // Leaving here when the half width is zero protects the division below, and staying inside the
    // rim keeps the root for the dome real.
    if (halfWidth <= 0 || std::abs(dy) >= halfWidth) return {};
    const double t = ShellAlong(x);
    const double e = Square(dy / halfWidth);
    const double dome = std::sqrt(1 - e);
    double height = kShellDome * dome * std::sqrt(ShellRoundness(t));

    // Overlapping armour plates, swept back into chevrons toward the sides.
    const double plate = Fract((x - 0.004 * dy * dy - kShellFront) / 19);
    // Flattens the plates near the rim and at the very front. The position within a plate, from 0
    // to 1, repeats each 19 units, and its start moves back with the square of dy: by 10 units at
    // dy = 50.
    const double plateFade = Smoothstep(0.0, 0.35, dome) * Smoothstep(0.04, 0.12, t);
    // Each plate rises steeply to nearly 6 over its first 9 percent, then sinks to 2.4 at its end.
    // The drop to the next plate's start makes the edges look overlapped.
    height += 6 * Smoothstep(0.0, 0.09, plate) * (1 - 0.6 * plate) * plateFade;

    // A raised ridge along the spine, studded with amber lights.
    const double ridgeFade = Smoothstep(0.05, 0.2, t) * Smoothstep(0.9, 0.7, t);
    height += 4 * Smoothstep(14, 0, std::abs(dy)) * ridgeFade;
    // One light every 14 units, centred halfway through each interval, for example at x = 105,
    // with a radius of 4.5.
    const double ridgeLight = Clamp01(1 - std::sqrt(Square(14 * Fract(x / 14) - 7) + Square(dy)) / 4.5);

    const double mottle = FractalNoise(x / 11, y / 11, 4, 0x7a11);
    Rgb colour = Mix(kShellDeep, kShellPurple, dome) * (0.75 + 0.5 * mottle);
    colour = colour * (0.55 + 0.45 * dome);  // darker toward the rim

    // Bio-luminous seams between plates and veins across them.
    const double seam = (1 - Smoothstep(0.0, 0.06, plate)) * plateFade;
    const double veinNoise = FractalNoise(x / 38, y / 38, 3, 0x3e1d);
    // Veins follow the line where the noise passes through 0.5. The small width of 0.022 keeps
    // them thin, and they are also cut slightly into the surface below.
    const double vein = 1 - Smoothstep(0.0, 0.022, std::abs(veinNoise - 0.5));
    const double veinMask = Smoothstep(0.2, 0.5, dome) * Smoothstep(0.82, 0.6, t);
    height -= 1.5 * vein * veinMask;
    const double pulse = 0.5 + 0.8 * ValueNoise(x / 9, y / 9, 0x5eed);
    Rgb emission = kSeamTeal * (0.55 * seam * pulse + 0.45 * vein * veinMask);
    emission += PhotophoreGlow(x, y, spots) * Smoothstep(0.78, 0.6, t);
    emission += Rgb{1.0, 0.55, 0.12} * (1.6 * Square(ridgeLight) * ridgeFade);

    // The back of the shell turns into machinery: gunmetal panels.
    const double machine = Smoothstep(0.74, 0.80, t + 0.05 * (mottle - 0.5));
    // The change to metal starts around x = 190 and is complete near x = 200, with the mottle
    // making the border uneven. It has to come after the seams, veins, spots and ridge lights,
    // because it fades out the emission gathered so far.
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
    // The wedge is 15 wide to each side at x = 12, half that at x = 29, and closes at x = 46.
    // Ahead of x = 12 the clamp holds it at full width.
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
    // The arcs are 13 units apart and use the same steep rise and slow fall as the shell plates.
    // They fade in between 30 and 40 units from the maw's front.
    const double scale = Fract(fromMaw / 13);
    const double scaleFade = Smoothstep(30, 40, fromMaw) * Smoothstep(0.1, 0.35, dome);
    height += 3 * Smoothstep(0.0, 0.12, scale) * (1 - 0.7 * scale) * scaleFade;
    const double mottle = FractalNoise(x / 9, y / 9, 3, 0x4ead);
    Rgb colour = Mix(Rgb{0.12, 0.04, 0.14}, Rgb{0.38, 0.15, 0.31}, dome) * (0.8 + 0.4 * mottle);
    colour = Mix(colour, kChitinIvory * 0.55, 0.35 * Smoothstep(0.5, 1.0, scale) * scaleFade);
    SurfaceSample s = Organic(colour, height, 0.45, 26);
    // Dark sockets around the eyes.
    const double eyeY = dy < 0 ? -kEyeSide : kEyeSide;
    // Distance to the eye on the point's own side of the axis. The socket is darkened out to 10.5
    // units and sinks by 2 toward the eye, which helps the eyeball stand out above it.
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
    // The wedge reaches past the curved front of the head, so the head's outline has to trim it.
    const double inHead = Square((x - kHeadX) / kHeadRadiusX) + Square(side / kHeadRadiusY);
    if (inHead >= 1) return {};
    const double toothLength = 3.2 * Triangle((x - kMawFront) / 5.0 + 0.5);
    // Side is measured from the axis, so teeth grow inward from both edges of the wedge. They are
    // brighter toward their points and stand at 24 to 26, above the cavity floor at 12 to 16.
    if (side > halfWidth - toothLength) {
        const Rgb tooth = kChitinIvory * (0.7 + 0.3 * (halfWidth - side) / 3.2);
        return Organic(tooth, 24 + 2 * (side / halfWidth), 0.8, 30);
    }
    SurfaceSample s = Organic(Rgb{0.28, 0.03, 0.07}, 12 + 4 * (side / halfWidth), 0.3, 14);
    const double charge = 1 - std::sqrt(Square(x - 27) + Square(side)) / 11;
    static constexpr RampStop kCharge[] = {
        {0.00, {0.20, 0.00, 0.10}}, {0.35, {0.85, 0.08, 0.75}}, {0.70, {0.45, 1.00, 0.55}}, {1.00, {1.30, 1.30, 1.30}}};
    s.emission = SampleRamp(kCharge, Clamp01(charge));
    s.emission += Rgb{0.35, 0.02, 0.08} * Clamp01(1 - side / halfWidth);  // flesh glowing in the light
    return s;
}

// Two curved pincers reaching forward past the maw.
SurfaceSample EnemyPincer(double x, double y) {
    constexpr double kTip = 2.0, kRoot = 52.0;
    if (x <= kTip || x >= kRoot) return {};
    const double s = (x - kTip) / (kRoot - kTip);  // 0 at the tip, 1 at the root
    // The square bends the pincer outward toward its root. Halfway along, at x = 27, the centre is
    // 26 units from the axis and the half thickness is 5, so it covers 21 to 31.
    const double centreSide = 18 + 32 * s * s;
    const double thickness = 1.0 + 8 * s;
    const double offset = std::abs(std::abs(y - kEnemyAxisY) - centreSide);
    if (offset >= thickness) return {};
    double height = 26 + 1.2 * CylinderHeight(thickness, offset);
    const double ring = Fract(x / 6.5);
    // Joints repeat every 6.5 units but are left out near the tip, where the pincer is very thin.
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
    // This sample is not built through Organic, so it has to be marked as inside here, or the eye
    // would count as empty.
    s.inside = true;
    const double head = 1 - Square((x - kHeadX) / kHeadRadiusX) - Square((y - kEnemyAxisY) / kHeadRadiusY);
    // Repeats the head's bare dome and adds a bulge of up to 3. At the eye's centre that is about
    // 41 + 3 = 44.
    s.height = 48 * std::sqrt(std::max(0.0, head)) + 3 * std::sqrt(1 - e);
    s.albedo = Rgb{0.1, 0.03, 0.02};
    s.gloss = 1.6;
    s.shininess = 60;
    static constexpr RampStop kIris[] = {
        {0.00, {0.35, 0.04, 0.00}}, {0.40, {1.00, 0.35, 0.02}}, {0.80, {1.00, 0.85, 0.25}}, {1.00, {1.20, 1.10, 0.70}}};
    s.emission = SampleRamp(kIris, 1 - distance / kEyeRadius);
    // A vertical slit pupil, widest across the middle of the eye.
    const double pupilHalfWidth = 1.3 * std::sqrt(std::max(0.0, 1 - Square((y - eyeY) / (kEyeRadius * 0.85))));
    // The slit is 1.3 wide to each side at the middle and closes about 6.4 units above and below
    // it, short of the eye's rim.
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
        // The collar is rounded, 64 at both edges and 68 halfway across. Collar and window need
        // such heights to rise over the shell, whose dome alone reaches about 55 here.
        const double collarHeight = 64 + 4 * std::sqrt(Clamp01(1 - Square(2 * across - 1)));
        SurfaceSample s = Organic(kEnemyMetal * (0.8 + 0.3 * studs), collarHeight, 0.8, 32);
        s.sheen = Rgb{0.1, 0.1, 0.14};
        return s;
    }
    const double depth = 1 - distance / kCoreWindow;
    SurfaceSample s;
    s.inside = true;
    // The distance is below the window radius at this point, so the root is real. The glass bulges
    // from 62 at its edge to 66 in the centre.
    s.height = 62 + 4 * std::sqrt(1 - Square(distance / kCoreWindow));
    s.albedo = Rgb{0.05, 0.02, 0.04};
    s.gloss = 1.2;
    s.shininess = 50;
    static constexpr RampStop kReactor[] = {{0.00, {0.45, 0.03, 0.18}},
                                            {0.35, {1.00, 0.25, 0.10}},
                                            {0.65, {1.00, 0.70, 0.25}},
                                            {0.85, {1.00, 0.95, 0.70}},
                                            {1.00, {1.40, 1.40, 1.30}}};
    const double rings = 0.8 + 0.2 * Triangle(distance / 3.5);
    s.emission = SampleRamp(kReactor, depth) * rings;
    return s;
}

// Sides are distances from the axis, so one entry describes a spine on both halves of the enemy.
struct Spine {
    double baseX, baseSide, sweep, tipSide, width;
};

// Five spines a side along the rim of the shell, swept back and growing shorter.
std::vector<Spine> MakeSpines() {
    std::vector<Spine> spines;
    for (int k = 0; k < 5; ++k) {
        const double baseX = 98 + 26 * k;
        // The root starts 8 units inside the rim so that no gap shows between spine and shell. For
        // k = 2 the base is at about 78 and the tip at about 112. The cap of 132 would stop a tip
        // 3 units short of y = 0.
        const double baseSide = ShellHalfWidth(baseX) - 8;
        const double tipSide = std::min(132.0, baseSide + 42 - 4 * k);
        spines.push_back({baseX, baseSide, 20.0 + 3 * k, tipSide, 9.5 - 0.7 * k});
    }
    return spines;
}

SurfaceSample EnemySpine(double x, double side, const Spine& spine) {
    if (side <= spine.baseSide || side >= spine.tipSide) return {};
    const double s = (side - spine.baseSide) / (spine.tipSide - spine.baseSide);
    // The centre line moves back with the square of the height along the spine, so it leaves the
    // shell straight and bends toward the tip, while the width shrinks to zero.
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
    // Zero at each spine's baseX and 1 halfway between two of them. The 98 and 26 match MakeSpines
    // and have to change together with it.
    const double scallop = 1 - Square(2 * Fract((x - 98) / 26) - 1);
    const double depth = 6 + 18 * scallop * Smoothstep(96, 110, x) * Smoothstep(210, 190, x);
    // Starts 10 units inside the rim to tuck under the shell. The depth is at least 6, so the
    // division below is sound.
    if (side <= rim - 10 || side >= rim + depth) return {};
    const double outward = Clamp01((side - rim) / depth);
    // The low height of 4 leaves the web beneath the spines, which start at 8.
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
    // The split at 28 gives each point one pod. Even at the widest part of the flare the middle
    // pod ends at 18.5 and the outer ones begin at 31.5, so no pod is cut by the border.
    if (std::abs(dy) > 28) {
        axis = dy < 0 ? -46 : 46;
        radius = 11;
    }
    const double offset = std::abs(dy - axis);
    // The plume lies behind the nozzle, so it has to be handled before the test that rejects
    // everything from kRear on.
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
    // Full strength over the reactor itself, then falling to zero 26 units beyond the collar. The
    // eyes do the same over 9 units, and squaring makes both fade faster.
    const double coreSpill = Clamp01(1 - (coreDistance - kCoreFrame) / 26);
    const double eyeY = y < kEnemyAxisY ? kEnemyAxisY - kEyeSide : kEnemyAxisY + kEyeSide;
    const double eyeDistance = std::sqrt(Square(x - kEyeX) + Square(y - eyeY));
    const double eyeSpill = Clamp01(1 - (eyeDistance - kEyeRadius) / 9);
    return Rgb{0.55, 0.15, 0.08} * (coreSpill * coreSpill * 0.6) + Rgb{0.60, 0.22, 0.02} * (eyeSpill * eyeSpill * 0.5);
}

class EnemyField {
public:
    // The lists are built here because the call operator runs for every sampled point.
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
        // Much of the cavity lies lower than the head's dome, so a comparison by height would let
        // the head cover it. That is why the maw comes last and replaces the winner.
        if (maw.inside) best = maw;  // the cavity is cut into the head
        // Added once, after the visible part is known, and just to covered points, so empty space
        // around the enemy stays empty.
        if (best.inside) best.emission += EnemyLightSpill(x, y);
        return best;
    }

private:
    std::vector<Photophore> photophores_;
    std::vector<Spine> spines_;
};

}  // namespace

Sprite DrawEnemy(int width, int height) {
    const EnemyField enemy;
    return RenderSprite(width, height, enemy);
}

}  // namespace GenBitmaps
