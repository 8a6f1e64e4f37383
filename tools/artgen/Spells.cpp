// Spell icons: about sixty motifs on a card tinted by the spell's element. Each
// spell's icon also has a fixed place on the legacy atlas (see spellIconPlaces).
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

#include "Art.h"

namespace art {
namespace {

using namespace pal;

// Aggregate initialisation fills style, base, contrast 1 and domeDepth, and leaves rim and dither
// off and alpha at 1; dome(3, 1) gives a one-pixel rise suited to thin strokes.
PaintOpts dome(int base = 2, int depth = 3) { return {Style::Dome, base, 1.0f, depth}; }
// A bevel uses contrast 1, so edges move exactly one shade above or below base.
PaintOpts bevel(int base = 2) { return {Style::Bevel, base, 1.0f}; }

// Each scheme chooses, through colorsOf, a pair of ramps and the gradient of the card behind the
// motif.
enum class Scheme { Fire, Cold, Shock, Poison, Holy, Dark, Nature, Arcane, Blood, Earth, Water, Mind };

struct Colors {
    // main colours the motif's own body in every case; second supplies accents such as inner
    // stars, skulls and second arrows.
    Ramp main, second;
    // The two ends of the card's vertical gradient, also used as the bases of the rim colours.
    Argb cardTop, cardBottom;
};

Colors colorsOf(Scheme s) {
    switch (s) {
        case Scheme::Fire: return {kFire, kLava, rgb(0x5a1a10), rgb(0x1e0a0c)};
        case Scheme::Cold: return {kIce, kWhite, rgb(0x1c3a66), rgb(0x0c1228)};
        case Scheme::Shock: return {kShock, kMagic, rgb(0x3a2a60), rgb(0x100c24)};
        case Scheme::Poison: return {kPoison, kSlime, rgb(0x24401a), rgb(0x0c1608)};
        case Scheme::Holy: return {kHoly, kGold, rgb(0x6a5420), rgb(0x221a0a)};
        case Scheme::Dark: return {kDark, kBone, rgb(0x2e1640), rgb(0x08040e)};
        case Scheme::Nature: return {kLeaf, kWood, rgb(0x24402a), rgb(0x0a160e)};
        case Scheme::Arcane: return {kMagic, kIce, rgb(0x301a5a), rgb(0x0e0820)};
        case Scheme::Blood: return {kBlood, kBone, rgb(0x4a1218), rgb(0x16060a)};
        case Scheme::Earth: return {kSandstone, kStone, rgb(0x4a3a2a), rgb(0x16100c)};
        case Scheme::Water: return {kWater, kIce, rgb(0x18345a), rgb(0x080e1e)};
        case Scheme::Mind: return {kPink, kMagic, rgb(0x4a2048), rgb(0x140814)};
    }
    // Reached only for a value outside the listed enumerators, which falls back to the Arcane
    // colours.
    return {kMagic, kIce, rgb(0x301a5a), rgb(0x0e0820)};
}

enum class Motif {
    // Each motif is drawn on a 32 x 32 canvas, and every enumerator has a case in drawMotif.
    Dart, Shield, Flame, Bolt, Wall, Ball, Burst, Snowflake, Lightning, Spiral, Stars, Blink, Fear, Cloud, Web, Paw, Skull,
    Demon, Swirl, Cross, Drop, Eye, Vial, Leaf, Ankh, Slash, Sun, Hand, Fist, Sleep, Ghost, Magnifier, Armour, Halo, Sword,
    Hourglass, Broken, Diamond, Crosshair, Swap, Roots, Chain, Feather, Wave, Boot, Banner, Wand, Mind, Heart, Gate, Prism,
    Ear, Boulder, Mud, Golem, Beast, Mask, Rage, Stone, Spore, Copy, Cage, Rune, Storm, Fang, Food, Gem
};

// ---- motifs ---------------------------------------------------------------------

void glow(Image& t, float cx, float cy, float r, Argb c, int alpha) {
    // Radial falloff over the whole canvas: alpha scales with (1 − d/r)², so at half the radius a
    // glow of alpha 120 adds 30, and pixels at or beyond r are untouched.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
            if (d < r) t.blend(x, y, withAlpha(c, int(float(alpha) * (1.0f - d / r) * (1.0f - d / r))));
        }
}

void star(Image& t, float cx, float cy, float r1, float r2, int points, const Ramp& r, float rot = 0.0f) {
    std::vector<std::array<float, 2>> pts;
    for (int i = 0; i < points * 2; ++i) {
        // 2·points vertices at steps of π/points, alternating the outer radius r1 on even vertices
        // and the inner r2 on odd ones; the −π/2 offset puts the first outer tip at the smallest
        // y, and rot turns the whole star.
        const float a = rot + float(i) * 3.14159f / float(points) - 1.5708f;
        const float rad = i % 2 ? r2 : r1;
        pts.push_back({cx + std::cos(a) * rad, cy + std::sin(a) * rad});
    }
    paint(t, polyMask(pts), r, bevel(3));
}

void flame(Image& t, float cx, float bottom, float w, float h, const Ramp& r) {
    // Outer flame: a round base of radius w resting on `bottom`, joined to a triangle whose tip is
    // h above bottom and leans 0.2·w to the right.
    paint(t, unite(ellipseMask(cx, bottom - w * 0.9f, w, w * 0.9f), polyMask({{cx - w * 0.95f, bottom - w}, {cx + w * 0.95f, bottom - w}, {cx + w * 0.2f, bottom - h}})),
          r, dome(3, 3));
    // A copy at about 0.6 scale, painted flat in the brightest shade, forms the hot core over the
    // outer flame.
    paint(t, unite(ellipseMask(cx, bottom - w * 0.6f, w * 0.5f, w * 0.5f), polyMask({{cx - w * 0.5f, bottom - w * 0.6f}, {cx + w * 0.5f, bottom - w * 0.6f}, {cx + w * 0.1f, bottom - h * 0.6f}})),
          r, {Style::Flat, 4});
}

void drawMotif(Image& t, Motif m, const Colors& c) {
    // Motif parts drawn from a rather than from a fixed palette ramp take the scheme's colour,
    // while parts drawn from fixed ramps look the same in every scheme.
    const Ramp& a = c.main;
    const Ramp& b = c.second;
    switch (m) {
        case Motif::Dart:
            // Later calls blend over earlier ones, so order sets depth: glow, then a translucent
            // trail at alpha 0.6, then the arrowhead, and the shaft last on top.
            glow(t, 20, 12, 10, shade(a, 3), 120);
            paint(t, capsuleMask(7, 25, 18, 14, 1.2f), a, {Style::Flat, 2, 1.0f, 1, false, false, 0.6f});
            paint(t, polyMask({{15, 13}, {25, 7}, {19, 17}}), a, bevel(4));
            paint(t, capsuleMask(12, 20, 19, 13, 1.4f), a, dome(3, 1));
            break;
        case Motif::Shield:
            glow(t, 16, 16, 15, shade(a, 3), 90);
            paint(t, polyMask({{8, 6}, {24, 6}, {24, 16}, {16, 27}, {8, 16}}), a, bevel(3));
            // A darker flat inset inside the beveled outline reads as the shield's recessed face.
            paint(t, polyMask({{11, 9}, {21, 9}, {21, 15}, {16, 22}, {11, 15}}), a, {Style::Flat, 1});
            star(t, 16, 14, 4, 1.6f, 4, b);
            break;
        case Motif::Flame: flame(t, 16, 27, 7, 23, a); break;
        case Motif::Bolt:
            // Four puffs that grow as they approach the head; base 1 + k/2 gives shades 1, 1, 2,
            // 2, all at alpha 0.6.
            for (int k = 0; k < 4; ++k) paint(t, ellipseMask(8.0f + k * 2.2f, 24.0f - k * 2.2f, 1.5f + k * 0.5f, 1.5f + k * 0.5f), a, {Style::Flat, 1 + k / 2, 1.0f, 1, false, false, 0.6f});
            glow(t, 20, 12, 9, shade(a, 4), 150);
            paint(t, ellipseMask(20, 12, 5, 5), a, dome(3, 2));
            break;
        case Motif::Wall:
            for (int row = 0; row < 3; ++row)
                for (int k = 0; k < 3; ++k) paint(t, rectMask(5 + k * 8 - (row % 2) * 4, 14 + row * 5, 8, 5), kStone, bevel(2));
            // The flames' bottoms at y = 15 sit just below the wall's top row at y = 14, so they
            // rise out of it.
            flame(t, 10, 15, 3, 10, a);
            flame(t, 17, 15, 3.5f, 12, a);
            flame(t, 24, 15, 3, 9, a);
            break;
        case Motif::Ball:
            glow(t, 16, 16, 15, shade(a, 3), 160);
            paint(t, ellipseMask(16, 16, 8, 8), a, dome(3, 4));
            for (int k = 0; k < 8; ++k) {
                const float ang = float(k) * 0.785f;
                // Eight sparks at steps of 0.785 rad (about π/4) on a circle of radius 11 around
                // the ball.
                dot(t, int(16 + std::cos(ang) * 11), int(16 + std::sin(ang) * 11), shade(a, 4));
            }
            break;
        case Motif::Burst:
            glow(t, 16, 16, 16, shade(a, 3), 200);
            star(t, 16, 16, 14, 5, 8, a);
            // 0.39 is about π/8, one vertex step of an 8-point star, so the inner star's tips
            // point between the outer star's tips.
            star(t, 16, 16, 8, 3.5f, 8, b, 0.39f);
            break;
        case Motif::Snowflake:
            for (int k = 0; k < 3; ++k) {
                // Three full-length capsules at steps of 1.047 rad (about π/3) give six arms.
                const float ang = float(k) * 1.047f;
                const float dx = std::cos(ang) * 12, dy = std::sin(ang) * 12;
                paint(t, capsuleMask(16 - dx, 16 - dy, 16 + dx, 16 + dy, 1.2f), a, dome(4, 1));
                for (int side : {-1, 1})
                    for (float f : {0.55f, -0.55f}) {
                        const float px = 16 + dx * f, py = 16 + dy * f;
                        // Branches sit at ±55 % along each arm and turn ±0.8 rad from it; on the
                        // negative half the angle gains π so the branches still point outward.
                        const float ang2 = ang + side * 0.8f + (f < 0 ? 3.14159f : 0.0f);
                        line(t, int(px), int(py), int(px + std::cos(ang2) * 4), int(py + std::sin(ang2) * 4), shade(a, 4));
                    }
            }
            break;
        case Motif::Lightning:
            glow(t, 16, 16, 14, shade(a, 3), 110);
            paint(t, polyMask({{19, 3}, {9, 17}, {15, 17}, {11, 29}, {24, 13}, {17, 13}, {22, 3}}), a, bevel(4));
            break;
        case Motif::Spiral:
            for (int i = 0; i < 60; ++i) {
                // Radius grows 0.2 per step while the angle grows 0.22, so the beads trace an
                // outward spiral, and base 2 + i/20 brightens them from shade 2 to shade 4.
                const float ang = float(i) * 0.22f, rad = 1.0f + float(i) * 0.2f;
                paint(t, ellipseMask(16 + std::cos(ang) * rad, 16 + std::sin(ang) * rad, 1.2f, 1.2f), a, {Style::Flat, 2 + i / 20});
            }
            break;
        case Motif::Stars:
            star(t, 11, 11, 6, 2.4f, 5, a);
            star(t, 22, 16, 5, 2, 5, a);
            star(t, 13, 23, 4, 1.6f, 5, b);
            break;
        case Motif::Blink:
            for (int k = 0; k < 3; ++k) {
                const float x = 8.0f + k * 8.0f;
                // Alpha 0.3, 0.65 and 1.0 from left to right, so the figure fades in across the
                // icon.
                const float al = 0.3f + k * 0.35f;
                paint(t, ellipseMask(x, 10, 2.5f, 2.5f), a, {Style::Flat, 3, 1.0f, 1, false, false, al});
                paint(t, polyMask({{x - 3, 26}, {x + 3, 26}, {x + 2, 14}, {x - 2, 14}}), a, {Style::Flat, 2, 1.0f, 1, false, false, al});
            }
            break;
        case Motif::Fear:
        case Motif::Rage: {
            paint(t, ellipseMask(16, 16, 10, 11), m == Motif::Rage ? kRed : kWhite, dome(3, 4));
            // Both moods share the face; Rage uses a red face, narrower eyes, brows sloping the
            // other way and a bared-teeth mouth instead of an open one.
            const bool rage = m == Motif::Rage;
            for (int side : {-1, 1}) {
                paintFlat(t, ellipseMask(16 + side * 4.0f, 13, 2, rage ? 1.2f : 2.5f), kVoid);
                line(t, int(16 + side * 2.0f), rage ? 10 : 8, int(16 + side * 6.5f), rage ? 8 : 9, kVoid);
            }
            // The comma operator draws the dark mouth box and then the light tooth line in one
            // statement.
            if (rage) fillRect(t, 11, 20, 10, 3, kVoid), line(t, 12, 21, 20, 21, shade(kWhite, 4));
            else paintFlat(t, ellipseMask(16, 21, 2.5f, 3.5f), kVoid);
            break;
        }
        case Motif::Cloud:
            // Each triple is (x, y, radius), and the puffs are flattened to 0.85 of their radius
            // in height.
            for (const auto& p : {std::array<float, 3>{10, 18, 6}, {17, 14, 7}, {23, 18, 5.5f}, {16, 21, 6}})
                paint(t, ellipseMask(p[0], p[1], p[2], p[2] * 0.85f), a, dome(3, 3));
            for (int k = 0; k < 3; ++k) dot(t, 11 + k * 5, 27 + k % 2, shade(a, 3));
            break;
        case Motif::Web:
            for (int k = 0; k < 8; ++k) {
                const float ang = float(k) * 0.785f;
                // Eight spokes at steps of 0.785 rad out to radius 14.
                line(t, 16, 16, int(16 + std::cos(ang) * 14), int(16 + std::sin(ang) * 14), shade(a, 4));
            }
            for (float r : {4.0f, 8.0f, 12.0f})
                for (int k = 0; k < 8; ++k) {
                    const float a0 = float(k) * 0.785f, a1 = a0 + 0.785f;
                    // Chords join neighbouring spokes at radii 4, 8 and 12, so each ring is an
                    // octagon.
                    line(t, int(16 + std::cos(a0) * r), int(16 + std::sin(a0) * r), int(16 + std::cos(a1) * r), int(16 + std::sin(a1) * r), shade(a, 3));
                }
            break;
        case Motif::Paw:
            paint(t, ellipseMask(16, 20, 6.5f, 5.5f), a, dome(3, 3));
            // The outer toes (k = 0 and 3) sit lower, at y = 13, than the two inner ones at 9.5.
            for (int k = 0; k < 4; ++k) paint(t, ellipseMask(8.5f + k * 5.0f, k == 0 || k == 3 ? 13.0f : 9.5f, 2.4f, 3.0f), a, dome(3, 2));
            break;
        case Motif::Skull:
            // The skull uses the second ramp, while the eye sockets take shade 2 of the main ramp
            // so they carry the scheme colour.
            paint(t, unite(ellipseMask(16, 14, 9, 8.5f), rectMask(11, 18, 10, 7)), b, dome(3, 3));
            for (int side : {-1, 1}) paintFlat(t, ellipseMask(16 + side * 4.0f, 15, 2.5f, 2.5f), shade(a, 2));
            // Teeth marks every 2 px from x = 12 to 20.
            for (int x = 12; x < 21; x += 2) line(t, x, 23, x, 25, shade(b, 0));
            break;
        case Motif::Demon:
            paint(t, ellipseMask(16, 18, 8, 9), kSkinDemon, dome(2, 4));
            for (int side : {-1, 1}) {
                // Horns in bone, then glowing eyes in the brightest holy shade, mirrored by
                // `side`.
                paint(t, polyMask({{16 + side * 5.0f, 12}, {16 + side * 11.0f, 2}, {16 + side * 8.0f, 13}}), kBone, bevel(3));
                paintFlat(t, polyMask({{16 + side * 1.5f, 16}, {16 + side * 6.0f, 14}, {16 + side * 5.0f, 17.5f}}), shade(kHoly, 4));
            }
            line(t, 12, 23, 20, 23, kVoid);
            break;
        case Motif::Swirl: {
            // Four arms, each in an element ramp and each starting a quarter turn (π/2) further
            // on.
            const Ramp* rs[4] = {&kFire, &kWater, &kSandstone, &kWhite};
            for (int k = 0; k < 4; ++k)
                for (int i = 0; i < 14; ++i) {
                    const float ang = float(k) * 1.5708f + float(i) * 0.16f, rad = 3.0f + float(i) * 0.8f;
                    paint(t, ellipseMask(16 + std::cos(ang) * rad, 16 + std::sin(ang) * rad, 1.6f, 1.6f), *rs[k], {Style::Flat, 3});
                }
            break;
        }
        case Motif::Cross:
            glow(t, 16, 16, 15, shade(a, 4), 130);
            // The cross is the union of a vertical and a horizontal bar, painted as one mask so
            // the bevel shades only its outer edges.
            paint(t, unite(rectMask(12, 5, 8, 22), rectMask(5, 12, 22, 8)), a, bevel(3));
            break;
        case Motif::Drop:
            // At y = 17 the circle spans about x 9.3..22.7, so the triangle's base at 9.5..22.5
            // lies just inside it and the joint shows no notch.
            paint(t, unite(ellipseMask(16, 19, 7, 7), polyMask({{9.5f, 17}, {22.5f, 17}, {16, 4}})), a, dome(3, 3));
            dot(t, 13, 16, shade(kWhite, 4));
            break;
        case Motif::Eye:
            paint(t, polyMask({{3, 16}, {10, 9}, {22, 9}, {29, 16}, {22, 23}, {10, 23}}), kWhite, dome(3, 3));
            // The iris in the main ramp over the white almond, then a void pupil and a highlight.
            paint(t, ellipseMask(16, 16, 5, 5), a, dome(2, 2));
            paintFlat(t, ellipseMask(16, 16, 2, 2), kVoid);
            dot(t, 14, 14, shade(kWhite, 4));
            break;
        case Motif::Vial:
            // Glass body and neck at alpha 0.5.
            paint(t, unite(ellipseMask(16, 21, 8, 7), rectMask(13, 6, 6, 9)), kWhite, {Style::Dome, 3, 1.0f, 2, false, false, 0.5f});
            // Removing rows 0..17 from the body leaves liquid only in its lower part, below the
            // glass's upper half.
            paint(t, subtract(ellipseMask(16, 21, 8, 7), rectMask(0, 0, 32, 18)), a, dome(3, 2));
            paint(t, rectMask(13, 3, 6, 4), kWood, bevel(2));
            break;
        case Motif::Leaf:
            paint(t, polyMask({{6, 26}, {8, 14}, {16, 6}, {27, 5}, {25, 16}, {17, 24}}), a, dome(3, 3));
            line(t, 6, 26, 24, 8, shade(a, 1));
            for (int k = 0; k < 3; ++k) line(t, 11 + k * 4, 21 - k * 4, 14 + k * 4, 12 - k * 4, shade(a, 1));
            break;
        case Motif::Ankh:
            glow(t, 16, 14, 14, shade(a, 4), 110);
            // Subtracting the inner ellipse turns the loop into a ring.
            paint(t, subtract(ellipseMask(16, 10, 6, 6.5f), ellipseMask(16, 10, 3, 3.5f)), a, dome(3, 2));
            paint(t, unite(rectMask(14, 15, 4, 14), rectMask(7, 15, 18, 4)), a, bevel(3));
            break;
        case Motif::Slash:
            // Three parallel claw strokes 5 px apart, with drops of blood added below.
            for (int k = 0; k < 3; ++k) paint(t, capsuleMask(7.0f + k * 5, 7, 13.0f + k * 5, 26, 1.4f), a, dome(3, 1));
            for (int k = 0; k < 4; ++k) dot(t, 10 + k * 4, 27 + k % 2, shade(a, 2));
            break;
        case Motif::Sun:
            glow(t, 16, 16, 16, shade(a, 4), 170);
            // A 12-point star for the rays, then a domed disc in the brightest shade over its
            // centre.
            star(t, 16, 16, 14, 8, 12, a);
            paint(t, ellipseMask(16, 16, 6.5f, 6.5f), a, dome(4, 3));
            break;
        case Motif::Hand:
            paint(t, unite(rectMask(9, 15, 13, 13), ellipseMask(15.5f, 15, 6.5f, 4)), kSkinLight, dome(2, 3));
            // The outer fingers (k = 0 and 3) end lower, at y = 8, than the middle ones at 5.
            for (int k = 0; k < 4; ++k) paint(t, capsuleMask(10.5f + k * 3.2f, 14, 10.5f + k * 3.2f, k == 0 || k == 3 ? 8.0f : 5.0f, 1.4f), kSkinLight, dome(2, 1));
            paint(t, capsuleMask(22, 21, 26, 15, 1.5f), kSkinLight, dome(2, 1));
            // The glow is drawn last, so it blends over the fingertips.
            glow(t, 15, 9, 10, shade(a, 4), 170);
            break;
        case Motif::Fist:
            paint(t, unite(rectMask(8, 9, 15, 16), ellipseMask(15.5f, 9, 7.5f, 3.5f)), kSkinLight, dome(2, 3));
            for (int k = 1; k < 4; ++k) line(t, 8 + k * 4, 6, 8 + k * 4, 13, shade(kSkinLight, 0));
            // The cuff takes the scheme colour, while the fist keeps the skin ramp.
            paint(t, rectMask(10, 23, 11, 7), a, bevel(2));
            break;
        case Motif::Sleep: {
            // Draws a Z of size s: top stroke, diagonal back, bottom stroke; the three Zs shrink
            // and rise to the upper right.
            auto z = [&](int x, int y, int s) {
                line(t, x, y, x + s, y, shade(a, 4));
                line(t, x + s, y, x, y + s, shade(a, 4));
                line(t, x, y + s, x + s, y + s, shade(a, 4));
            };
            z(5, 18, 8);
            z(15, 10, 6);
            z(23, 4, 4);
            break;
        }
        case Motif::Ghost:
            // The body is at alpha 0.45 and the eyes use kVoid at alpha 150, so the card shows
            // through.
            paint(t, unite(ellipseMask(16, 13, 8, 8), rectMask(8, 13, 17, 12)), kWhite, {Style::Dome, 3, 1.0f, 4, false, false, 0.45f});
            for (int side : {-1, 1}) paintFlat(t, ellipseMask(16 + side * 3.0f, 13, 1.5f, 2), withAlpha(kVoid, 150));
            break;
        case Motif::Magnifier:
            // The handle comes first so the ring covers its end; the lens is translucent main
            // colour at 0.6.
            paint(t, capsuleMask(19, 19, 27, 27, 2.2f), kWood, dome(2, 1));
            paint(t, subtract(ellipseMask(13, 13, 9, 9), ellipseMask(13, 13, 6.5f, 6.5f)), kGold, dome(3, 2));
            paint(t, ellipseMask(13, 13, 6.5f, 6.5f), a, {Style::Dome, 3, 1.0f, 3, false, false, 0.6f});
            break;
        case Motif::Armour:
            glow(t, 16, 16, 15, shade(a, 3), 100);
            paint(t, polyMask({{8, 5}, {13, 4}, {16, 8}, {19, 4}, {24, 5}, {28, 11}, {25, 14}, {24, 27}, {8, 27}, {7, 14}, {4, 11}}), kSteel, dome(2, 4));
            // A centre seam in the brightest shade of the scheme colour.
            line(t, 16, 9, 16, 26, shade(a, 4));
            break;
        case Motif::Halo:
            // A thin ring (outer minus inner ellipse) above the figure; the glow is added after
            // both.
            paint(t, subtract(ellipseMask(16, 8, 9, 3.5f), ellipseMask(16, 8, 6.5f, 2)), a, dome(4, 1));
            paint(t, unite(ellipseMask(16, 17, 4.5f, 4.5f), polyMask({{8, 30}, {24, 30}, {21, 21}, {11, 21}})), b, dome(2, 3));
            glow(t, 16, 8, 12, shade(a, 4), 130);
            break;
        case Motif::Sword:
            glow(t, 18, 14, 14, shade(a, 4), 120);
            // Diagonal blade with a highlight line along it, a crossguard capsule across it, and a
            // grip.
            paint(t, polyMask({{8, 22}, {22, 8}, {26, 6}, {24, 10}, {10, 24}}), kSteel, bevel(3));
            line(t, 9, 23, 25, 7, shade(a, 4));
            paint(t, capsuleMask(6, 19, 13, 26, 1.3f), kGold, dome(3, 1));
            paint(t, capsuleMask(4, 28, 8, 24, 1.4f), kLeather, dome(2, 1));
            break;
        case Motif::Hourglass:
            paint(t, rectMask(8, 4, 16, 3), kWood, bevel(3));
            paint(t, rectMask(8, 25, 16, 3), kWood, bevel(3));
            // Translucent glass between the wooden caps, with sand piles drawn over it in the
            // scheme colour.
            paint(t, polyMask({{10, 7}, {22, 7}, {17, 16}, {22, 25}, {10, 25}, {15, 16}}), kWhite, {Style::Dome, 3, 1.0f, 2, false, false, 0.5f});
            paint(t, polyMask({{12, 25}, {20, 25}, {16, 20}}), a, bevel(3));
            paint(t, polyMask({{13, 10}, {19, 10}, {16, 14}}), a, bevel(3));
            line(t, 16, 14, 16, 21, shade(a, 4));
            break;
        case Motif::Broken:
            for (int i = 0; i < 40; ++i) {
                const float ang = float(i) / 40.0f * 6.283f;
                // i % 10 < 2 skips beads 0, 1, 10, 11, 20, 21, 30 and 31, which leaves four gaps
                // in the ring of 40.
                if (i % 10 < 2) continue;
                paint(t, ellipseMask(16 + std::cos(ang) * 10, 16 + std::sin(ang) * 10, 1.5f, 1.5f), a, {Style::Flat, 3});
            }
            line(t, 6, 26, 26, 6, shade(b, 4));
            line(t, 7, 26, 26, 7, shade(b, 2));
            break;
        case Motif::Diamond:
            glow(t, 16, 16, 15, shade(a, 3), 140);
            paint(t, polyMask({{16, 3}, {27, 16}, {16, 29}, {5, 16}}), a, bevel(3));
            // A smaller flat facet in shade 4 over the beveled diamond.
            paint(t, polyMask({{16, 9}, {21, 16}, {16, 23}, {11, 16}}), a, {Style::Flat, 4});
            break;
        case Motif::Crosshair:
            paint(t, subtract(ellipseMask(16, 16, 11, 11), ellipseMask(16, 16, 9, 9)), a, dome(3, 1));
            for (int k = 0; k < 4; ++k) {
                // k = 0 points right, 1 left, 2 towards larger y and 3 towards smaller y; each
                // tick runs from radius 4 to 14, across the ring.
                const int dx = k == 0 ? 1 : k == 1 ? -1 : 0, dy = k == 2 ? 1 : k == 3 ? -1 : 0;
                line(t, 16 + dx * 4, 16 + dy * 4, 16 + dx * 14, 16 + dy * 14, shade(a, 4));
            }
            paintFlat(t, ellipseMask(16, 16, 1.5f, 1.5f), shade(kRed, 4));
            break;
        case Motif::Swap:
            paint(t, capsuleMask(6, 11, 22, 11, 1.6f), a, dome(3, 1));
            // Two opposed arrows, the upper in the main ramp and the lower in the second.
            paint(t, polyMask({{21, 6}, {27, 11}, {21, 16}}), a, bevel(3));
            paint(t, capsuleMask(10, 21, 26, 21, 1.6f), b, dome(3, 1));
            paint(t, polyMask({{11, 16}, {5, 21}, {11, 26}}), b, bevel(3));
            break;
        case Motif::Roots:
            for (int k = 0; k < 5; ++k) {
                float x = 6.0f + k * 5.0f, y = 28;
                for (int i = 0; i < 8; ++i) {
                    // Each root climbs 3 px per segment, with a sine of i + k wobbling x so the
                    // five roots differ; the radius tapers from 1.6 to 0.55 at i = 7.
                    const float nx = x + std::sin(float(i + k) * 1.3f) * 2.0f, ny = y - 3.0f;
                    paint(t, capsuleMask(x, y, nx, ny, 1.6f - i * 0.15f), kWood, dome(3, 1));
                    x = nx;
                    y = ny;
                }
            }
            break;
        case Motif::Chain:
            for (int k = 0; k < 4; ++k) {
                // Four links on a diagonal, 6 px apart in x and y, each a ring of outer minus
                // inner ellipse.
                const float x = 7.0f + k * 6.0f, y = 25.0f - k * 6.0f;
                paint(t, subtract(ellipseMask(x, y, 4, 3), ellipseMask(x, y, 2, 1.2f)), kSteel, dome(3, 1));
            }
            // Two parallel lines in the brightest scheme shade run across the middle links.
            if (true) line(t, 14, 12, 19, 19, shade(a, 4)), line(t, 15, 12, 20, 19, shade(a, 4));
            break;
        case Motif::Feather:
            paint(t, polyMask({{8, 27}, {12, 16}, {20, 6}, {26, 4}, {25, 11}, {17, 21}}), a, dome(3, 3));
            line(t, 6, 29, 24, 6, shade(a, 1));
            break;
        case Motif::Wave:
            for (int row = 0; row < 3; ++row)
                for (int x = 3; x < 29; ++x) {
                    // Three rows of beads following a sine, each row shifted in phase by its
                    // index; base 2 + row makes lower rows brighter.
                    const int y = 10 + row * 7 + int(std::sin(float(x) * 0.5f + row) * 2.5f);
                    paint(t, ellipseMask(float(x), float(y), 1.3f, 1.3f), a, {Style::Flat, 2 + row});
                }
            break;
        case Motif::Boot:
            // Leg, foot and toe cap united, so the dome shades the boot as one shape.
            paint(t, unite(rectMask(10, 5, 8, 18), unite(rectMask(10, 19, 12, 7), ellipseMask(21, 23, 5, 3))), kLeather, dome(2, 2));
            // Four spikes along the sole in the scheme colour.
            for (int k = 0; k < 4; ++k) paint(t, polyMask({{8.0f + k * 5, 27}, {11.0f + k * 5, 27}, {9.5f + k * 5, 21}}), a, bevel(3));
            break;
        case Motif::Banner:
            paint(t, rectMask(7, 3, 2, 26), kWood, bevel(3));
            // The flag's fourth vertex cuts a notch into its free end.
            paint(t, polyMask({{9, 4}, {26, 6}, {22, 11}, {26, 16}, {9, 17}}), a, dome(3, 2));
            star(t, 16, 10, 3.5f, 1.5f, 5, b);
            break;
        case Motif::Wand:
            paint(t, capsuleMask(6, 26, 20, 12, 1.5f), kDarkWood, dome(3, 1));
            star(t, 22, 10, 7, 2.5f, 4, a);
            break;
        case Motif::Mind:
            paint(t, ellipseMask(16, 15, 10, 8.5f), kPink, dome(3, 3));
            line(t, 16, 7, 16, 23, shade(kPink, 1));
            for (int k = 0; k < 3; ++k) {
                line(t, 9, 11 + k * 4, 13, 13 + k * 4, shade(kPink, 1));
                line(t, 19, 13 + k * 4, 23, 11 + k * 4, shade(kPink, 1));
            }
            glow(t, 16, 15, 14, shade(a, 4), 90);
            break;
        case Motif::Heart:
            // Two circles joined by a triangle whose top edge at y = 14 spans both.
            paint(t, unite(unite(ellipseMask(11, 12, 6, 6), ellipseMask(21, 12, 6, 6)), polyMask({{5.5f, 14}, {26.5f, 14}, {16, 27}})), a, dome(3, 3));
            dot(t, 9, 10, shade(kWhite, 4));
            break;
        case Motif::Gate:
            paint(t, unite(rectMask(6, 12, 20, 17), ellipseMask(16, 12, 10, 8)), kStone, bevel(2));
            // The opening uses shade 4 of the scheme ramp, so the gate reads as lit from inside.
            paint(t, unite(rectMask(10, 13, 12, 16), ellipseMask(16, 13, 6, 5)), a, dome(4, 3));
            break;
        case Motif::Prism: {
            const Ramp* rs[5] = {&kRed, &kOchre, &kGreen, &kBlue, &kPurple};
            // Five rays fan from (14, 16) to the right edge in 4 px bands, then a translucent
            // prism (alpha 0.8) covers their common origin.
            for (int k = 0; k < 5; ++k) paint(t, polyMask({{14, 16}, {30, 6.0f + k * 4}, {30, 10.0f + k * 4}}), *rs[k], {Style::Flat, 3});
            paint(t, polyMask({{4, 24}, {14, 6}, {20, 24}}), kWhite, {Style::Dome, 3, 1.0f, 2, false, false, 0.8f});
            break;
        }
        case Motif::Ear:
            paint(t, unite(ellipseMask(16, 13, 8, 10), ellipseMask(14, 22, 5, 6)), kSkinLight, dome(2, 3));
            // A domed ring inside the ear in a darker base marks its inner fold.
            paint(t, subtract(ellipseMask(17, 13, 4, 6), ellipseMask(16, 13, 2, 3.5f)), kSkinLight, dome(1, 1));
            for (float r : {10.0f, 13.0f}) {
                for (int i = -3; i <= 3; ++i) {
                    const float ang = float(i) * 0.25f;
                    // Dots at angles from −0.75 to 0.75 rad on radii 10 and 13 around (18, 15),
                    // forming two sound arcs to the left of that point.
                    dot(t, int(8 - std::cos(ang) * r + 10), int(15 + std::sin(ang) * r), shade(a, 4));
                }
            }
            break;
        case Motif::Boulder:
            // Dome depth 5 gives the rock a deep, rounded body, and dark dots speckle it.
            paint(t, polyMask({{5, 24}, {7, 12}, {15, 5}, {25, 8}, {28, 19}, {22, 28}, {10, 28}}), kGrey, dome(2, 5));
            for (int k = 0; k < 3; ++k) dot(t, 11 + k * 5, 15 + k * 3, shade(kGrey, 0));
            break;
        case Motif::Mud:
            paint(t, ellipseMask(16, 22, 13, 6), kDirt, dome(2, 3));
            for (int k = 0; k < 4; ++k) paint(t, ellipseMask(8.0f + k * 5.5f, 20.0f - k % 2, 2.2f, 1.5f), kDirt, dome(3, 1));
            for (int k = 0; k < 3; ++k) paint(t, ellipseMask(10.0f + k * 6, 10.0f + k % 2 * 3, 1.6f, 2.4f), kWater, dome(3, 1));
            break;
        case Motif::Golem:
            paint(t, rectMask(8, 6, 16, 18), kStone, bevel(2));
            paint(t, rectMask(5, 22, 22, 8), kStone, bevel(2));
            // Eye slits at x = 11 and 19, each 3 px wide, glowing in the scheme's brightest shade.
            for (int side : {-1, 1}) paintFlat(t, rectMask(16 + side * 4 - 1, 12, 3, 2), shade(a, 4));
            line(t, 10, 8, 13, 15, shade(kStone, 0));
            break;
        case Motif::Beast:
            paint(t, ellipseMask(16, 18, 11, 9), kSkinTroll, dome(2, 4));
            for (int side : {-1, 1}) {
                paint(t, polyMask({{16 + side * 7.0f, 11}, {16 + side * 12.0f, 2}, {16 + side * 11.0f, 13}}), kBone, bevel(3));
                // A fixed red dot for each eye, independent of the scheme.
                dot(t, int(16 + side * 4.0f), 16, rgb(0xff4020));
                paint(t, polyMask({{16 + side * 3.0f, 23}, {16 + side * 5.0f, 28}, {16 + side * 6.0f, 23}}), kBone, bevel(3));
            }
            break;
        case Motif::Mask:
            paint(t, unite(ellipseMask(16, 14, 11, 9), polyMask({{6, 16}, {26, 16}, {16, 28}})), a, dome(3, 3));
            paintFlat(t, ellipseMask(11, 13, 3, 2), kVoid);
            paintFlat(t, ellipseMask(21, 13, 3, 2), kVoid);
            // Six dots in a zigzag above the mask, in the second ramp's brightest shade.
            for (int k = 0; k < 6; ++k) dot(t, 8 + k * 3, 6 + (k % 2) * 2, shade(b, 4));
            break;
        case Motif::Stone:
            paint(t, unite(ellipseMask(16, 12, 6, 6.5f), polyMask({{6, 30}, {26, 30}, {23, 18}, {9, 18}})), kGrey, dome(2, 3));
            // Dark crack lines over the lower body.
            for (int k = 0; k < 4; ++k) line(t, 9 + k * 4, 20 + k, 12 + k * 4, 27, shade(kGrey, 0));
            break;
        case Motif::Spore:
            paint(t, rectMask(13, 18, 6, 10), kBone, bevel(3));
            // Removing rows 18..31 cuts the ellipse to a cap that sits on the stalk.
            paint(t, subtract(ellipseMask(16, 18, 11, 9), rectMask(0, 18, 32, 14)), a, dome(3, 3));
            for (int k = 0; k < 6; ++k) paint(t, ellipseMask(6.0f + k * 4, 5.0f + (k % 3) * 2, 1.3f, 1.3f), a, {Style::Flat, 4});
            break;
        case Motif::Copy:
            paint(t, rectMask(5, 5, 14, 16), kSand, bevel(3));
            // The second sheet is painted after the first, so it overlaps it.
            paint(t, rectMask(13, 11, 14, 16), a, bevel(3));
            break;
        case Motif::Cage:
            paint(t, rectMask(6, 4, 20, 3), kIron, bevel(3));
            paint(t, rectMask(6, 26, 20, 3), kIron, bevel(3));
            // Bars at x = 7, 11, 15, 19 and 23 between the rails.
            for (int x = 7; x < 26; x += 4) paint(t, rectMask(x, 7, 2, 19), kIron, bevel(3));
            // Drawn last, so the captive shape sits over the bars.
            paint(t, ellipseMask(16, 16, 4, 5), a, dome(3, 2));
            break;
        case Motif::Rune:
            glow(t, 16, 16, 15, shade(a, 3), 120);
            paint(t, subtract(ellipseMask(16, 16, 12, 12), ellipseMask(16, 16, 10, 10)), a, dome(3, 1));
            line(t, 16, 7, 16, 25, shade(a, 4));
            line(t, 16, 7, 10, 14, shade(a, 4));
            line(t, 16, 16, 22, 11, shade(a, 4));
            line(t, 16, 20, 21, 24, shade(a, 4));
            break;
        case Motif::Storm:
            for (const auto& p : {std::array<float, 3>{10, 10, 6}, {17, 7, 7}, {23, 10, 5.5f}}) paint(t, ellipseMask(p[0], p[1], p[2], p[2] * 0.8f), kGrey, dome(2, 3));
            for (int k = 0; k < 5; ++k) {
                const int x = 7 + k * 5, y = 16 + (k % 2) * 3;
                // Five slanted bolts under the cloud, alternating 3 px in height.
                paint(t, polyMask({{float(x), float(y)}, {x + 1.5f, float(y)}, {x - 1.0f, y + 8.0f}}), a, bevel(4));
            }
            break;
        case Motif::Fang:
            paint(t, ellipseMask(16, 10, 12, 6), kBlood, dome(2, 3));
            // Mirrored fangs hang from the mouth, with blood drops below.
            for (int side : {-1, 1}) paint(t, polyMask({{16 + side * 3.0f, 12}, {16 + side * 7.0f, 12}, {16 + side * 5.0f, 25}}), kBone, bevel(3));
            for (int k = 0; k < 3; ++k) paint(t, ellipseMask(9.0f + k * 7, 28, 1.5f, 2), kBlood, dome(3, 1));
            break;
        case Motif::Food:
            paint(t, ellipseMask(16, 20, 12, 6), kWhite, dome(3, 2));
            // A plate, then bread and fruit over it; the glow is added last.
            paint(t, ellipseMask(12, 16, 5, 4), kBronze, dome(3, 2));
            paint(t, ellipseMask(20, 16, 4, 4), kRed, dome(2, 2));
            glow(t, 16, 12, 14, shade(a, 4), 90);
            break;
        case Motif::Gem:
            paint(t, polyMask({{8, 12}, {13, 6}, {19, 6}, {24, 12}, {16, 27}}), a, bevel(3));
            // A girdle line across the widest part of the gem.
            line(t, 8, 12, 24, 12, shade(a, 1));
            break;
    }
}

// ---- the spells -------------------------------------------------------------------

struct SpellArt {
    // Must match the spell table's text exactly: findSpell, kFixed and kSecondSheet compare whole
    // strings.
    const char* name;
    Motif motif;
    Scheme scheme;
};

// All 139 spells in the order the spell table fills them.
const SpellArt kSpells[] = {
    {"Fire Dart", Motif::Dart, Scheme::Fire},
    {"Fire Shield", Motif::Shield, Scheme::Fire},
    {"Create Fire", Motif::Flame, Scheme::Fire},
    {"Firebolt", Motif::Bolt, Scheme::Fire},
    {"Fire Wall", Motif::Wall, Scheme::Fire},
    {"Fireball", Motif::Ball, Scheme::Fire},
    {"Inferno", Motif::Burst, Scheme::Fire},
    {"Cold Dart", Motif::Dart, Scheme::Cold},
    {"Cold Shield", Motif::Shield, Scheme::Cold},
    {"Create Ice", Motif::Snowflake, Scheme::Cold},
    {"Cold Bolt", Motif::Bolt, Scheme::Cold},
    {"Cold Ball", Motif::Ball, Scheme::Cold},
    {"Shock Dart", Motif::Dart, Scheme::Shock},
    {"Shock Shield", Motif::Shield, Scheme::Shock},
    {"Shock Bolt", Motif::Bolt, Scheme::Shock},
    {"Shock Ball", Motif::Ball, Scheme::Shock},
    {"Lightning", Motif::Lightning, Scheme::Shock},
    {"Confuse Monster", Motif::Spiral, Scheme::Mind},
    {"Stun Monster", Motif::Stars, Scheme::Shock},
    {"Blink", Motif::Blink, Scheme::Arcane},
    {"Fear", Motif::Fear, Scheme::Dark},
    {"Poison Cloud", Motif::Cloud, Scheme::Poison},
    {"Create Web", Motif::Web, Scheme::Cold},
    {"Summon Minor Animal", Motif::Paw, Scheme::Nature},
    {"Create Wall", Motif::Wall, Scheme::Earth},
    {"Fire Storm", Motif::Storm, Scheme::Fire},
    {"Ice Storm", Motif::Storm, Scheme::Cold},
    {"Create Food", Motif::Food, Scheme::Holy},
    {"Summon Undead", Motif::Skull, Scheme::Dark},
    {"Summon Demon", Motif::Demon, Scheme::Fire},
    {"Summon Elemental", Motif::Swirl, Scheme::Arcane},
    {"Heal Minor Wounds", Motif::Cross, Scheme::Holy},
    {"Cure Bleeding", Motif::Drop, Scheme::Blood},
    {"Awaken", Motif::Eye, Scheme::Holy},
    {"Weaken Poison", Motif::Vial, Scheme::Poison},
    {"Regeneration", Motif::Leaf, Scheme::Nature},
    {"Heal Serious Wounds", Motif::Cross, Scheme::Nature},
    {"Neutralise Poison", Motif::Vial, Scheme::Holy},
    {"Heal Critical Wounds", Motif::Cross, Scheme::Arcane},
    {"Resurrect", Motif::Ankh, Scheme::Holy},
    {"Cause Minor Wound", Motif::Slash, Scheme::Blood},
    {"Turn Undead", Motif::Sun, Scheme::Holy},
    {"Haemophilia", Motif::Drop, Scheme::Dark},
    {"Cause Serious Wound", Motif::Slash, Scheme::Dark},
    {"Paralysis", Motif::Stone, Scheme::Mind},
    {"Blood Boil", Motif::Drop, Scheme::Fire},
    {"Apocalypse", Motif::Burst, Scheme::Dark},
    {"Holy Shield", Motif::Shield, Scheme::Holy},
    {"Giant Strength", Motif::Fist, Scheme::Earth},
    {"Anesthesia", Motif::Sleep, Scheme::Water},
    {"Great Anesthesia", Motif::Sleep, Scheme::Arcane},
    {"Invisibility", Motif::Ghost, Scheme::Arcane},
    {"Identify", Motif::Magnifier, Scheme::Arcane},
    {"Magic Armour", Motif::Armour, Scheme::Arcane},
    {"Bless", Motif::Halo, Scheme::Holy},
    {"Cause Critical Wound", Motif::Slash, Scheme::Fire},
    {"Burning Hands", Motif::Hand, Scheme::Fire},
    {"Weakness", Motif::Fist, Scheme::Dark},
    {"Slow Monster", Motif::Hourglass, Scheme::Cold},
    {"Haste", Motif::Hourglass, Scheme::Shock},
    {"Dispel", Motif::Broken, Scheme::Arcane},
    {"Icy Hands", Motif::Hand, Scheme::Cold},
    {"Shocky Hands", Motif::Hand, Scheme::Shock},
    {"Fire Weapon", Motif::Sword, Scheme::Fire},
    {"Ice Weapon", Motif::Sword, Scheme::Cold},
    {"Shock Weapon", Motif::Sword, Scheme::Shock},
    {"Mana Shield", Motif::Diamond, Scheme::Arcane},
    {"Precision", Motif::Crosshair, Scheme::Nature},
    {"Transfer", Motif::Swap, Scheme::Arcane},
    {"Roots", Motif::Roots, Scheme::Nature},
    {"Chain Lightning", Motif::Lightning, Scheme::Arcane},
    {"Create Great Wall", Motif::Wall, Scheme::Cold},
    {"Drain Life", Motif::Fang, Scheme::Blood},
    {"Create Water", Motif::Drop, Scheme::Water},
    {"Land To Mud", Motif::Mud, Scheme::Earth},
    {"Uncurse", Motif::Chain, Scheme::Holy},
    {"Anti-magic", Motif::Broken, Scheme::Dark},
    {"Levitation", Motif::Feather, Scheme::Cold},
    {"Blindness", Motif::Eye, Scheme::Dark},
    {"Lightning Bolt", Motif::Lightning, Scheme::Cold},
    {"Flame Wave", Motif::Wave, Scheme::Fire},
    {"Frozen Legs", Motif::Boot, Scheme::Cold},
    {"Heatburst", Motif::Burst, Scheme::Fire},
    {"Heroism", Motif::Banner, Scheme::Holy},
    {"Self-Teleportation", Motif::Blink, Scheme::Mind},
    {"Recharge Wand", Motif::Wand, Scheme::Arcane},
    {"Detect Invisible", Motif::Eye, Scheme::Arcane},
    {"Injurious Touch", Motif::Hand, Scheme::Dark},
    {"Mass Heal", Motif::Cross, Scheme::Water},
    {"Clear Mind", Motif::Mind, Scheme::Holy},
    {"Cure Disease", Motif::Vial, Scheme::Nature},
    {"Charm", Motif::Heart, Scheme::Mind},
    {"Teleportation", Motif::Swap, Scheme::Mind},
    {"Mass Cure", Motif::Ankh, Scheme::Water},
    {"Mass Dispel", Motif::Broken, Scheme::Holy},
    {"Sleep", Motif::Sleep, Scheme::Mind},
    {"Necromancy", Motif::Skull, Scheme::Poison},
    {"Blind Rage", Motif::Rage, Scheme::Blood},
    {"Mass Confusion", Motif::Spiral, Scheme::Arcane},
    {"Summon Major Animal", Motif::Paw, Scheme::Earth},
    {"Gate Travel", Motif::Gate, Scheme::Arcane},
    {"Enchant Weapon", Motif::Sword, Scheme::Arcane},
    {"Blizzard", Motif::Snowflake, Scheme::Water},
    {"Diabolic Afterlife", Motif::Demon, Scheme::Dark},
    {"Mass Wound", Motif::Slash, Scheme::Arcane},
    {"Hallucination", Motif::Mask, Scheme::Mind},
    {"Death", Motif::Skull, Scheme::Blood},
    {"Mass Haemophilia", Motif::Drop, Scheme::Poison},
    {"Ball Lightning", Motif::Ball, Scheme::Arcane},
    {"Mass Blink", Motif::Blink, Scheme::Water},
    {"Create Great Fire", Motif::Flame, Scheme::Shock},
    {"Create Great Web", Motif::Web, Scheme::Dark},
    {"Reality Ripple", Motif::Wave, Scheme::Arcane},
    {"Duplicate Item", Motif::Copy, Scheme::Arcane},
    {"Enchant Item", Motif::Gem, Scheme::Arcane},
    {"Imprison", Motif::Cage, Scheme::Arcane},
    {"Bloodbath", Motif::Fang, Scheme::Dark},
    {"Finger Of Death", Motif::Hand, Scheme::Poison},
    {"Repel Undead", Motif::Ankh, Scheme::Fire},
    {"Boulder", Motif::Boulder, Scheme::Earth},
    {"Angled Cold Ball", Motif::Bolt, Scheme::Water},
    {"Slime Breath", Motif::Cloud, Scheme::Nature},
    {"Summon Nocym", Motif::Demon, Scheme::Arcane},
    {"Light", Motif::Sun, Scheme::Shock},
    {"Flare", Motif::Stars, Scheme::Fire},
    {"Greater Flare", Motif::Burst, Scheme::Holy},
    {"Summon Golem", Motif::Golem, Scheme::Earth},
    {"Blur Vision", Motif::Eye, Scheme::Mind},
    {"Summon Behemoth", Motif::Beast, Scheme::Earth},
    {"Prismatic Spray", Motif::Prism, Scheme::Arcane},
    {"Aural Perception", Motif::Ear, Scheme::Arcane},
    {"Divine Light", Motif::Sun, Scheme::Holy},
    {"Sea Of Flames", Motif::Wave, Scheme::Shock},
    {"Rage", Motif::Rage, Scheme::Fire},
    {"Tiredness", Motif::Sleep, Scheme::Dark},
    {"Rejuvenation", Motif::Leaf, Scheme::Holy},
    {"Petrify", Motif::Stone, Scheme::Earth},
    {"Spore Bolt", Motif::Spore, Scheme::Poison},
    {"Dimension Travel", Motif::Gate, Scheme::Dark},
};

// Linear search over the table; returns the first match, or null when the name is absent.
const SpellArt* findSpell(const std::string& name) {
    for (const SpellArt& s : kSpells)
        if (name == s.name) return &s;
    return nullptr;
}

Image iconFor(Motif m, Scheme sc) {
    // Motifs are drawn on a separate layer so that outline traces only the motif and not the card
    // behind it.
    Image t(32, 32);
    const Colors c = colorsOf(sc);
    // The card: a rounded square, lighter at the top, with a thin light rim.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The four corner pixels are never set, which rounds the card.
            const bool corner = (x == 0 || x == 31) && (y == 0 || y == 31);
            if (corner) continue;
            // Gradient weight = distance from (15.5, 10) over 30, plus y/64, capped at 1: pixel
            // (15, 10) gets about 0.16, and (0, 30) gets 25.3/30 + 0.47 → 1, pure cardBottom.
            const float d = std::hypot(float(x) - 15.5f, float(y) - 10.0f) / 30.0f;
            t.set(x, y, mix(c.cardTop, c.cardBottom, std::min(1.0f, d + float(y) / 64.0f)));
        }
    Image fg(32, 32);
    drawMotif(fg, m, c);
    // Outlines across the whole layer; the canvas edge counts as empty, so a motif touching it
    // gets no outline beyond it.
    outline(fg, 0, 0, 32, 32, kInk);
    t.blit(fg, 0, 0, true);
    // The rim is drawn last, over card and motif; i runs over 1..30 so the corners stay unset.
    for (int i = 1; i < 31; ++i) {
        t.set(i, 0, mix(c.cardTop, rgb(0xffffff), 0.25f));
        t.set(0, i, mix(c.cardTop, rgb(0xffffff), 0.15f));
        t.set(i, 31, mix(c.cardBottom, kInk, 0.5f));
        t.set(31, i, mix(c.cardBottom, kInk, 0.5f));
    }
    return t;
}

