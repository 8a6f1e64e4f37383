// User-interface pieces, the small marks the screens draw, battle markers,
// particle sprites and fog.
#include <cmath>

#include "Art.h"

namespace art {
namespace {

using namespace pal;

// Shorthands that fill PaintOpts in member order: style, base, a factor fixed at 1.0f and, for
// dome, depth. The remaining members keep their defaults.
PaintOpts dome(int base = 2, int depth = 3) { return {Style::Dome, base, 1.0f, depth}; }
PaintOpts bevel(int base = 2) { return {Style::Bevel, base, 1.0f}; }

// Five colours ordered from darkest to brightest; panel and button pick among them by an integer
// level.
const Ramp kPanel{rgb(0x14121c), rgb(0x1e1b28), rgb(0x2a2636), rgb(0x3a3548), rgb(0x524a60)};

// A framed panel of any size: dark stone-blue face, a gold rim, bevelled corners.
Image panel(int w, int h, const Ramp& face, bool gold) {
    Image t(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The level starts at 2 plus the noise term and drops by 0.8 over the height,
            // truncated by int(). With n = 0.3 at y = h / 2, int(1.9) gives level 1.
            const float n = hashf(x, y, 42) * 0.4f;
            t.set(x, y, shade(face, int(2.0f + n - float(y) / float(h) * 0.8f)));
        }
    const Ramp& rim = gold ? kGold : kSteel;
    // Top edge: a dark row, a bright row and a mid row. Bottom edge: mid and dark rim rows, then
    // an ink line as a shadow.
    for (int x = 0; x < w; ++x) {
        t.set(x, 0, shade(rim, 1));
        t.set(x, 1, shade(rim, 4));
        t.set(x, 2, shade(rim, 2));
        t.set(x, h - 3, shade(rim, 2));
        t.set(x, h - 2, shade(rim, 1));
        t.set(x, h - 1, kInk);
    }
    // The side columns are drawn after the rows, so they overwrite the rows at the four corners.
    for (int y = 0; y < h; ++y) {
        t.set(0, y, shade(rim, 1));
        t.set(1, y, shade(rim, 4));
        t.set(2, y, shade(rim, 2));
        t.set(w - 3, y, shade(rim, 2));
        t.set(w - 2, y, shade(rim, 1));
        t.set(w - 1, y, kInk);
    }
    // Corner studs.
    for (int cy : {3, h - 4})
        for (int cx : {3, w - 4}) {
            // Centres sit on the middle of pixel (3, 3) and its mirrors. With radius 2.2 each stud
            // overlaps the inner rim columns.
            paint(t, ellipseMask(float(cx) + 0.5f, float(cy) + 0.5f, 2.2f, 2.2f), rim, dome(3, 1));
        }
    return t;
}

Image button(int w, int h, int state) {
    // 0 normal, 1 hovered, 2 pressed, 3 disabled
    const Ramp& face = state == 3 ? kGrey : state == 1 ? kBlue : kPanel;
    Image t(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Normal, hovered and disabled faces grade from 3.2 at the top towards 1.4. Pressed
            // reverses this, from 1.2 up to 2.4, so the face looks sunken.
            float level = 3.2f - float(y) / float(h) * 1.8f;
            if (state == 2) level = 1.2f + float(y) / float(h) * 1.2f;
            // The fractional part, compared with bayer4, dithers between neighbouring levels.
            // Level 2.3 becomes 3 wherever bayer4(x, y) is below 0.3, and 2 elsewhere.
            t.set(x, y, shade(face, int(level + ((level - std::floor(level)) > bayer4(x, y) ? 1 : 0))));
        }
    const Ramp& rim = state == 3 ? kGrey : kGold;
    for (int x = 0; x < w; ++x) {
        // Pressed swaps the rim shades, dark at top and left and light at bottom and right, which
        // inverts the bevel.
        t.set(x, 0, shade(rim, state == 2 ? 1 : 3));
        t.set(x, h - 1, shade(rim, state == 2 ? 3 : 1));
    }
    for (int y = 0; y < h; ++y) {
        t.set(0, y, shade(rim, state == 2 ? 1 : 3));
        t.set(w - 1, y, shade(rim, state == 2 ? 3 : 1));
    }
    // Clearing the four corner pixels to transparent rounds the corners by one pixel.
    t.set(0, 0, 0);
    t.set(w - 1, 0, 0);
    t.set(0, h - 1, 0);
    t.set(w - 1, h - 1, 0);
    return t;
}

Image arrow16(int dir) {  // 0 up, 1 right, 2 down, 3 left
    Image t(16, 16);
    const std::array<std::array<float, 2>, 3> up = {{{8, 3}, {14, 12}, {2, 12}}};
    std::vector<std::array<float, 2>> pts;
    for (auto p : up) {
        // The up-pointing triangle is rotated a quarter turn per dir step around (8, 8) by (x, y)
        // -> (-y, x). The tip offset (0, -5) becomes (5, 0), i.e. pixel (13, 8), for dir 1,
        // pointing right.
        float x = p[0] - 8, y = p[1] - 8;
        for (int k = 0; k < dir; ++k) {
            const float nx = -y, ny = x;
            x = nx;
            y = ny;
        }
        pts.push_back({x + 8, y + 8});
    }
    paint(t, polyMask(pts), kGold, bevel(3));
    finish(t);
    return t;
}

Image checkbox(bool on, bool radio) {
    Image t(16, 16);
    if (radio) paint(t, ellipseMask(8, 8, 6.5f, 6.5f), kPanel, bevel(1));
    else paint(t, rectMask(2, 2, 12, 12), kPanel, bevel(1));
    if (on) {
        if (radio) paint(t, ellipseMask(8, 8, 3.2f, 3.2f), kGold, dome(3, 2));
        else {
            // The tick is two capsules: a short stroke down to (7, 11) and a long one from there
            // up to (12, 4.5).
            paint(t, capsuleMask(4.5f, 8, 7, 11, 1.1f), kGold, dome(4, 1));
            paint(t, capsuleMask(7, 11, 12, 4.5f, 1.1f), kGold, dome(4, 1));
        }
    }
    finish(t);
    return t;
}

Image closeButton() {
    Image t(16, 16);
    paint(t, rectMask(1, 1, 14, 14), kRed, bevel(2));
    line(t, 4, 4, 11, 11, shade(kWhite, 4));
    line(t, 11, 4, 4, 11, shade(kWhite, 4));
    // Each second pair of lines is offset one pixel from the first, which thickens each diagonal
    // to two pixels.
    line(t, 5, 4, 11, 10, shade(kWhite, 3));
    line(t, 10, 4, 4, 10, shade(kWhite, 3));
    finish(t);
    return t;
}

// Kinds 0 to 9 match the icons array in drawInterface. Any other kind leaves a blank 16x16 image
// that still goes through finish.
Image smallIcon(int kind) {
    Image t(16, 16);
    switch (kind) {
        case 0:  // gold coin
            paint(t, ellipseMask(8, 8, 6, 6), kGold, dome(3, 2));
            paint(t, rectMask(7, 5, 2, 6), kGold, {Style::Flat, 1});
            break;
        case 1:  // heart
            // Two circles form the lobes, and a triangle from y = 7 down to the point (8, 14)
            // closes them.
            paint(t, unite(unite(ellipseMask(5.5f, 6, 3.5f, 3.5f), ellipseMask(10.5f, 6, 3.5f, 3.5f)), polyMask({{2, 7}, {14, 7}, {8, 14}})), kRed, dome(3, 2));
            break;
        case 2:  // mana drop
            paint(t, unite(ellipseMask(8, 10, 4.5f, 4.5f), polyMask({{3.7f, 9}, {12.3f, 9}, {8, 1}})), kBlue, dome(3, 2));
            break;
        case 3:  // food
            paint(t, ellipseMask(8, 9, 6, 5), kBronze, dome(3, 2));
            break;
        case 4:  // hourglass
            paint(t, polyMask({{3, 2}, {13, 2}, {9, 8}, {13, 14}, {3, 14}, {7, 8}}), kSand, bevel(3));
            break;
        case 5:  // sword
            paint(t, capsuleMask(4, 12, 12, 4, 1.0f), kSteel, dome(3, 1));
            line(t, 3, 9, 7, 13, shade(kGold, 3));
            break;
        case 6:  // shield
            paint(t, polyMask({{3, 2}, {13, 2}, {13, 8}, {8, 14}, {3, 8}}), kBlue, bevel(2));
            break;
        case 7:  // skull
            paint(t, unite(ellipseMask(8, 7, 5.5f, 5), rectMask(5, 9, 6, 4)), kBone, dome(3, 2));
            paintFlat(t, ellipseMask(6, 7.5f, 1.4f, 1.4f), kVoid);
            paintFlat(t, ellipseMask(10, 7.5f, 1.4f, 1.4f), kVoid);
            for (int x = 6; x <= 10; x += 2) line(t, x, 11, x, 12, shade(kBone, 0));
            break;
        case 8:  // selection marker (a pointing triangle)
            paint(t, polyMask({{3, 2}, {13, 8}, {3, 14}}), kGold, bevel(3));
            break;
        case 9:  // padlock
            // Subtracting the inner ellipse leaves a ring for the shackle. The body rectangle
            // painted afterwards covers its lower part.
            paint(t, subtract(ellipseMask(8, 6, 4, 4.5f), ellipseMask(8, 6, 2, 2.5f)), kSteel, dome(3, 1));
            paint(t, rectMask(3, 7, 10, 7), kGold, bevel(2));
            break;
        default: break;
    }
    finish(t);
    return t;
}

// ---- battle marks --------------------------------------------------------------------

// A small arrow at the edge of a cell, pointing in a keypad direction (8 up, 6 right...).
Image facingArrow(int d) {
    Image t(32, 32);
    // dx comes from the keypad column (3, 6, 9 right; 1, 4, 7 left) and dy from the row (1, 2, 3
    // down, since y grows downwards). drawInterface never passes 5, the only value giving a zero
    // vector.
    const int dx = (d == 3 || d == 6 || d == 9) ? 1 : (d == 1 || d == 4 || d == 7) ? -1 : 0;
    const int dy = (d == 1 || d == 2 || d == 3) ? 1 : (d == 7 || d == 8 || d == 9) ? -1 : 0;
    const float len = std::hypot(float(dx), float(dy));
    // For d = 9, u = (0.707, -0.707) and the centre is about (24.5, 7.5). The tip lies 3 pixels
    // further along u, and the two base corners lie 3 back and 4 to either side along the
    // perpendicular (px, py).
    const float ux = float(dx) / len, uy = float(dy) / len;
    const float cx = 16.0f + ux * 12.0f, cy = 16.0f + uy * 12.0f;  // the tip sits near the edge
    const float px = -uy, py = ux;
    paint(t, polyMask({{cx + ux * 3.0f, cy + uy * 3.0f}, {cx - ux * 3.0f + px * 4.0f, cy - uy * 3.0f + py * 4.0f},
                       {cx - ux * 3.0f - px * 4.0f, cy - uy * 3.0f - py * 4.0f}}),
          kGold, bevel(3));
    finish(t);
    return t;
}

// The mark of the fighter whose turn it is: bright corner brackets and the facing.
Image activeMarker(int d) {
    Image t(32, 32);
    const Argb c = rgb(0xfff080), dark = rgb(0xc89020);
    // Each corner entry is {x, y, step x, step y}. The outer row and column run 7 pixels bright
    // with a dark last pixel, and the row and column one pixel inward are dark, giving a two-pixel
    // bracket with a shadow.
    for (int i = 0; i < 7; ++i) {
        for (const auto& corner : {std::array<int, 4>{0, 0, 1, 1}, {31, 0, -1, 1}, {0, 31, 1, -1}, {31, 31, -1, -1}}) {
            t.set(corner[0] + corner[2] * i, corner[1], i < 6 ? c : dark);
            t.set(corner[0], corner[1] + corner[3] * i, i < 6 ? c : dark);
            t.set(corner[0] + corner[2] * i, corner[1] + corner[3], dark);
            t.set(corner[0] + corner[2], corner[1] + corner[3] * i, dark);
        }
    }
    // Blending keeps the brackets wherever the arrow is transparent.
    t.blit(facingArrow(d), 0, 0, true);
    return t;
}

Image cursor(int cells) {
    // The frame is two pixels thick: colour c outside and the lighter colour inside. Every cell of
    // the cells x cells block is 32 pixels wide.
    const int s = cells * 32;
    Image t(s, s);
    const Argb c = rgb(0xff5a3a), light = rgb(0xffb08a);
    for (int i = 0; i < s; ++i) {
        for (int k : {0, 1}) {
            const Argb col = k ? light : c;
            t.set(i, k, col);
            t.set(i, s - 1 - k, col);
            t.set(k, i, col);
            t.set(s - 1 - k, i, col);
        }
    }
    // A faint wash inside and crossed corner ticks on each cell.
    for (int y = 2; y < s - 2; ++y)
        for (int x = 2; x < s - 2; ++x) t.set(x, y, argb(40, 255, 90, 58));
    for (int cy = 0; cy < cells; ++cy)
        for (int cx = 0; cx < cells; ++cx) {
            // Crosses of 7 pixels sit at each cell centre; for cells = 3 these are at 16, 48 and
            // 80 on each axis.
            const int x = cx * 32 + 16, y = cy * 32 + 16;
            for (int i = -3; i <= 3; ++i) {
                t.set(x + i, y, withAlpha(light, 200));
                t.set(x, y + i, withAlpha(light, 200));
            }
        }
    return t;
}

Image waterOverlay() {
    Image t(32, 14);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 32; ++x) {
            // The surface line is y = 2 + sin(0.6 x). Pixels above it stay transparent, a
            // one-pixel band below it is the crest, and the rest is water at alpha 170.
            const float wave = std::sin(float(x) * 0.6f) * 1.0f;
            if (float(y) < 2.0f + wave) continue;
            const bool crest = float(y) < 3.0f + wave;
            // The bool adds 1 to the shade on every fifth diagonal, (x + y) % 5 == 0, for a faint
            // texture.
            t.set(x, y, crest ? argb(230, 200, 235, 255) : withAlpha(shade(kWater, 2 + ((x + y) % 5 == 0)), 170));
        }
    return t;
}

Image rootsOverlay(bool slime) {
    Image t(32, 12);
    if (slime) {
        // Six overlapping blobs 5.2 pixels apart, their centres alternating between heights 8 and
        // 7.
        for (int k = 0; k < 6; ++k) paint(t, ellipseMask(3.0f + k * 5.2f, 8.0f - (k % 2), 4.0f, 4.0f), kSlime, {Style::Dome, 3, 1.0f, 2, false, false, 0.85f});
        for (int k = 0; k < 4; ++k) dot(t, 5 + k * 7, 5, shade(kSlime, 4));
    } else {
        for (int k = 0; k < 6; ++k) {
            const float x = 3.0f + k * 5.2f;
            // Each root rises from the bottom edge to y = 2 to 4, leaning 2 pixels left or right
            // by turns. A horizontal capsule is then laid across near y = 7.
            paint(t, capsuleMask(x, 12, x + (k % 2 ? 2.0f : -2.0f), 2.0f + (k % 3), 1.3f), kWood, dome(2, 1));
        }
        paint(t, capsuleMask(1, 8, 31, 7, 1.2f), kWood, dome(3, 1));
    }
    finish(t);
    return t;
}

// ---- particles and fog -------------------------------------------------------------------

Image softDot(int size, float power) {
    Image t(size, size);
    const float c = float(size) / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // d is the distance from the centre over the radius, and alpha is 255 * (1 - d)^power.
            // For size 8 and power 1.2, pixel (4, 4) has d ≈ 0.177 and alpha ≈ 201.
            const float d = std::hypot(float(x) + 0.5f - c, float(y) + 0.5f - c) / c;
            if (d < 1.0f) t.set(x, y, argb(int(255.0f * std::pow(1.0f - d, power)), 255, 255, 255));
        }
    return t;
}

