// Furniture and fittings: tables, chests, beds, altars, counters, barrels...
#include <cmath>

#include "Art.h"

namespace art {
namespace {

using namespace pal;

// Each file's anonymous namespace keeps these two helpers local, so the same names in other files
// do not clash. Bevel passes the base shade and 1.0f and leaves the fourth field at its default.
PaintOpts bevel(int base = 2) { return {Style::Bevel, base, 1.0f}; }
// Dome also fills the fourth field with `depth`; the barrel, cauldron and fountain build their
// PaintOpts by hand instead when they need other depths.
PaintOpts dome(int base = 2, int depth = 3) { return {Style::Dome, base, 1.0f, depth}; }

// Draws a seam every `every` rows, starting at y + every and stopping before y + h, and skips the
// first and last column so the block's edge pixels stay. For the table's top (y 9, h 10, every 4)
// the seams fall on rows 13 and 17. `every` must be above zero, or j never advances.
void planksH(Image& t, int x, int y, int w, int h, const Ramp& r, int every) {
    for (int j = y + every; j < y + h; j += every)
        for (int i = x + 1; i < x + w - 1; ++i) t.set(i, j, shade(r, 1));
}

Image table() {
    Image t(32, 32);
    groundShadow(t, 16, 28, 13, 3);
    // The legs are painted before the top and the apron, so those later paints cover the legs'
    // upper ends.
    for (int x : {6, 24}) paint(t, rectMask(x, 18, 3, 11), kWood, bevel(1));
    paint(t, rectMask(3, 9, 26, 10), kWood, bevel(3));
    planksH(t, 3, 9, 26, 10, kWood, 4);
    paint(t, rectMask(3, 18, 26, 2), kWood, bevel(1));
    // A jug and a plate.
    paint(t, ellipseMask(10, 13, 3.5f, 2.0f), kWhite, dome(3, 2));
    // The bronze block starts at row 8, one row above the top's first row, so it stands up from
    // the table instead of lying flat on it.
    paint(t, rectMask(19, 8, 5, 6), kBronze, bevel(2));
    finish(t);
    return t;
}

// Painted back to front: the back legs, then the top rail and three spindles (rows 8 to 18), then
// the seat across rows 18 to 21, which covers the spindles' lower ends.
Image chair() {
    Image t(32, 32);
    groundShadow(t, 16, 28, 8, 2.5f);
    for (int x : {10, 20}) paint(t, rectMask(x, 20, 2, 9), kWood, bevel(1));
    paint(t, rectMask(9, 6, 14, 3), kWood, bevel(3));
    for (int x : {10, 15, 20}) paint(t, rectMask(x, 8, 2, 11), kWood, bevel(2));
    paint(t, rectMask(8, 18, 16, 4), kWood, bevel(3));
    finish(t);
    return t;
}

// Both states share the body, its plank seams and the iron band on row 27. Only the lid and what
// lies above the body change.
Image chest(bool open) {
    Image t(32, 32);
    groundShadow(t, 16, 28, 13, 3);
    paint(t, rectMask(5, 15, 22, 13), kWood, bevel(2));
    planksH(t, 5, 15, 22, 13, kWood, 4);
    if (open) {
        paint(t, rectMask(5, 5, 22, 6), kWood, bevel(1));      // the lid thrown back
        // An empty inside: what the chest held lies on its cell and is drawn there, so
        // the picture must not promise coins that are not there.
        paint(t, rectMask(6, 11, 20, 5), kBlack, bevel(0));
        for (int x = 6; x < 26; ++x) t.set(x, 11, shade(kDarkWood, 1));   // the far wall's rim
        // The left inner wall takes a lighter shade than the right one, matching the light the
        // bevels assume.
        for (int y = 12; y < 16; ++y) t.set(6, y, shade(kDarkWood, 2)), t.set(25, y, shade(kDarkWood, 1));
    } else {
        // The closed lid joins a rectangle and a flattened ellipse, so its top bulges above row
        // 10.
        paint(t, unite(rectMask(5, 10, 22, 6), ellipseMask(16, 10.5f, 11, 4)), kWood, dome(3, 3));
        // The straps are drawn only where a pixel already has alpha, so they follow the body's and
        // lid's outline instead of spilling into clear pixels. Rows above 15 (the lid) take shade
        // 3 and the body shade 2, and the pixel to the right gets shade 1 as the strap's darker
        // side.
        for (int y = 7; y < 28; ++y)
            for (int x : {9, 22})
                if (alphaOf(t.get(x, y))) t.set(x, y, shade(kIron, y < 15 ? 3 : 2)), t.set(x + 1, y, shade(kIron, 1));
        paint(t, rectMask(14, 14, 4, 5), kGold, bevel(2));
        // These two void pixels inside the gold plate make the keyhole.
        t.set(15, 16, kVoid);
        t.set(16, 16, kVoid);
    }
    for (int x = 5; x < 27; ++x) t.set(x, 27, shade(kIron, 1));
    finish(t);
    return t;
}

// The blanket's ramp comes from the caller, and drawFurniture makes a red and a blue bed from it.
// The stripes below then use that same ramp's shade 1.
Image bed(const Ramp& blanket) {
    Image t(32, 32);
    groundShadow(t, 16, 29, 13, 2.5f);
    paint(t, rectMask(5, 2, 22, 27), kWood, bevel(2));
    paint(t, rectMask(5, 2, 22, 4), kDarkWood, bevel(3));   // headboard
    paint(t, ellipseMask(16, 8.5f, 8, 3), kWhite, dome(3, 2));  // pillow
    paint(t, rectMask(7, 12, 18, 15), blanket, dome(2, 3));
    for (int x = 7; x < 25; ++x) t.set(x, 12, shade(kWhite, 3));  // the sheet's fold
    // Blanket stripes on rows 14, 18 and 22.
    for (int y = 14; y < 26; y += 4) line(t, 8, y, 23, y, shade(blanket, 1));
    finish(t);
    return t;
}

Image altar() {
    Image t(32, 32);
    groundShadow(t, 16, 28, 14, 3);
    paint(t, rectMask(3, 14, 26, 14), kWhite, bevel(2));
    paint(t, rectMask(2, 12, 28, 4), kWhite, bevel(3));
    paint(t, rectMask(10, 14, 12, 12), kRed, bevel(2));  // altar cloth
    // These two loops lay a gold cross on the cloth: a vertical bar on column 16 and a crossbar on
    // row 18 from x 13 to 19.
    for (int y = 16; y < 26; ++y) t.set(16, y, shade(kGold, 3));
    for (int x = 13; x < 20; ++x) t.set(x, 18, shade(kGold, 3));
    for (int x : {5, 25}) {  // candles
        paint(t, rectMask(x, 6, 2, 6), kBone, bevel(3));
        // The three flame pixels sit just above each candle's top at row 6, and the brightest one
        // is highest.
        t.set(x, 4, shade(kFire, 4));
        t.set(x, 5, shade(kFire, 3));
        t.set(x + 1, 5, shade(kFire, 2));
    }
    finish(t);
    return t;
}

Image counter() {
    // A shop counter; runs edge to edge so that counters side by side join up.
    Image t(32, 32);
    // This flat fill and the lines below span the full 32 columns, which is what lets neighbouring
    // counters join.
    paint(t, rectMask(0, 14, 32, 15), kDarkWood, {Style::Flat, 2});
    // Four panels at x 1, 9, 17 and 25, each 6 wide, leave 2-pixel gaps of the darker base between
    // them.
    for (int x = 0; x < 32; x += 8) {
        paint(t, rectMask(x + 1, 17, 6, 10), kDarkWood, bevel(2));
    }
    paint(t, rectMask(0, 10, 32, 5), kWood, {Style::Flat, 3});
    for (int x = 0; x < 32; ++x) {
        t.set(x, 10, shade(kWood, 4));
        t.set(x, 14, shade(kWood, 1));
        // Row 29 gets a half-transparent dark line (alpha 110) as the counter's shadow on the
        // floor.
        t.set(x, 29, argb(110, 16, 12, 24));
    }
    // Wares on top: a scale and a few coins.
    paint(t, rectMask(20, 5, 1, 5), kBronze, {Style::Flat, 3});
    line(t, 17, 5, 24, 5, shade(kBronze, 3));
    paint(t, ellipseMask(17, 7, 2, 1), kBronze, dome(3, 1));
    paint(t, ellipseMask(24, 7, 2, 1), kBronze, dome(3, 1));
    for (int k = 0; k < 3; ++k) paint(t, ellipseMask(7.0f + k * 2, 11.5f, 1.5f, 1.0f), kGold, dome(3, 1));
    // This is the one piece in the file that ends with outline over the whole cell instead of
    // finish.
    outline(t, 0, 0, 32, 32);
    return t;
}

Image barrel() {
    Image t(32, 32);
    groundShadow(t, 16, 28, 10, 3);
    Mask body = unite(ellipseMask(16, 17, 9, 10.5f), rectMask(8, 10, 17, 15));
    // Cutting away rows 0 to 6 and 28 to 31 flattens the ellipse's top and bottom into the
    // barrel's ends.
    body = subtract(body, unite(rectMask(0, 0, 32, 7), rectMask(0, 28, 32, 4)));
    paint(t, body, kWood, {Style::Dome, 2, 1.0f, 6});
    // Stave lines on x 8, 12, 16, 20 and 24, set only on painted pixels so they keep inside the
    // curved body.
    for (int x = 8; x < 26; x += 4)
        for (int y = 7; y < 28; ++y)
            if (alphaOf(t.get(x, y))) t.set(x, y, shade(kWood, 1));
    // Two iron hoops, each two rows deep (10 and 11, 23 and 24), masked by alpha just like the
    // staves.
    for (int y : {10, 23})
        for (int x = 6; x < 27; ++x)
            if (alphaOf(t.get(x, y))) t.set(x, y, shade(kIron, 2)), t.set(x, y + 1, shade(kIron, 1));
    // The lid's ellipse is painted after the staves and hoops, so it covers their top ends.
    paint(t, ellipseMask(16, 7.5f, 8, 2.5f), kWood, {Style::Flat, 3});
    line(t, 11, 7, 21, 7, shade(kWood, 2));
    finish(t);
    return t;
}

Image crate() {
    Image t(32, 32);
    groundShadow(t, 16, 28, 12, 3);
    paint(t, rectMask(5, 8, 22, 20), kWood, bevel(2));
    paint(t, rectMask(5, 8, 22, 3), kWood, bevel(3));
    paint(t, rectMask(5, 25, 22, 3), kWood, bevel(2));
    // The diagonal brace runs from (7, 24) up to (24, 12) and is painted over the panel.
    paint(t, capsuleMask(7, 24, 24, 12, 1.3f), kWood, {Style::Flat, 3});
    for (int y = 14; y < 25; y += 5) line(t, 6, y, 25, y, shade(kWood, 1));
    finish(t);
    return t;
}

// Book sizes and colours come from hash3 with the fixed 700, so every run gives the same shelves.
// Each shelf starts its book counter at shelf * 5, so the shelves begin from different hash
// inputs.
Image bookshelf() {
    Image t(32, 32);
    paint(t, rectMask(3, 1, 26, 30), kDarkWood, bevel(2));
    const Ramp* spines[] = {&kRed, &kBlue, &kGreen, &kPurple, &kOchre, &kLeather, &kTeal};
    for (int shelf = 0; shelf < 3; ++shelf) {
        // The shelves' tops fall at rows 3, 12 and 21, and each shelf's books stand on row y0 + 7.
        const int y0 = 3 + shelf * 9;
        paint(t, rectMask(5, y0, 22, 7), kDarkWood, {Style::Flat, 0});
        int x = 5;
        int k = shelf * 5;
        while (x < 26) {
            // Widths are 2 or 3 and heights 5 to 7. Each book's top is y0 + 7 - h, so on the first
            // shelf a 6-high book spans rows 4 to 9.
            const int w = 2 + int(hash3(k, 1, 700) % 2);
            const int h = 5 + int(hash3(k, 2, 700) % 3);
            // A book that would reach past x 27 ends the shelf early rather than being cut off.
            // The modulo 7 below always indexes inside the seven spines.
            if (x + w > 27) break;
            paint(t, rectMask(x, y0 + 7 - h, w, h), *spines[hash3(k, 3, 700) % 7], bevel(2));
            x += w;
            ++k;
        }
        // The shelf's front lip spans x 4 to 27, one row under the books.
        for (int i = 4; i < 28; ++i) t.set(i, y0 + 7, shade(kDarkWood, 3));
    }
    finish(t);
    return t;
}

Image anvil() {
    Image t(32, 32);
    groundShadow(t, 16, 28, 11, 3);
    paint(t, rectMask(10, 20, 12, 9), kWood, bevel(2));
    paint(t, polyMask({{5, 11}, {25, 11}, {27, 13}, {22, 15}, {19, 15}, {19, 19}, {22, 21}, {10, 21}, {13, 19}, {13, 15}, {9, 15}, {3, 12}}), kIron,
          bevel(2));
    line(t, 6, 11, 24, 11, shade(kIron, 4));
    finish(t);
    return t;
}

Image throne() {
    Image t(32, 32);
    groundShadow(t, 16, 29, 12, 3);
    // The gold frame is painted first and the red cushion inset over it. After that come the seat,
    // the legs and the seat cushion, with each later paint covering the earlier ones.
    paint(t, unite(rectMask(8, 5, 16, 20), ellipseMask(16, 5, 8, 4)), kGold, bevel(2));
    paint(t, unite(rectMask(10, 7, 12, 14), ellipseMask(16, 7, 6, 3)), kRed, dome(2, 3));
    paint(t, rectMask(5, 17, 22, 5), kGold, bevel(3));
    paint(t, rectMask(6, 21, 4, 8), kGold, bevel(2));
    paint(t, rectMask(22, 21, 4, 8), kGold, bevel(2));
    paint(t, rectMask(9, 16, 14, 4), kRed, bevel(3));
    // A two-pixel blue jewel sits at the top of the back's rounded crown.
    t.set(16, 2, shade(kBlue, 4));
    t.set(16, 3, shade(kBlue, 2));
    finish(t);
    return t;
}

// Takes frames 0 to 3. Each of the three flames takes a vertical radius of 2 or 3 from (k + frame)
// % 2, so neighbouring flames swap heights every frame. At frame 0 the radii are 2, 3 and 2. The
// middle flame sits one row higher because (k == 1) converts to 1.
Image cauldron(int frame) {
    Image t(32, 32);
    groundShadow(t, 16, 28, 11, 3);
    for (int k = 0; k < 3; ++k) paint(t, ellipseMask(11.0f + k * 5, 27.0f - (k == 1), 2.5f, 2.0f + (k + frame) % 2), kFire, dome(3, 1));
    // Removing everything above row 11 gives the pot a flat mouth, which the rim and the poison
    // ellipses then fill.
    paint(t, subtract(ellipseMask(16, 17, 11, 9), rectMask(0, 0, 32, 11)), kIron, {Style::Dome, 2, 1.0f, 5});
    paint(t, ellipseMask(16, 11, 10, 3), kIron, {Style::Flat, 3});
    paint(t, ellipseMask(16, 11.5f, 8, 2), kPoison, {Style::Flat, 3});
    // The bubble pixels move with the frame: the first walks right from x 12 to 18, and the second
    // walks left from 19 to 16.
    t.set(12 + frame * 2, 11, shade(kPoison, 4));
    t.set(19 - frame, 12, shade(kPoison, 4));
    // The vapour puff climbs one pixel up and one right per frame, from (13, 6) at frame 0 to (16,
    // 3) at frame 3.
    paint(t, ellipseMask(13.0f + frame, 6.0f - frame, 1.5f, 1.5f), kPoison, {Style::Flat, 2, 1.0f, 1, false, false, 0.6f});
    finish(t);
    return t;
}

Image statue() {
    Image t(32, 32);
    groundShadow(t, 16, 29, 11, 3);
    paint(t, rectMask(7, 22, 18, 7), kStone, bevel(2));
    paint(t, rectMask(6, 21, 20, 2), kStone, bevel(3));
    // Body, head and raised arm are painted in the white ramp on a grey stone pedestal. The
    // sword's line reaches row 0.
    paint(t, polyMask({{12, 21}, {20, 21}, {19, 10}, {13, 10}}), kWhite, {Style::Dome, 2, 1.0f, 3});
    paint(t, ellipseMask(16, 7, 3.5f, 4), kWhite, dome(2, 2));
    paint(t, capsuleMask(20, 12, 24, 4, 1.2f), kWhite, dome(2, 1));  // a raised arm with a sword
    line(t, 24, 4, 25, 0, shade(kSteel, 4));
    finish(t);
    return t;
}

Image fountain(int frame) {
    Image t(32, 32);
    groundShadow(t, 16, 28, 14, 3);
    paint(t, ellipseMask(16, 21, 14, 7), kStone, {Style::Dome, 3, 1.0f, 3});
    paint(t, ellipseMask(16, 20, 11, 5), kWater, {Style::Flat, 2});
    // Ripple pixels shift one column every other frame and move through three rows with (k +
    // frame) % 3 - 1.
    for (int k = 0; k < 4; ++k) t.set(9 + k * 4 + frame % 2, 20 + (k + frame) % 3 - 1, shade(kWater, 4));
    paint(t, rectMask(14, 8, 4, 12), kStone, bevel(3));
    paint(t, ellipseMask(16, 8, 5, 2), kStone, {Style::Flat, 3});
    for (int i = 0; i < 6; ++i) {  // the jet falling on both sides
        // Each drop's row moves down one per frame and wraps after 6. The drops' columns step
        // outward every two drops (11, 11, 10, 10, 9, 9 on the left). At frame 1 drop 5 is on row
        // 6 at x 9.
        const int dy = (i + frame) % 6;
        t.set(11 - i / 2, 6 + dy, shade(kWater, 4));
        t.set(21 + i / 2, 6 + dy, shade(kWater, 4));
    }
    t.set(16, 3, shade(kWater, 4));
    t.set(16, 4, shade(kWater, 3));
    finish(t);
    return t;
}

Image well() {
    Image t(32, 32);
    groundShadow(t, 16, 28, 13, 3);
    paint(t, ellipseMask(16, 22, 11, 6), kStone, {Style::Dome, 2, 1.0f, 3});
    paint(t, ellipseMask(16, 20, 8, 3.5f), kDeepWater, {Style::Flat, 0});
    for (int x : {6, 25}) paint(t, rectMask(x, 4, 2, 18), kWood, bevel(2));
    // The roof is one six-point polygon shaped as an inverted V with a thickness of about 2
    // pixels.
    paint(t, polyMask({{3, 6}, {16, 0}, {29, 6}, {27, 8}, {16, 3}, {5, 8}}), kRed, bevel(2));
    line(t, 8, 9, 24, 9, shade(kWood, 2));
    // An ochre rope hangs from the crossbar down to the bucket at rows 16 to 18.
    line(t, 16, 10, 16, 17, shade(kOchre, 3));
    paint(t, rectMask(14, 16, 4, 3), kWood, bevel(2));
    finish(t);
    return t;
}

Image signpost() {
    Image t(32, 32);
    groundShadow(t, 16, 29, 5, 2);
    paint(t, rectMask(15, 8, 3, 21), kWood, bevel(2));
    paint(t, rectMask(6, 6, 21, 10), kWood, bevel(3));
    // Dashes every second pixel on rows 9 and 12 suggest writing on the board.
    for (int x = 9; x < 24; x += 2) t.set(x, 9, shade(kWood, 0)), t.set(x, 12, shade(kWood, 0));
    finish(t);
    return t;
}

Image pots() {
    Image t(32, 32);
    // Parallel arrays hold each pot's centre x, centre y and size. The first pot is sandstone and
    // the second bronze.
    const float xs[] = {11, 21}, ys[] = {20, 22}, ss[] = {6, 5};
    for (int i = 0; i < 2; ++i) {
        groundShadow(t, xs[i], ys[i] + ss[i], ss[i], 2);
        paint(t, ellipseMask(xs[i], ys[i], ss[i], ss[i] * 1.1f), i ? kBronze : kSandstone, dome(2, 3));
        // The neck sits above the body. For the first pot (size 6) it starts at x int(8.3) = 8 and
        // y int(11.6) = 11, and it is int(5.4) + 1 = 6 wide.
        paint(t, rectMask(int(xs[i] - ss[i] * 0.45f), int(ys[i] - ss[i] * 1.4f), int(ss[i] * 0.9f) + 1, 3), i ? kBronze : kSandstone, bevel(3));
        // A red band runs across the pot's middle row. For the first pot it covers x 6 to 16.
        for (int x = int(xs[i] - ss[i]) + 1; x < int(xs[i] + ss[i]); ++x) t.set(x, int(ys[i]), shade(kRed, 1));
    }
    finish(t);
    return t;
}

// `frame` indexes the four-entry sway table, so it must lie from 0 to 3. drawFurniture passes
// exactly those values.
Image fireBowl(int frame, bool campfire) {
    Image t(32, 32);
    if (campfire) {
        groundShadow(t, 16, 26, 11, 3);
        for (int k = 0; k < 7; ++k) {
            const float a = float(k) / 7.0f * 6.2831853f;
            // Seven stones are spaced evenly around an ellipse 9 wide and 3.5 high centred at (16,
            // 24).
            paint(t, ellipseMask(16 + std::cos(a) * 9, 24 + std::sin(a) * 3.5f, 2.5f, 2), kStone, dome(2, 1));
        }
        paint(t, capsuleMask(9, 25, 23, 21, 1.6f), kWood, dome(2, 1));
        paint(t, capsuleMask(9, 21, 23, 25, 1.6f), kWood, dome(2, 1));
    } else {
        groundShadow(t, 16, 29, 8, 2);
        paint(t, rectMask(15, 18, 3, 11), kIron, bevel(2));
        paint(t, polyMask({{7, 13}, {25, 13}, {21, 19}, {11, 19}}), kIron, bevel(2));
    }
    // `base` sets where the flame sits: 22 for the campfire, 13 for the brazier's bowl. Campfire
    // frame 1 gives an outer flame at x 17 with vertical radius 8.5, an inner one at x 15.5, and
    // sparks at (14, 8) and (18, 8).
    const float base = campfire ? 22.0f : 13.0f;
    const int sway[4] = {0, 1, 0, -1};
    paint(t, ellipseMask(16.0f + sway[frame], base - 6.0f, 5.5f, 7.5f + (frame % 2)), kFire, {Style::Dome, 2, 1.2f, 3});
    paint(t, ellipseMask(16.0f - sway[frame] * 0.5f, base - 4.0f, 3.0f, 4.0f), kFire, {Style::Flat, 4});
    t.set(13 + frame, int(base) - 14, shade(kFire, 3));
    t.set(19 - frame % 2, int(base) - 13 - frame % 2, shade(kFire, 2));
    finish(t);
    return t;
}

Image candelabra(int frame) {
    Image t(32, 32);
    groundShadow(t, 16, 29, 6, 2);
    paint(t, rectMask(15, 10, 2, 18), kGold, bevel(3));
    paint(t, rectMask(11, 27, 10, 2), kGold, bevel(2));
    line(t, 9, 12, 23, 12, shade(kGold, 3));
    for (int x : {9, 16, 23}) {
        paint(t, rectMask(x - 1, 7, 2, 5), kBone, bevel(3));
        // The tip pixel alternates columns with (frame + x) % 2. Since 16 is even and 9 and 23 are
        // odd, the middle flame leans opposite to the outer two. Only two distinct frames exist,
        // which matches the two that drawFurniture makes.
        t.set(x - 1 + (frame + x) % 2, 5, shade(kFire, 4));
        t.set(x - 1, 6, shade(kFire, 3));
    }
    finish(t);
    return t;
}

Image tombstone(bool broken) {
    Image t(32, 32);
    groundShadow(t, 16, 28, 10, 2.5f);
    if (broken) {  // a heap of stone pieces, for those who were made of stone
        // The broken form paints five four-corner stone pieces from these parallel arrays, with
        // bevel shades alternating between 2 and 3.
        const float xs[] = {10, 19, 14, 23, 8}, ys[] = {25, 24, 21, 27, 28}, rs[] = {4.5f, 5, 3.5f, 3, 2.5f};
        for (int i = 0; i < 5; ++i)
            paint(t, polyMask({{xs[i] - rs[i], ys[i] + 2}, {xs[i] - rs[i] * 0.5f, ys[i] - rs[i]}, {xs[i] + rs[i], ys[i] - rs[i] * 0.6f},
                               {xs[i] + rs[i] * 0.8f, ys[i] + 2}}),
                  kGrey, bevel(2 + i % 2));
    } else {
        paint(t, unite(rectMask(9, 10, 14, 18), ellipseMask(16, 10.5f, 7, 6)), kGrey, {Style::Dome, 2, 1.0f, 3});
        for (int y = 9; y < 19; ++y) t.set(16, y, shade(kGrey, 0));
        for (int x = 12; x < 21; ++x) t.set(x, 12, shade(kGrey, 0));
        paint(t, rectMask(6, 27, 20, 2), kGrass, bevel(2));
    }
    finish(t);
    return t;
}

Image coffin() {
    Image t(32, 32);
    groundShadow(t, 16, 29, 10, 2.5f);
    // The six-point outline is widest at row 9, giving the coffin its shoulders.
    paint(t, polyMask({{12, 2}, {20, 2}, {24, 9}, {21, 29}, {11, 29}, {8, 9}}), kDarkWood, bevel(2));
    line(t, 16, 6, 16, 16, shade(kGold, 3));
    line(t, 13, 9, 19, 9, shade(kGold, 3));
    finish(t);
    return t;
}

Image bones() {
    Image t(32, 32);
    paint(t, ellipseMask(13, 20, 4.5f, 4), kBone, dome(3, 2));  // skull
    // Three void pixels make the skull's eyes and nose.
    t.set(11, 20, kVoid);
    t.set(14, 20, kVoid);
    t.set(12, 22, kVoid);
    paint(t, capsuleMask(17, 25, 27, 21, 1.2f), kBone, dome(3, 1));
    paint(t, capsuleMask(5, 27, 15, 27, 1.2f), kBone, dome(3, 1));
    paint(t, capsuleMask(20, 18, 24, 27, 1.0f), kBone, dome(3, 1));
    finish(t);
    return t;
}

Image weaponRack() {
    Image t(32, 32);
    groundShadow(t, 16, 29, 12, 2.5f);
    paint(t, rectMask(4, 8, 24, 3), kWood, bevel(3));
    paint(t, rectMask(4, 24, 24, 3), kWood, bevel(2));
    for (int x : {4, 25}) paint(t, rectMask(x, 6, 3, 23), kWood, bevel(2));
    // The spear is two lines, a steel edge and a wooden shaft, with its point polygon reaching row
    // 0.
    line(t, 10, 3, 10, 26, shade(kSteel, 4));  // a spear
    line(t, 11, 3, 11, 26, shade(kWood, 2));
    paint(t, polyMask({{10, 0}, {12, 3}, {9, 3}}), kSteel, bevel(3));
    line(t, 16, 5, 16, 24, shade(kSteel, 3));  // a sword
    line(t, 17, 5, 17, 24, shade(kSteel, 4));
    line(t, 14, 18, 19, 18, shade(kGold, 3));
    // The axe's haft is painted before its steel head, so the head covers the haft's top.
    paint(t, rectMask(21, 10, 3, 16), kWood, bevel(2));  // an axe
    paint(t, polyMask({{21, 8}, {26, 6}, {27, 14}, {21, 12}}), kSteel, bevel(3));
    finish(t);
    return t;
}

}  // namespace

// Every piece goes into the sheet named "Furniture". The animation lists below name frames as
// "Furniture/<name>", so those names must match the ones added here.
void drawFurniture(Output& out) {
    Sheet& s = out.sheet("Furniture");
    s.add("Table", table());
    s.add("Chair", chair());
    s.add("ChestClosed", chest(false));
    s.add("ChestOpen", chest(true));
    s.add("BedRed", bed(kRed));
    s.add("BedBlue", bed(kBlue));
    s.add("Altar", altar());
    s.add("Counter", counter());
    s.add("Barrel", barrel());
    s.add("Crate", crate());
    s.add("Bookshelf", bookshelf());
    s.add("Anvil", anvil());
    s.add("Throne", throne());
    s.add("Statue", statue());
    s.add("Well", well());
    s.add("Signpost", signpost());
    s.add("Pots", pots());
    // Only the unbroken grave is added to this sheet.
    s.add("Tombstone", tombstone(false));
    s.add("Coffin", coffin());
    s.add("Bones", bones());
    s.add("WeaponRack", weaponRack());
    // newRow puts all animated frames on a fresh row after the still pieces.
    s.newRow();
    // Names are numbered from 1 while the drawing functions get frames 0 to 3. So Campfire1 is
    // frame 0, which is what the animation lists below expect.
    for (int f = 0; f < 4; ++f) s.add("Campfire" + std::to_string(f + 1), fireBowl(f, true));
    for (int f = 0; f < 4; ++f) s.add("Brazier" + std::to_string(f + 1), fireBowl(f, false));
    for (int f = 0; f < 4; ++f) s.add("Cauldron" + std::to_string(f + 1), cauldron(f));
    for (int f = 0; f < 4; ++f) s.add("Fountain" + std::to_string(f + 1), fountain(f));
    s.add("Candelabra1", candelabra(0));
    s.add("Candelabra2", candelabra(1));
    out.animation("Campfire", {"Furniture/Campfire1", "Furniture/Campfire2", "Furniture/Campfire3", "Furniture/Campfire4"});
    out.animation("Brazier", {"Furniture/Brazier1", "Furniture/Brazier2", "Furniture/Brazier3", "Furniture/Brazier4"});
    out.animation("Cauldron", {"Furniture/Cauldron1", "Furniture/Cauldron2", "Furniture/Cauldron3", "Furniture/Cauldron4"});
    out.animation("Fountain", {"Furniture/Fountain1", "Furniture/Fountain2", "Furniture/Fountain3", "Furniture/Fountain4"});
    out.animation("Candelabra", {"Furniture/Candelabra1", "Furniture/Candelabra2"});
}

// The tombstones of the legacy atlas: a grave, and a heap of stones for golems.
Image tombstoneIcon(bool golem) { return tombstone(golem); }

}  // namespace art
