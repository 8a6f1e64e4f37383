// Animals and monsters, seen from the side or the front, in two poses each.
#include <cmath>

#include "Figure.h"

namespace art {
namespace {

using namespace pal;

PaintOpts dome(int base = 2, int depth = 3) { return {Style::Dome, base, 1.0f, depth}; }
PaintOpts bevel(int base = 2) { return {Style::Bevel, base, 1.0f}; }

// ---- four-legged beasts (facing right; the game mirrors them) -----------------

struct Beast {
    // Shape parameters read by drawBeast; the defaults give the wolf's build, and drawCreatures
    // copies this struct and tweaks it for each animal.
    Ramp fur = kGrey;
    Ramp belly = kGrey;
    float length = 9.0f;   // body half-length
    float girth = 5.0f;    // body half-height
    // legLen sets how high the body rides. drawBeast puts the body centre at ground - legLen -
    // girth*0.8, and each leg runs from inside the body down to the ground.
    float legLen = 6.0f;
    // legW is the capsule radius of every leg, so a leg is about twice this wide.
    float legW = 1.3f;
    // headSize is the head's horizontal radius. The vertical radius is 0.9 of it, and the muzzle
    // capsule's radius is half of it.
    float headSize = 4.0f;
    float snout = 3.5f;    // how far the muzzle reaches
    // drawBeast tests each code with an equality check, so a value outside the listed codes draws
    // no ears; tail codes work the same way.
    int ears = 1;          // 0 none, 1 pointed, 2 round, 3 long (deer)
    int tail = 1;          // 0 none, 1 bushy, 2 thin long, 3 stub
    bool tusks = false;
    bool antlers = false;
    bool horns = false;
    bool hump = false;
    bool spots = false;
    // Colour of the single eye pixel.
    Argb eye = rgb(0x1b1424);
};

// Paints a side-view beast facing right into a w x h image, back to front: shadow, far legs, tail,
// body with belly stripe and spots, near legs, then head, muzzle, mouth and head gear. Later parts
// cover earlier ones. Pose 1 swings the legs, lifts the head a pixel, drops the muzzle tip and
// adds a mouth line.
Image drawBeast(const Beast& b, int pose, int w = 32, int h = 32) {
    Image t(w, h);
    const float ground = float(h) - 2.0f;
    // Example for the default 32 x 32 wolf: ground = 30, cx = 15 and cy = 30 - 6 - 5*0.8 = 20. The
    // body ellipse spans rows 15..25, and the legs fill the rows below it.
    const float cx = float(w) / 2.0f - 1.0f, cy = ground - b.legLen - b.girth * 0.8f;
    // In pose 1 each foot is offset by 2 pixels. The far and near leg at the same end take
    // opposite signs, so each pair scissors.
    const float stride = pose == 1 ? 2.0f : 0.0f;
    groundShadow(t, cx, ground, b.length + 3.0f, 2.3f);
    // Far legs first, in shade.
    const Ramp& fur = b.fur;
    // A leg is a capsule from 0.4*girth below the body centre to half a pixel above the ground,
    // plus a shade-0 dot on the ground row. Far legs pass base 1 instead of 2 to dome.
    auto leg = [&](float x, float dx, bool far) {
        paint(t, capsuleMask(x, cy + b.girth * 0.4f, x + dx, ground - 0.5f, b.legW), fur, dome(far ? 1 : 2, 1));
        dot(t, int(x + dx), int(ground), shade(fur, 0));
    };
    // Far legs sit one pixel right of the near legs. For the wolf they stand at x 10.6 and 21.4,
    // against 9.6 and 20.4 for the near pair.
    leg(cx - b.length * 0.6f + 1.0f, -stride, true);
    leg(cx + b.length * 0.6f + 1.0f, stride, true);
    // Every tail style hangs from the rear end of the body at cx - length. The bushy one droops 3
    // pixels, and its tip rises by stride in pose 1.
    if (b.tail == 1) paint(t, capsuleMask(cx - b.length, cy - 1, cx - b.length - 4, cy + 3 - stride, 2.0f), fur, dome(2, 1));
    // The thin tail is ten dots trailing back one pixel apart. They follow a sine wave of
    // amplitude 2 whose phase shifts by stride in pose 1.
    if (b.tail == 2)
        for (int i = 0; i < 10; ++i)
            dot(t, int(cx - b.length - float(i)), int(cy + 1 + std::sin(float(i) * 0.6f + stride) * 2.0f), shade(kPink, 2));
    if (b.tail == 3) paint(t, ellipseMask(cx - b.length, cy - 1, 1.5f, 1.5f), fur, dome(2, 1));
    // Body.
    Mask body = ellipseMask(cx, cy, b.length, b.girth);
    // The hump is a second ellipse, half the body's length, set forward of and above the centre.
    // It is merged into the body mask so the two shade as one shape.
    if (b.hump) body = unite(body, ellipseMask(cx + b.length * 0.35f, cy - b.girth * 0.6f, b.length * 0.5f, b.girth * 0.7f));
    paint(t, body, fur, dome(2, int(b.girth)));
    // The belly stripe recolours one row, 0.75*girth below the centre, across the middle
    // 1.2*length. Only pixels the body already painted are changed. For the wolf that is row 23, x
    // 9..19.
    for (int x = int(cx - b.length * 0.6f); x < int(cx + b.length * 0.6f); ++x) {
        const int y = int(cy + b.girth * 0.75f);
        if (alphaOf(t.get(x, y))) t.set(x, y, shade(b.belly, 3));
    }
    // Spots are four ellipses 4 pixels apart, starting half the body length behind the centre and
    // alternating between two heights 2 pixels apart.
    if (b.spots)
        for (int k = 0; k < 4; ++k) paint(t, ellipseMask(cx - b.length * 0.5f + k * 4.0f, cy - 1.0f + (k % 2) * 2.0f, 2.0f, 1.5f), kBlack, dome(2, 1));
    // Near legs are painted after the body so they overlap it, with strides opposite to the far
    // legs.
    leg(cx - b.length * 0.6f, stride, false);
    leg(cx + b.length * 0.6f, -stride, false);
    // Head and muzzle.
    const float hx = cx + b.length * 0.95f, hy = cy - b.girth * 0.7f - (pose == 1 ? 1.0f : 0.0f);
    paint(t, ellipseMask(hx, hy, b.headSize, b.headSize * 0.9f), fur, dome(2, 2));
    // The muzzle is a capsule in the belly colour reaching snout + 1.5 pixels ahead of the head
    // centre. Its tip drops 0.8 in pose 1.
    paint(t, capsuleMask(hx + 1, hy + 0.8f, hx + b.snout + 1.5f, hy + 1.2f + (pose == 1 ? 0.8f : 0.0f), b.headSize * 0.5f), b.belly, dome(3, 1));
    dot(t, int(hx + b.snout + 2.0f), int(hy + 0.6f), kInk);  // nose
    // Pose 1 adds a mouth line running from below the head centre to near the muzzle tip.
    if (pose == 1) line(t, int(hx + 1.5f), int(hy + 2.5f), int(hx + b.snout + 1.0f), int(hy + 2.8f), shade(kBlood, 2));
    dot(t, int(hx + 0.8f), int(hy - 1.0f), b.eye);
    // Ear code 1 is a triangle reaching headSize + 3 above the head centre. Code 2 is a small
    // round ear on top, and code 3 is a long flat ear set back from the head centre.
    if (b.ears == 1) paint(t, polyMask({{hx - 2.5f, hy - 1.5f}, {hx - 1.0f, hy - b.headSize - 3.0f}, {hx + 0.5f, hy - 2.0f}}), fur, bevel(2));
    if (b.ears == 2) paint(t, ellipseMask(hx - 1.5f, hy - b.headSize + 0.5f, 1.6f, 1.6f), fur, dome(2, 1));
    if (b.ears == 3) paint(t, ellipseMask(hx - 2.5f, hy - 2.5f, 2.5f, 1.2f), fur, dome(2, 1));
    // Two tusk pixels, one row apart, at x = hx + snout.
    if (b.tusks) {
        dot(t, int(hx + b.snout), int(hy + 2.0f), shade(kBone, 4));
        dot(t, int(hx + b.snout), int(hy + 1.0f), shade(kBone, 4));
    }
    // The antlers are a beam rising back and up 7 pixels from the brow, with two tines branching
    // off it. All offsets are fixed and do not scale with headSize.
    if (b.antlers) {
        line(t, int(hx - 1), int(hy - 3), int(hx - 3), int(hy - 10), shade(kBone, 2));
        line(t, int(hx - 2), int(hy - 7), int(hx + 1), int(hy - 10), shade(kBone, 2));
        line(t, int(hx - 3), int(hy - 9), int(hx - 6), int(hy - 11), shade(kBone, 2));
    }
    // Two short horns rise from the top of the head, one leaning back and one forward.
    if (b.horns) {
        line(t, int(hx - 1), int(hy - 3), int(hx - 3), int(hy - 6), shade(kBone, 3));
        line(t, int(hx + 1), int(hy - 3), int(hx + 2), int(hy - 6), shade(kBone, 3));
    }
    finish(t);
    return t;
}

// ---- other shapes --------------------------------------------------------------

Image bat(int pose) {
    // Draws two mirrored six-point wings first, then the body over their roots, then ears, two eye
    // pixels and two fang pixels.
    Image t(32, 32);
    groundShadow(t, 16, 29, 6, 1.5f, 60);
    // In pose 1 the wing tips rise 5 pixels and the outer trailing points 1.5.
    const float lift = pose == 1 ? -5.0f : 0.0f;
    // The side multiplier mirrors x about column 16, so one point list serves both wings.
    for (int side : {-1, 1})
        paint(t, polyMask({{16.0f + side * 2, 14}, {16.0f + side * 13, 9 + lift}, {16.0f + side * 12, 17 + lift * 0.3f}, {16.0f + side * 9, 15},
                           {16.0f + side * 7, 19}, {16.0f + side * 4, 17}}),
              kDark, bevel(2));
    paint(t, ellipseMask(16, 15, 3.5f, 4.5f), kLeather, dome(1, 2));
    paint(t, polyMask({{13, 12}, {14, 7}, {15.5f, 11}}), kLeather, bevel(1));
    paint(t, polyMask({{19, 12}, {18, 7}, {16.5f, 11}}), kLeather, bevel(1));
    dot(t, 14, 13, rgb(0xff4040));
    dot(t, 17, 13, rgb(0xff4040));
    dot(t, 15, 16, shade(kBone, 4));
    dot(t, 17, 16, shade(kBone, 4));
    finish(t);
    return t;
}

// Draws a coiled body from two stacked ellipses with a row of scale dots, then a neck capsule
// rising from the coil to the head. Pose 1 sways the neck, hood and head 3 pixels right.
Image snake(const Ramp& r, int pose, bool cobra) {
    Image t(32, 32);
    groundShadow(t, 16, 27, 11, 2.5f);
    // A coiled body: overlapping rings, then the neck rising to the head.
    paint(t, ellipseMask(15, 25, 10, 4), r, dome(2, 3));
    paint(t, ellipseMask(16, 22, 7, 3), r, dome(2, 2));
    for (int x = 7; x < 25; x += 3) dot(t, x, 25, shade(r, 4));
    const float sway = pose == 1 ? 3.0f : 0.0f;
    paint(t, capsuleMask(17, 21, 19 + sway, 11, 2.2f), r, dome(2, 2));
    // The cobra hood is an ellipse centred just below the head, painted before the head so the
    // head sits on it.
    if (cobra) paint(t, ellipseMask(19 + sway, 12, 4.5f, 4), r, dome(2, 2));
    paint(t, ellipseMask(20 + sway, 9, 3.2f, 2.5f), r, dome(3, 2));
    dot(t, int(21 + sway), 8, shade(kOchre, 4));
    // The tongue is a short line ahead of the snout. The bool (pose == 1) adds 1 to its end row.
    line(t, int(23 + sway), 10, int(25 + sway), 10 + (pose == 1), shade(kRed, 3));
    finish(t);
    return t;
}

// Draws an eight-legged spider scaled by scale inside a w x h image, legs first so the body and
// head cover the hips. cy = h - 11*scale, so the 32 x 32 spider has cy = 21 and the 64 x 32 one at
// scale 1.7 has cy = 13.3.
Image spider(const Ramp& r, int pose, float scale, int w, int h) {
    Image t(w, h);
    const float cx = float(w) / 2.0f, cy = float(h) - 11.0f * scale;
    groundShadow(t, cx, float(h) - 3.0f, 12.0f * scale, 2.5f * scale);
    for (int side : {-1, 1})
        for (int k = 0; k < 4; ++k) {
            // Leg angles for k = 0..3 are -0.7, -0.25, 0.2 and 0.65 radians. In pose 1 the odd
            // legs (k = 1 and 3) turn a further 0.15.
            const float a = -0.7f + float(k) * 0.45f + (pose == 1 && k % 2 ? 0.15f : 0.0f);
            // Each knee lies 4 + 6*cos(a) out and 3 + 4*sin(-a) up, times scale. At scale 1, leg k
            // = 0 has its knee about 8.6 out and 5.6 up, and leg k = 3 about 8.8 out and 0.6 up.
            const float kx = cx + side * (4.0f + std::cos(a) * 6.0f) * scale, ky = cy - (3.0f + std::sin(-a) * 4.0f) * scale;
            // Feet spread from 9 out, 1.5 further per leg, on the row 3 above the bottom edge. In
            // pose 1 the odd legs lift 2 pixels, alternating with the even ones.
            const float fx = cx + side * (9.0f + k * 1.5f) * scale, fy = float(h) - 3.0f - (pose == 1 && k % 2 ? 2.0f : 0.0f);
            // Each leg is two capsules, hip to knee and knee to foot, with the hips 2*scale either
            // side of the centre.
            paint(t, capsuleMask(cx + side * 2.0f * scale, cy, kx, ky, 0.9f * scale), r, dome(1, 1));
            paint(t, capsuleMask(kx, ky, fx, fy, 0.8f * scale), r, dome(1, 1));
        }
    // The dome depth is truncated to int, so scale 1.7 gives depth 5 for the abdomen and 3 for the
    // head.
    paint(t, ellipseMask(cx, cy - 2.0f * scale, 6.5f * scale, 5.5f * scale), r, dome(2, int(3 * scale)));  // abdomen
    paint(t, ellipseMask(cx, cy + 3.5f * scale, 4.0f * scale, 3.2f * scale), r, dome(2, int(2 * scale)));  // head
    // A red hourglass and eyes.
    paint(t, polyMask({{cx - 1.5f * scale, cy - 5 * scale}, {cx + 1.5f * scale, cy - 5 * scale}, {cx, cy - 2 * scale}}), kRed, bevel(3));
    paint(t, polyMask({{cx - 1.5f * scale, cy + 1 * scale}, {cx + 1.5f * scale, cy + 1 * scale}, {cx, cy - 2 * scale}}), kRed, bevel(3));
    // i = -1 and 1 place two pairs of eye pixels on the head: an outer pair and a lower inner
    // pair.
    for (int i = -1; i <= 1; i += 2) {
        dot(t, int(cx + i * 1.5f * scale), int(cy + 3.5f * scale), rgb(0xff5040));
        dot(t, int(cx + i * 0.5f * scale), int(cy + 4.5f * scale), rgb(0xff5040));
    }
    finish(t);
    return t;
}

Image slime(const Ramp& r, int pose) {
    Image t(32, 32);
    groundShadow(t, 16, 28.5f, 11, 2.5f);
    const float squash = pose == 1 ? 1.5f : 0.0f;
    const Mask body = unite(ellipseMask(16, 22 + squash * 0.5f, 11 + squash, 7 - squash * 0.5f), ellipseMask(16, 17 + squash, 7, 7 - squash));
    paint(t, body, r, {Style::Dome, 2, 1.2f, 4, false, false, 0.88f});
    // The highlight is painted Style::Flat with base 4, up and left of the body centre.
    paint(t, ellipseMask(12, 15 + squash, 2.0f, 1.5f), kWhite, {Style::Flat, 4, 1.0f, 1, false, false, 0.8f});
    for (int side : {-1, 1}) {
        paint(t, ellipseMask(16 + side * 3.0f, 20 + squash, 1.6f, 2.0f), kBlack, dome(1, 1));
        dot(t, int(16 + side * 3.0f) - 1, int(19 + squash), shade(kWhite, 4));
    }
    // Three speckles at x 10, 16 and 22, the middle one a row lower.
    for (int k = 0; k < 3; ++k) dot(t, 10 + k * 6, 24 + k % 2, shade(r, 4));
    finish(t);
    return t;
}

// Builds the body from a head circle and a rectangle, with four round lobes along the hem; pose 1
// lifts everything 2 pixels. With wraith true it adds a kBlack hood ring, lit eye pixels and no
// mouth, and passes 0.9 instead of 0.7 in the last PaintOpts field.
Image ghost(const Ramp& r, int pose, bool wraith) {
    Image t(32, 32);
    const float bob = pose == 1 ? -2.0f : 0.0f;
    groundShadow(t, 16, 29, 7, 1.8f, 50);
    Mask body = unite(ellipseMask(16, 11 + bob, 7, 7), rectMask(9, 11 + int(bob), 15, 11));
    // The lobes sit at x 10.5, 14.2, 17.9 and 21.6. (i + pose) % 2 drops every other lobe by 2
    // pixels, and pose 1 swaps which ones, so the hem ripples between poses.
    for (int i = 0; i < 4; ++i) body = unite(body, ellipseMask(10.5f + i * 3.7f, 22 + bob + ((i + pose) % 2) * 2.0f, 2.0f, 3.0f));
    paint(t, body, r, {Style::Dome, 3, 1.0f, 4, false, false, wraith ? 0.9f : 0.7f});
    // The hood is a radius-8 circle minus a smaller circle set 2 pixels lower, leaving a ring that
    // is thickest at the top.
    if (wraith) paint(t, subtract(ellipseMask(16, 11 + bob, 8, 8), ellipseMask(16, 13 + bob, 5, 5.5f)), kBlack, dome(2, 2));
    // paintFlat fills the eyes, and the plain ghost's mouth, with kVoid.
    for (int side : {-1, 1}) paintFlat(t, ellipseMask(16 + side * 2.6f, 11 + bob, 1.3f, 2.0f), kVoid);
    if (!wraith) paintFlat(t, ellipseMask(16, 16 + bob, 1.5f, 2.0f), kVoid);
    else
        for (int side : {-1, 1}) dot(t, int(16 + side * 2.6f), int(11 + bob), rgb(0x80ffb0));
    finish(t);
    return t;
}

// Builds a soft glow pixel by pixel, then paints a small flat core; this drawer calls neither
// groundShadow nor finish. Glow alpha is (1 - d/11)^1.6 * 220: 220 at the centre, about 72 at d =
// 5.5 and nothing from d = 11 outward.
Image wisp(int pose) {
    Image t(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Any nonzero pose moves the glow centre from row 15 up to 13.5. The core moves by the
            // same 1.5, so the two stay centred.
            const float d = std::hypot(float(x) - 16.0f, float(y) - 15.0f + (pose ? 1.5f : 0.0f));
            if (d < 11.0f) t.blend(x, y, argb(int(std::pow(1.0f - d / 11.0f, 1.6f) * 220), 170, 230, 255));
        }
    paint(t, ellipseMask(16, 15.0f - (pose ? 1.5f : 0.0f), 3, 3), kIce, {Style::Flat, 4});
    return t;
}

// Kind 0 draws a flame polygon with a flat inner flame, kind 1 a wave of two ellipses, and any
// other value a whirl of rings. All kinds share the shadow and a pair of eye pixels. In pose 1,
// sway = 1.5 moves the two flame tips in opposite directions, leans the wave crest and staggers
// the rings.
Image elemental(const Ramp& r, int pose, int kind) {
    Image t(32, 32);
    groundShadow(t, 16, 29, 8, 2);
    const float sway = pose == 1 ? 1.5f : 0.0f;
    if (kind == 0) {  // fire: a tall flickering flame with a face
        paint(t, polyMask({{7, 28}, {25, 28}, {24, 17}, {20 + sway, 3}, {18, 10}, {15 - sway, 1}, {12, 11}, {8, 16}}), r, dome(3, 4));
        // The inner flame is a smaller polygon painted flat over the first.
        paint(t, polyMask({{11, 28}, {21, 28}, {20, 19}, {16 + sway, 9}, {12, 19}}), r, {Style::Flat, 4});
    } else if (kind == 1) {  // water: a rising wave
        paint(t, unite(ellipseMask(16, 23, 10, 6), ellipseMask(16 + sway, 13, 6, 9)), r, {Style::Dome, 2, 1.0f, 4, false, false, 0.9f});
        for (int k = 0; k < 4; ++k) dot(t, 11 + k * 3, 22 - k % 2, shade(r, 4));
    } else {  // air: a whirl
        // Five rings are stacked from row 26 up to row 6, widening from radius 3 to 9.4. Odd rings
        // shift by +sway and even rings by -sway.
        for (int k = 0; k < 5; ++k) paint(t, ellipseMask(16 + (k % 2 ? sway : -sway), 26 - k * 5, 3.0f + k * 1.6f, 2.2f), r, dome(3, 1));
    }
    // The eyes sit at 16 ± 2, shifted by sway, on row 17. Fire uses kFire; the other kinds use
    // kBlue.
    for (int side : {-1, 1}) dot(t, int(16 + side * 2.0f + sway), 17, kind == 0 ? shade(kFire, 0) : shade(kBlue, 0));
    finish(t);
    return t;
}

// Five wavy tentacles of eight dots hang below, then come the orb, white, iris and pupil. pose is
// used as a number: pose 1 raises the orb a pixel, moves the iris a pixel right and shifts the
// tentacle phase by 1.5.
Image floatingEye(int pose) {
    Image t(32, 32);
    groundShadow(t, 16, 29, 7, 2, 60);
    for (int k = 0; k < 5; ++k) {
        const float x = 10.0f + k * 3.0f;
        // Each tentacle starts at row 20 and wiggles ±1.5 around its column (10, 13, 16, 19 or
        // 22). The phase offset k keeps neighbouring tentacles out of step.
        for (int i = 0; i < 8; ++i) dot(t, int(x + std::sin(float(i) * 0.8f + k + pose * 1.5f) * 1.5f), 20 + i, shade(kPink, 2));
    }
    paint(t, ellipseMask(16, 14 - pose, 9, 8.5f), kPink, dome(2, 4));
    paint(t, ellipseMask(16, 14 - pose, 5, 4.5f), kWhite, dome(3, 2));
    paint(t, ellipseMask(16 + pose, 14 - pose, 2.5f, 3.0f), kRed, dome(2, 1));
    dot(t, 16 + pose, 14 - pose, kVoid);
    dot(t, 15 + pose, 13 - pose, shade(kWhite, 4));
    finish(t);
    return t;
}

// Draws a chest body, a lid raised open pixels above it, a kVoid mouth gap with teeth on both
// jaws, a tongue and two eye pixels on the lid. open is 3 at rest and 6 in pose 1, so the lid's
// top row moves from 10 to 7.
Image mimic(int pose) {
    Image t(32, 32);
    groundShadow(t, 16, 28, 13, 3);
    paint(t, rectMask(5, 17, 22, 11), kWood, bevel(2));
    const float open = pose == 1 ? 6.0f : 3.0f;
    paint(t, rectMask(5, int(17 - open - 4), 22, 5), kWood, bevel(3));
    // The gap starts at row 18 - open and is open rows tall: rows 15..17 at rest, 12..17 in pose
    // 1.
    fillRect(t, 6, int(17 - open + 1), 20, int(open), kVoid);
    // Teeth every 3 pixels from x 7: upper ones on the gap's top row, lower ones on row 16.
    for (int x = 7; x < 25; x += 3) {
        dot(t, x, int(17 - open + 1), shade(kBone, 4));
        dot(t, x + 1, 16, shade(kBone, 4));
    }
    // The tongue runs down and right, its tip 0.3*open lower, so it hangs further in pose 1.
    paint(t, capsuleMask(16, 16, 20, 20 + open * 0.3f, 1.4f), kPink, dome(2, 1));
    dot(t, 10, int(17 - open - 2), rgb(0xffd040));
    dot(t, 21, int(17 - open - 2), rgb(0xffd040));
    finish(t);
    return t;
}

// Draws three legs per side as lines, then for a scorpion the curled tail, sting and claws. The
// shell ellipse, split line, head, eyes and a shine pixel come last, and the shell hides the
// tail's base. A nonzero pose stretches the middle pair of legs a pixel and shifts the tail and
// claws.
Image beetle(const Ramp& r, int pose, bool scorpion) {
    Image t(32, 32);
    groundShadow(t, 16, 28, 11, 2.5f);
    for (int k = 0; k < 3; ++k)
        for (int side : {-1, 1})
            line(t, int(16 + side * 4), 20 + k * 2, int(16 + side * (10 + (pose && k == 1 ? 1 : 0))), 24 + k * 2, shade(kBlack, 1));
    if (scorpion) {
        for (int i = 0; i < 6; ++i) {
            // Tail segments follow an arc with a running from 0 to 2.6 radians. Segment 0 is at
            // (16, 17) and segment 5 near (19.6, 7.7), each one pixel further right in pose 1.
            const float a = float(i) / 5.0f * 2.6f;
            paint(t, ellipseMask(16 + std::sin(a) * 7.0f + (pose ? 1 : 0), 17 - (1 - std::cos(a)) * 5.0f, 2.2f, 2.0f), r, dome(2, 1));
        }
        paint(t, polyMask({{22, 6}, {25, 5}, {24, 9}}), kRed, bevel(3));
        // The claws sit 8 pixels either side, raised 2 in pose 1.
        for (int side : {-1, 1}) paint(t, ellipseMask(16 + side * 8.0f, 17 - (pose ? 2 : 0), 2.5f, 2.0f), r, dome(2, 1));
    }
    paint(t, ellipseMask(16, 21, 8, 6), r, dome(2, 3));
    line(t, 16, 16, 16, 27, shade(r, 0));
    paint(t, ellipseMask(16, 14.5f, 3.5f, 2.5f), r, dome(1, 1));
    dot(t, 14, 14, rgb(0xff5040));
    dot(t, 18, 14, rgb(0xff5040));
    dot(t, 13, 19, shade(r, 4));
    finish(t);
    return t;
}

// Draws the body, tail triangle, head, beak, eye glint and legs; pose 1 adds a raised wing
// triangle over the body.
Image crow(int pose) {
    Image t(32, 32);
    groundShadow(t, 16, 28, 6, 1.6f);
    paint(t, ellipseMask(15, 21, 6, 4.5f), kBlack, dome(2, 2));
    paint(t, polyMask({{9, 20}, {3, 23}, {9, 24}}), kBlack, bevel(2));
    if (pose == 1) paint(t, polyMask({{13, 19}, {8, 9}, {19, 17}}), kBlack, bevel(3));
    paint(t, ellipseMask(21, 16, 3.5f, 3.2f), kBlack, dome(2, 2));
    paint(t, polyMask({{23.5f, 15}, {28, 16.5f}, {23.5f, 18}}), kOchre, bevel(3));
    dot(t, 22, 15, shade(kWhite, 4));
    line(t, 14, 25, 14, 28, shade(kOchre, 2));
    line(t, 17, 25, 17, 28, shade(kOchre, 2));
    finish(t);
    return t;
}

// jump = -3 in pose 1 lifts the body and eyes 3 pixels and the back legs 0.9, while the shadow
// stays on the ground.
Image frog(int pose) {
    Image t(32, 32);
    groundShadow(t, 16, 28, 9, 2);
    const float jump = pose == 1 ? -3.0f : 0.0f;
    paint(t, ellipseMask(9, 25 + jump * 0.3f, 3.5f, 2.5f), kGreen, dome(2, 1));
    paint(t, ellipseMask(23, 25 + jump * 0.3f, 3.5f, 2.5f), kGreen, dome(2, 1));
    paint(t, ellipseMask(16, 21 + jump, 8, 6), kGreen, dome(2, 3));
    for (int side : {-1, 1}) {
        paint(t, ellipseMask(16 + side * 4.0f, 15 + jump, 2.5f, 2.5f), kGreen, dome(3, 1));
        dot(t, int(16 + side * 4.0f), int(15 + jump), kVoid);
    }
    line(t, 11, int(22 + jump), 21, int(22 + jump), shade(kGreen, 0));
    finish(t);
    return t;
}

Image dragon(int pose) {
    // A great red dragon filling 64 x 64 (a "Gigantic" body covers 2 x 2 cells).
    Image t(64, 64);
    groundShadow(t, 32, 60, 24, 4);
    const Ramp& r = kSkinDemon;
    // In pose 1, lift raises the wing tips 6 pixels and their outer lower corners 3, and a fire
    // plume is added at the end.
    const float lift = pose == 1 ? -6.0f : 0.0f;
    // Wings behind.
    for (int side : {-1, 1}) {
        paint(t, polyMask({{32.0f + side * 6, 26}, {32.0f + side * 28, 6 + lift}, {32.0f + side * 30, 30 + lift * 0.5f}, {32.0f + side * 22, 26},
                           {32.0f + side * 18, 34}, {32.0f + side * 12, 30}}),
              kRed, bevel(1));
        line(t, int(32 + side * 6), 26, int(32 + side * 28), int(6 + lift), shade(kRed, 4));
    }
    paint(t, capsuleMask(44, 50, 60, 56, 3.5f), r, dome(2, 2));  // tail
    paint(t, polyMask({{58, 53}, {63, 57}, {58, 60}}), r, bevel(2));
    paint(t, ellipseMask(34, 42, 15, 12), r, dome(2, 6));      // body
    paint(t, ellipseMask(30, 46, 9, 7), kOchre, dome(3, 3));   // belly
    // Belly scales are a line every 3 rows from row 40 to row 52.
    for (int y = 40; y < 53; y += 3) line(t, 24, y, 36, y, shade(kOchre, 1));
    for (int side : {-1, 1}) paint(t, capsuleMask(32 + side * 9.0f, 48, 32 + side * 11.0f, 58, 3.5f), r, dome(2, 2));  // legs
    paint(t, capsuleMask(30, 34, 22, 20, 5.0f), r, dome(2, 3));  // neck
    paint(t, ellipseMask(20, 16, 7, 6), r, dome(2, 3));         // head
    paint(t, capsuleMask(16, 19, 9, 21, 3.2f), r, dome(3, 2));  // snout
    for (int side : {-1, 1}) line(t, int(20 + side * 3), 11, int(22 + side * 6), 3, shade(kBone, 3));
    dot(t, 18, 14, rgb(0xffe040));
    dot(t, 19, 14, rgb(0xffe040));
    dot(t, 8, 20, kVoid);
    if (pose == 1) {  // breathing fire
        // Five puffs start at (6, 23) and each moves 1.5 left and 1.8 down, growing as they go.
        for (int k = 0; k < 5; ++k) paint(t, ellipseMask(6.0f - k * 1.5f, 23.0f + k * 1.8f, 2.5f + k * 0.4f, 2.0f + k * 0.3f), kFire, dome(3, 1));
    }
    finish(t);
    return t;
}

// Doubles the figure's central 16 columns by nearest neighbour. Each output pixel (x, y) reads (8
// + x/2, y/2), so source columns 8..23 and all 32 rows fill the 32 x 64 image. Anything drawFigure
// placed outside columns 8..23 is dropped.
Image bigLook(const FigureLook& L, int pose) {
    // A humanoid twice the height of a man (a "Tall" body covers 1 x 2 cells).
    const Image small = drawFigure(L, pose);
    Image t(32, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 32; ++x) t.set(x, y, small.get(8 + x / 2, y / 2));
    return t;
}

// Stacks pose a above pose b in one image twice a's height and adds it to the sheet under name. It
// then registers name_Default and name_Active as rectangles over the top and bottom halves. The
// size is taken from a alone.
void addTwoPoses(Sheet& s, const std::string& name, const Image& a, const Image& b) {
    Image t(a.w, a.h * 2);
    t.blit(a, 0, 0);
    t.blit(b, 0, a.h);
    s.add(name, t);
    s.alias(name + "_Default", name, 0, 0, a.w, a.h);
    s.alias(name + "_Active", name, 0, a.h, a.w, a.h);
}

// Draws pose 0 and pose 1 with the given callable and passes both images to addTwoPoses.
template <class F>
void addBoth(Sheet& s, const std::string& name, F draw) {
    addTwoPoses(s, name, draw(0), draw(1));
}

}  // namespace

// Fills the Animals sheet with beasts and small creatures. The Monsters sheet gets slimes,
// spirits, elementals, humanoid monsters built from partyLook, tall figures via bigLook, and the
// wide and gigantic ones last. The lambdas capture the local looks by reference; that holds
// because addBoth draws both poses before returning.
void drawCreatures(Output& out) {
    Sheet& a = out.sheet("Animals");
    Beast wolf;
    wolf.fur = kGrey;
    wolf.belly = kWhite;
    addBoth(a, "Wolf", [&](int p) { return drawBeast(wolf, p); });
    // dog starts as a copy of wolf, so it keeps every wolf field not reassigned here.
    Beast dog = wolf;
    dog.fur = kLeather;
    dog.belly = kSand;
    dog.ears = 2;
    dog.length = 8;
    addBoth(a, "Dog", [&](int p) { return drawBeast(dog, p); });
    Beast rat;
    rat.fur = kHairBrown;
    rat.belly = kSand;
    rat.length = 6;
    rat.girth = 3.5f;
    rat.legLen = 2.5f;
    rat.legW = 0.9f;
    rat.headSize = 2.8f;
    rat.snout = 2.5f;
    rat.ears = 2;
    rat.tail = 2;
    rat.eye = rgb(0xff3030);
    addBoth(a, "Rat", [&](int p) { return drawBeast(rat, p); });
    Beast bear;
    bear.fur = kHairBrown;
    bear.belly = kLeather;
    bear.length = 10;
    bear.girth = 7;
    bear.legLen = 5;
    bear.legW = 2.3f;
    bear.headSize = 4.5f;
    bear.snout = 2.5f;
    bear.ears = 2;
    bear.tail = 3;
    bear.hump = true;
    addBoth(a, "Bear", [&](int p) { return drawBeast(bear, p); });
    Beast boar;
    boar.fur = kDarkWood;
    boar.belly = kLeather;
    boar.length = 9;
    boar.girth = 6;
    boar.legLen = 4;
    boar.legW = 1.6f;
    boar.snout = 3;
    boar.tusks = true;
    boar.tail = 3;
    boar.hump = true;
    addBoth(a, "Boar", [&](int p) { return drawBeast(boar, p); });
    Beast deer;
    deer.fur = kLeather;
    deer.belly = kSand;
    deer.length = 8;
    deer.girth = 4.5f;
    deer.legLen = 9;
    deer.legW = 1.0f;
    deer.headSize = 3.2f;
    deer.snout = 3.0f;
    deer.ears = 3;
    deer.antlers = true;
    deer.tail = 3;
    addBoth(a, "Deer", [&](int p) { return drawBeast(deer, p); });
    Beast cow;
    cow.fur = kWhite;
    cow.belly = kWhite;
    cow.length = 10;
    cow.girth = 6;
    cow.legLen = 5;
    cow.legW = 1.6f;
    cow.spots = true;
    cow.horns = true;
    cow.ears = 3;
    cow.tail = 2;
    addBoth(a, "Cow", [&](int p) { return drawBeast(cow, p); });
    // cat copies dog, so it keeps dog's kSand belly along with the other fields not reassigned
    // below.
    Beast cat = dog;
    cat.fur = kOchre;
    cat.length = 6;
    cat.girth = 3.5f;
    cat.legLen = 4;
    cat.legW = 0.9f;
    cat.headSize = 3;
    cat.snout = 1.2f;
    cat.ears = 1;
    cat.tail = 1;
    addBoth(a, "Cat", [&](int p) { return drawBeast(cat, p); });
    addBoth(a, "Bat", [](int p) { return bat(p); });
    addBoth(a, "Snake", [](int p) { return snake(kGreen, p, false); });
    addBoth(a, "Cobra", [](int p) { return snake(kOchre, p, true); });
    addBoth(a, "Spider", [](int p) { return spider(kBlack, p, 1.0f, 32, 32); });
    addBoth(a, "Beetle", [](int p) { return beetle(kTeal, p, false); });
    addBoth(a, "Scorpion", [](int p) { return beetle(kBronze, p, true); });
    addBoth(a, "Crow", [](int p) { return crow(p); });
    addBoth(a, "Frog", [](int p) { return frog(p); });

    Sheet& m = out.sheet("Monsters");
    addBoth(m, "GreenSlime", [](int p) { return slime(kSlime, p); });
    addBoth(m, "BlueSlime", [](int p) { return slime(kIce, p); });
    addBoth(m, "RedSlime", [](int p) { return slime(kBlood, p); });
    addBoth(m, "Ghost", [](int p) { return ghost(kWhite, p, false); });
    addBoth(m, "Wraith", [](int p) { return ghost(kDark, p, true); });
    addBoth(m, "Wisp", [](int p) { return wisp(p); });
    addBoth(m, "FireElemental", [](int p) { return elemental(kFire, p, 0); });
    addBoth(m, "WaterElemental", [](int p) { return elemental(kWater, p, 1); });
    addBoth(m, "AirElemental", [](int p) { return elemental(kWhite, p, 2); });
    addBoth(m, "FloatingEye", [](int p) { return floatingEye(p); });
    addBoth(m, "Mimic", [](int p) { return mimic(p); });
    {
        // Race 11 gives demon skin, the demon tail and glowing eyes, and class 10 falls to the
        // generic clothes. Because no hat was chosen, partyLook adds a horned helm coloured like
        // the skin.
        FigureLook imp = partyLook(11, 10, false);
        imp.height = 0.65f;
        imp.wings = Wings::Bat;
        imp.body = Body::Bare;
        imp.weapon = Weapon::Spear;
        addBoth(m, "Imp", [&](int p) { return drawFigure(imp, p); });
        FigureLook demon = partyLook(11, 6, false);
        demon.wings = Wings::Bat;
        demon.width = 1.3f;
        demon.weapon = Weapon::Scythe;
        addBoth(m, "Demon", [&](int p) { return drawFigure(demon, p); });
        FigureLook nocym = partyLook(14, 10, false);
        nocym.skin = kDark;
        nocym.wings = Wings::Bat;
        nocym.body = Body::Bare;
        nocym.eyes = rgb(0xff60ff);
        addBoth(m, "Nocym", [&](int p) { return drawFigure(nocym, p); });
        // Race 10 with class 0 gives the fighter set, and its kite shield is swapped for a round
        // one. The goblin head already kept the fighter's cap off in partyLook.
        FigureLook goblinWar = partyLook(10, 0, false);
        goblinWar.shield = Shield::Round;
        goblinWar.shieldColor = kLeather;
        goblinWar.body = Body::Leather;
        goblinWar.top = kLeather;
        goblinWar.weapon = Weapon::Dagger;
        addBoth(m, "Goblin", [&](int p) { return drawFigure(goblinWar, p); });
        // partyLook already takes the ranger's hood off race 13.
        FigureLook kobold = partyLook(13, 5, false);
        kobold.weapon = Weapon::Spear;
        addBoth(m, "Kobold", [&](int p) { return drawFigure(kobold, p); });
        // The thief's hood is replaced by a band.
        FigureLook bandit = partyLook(0, 3, false);
        bandit.hat = Hat::Band;
        bandit.hatColor = kRed;
        bandit.weapon = Weapon::Sword;
        addBoth(m, "Bandit", [&](int p) { return drawFigure(bandit, p); });
        FigureLook cultist = partyLook(0, 1, false);
        cultist.top = kBlood;
        cultist.hat = Hat::Hood;
        cultist.hatColor = kBlood;
        cultist.weapon = Weapon::Dagger;
        addBoth(m, "Cultist", [&](int p) { return drawFigure(cultist, p); });
    }
    // newRow is called between the one-cell monsters and the tall ones.
    m.newRow();
    {
        // Tall ones: two cells high.
        FigureLook ogre = partyLook(8, 6, false);
        // Troll race with barbarian dress, but with an orc head and tan skin.
        ogre.skin = kSkinTan;
        ogre.head = Head::Orc;
        ogre.weapon = Weapon::Club;
        ogre.hat = Hat::None;
        addBoth(m, "Ogre", [&](int p) { return bigLook(ogre, p); });
        FigureLook troll = partyLook(8, 6, false);
        troll.weapon = Weapon::Club;
        troll.hat = Hat::None;
        addBoth(m, "CaveTroll", [&](int p) { return bigLook(troll, p); });
        FigureLook minotaur = partyLook(0, 6, false);
        minotaur.skin = kDarkWood;
        minotaur.head = Head::Troll;
        minotaur.hat = Hat::HornedHelm;
        minotaur.hatColor = kDarkWood;
        minotaur.weapon = Weapon::Axe;
        minotaur.hairStyle = Hair::None;
        addBoth(m, "Minotaur", [&](int p) { return bigLook(minotaur, p); });
        // Race 3 with the barbarian class, with the axe removed and the build widened to 1.4.
        FigureLook golem = partyLook(3, 6, false);
        golem.weapon = Weapon::None;
        golem.width = 1.4f;
        addBoth(m, "StoneGolem", [&](int p) { return bigLook(golem, p); });
    }
    // Wide and gigantic ones.
    addBoth(m, "GiantSpider", [](int p) {
        // At scale 1.7 in a 64 x 32 image, the body centre is cy = 32 - 18.7 = 13.3. The outermost
        // feet reach (9 + 4.5) * 1.7 ≈ 23 pixels either side of x = 32.
        Image t = spider(kBlack, p, 1.7f, 64, 32);
        return t;
    });
    addBoth(m, "Dragon", [](int p) { return dragon(p); });
    addBoth(m, "Behemoth", [](int p) {
        Beast b;
        b.fur = kSkinTroll;
        b.belly = kStone;
        b.length = 22;
        b.girth = 13;
        b.legLen = 10;
        b.legW = 4;
        b.headSize = 8;
        b.snout = 5;
        b.ears = 0;
        b.horns = true;
        b.tusks = true;
        b.hump = true;
        b.tail = 3;
        b.eye = rgb(0xff4020);
        // At 64 x 64, ground = 62, cy = 62 - 10 - 13*0.8 = 41.6 and cx = 31, which puts the head
        // centre at x = 31 + 22*0.95 = 51.9.
        return drawBeast(b, p, 64, 64);
    });
}

}  // namespace art