Image solidDot(int size) {
    Image t(size, size);
    const float c = float(size) / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(float(x) + 0.5f - c, float(y) + 0.5f - c);
            // Full alpha out to 0.8 pixel inside the radius, 150 on that outer rim, and nothing
            // beyond it.
            const int a = d <= c - 0.8f ? 255 : d <= c ? 150 : 0;
            if (a) t.set(x, y, argb(a, 255, 255, 255));
        }
    return t;
}

Image sparkle(int size) {
    Image t(size, size);
    const int c = size / 2;
    for (int i = 0; i < size; ++i) {
        // Alpha falls by 160 from the centre to the arm ends. For size 5, c = 2, so the end pixels
        // get 255 - 160 = 95. max(1, c) keeps tiny sizes from dividing by zero.
        const int a = 255 - std::abs(i - c) * 160 / std::max(1, c);
        t.set(i, c, argb(a, 255, 255, 255));
        t.set(c, i, argb(a, 255, 255, 255));
    }
    if (size >= 7)
        for (int k = -1; k <= 1; k += 2) {
            t.set(c + k, c + k, argb(140, 255, 255, 255));
            t.set(c + k, c - k, argb(140, 255, 255, 255));
        }
    return t;
}

Image spark() {
    Image t(12, 4);
    for (int x = 0; x < 12; ++x) {
        // Alpha rises to the right, to 238 at x = 11. The second row carries half of it, so the
        // streak is brighter on top and at its head.
        const int a = 40 + x * 18;
        t.set(x, 1, argb(std::min(255, a), 255, 255, 255));
        t.set(x, 2, argb(std::min(255, a / 2), 255, 255, 255));
    }
    return t;
}