// Places the spell table gives for some icons; the rest fill the grid around them.
struct FixedPlace {
    // Spell name plus its pixel position on the legacy atlas.
    const char* spell;
    int x, y;
};
// Several entries share (0, 0), outside the grid, so those spells claim no grid cell.
const FixedPlace kFixed[] = {
    {"Fire Dart", 2016, 96},     {"Fire Shield", 2048, 320},  {"Fire Wall", 2176, 224},        {"Fireball", 2048, 288},
    {"Inferno", 2208, 320},      {"Create Ice", 2048, 256},   {"Confuse Monster", 2144, 288},  {"Summon Minor Animal", 2144, 128},
    {"Fire Storm", 2272, 288},   {"Create Food", 2176, 320},  {"Heal Minor Wounds", 2144, 160}, {"Cure Bleeding", 2016, 192},
    {"Weaken Poison", 2208, 192}, {"Paralysis", 2080, 256},   {"Burning Hands", 2272, 192},    {"Dispel", 2336, 160},
    {"Fire Weapon", 2304, 160},  {"Recharge Wand", 0, 0},     {"Mass Heal", 2048, 416},        {"Gate Travel", 2304, 288},
    {"Enchant Weapon", 0, 0},    {"Diabolic Afterlife", 1888, 96}, {"Duplicate Item", 0, 0},   {"Enchant Item", 0, 0},
    {"Boulder", 1888, 480},      {"Slime Breath", 0, 0},      {"Light", 2112, 224},            {"Summon Behemoth", 2080, 128},
    {"Rage", 0, 0},              {"Tiredness", 0, 0},         {"Rejuvenation", 0, 0},          {"Petrify", 0, 0},
    {"Dimension Travel", 0, 0},
};
// Spells placed on a separate sheet, in one row at x = 32·i and y = 0.
const char* kSecondSheet[] = {"Spore Bolt", "Create Wall", "Create Great Wall", "Death"};

}  // namespace