Image smoke(int seed) {
    Image t(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const float d = std::hypot(float(x) - 7.5f, float(y) - 7.5f) / 8.0f;
            const float n = tileFractal(float(x), float(y), 16, 2, 2, seed);
            // d is 0 at the centre and 1 at 8 pixels. The fractal scales the falloff, and only
            // pixels where the product is positive are drawn, with alpha capped at 255.
            const float a = (1.0f - d) * 1.6f * (0.55f + n * 0.7f);
            if (a > 0.0f) {
                const int v = int(190 + n * 65);
                t.set(x, y, argb(std::min(255, int(a * 200)), v, v, v));
            }
        }
    return t;
}

Image flameSprite(int frame) {
    Image t(16, 16);
    // Even frames sway -0.7 and odd frames +0.7, so the tip moves 1.4 pixels left or right and
    // sits at y = 1 or 2.
    const float sway = float((frame % 2) * 2 - 1) * 0.7f;
    paint(t, unite(ellipseMask(8, 11, 4.5f, 4.2f), polyMask({{3.6f, 10}, {12.4f, 10}, {8 + sway * 2, 1.0f + frame % 2}})), kFire, {Style::Dome, 3, 1.2f, 2});
    paint(t, ellipseMask(8, 11.5f, 2.2f, 2.5f), kFire, {Style::Flat, 4});
    return t;
}

// Field effects of the battle map, one cell each.
// The flash where lightning lands: a bright core and jagged rays that shrink frame
// by frame (0 largest).
Image lightningFlash(int frame) {
    constexpr int kSize = 32;
    Image t(kSize, kSize);
    const float c = (kSize - 1) / 2.0f;
    // Both the rays' reach and the core radius shrink each frame: frame 0 has reach 15 and core
    // radius 6, frame 3 has reach 6 and core radius 3.
    const float reach = 15.0f - 3.0f * float(frame);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float d = std::hypot(float(x) - c, float(y) - c);
            const float core = std::max(0.0f, 1.0f - d / (6.0f - float(frame)));
            if (core > 0.0f) t.set(x, y, argb(int(255 * core), 230, 240, 255));
        }
    // Six rays, each a zig-zag away from the centre.
    for (int ray = 0; ray < 6; ++ray) {
        // Rays are 1.0472 rad (60 degrees) apart and turn 0.3 rad further each frame. The rays are
        // set, not blended, so they overwrite the core where they cross it.
        const float a = float(ray) * 1.0472f + 0.3f * float(frame);
        for (float r = 2.0f; r < reach; r += 0.5f) {
            // The sign flips every two whole units of r, shifting the ray 1.2 pixels to either
            // side of its straight line to make the zig-zag.
            const float wobble = ((int(r) + ray) % 4 < 2 ? 1.0f : -1.0f) * 1.2f;
            const int x = int(c + std::cos(a) * r - std::sin(a) * wobble);
            const int y = int(c + std::sin(a) * r + std::cos(a) * wobble);
            if (x < 0 || y < 0 || x >= kSize || y >= kSize) continue;
            t.set(x, y, argb(int(255 * (1.0f - r / (reach + 1.0f))) + 40, 255, 255, 255));
        }
    }
    return t;
}