// The icon grid on the legacy atlas: columns x = 1888..2336, rows y = 96..480 (32 apart).
// The 36 x 36 icon frame at (1934, 366) lies inside it, so the four cells it touches
// stay empty.
const std::vector<SpellIconPlace>& spellIconPlaces() {
    // A function-local static, built once on first call and returned by reference afterwards.
    static const std::vector<SpellIconPlace> places = [] {
        std::vector<SpellIconPlace> v;
        std::set<std::pair<int, int>> used;
        // Fixed cells are reserved before any free cell is assigned, so no free spell can land on
        // them.
        for (const FixedPlace& f : kFixed) used.insert({f.x, f.y});
        // The frame covers x 1934..1969 and y 366..401, which touches columns 1920 and 1952 and
        // rows 352 and 384.
        for (int x : {1920, 1952})
            for (int y : {352, 384}) used.insert({x, y});
        // cell persists between calls, so each search resumes after the last cell handed out.
        int cell = 0;
        auto nextFree = [&]() {
            for (;; ++cell) {
                // 15 columns per row: cell 16 gives x = 1888 + 32 = 1920 and y = 96 + 32 = 128.
                const int x = 1888 + (cell % 15) * 32, y = 96 + (cell / 15) * 32;
                // Throws once the search passes the last row (cell 195 gives y = 512).
                if (y > 480) throw std::runtime_error("the spell icon grid is full");
                if (!used.count({x, y})) {
                    used.insert({x, y});
                    return std::pair<int, int>{x, y};
                }
            }
        };
        // Free cells go out in the table's order, so inserting or reordering an unfixed spell
        // moves every unfixed spell after it.
        for (const SpellArt& s : kSpells) {
            bool placed = false;
            // The second-sheet check comes first, and `placed` then stops a later kFixed entry for
            // the same spell from adding a second place.
            for (std::size_t i = 0; i < std::size(kSecondSheet); ++i)
                if (std::string(s.name) == kSecondSheet[i]) {
                    v.push_back({s.name, int(i) * 32, 0, true});
                    placed = true;
                }
            for (const FixedPlace& f : kFixed)
                if (!placed && std::string(s.name) == f.spell) {
                    v.push_back({s.name, f.x, f.y, false});
                    placed = true;
                }
            if (!placed) {
                // Structured binding takes the next unreserved cell in row-major order.
                const auto [x, y] = nextFree();
                v.push_back({s.name, x, y, false});
            }
        }
        return v;
    }();
    return places;
}

Image spellIcon(const std::string& name) {
    const SpellArt* s = findSpell(name);
    // Unknown names throw rather than returning an empty image.
    if (!s) throw std::runtime_error("no icon for the spell " + name);
    return iconFor(s->motif, s->scheme);
}

// The icon shared by the spells whose place is (0, 0) on the atlas: a plain rune.
Image genericSpellIcon() { return iconFor(Motif::Rune, Scheme::Arcane); }

void drawSpellIcons(Output& out) {
    Sheet& s = out.sheet("SpellIcons");
    for (const SpellArt& sp : kSpells) {
        std::string frame;
        // Frame names keep only letters and digits, so "Self-Teleportation" becomes
        // "SelfTeleportation"; two names differing only in other characters would collide and make
        // Sheet::add throw.
        for (const char* c = sp.name; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) frame += *c;
        s.add(frame, iconFor(sp.motif, sp.scheme));
    }
    // The generic rune comes after every spell, as the sheet's last frame.
    s.add("Generic", genericSpellIcon());
}

}  // namespace art