Image fieldWeb() {
    Image t(32, 32);
    const Argb silk = argb(210, 235, 235, 240);
    for (int k = 0; k < 8; ++k) {  // spokes from the middle
        // Eight spokes 45 degrees apart, turned 0.2 rad, each reaching 15 pixels from (16, 16).
        const float a = float(k) * 0.785398f + 0.2f;
        line(t, 16, 16, 16 + int(std::cos(a) * 15.0f), 16 + int(std::sin(a) * 15.0f), silk);
    }
    // Rings at radii 4, 9 and 14 are octagons joining the points where neighbouring spoke angles
    // meet that radius.
    for (int ring = 4; ring <= 14; ring += 5)  // the spiral's turns as rings
        for (int k = 0; k < 8; ++k) {
            const float a0 = float(k) * 0.785398f + 0.2f, a1 = a0 + 0.785398f;
            line(t, 16 + int(std::cos(a0) * ring), 16 + int(std::sin(a0) * ring), 16 + int(std::cos(a1) * ring),
                 16 + int(std::sin(a1) * ring), silk);
        }
    return t;
}

Image fieldWall(int seed) {
    Image t(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const float n = tileFractal(float(x), float(y), 32, 4, 3, seed);
            const int v = int(95 + n * 70);
            // Mortar runs along every 8th row and every 16th column. The columns shift by 8 on odd
            // courses so the bricks overlap.
            const bool mortar = (y % 8 == 0) || ((x + (y / 8 % 2) * 8) % 16 == 0);
            // Stones are grey from the fractal, with blue 12 higher than red and green.
            t.set(x, y, mortar ? rgb(0x3a3a44) : argb(255, v, v, v + 12));
        }
    return t;
}

Image fieldFire() {
    Image t(32, 32);
    // The same flame shape as flameSprite, enlarged to fill one battle cell.
    paint(t, unite(ellipseMask(16, 24, 11.0f, 7.0f), polyMask({{6, 22}, {26, 22}, {16, 2}})), kFire, {Style::Dome, 3, 1.2f, 2});
    paint(t, ellipseMask(16, 24, 5.0f, 4.0f), kFire, {Style::Flat, 4});
    return t;
}

Image fog(int seed) {
    // Black with alpha: full in the middle half, fading towards the edges, so that
    // quads twice the cell's size overlap into a soft cover.
    Image t(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const float dx = std::abs(float(x) + 0.5f - 16.0f) / 16.0f, dy = std::abs(float(y) + 0.5f - 16.0f) / 16.0f;
            // d blends the square distance (60%) with the round one (40%). It is 1 at the middle
            // of each edge and a little beyond 1 in the corners.
            const float d = std::max(dx, dy) * 0.6f + std::hypot(dx, dy) * 0.4f;
            const float n = tileFractal(float(x), float(y), 32, 4, 2, seed);
            // At (31, 16) d ≈ 0.97, so a ≈ 0.06 before the noise factor of 0.85 to 1.15 is
            // applied.
            float a = d < 0.5f ? 1.0f : 1.0f - (d - 0.5f) / 0.5f;
            a = std::clamp(a * (0.85f + n * 0.3f), 0.0f, 1.0f);
            // The noise factor can lower a inside the core, so the core is forced back to full
            // cover.
            if (d < 0.5f) a = 1.0f;
            t.set(x, y, argb(int(a * 255.0f), 0, 0, 0));
        }
    return t;
}

}  // namespace

// The rings of water round the legs of a party that wades: drawn 18 pixels below
// the party's cell, over the lower part of its picture.
static Image wadingRipples() {
    Image t(32, 14);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 32; ++x) {
            // Normalised offsets over an ellipse centred at (16, 5) with radii 15 and 5; r <= 1
            // means inside it.
            const float dx = (float(x) + 0.5f - 16.0f) / 15.0f, dy = (float(y) + 0.5f - 5.0f) / 5.0f;
            const float r = dx * dx + dy * dy;
            // Only the lower half of the ellipse is filled, at alpha 200. The ring drawn next is
            // opaque and brightest in its outer band, r > 0.85.
            if (y >= 5 && r <= 1.0f) t.set(x, y, withAlpha(shade(kWater, 2), 200));  // the water in front
            if (r > 0.62f && r <= 1.0f) t.set(x, y, shade(kWater, r > 0.85f ? 4 : 3));  // the ring
        }
    return t;
}

void drawInterface(Output& out) {
    Sheet& ui = out.sheet("UI");
    ui.add("Panel64", panel(64, 64, kPanel, true));
    ui.add("Panel128x64", panel(128, 64, kPanel, true));
    ui.add("PanelSteel64", panel(64, 64, kPanel, false));
    ui.add("Button", button(96, 24, 0));
    ui.add("ButtonHover", button(96, 24, 1));
    ui.add("ButtonPressed", button(96, 24, 2));
    ui.add("ButtonDisabled", button(96, 24, 3));
    ui.newRow();
    ui.add("SmallButton", button(24, 24, 0));
    ui.add("SmallButtonHover", button(24, 24, 1));
    ui.add("SmallButtonPressed", button(24, 24, 2));
    const char* arrows[4] = {"ArrowUp", "ArrowRight", "ArrowDown", "ArrowLeft"};
    for (int d = 0; d < 4; ++d) ui.add(arrows[d], arrow16(d));
    ui.add("CheckboxOff", checkbox(false, false));
    ui.add("CheckboxOn", checkbox(true, false));
    ui.add("RadioOff", checkbox(false, true));
    ui.add("RadioOn", checkbox(true, true));
    ui.add("Close", closeButton());
    const char* icons[10] = {"IconGold", "IconHeart", "IconMana", "IconFood", "IconTime", "IconSword", "IconShield", "IconSkull", "Marker", "IconLock"};
    for (int k = 0; k < 10; ++k) ui.add(icons[k], smallIcon(k));
    // Nine-slice pieces of the gold-rimmed panel, 8 x 8 each.
    const Image p = panel(24, 24, kPanel, true);
    const char* slices[9] = {"FrameTL", "FrameT", "FrameTR", "FrameL", "FrameC", "FrameR", "FrameBL", "FrameB", "FrameBR"};
    // k % 3 picks the column and k / 3 the row of the 24x24 panel. FrameR (k = 5) is crop(16, 8).
    // Edges and centre are 8 pixels wide, so they can be repeated to fill any size.
    for (int k = 0; k < 9; ++k) ui.add(slices[k], p.crop((k % 3) * 8, (k / 3) * 8, 8, 8));

    Sheet& misc = out.sheet("Misc1", 128);
    misc.add("White32x32", Image(32, 32, rgb(0xffffff)));
    misc.add("Skull", smallIcon(7));
    misc.add("Marker", smallIcon(8));
    misc.add("Wading", wadingRipples());

    Sheet& b = out.sheet("Battle1");
    // Directions 1 to 9 without 5 give eight arrows, named by their keypad digit.
    for (int d = 1; d <= 9; ++d)
        if (d != 5) b.add("FighterAngle" + std::to_string(d), facingArrow(d));
    b.newRow();
    for (int d = 1; d <= 9; ++d)
        if (d != 5) b.add("ActiveFighterAngle" + std::to_string(d), activeMarker(d));
    b.newRow();
    b.add("Cursor_1x1", cursor(1));
    b.add("WaterOverlay", waterOverlay());
    b.add("RootsOverlay", rootsOverlay(false));
    b.add("SlimeOverlay", rootsOverlay(true));
    b.newRow();
    b.add("Cursor_3x3", cursor(3));
    b.add("Cursor_6x6", cursor(6));
    // Field effects: their names hash to the ids the battle rules know them by, and
    // they are numbered by those ids as well.
    b.newRow();
    const std::pair<const char*, Image> effects[] = {{"FieldWeb_JHLniOnN", fieldWeb()},
                                                      {"FieldWall_oHkKnKLK", fieldWall(860)},
                                                      {"FieldWallB_LjLnMjLb", fieldWall(861)},
                                                      {"FieldFire_kJhHnJLO", fieldFire()}};
    // Paired with effects by index. Each entry is stored in spriteIds under the name qualified
    // with its sheet.
    const int effectIds[] = {int(0xE34575D1u), int(0x0ED67287u), int(0x97DF233Du), int(0xB59006A2u)};
    for (int k = 0; k < 4; ++k) {
        // The name passed to add and the one stored in spriteIds must stay the same string, with
        // the sheet name in front.
        b.add(effects[k].first, effects[k].second);
        out.spriteIds.push_back({std::string("Battle1/") + effects[k].first, effectIds[k]});
    }
    // The overlays are found by number, not by name.
    out.spriteIds.push_back({"Battle1/WaterOverlay", 1001});
    out.spriteIds.push_back({"Battle1/RootsOverlay", 1002});
    out.spriteIds.push_back({"Battle1/SlimeOverlay", 1003});
}

void drawParticles(Output& out) {
    Sheet& p = out.sheet("Particles1", 256);
    p.add("WhiteLight3x3", solidDot(3));
    p.add("WhiteLight4x4", solidDot(4));
    p.add("WhiteLight8x8", softDot(8, 1.2f));
    p.add("Sparkle5x5", sparkle(5));
    p.add("Sparkle7x7", sparkle(7));
    p.add("SoftDot16", softDot(16, 1.6f));
    p.add("SoftDot32", softDot(32, 1.8f));
    p.add("Spark", spark());
    // Smoke seeds 800 to 803 and fog seeds 850 to 853 differ from each other and from the wall
    // seeds 860 and 861.
    for (int k = 0; k < 4; ++k) p.add("Smoke" + std::to_string(k + 1), smoke(800 + k));
    for (int k = 0; k < 4; ++k) p.add("Flame" + std::to_string(k + 1), flameSprite(k));
    // Animations list their frames as sheet/name paths in play order. Each path must match a
    // sprite added to Particles1 above.
    out.animation("Flame", {"Particles1/Flame1", "Particles1/Flame2", "Particles1/Flame3", "Particles1/Flame4"});
    out.animation("Smoke", {"Particles1/Smoke1", "Particles1/Smoke2", "Particles1/Smoke3", "Particles1/Smoke4"});
    for (int k = 0; k < 4; ++k) p.add("LightningFlash" + std::to_string(k + 1), lightningFlash(k));
    out.animation("Lightning", {"Particles1/LightningFlash1", "Particles1/LightningFlash2", "Particles1/LightningFlash3",
                                "Particles1/LightningFlash4"});

    Sheet& f = out.sheet("Fog", 128);
    // Four fog variants, each with its own noise seed.
    for (int k = 0; k < 4; ++k) f.add("Fog" + std::to_string(k + 1), fog(850 + k));
}

}  // namespace art
