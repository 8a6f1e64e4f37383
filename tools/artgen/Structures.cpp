// Walls, doors, stairs and other built things that fill a whole map cell.
#include <cmath>

#include "Tiles.h"

namespace art {
namespace {

using namespace pal;

// Ramps used only in this file: kBrick for the BrickWall tile and kPlaster for the infill between
// timberWall's beams.
constexpr Ramp kBrick{rgb(0x3a1616), rgb(0x5e2420), rgb(0x86382a), rgb(0xa85236), rgb(0xc8744a)};
constexpr Ramp kPlaster{rgb(0x6e6258), rgb(0x958878), rgb(0xbcae98), rgb(0xdcd0b8), rgb(0xf0e8d4)};

// Turns a fractional shade level into a ramp index by ordered dither: floor(level), plus one where
// the fraction exceeds the pixel's bayer4 threshold. For level 2.3, a pixel gives 3 if bayer4
// there is below 0.3 and 2 otherwise, so a larger fraction lifts more pixels of each 4x4 block to
// the upper index. The index is not clamped here.
int dith(float level, int x, int y) { return int(std::floor(level)) + ((level - std::floor(level)) > bayer4(x, y) ? 1 : 0); }

// A wall face of bricks laid in courses; the top `cap` rows are the lit top of the wall.
Image brickWall(const Ramp& r, int seed, int brickW, int courseH, int cap) {
    Image t(32, 32);
    for (int y = 0; y < cap; ++y)
        for (int x = 0; x < 32; ++x) {
            // The cap has its own noise seed (seed + 1), so its texture differs from the bricks.
            // Its last row is lowered by 1.5 to mark where the top meets the face.
            const float n = tileFractal(float(x), float(y), 32, 8, 2, seed + 1);
            float level = 3.2f + (n - 0.5f) * 1.4f - (y == cap - 1 ? 1.5f : 0.0f);
            t.set(x, y, shade(r, dith(level, x, y)));
        }
    for (int y = cap; y < 32; ++y) {
        // Courses start below the cap, so the last one can be cut short: with cap 6 and courseH 8,
        // rows 30 and 31 form a two-row course 3.
        const int course = (y - cap) / courseH, ly = (y - cap) % courseH;
        // Odd courses shift by half a brick, plus a hashed 0..2 pixel jitter per course, which
        // staggers the joints between courses.
        const int offset = (course % 2) * (brickW / 2) + int(hash3(course, 0, seed) % 3);
        for (int x = 0; x < 32; ++x) {
            // bx is the column inside the brick, kept non-negative by the double modulo. brick is
            // the brick number rounded toward minus infinity. With brickW 12 and offset 7, x 3
            // gives x - offset = -4, so bx is 8 and brick is (-4 - 11) / 12 = -1: the partial
            // brick left of the first joint.
            const int bx = ((x - offset) % brickW + brickW) % brickW;
            const int brick = ((x - offset) < 0 ? (x - offset - brickW + 1) : (x - offset)) / brickW;
            // The last row of each course and the last column of each brick are mortar at ramp
            // index 0; the code below draws only brick pixels.
            if (ly == courseH - 1 || bx == brickW - 1) {
                t.set(x, y, shade(r, 0));
                continue;
            }
            // brick & 7 keeps the tone hash argument within 0..7; brick -1 maps to 7.
            const float tone = hashf(brick & 7, course, seed);
            const float n = tileFractal(float(x), float(y), 32, 8, 2, seed);
            float level = 1.9f + (tone - 0.5f) * 1.0f + (n - 0.5f) * 0.9f;
            // A lit top row and left column, plus a darker second-to-last row, make each brick
            // read as raised above its mortar lines.
            if (ly == 0) level += 0.9f;
            if (bx == 0) level += 0.5f;
            if (ly == courseH - 2) level -= 0.6f;
            t.set(x, y, shade(r, dith(level, x, y)));
        }
    }
    for (int x = 0; x < 32; ++x) t.blend(x, 31, argb(90, 10, 8, 16));  // contact shadow at the foot
    return t;
}

// Draws irregular stones from voronoi cells, 3 across the tile. Pixels close to a cell border
// become crack lines at index 0, and the rest are shaded per stone.
Image caveWall(int seed, const Ramp& r) {
    Image t(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const VoronoiHit v = voronoi(float(x) + 0.5f, float(y) + 0.5f, 32, 3, seed, 0.9f, 1.3f);
            // edge is the gap between the nearest and second-nearest distances, so it is small
            // near the border of two cells; below 1.0 the pixel is drawn as a crack.
            const float edge = v.d2 - v.d1;
            if (edge < 1.0f) {
                t.set(x, y, shade(r, 0));
                continue;
            }
            const float size = 32.0f / 3.0f;
            // The level falls by 1.6 for each cell width (32 / 3, about 10.7 pixels) that dx + dy
            // grows, so one side of each stone is lighter. A per-stone tone from the cell id and
            // fine noise are added on top.
            float level = 2.0f + (-v.dx - v.dy) / size * 1.6f + (hashf(v.id, 1, seed) - 0.5f) * 0.8f;
            level += (tileNoise(float(x), float(y), 32, 8, seed + 4) - 0.5f) * 0.8f;
            // Within two pixels of a crack, on the side where dx + dy is positive, a further 0.8
            // drop draws a shadow rim.
            if (edge < 2.0f && v.dx + v.dy > 0) level -= 0.8f;
            t.set(x, y, shade(r, dith(level, x, y)));
        }
    return t;
}

Image logWall(int seed) {
    Image t(32, 32);
    for (int y = 0; y < 32; ++y) {
        const int log = y / 8, ly = y % 8;
        const float c = (float(ly) + 0.5f) / 8.0f;  // 0 top .. 1 bottom of the round log
        for (int x = 0; x < 32; ++x) {
            // The noise is stretched along x (x scaled by 0.4, y by 2) so the grain runs the
            // length of the log; seed + log gives each log its own grain.
            const float g = tileNoise(float(x) * 0.4f, float(y) * 2.0f, 16, 4, seed + log);
            float level = 3.3f - c * 3.0f + (g - 0.5f) * 1.0f;
            if (ly == 7) level = 0;
            t.set(x, y, shade(kWood, dith(level, x, y)));
        }
    }
    return t;
}

// Paints the plaster first and then bevelled beams over it: a 4-row head beam, a 5-row sill,
// 3-wide posts at both sides and a diagonal brace from lower left to upper right.
Image timberWall(int seed) {
    Image t(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const float n = tileFractal(float(x), float(y), 32, 8, 2, seed);
            t.set(x, y, shade(kPlaster, dith(2.8f + (n - 0.5f) * 1.2f, x, y)));
        }
    auto beam = [&](const Mask& m) { paint(t, m, kDarkWood, {Style::Bevel, 2, 1.0f}); };
    beam(rectMask(0, 0, 32, 4));
    beam(rectMask(0, 27, 32, 5));
    beam(rectMask(0, 4, 3, 23));
    beam(rectMask(29, 4, 3, 23));
    beam(polyMask({{3, 24}, {6, 24}, {29, 7}, {29, 4}, {26, 4}, {3, 21}}));
    return t;
}

// Starts from a flat leaf base and adds 14 domes of radius 6 by 5 at hashed centres. x ranges from
// -2 to 33, so some clumps fall across the left and right borders. Thirty index-4 highlight pixels
// are then scattered on top.
Image hedge(int seed) {
    Image t(32, 32);
    fillRect(t, 0, 0, 32, 32, shade(kLeaf, 1));
    for (int k = 0; k < 14; ++k) {
        const float x = float(hash3(k, 1, seed) % 36) - 2.0f, y = float(hash3(k, 2, seed) % 30) + 1.0f;
        paint(t, ellipseMask(x, y, 6.0f, 5.0f), kLeaf, {Style::Dome, 2, 1.0f, 4});
    }
    for (int k = 0; k < 30; ++k) t.set(int(hash3(k, 3, seed) % 32), int(hash3(k, 4, seed) % 30), shade(kLeaf, 4));
    return t;
}

// An arch-topped opening in the middle of a wall cell: x 7..24, y 5..31.
Mask doorway() {
    // A rectangle for the lower opening united with an ellipse for the arch. Every door, frame and
    // portcullis function calls this, so changing it moves all of them together.
    return unite(rectMask(7, 11, 18, 21), ellipseMask(16.0f, 11.5f, 9.0f, 7.0f));
}

void doorFrame(Image& t, const Ramp& r) {
    // Voussoirs and jambs: a rim of bevelled stones around the opening.
    const Mask hole = doorway();
    // The rim is the same shape grown by two pixels on each side (x 5 to 26, ellipse radii 11 by
    // 9), minus the opening, which leaves a two-pixel band.
    Mask rim = subtract(unite(rectMask(5, 11, 22, 21), ellipseMask(16.0f, 11.5f, 11.0f, 9.0f)), hole);
    paint(t, rim, r, {Style::Bevel, 3, 1.0f});
    // Dark joints at rows 14, 20 and 26 on both jambs split the band into separate stones.
    for (int y = 14; y < 32; y += 6) {
        t.set(5, y, shade(r, 0));
        t.set(6, y, shade(r, 0));
        t.set(25, y, shade(r, 0));
        t.set(26, y, shade(r, 0));
    }
}

// Fills only the pixels inside doorway() with three 6-pixel planks ((x - 7) / 6 gives 0..2). Each
// plank's left column is raised by 0.8 and its right column lowered by 1.4. The noise seed 300 +
// plank does not depend on the wall, so every leaf has the same grain.
void doorLeaf(Image& t, bool locked, const Ramp& wood) {
    const Mask hole = doorway();
    for (int y = 0; y < 32; ++y)
        for (int x = 7; x < 25; ++x) {
            if (!hole.at(x, y)) continue;
            const int plank = (x - 7) / 6, lx = (x - 7) % 6;
            const float g = tileNoise(float(x) * 3.0f, float(y) * 0.4f, 16, 4, 300 + plank);
            float level = 2.2f + (g - 0.5f) * 1.2f + (lx == 0 ? 0.8f : 0.0f) - (lx == 5 ? 1.4f : 0.0f);
            t.set(x, y, shade(wood, dith(level, x, y)));
        }
    // Iron bands with rivets.
    for (int by : {13, 25}) {
        // Bands sit on rows 13 and 25, each with a shadow row below. Every fourth column from x 8
        // gets an index-4 rivet.
        for (int x = 7; x < 25; ++x) {
            if (!hole.at(x, by)) continue;
            t.set(x, by, shade(kIron, 2));
            t.set(x, by + 1, shade(kIron, 1));
            if ((x - 7) % 4 == 1) t.set(x, by, shade(kIron, 4));
        }
    }
    if (locked) {
        // Crossed bars and a heavy lock plate with a keyhole.
        line(t, 8, 16, 23, 30, shade(kIron, 2));
        line(t, 9, 16, 24, 30, shade(kIron, 1));
        line(t, 23, 16, 8, 30, shade(kIron, 2));
        line(t, 24, 16, 9, 30, shade(kIron, 1));
        // The lock plate covers x 18..23, y 18..24. The five kVoid pixels that follow cut a
        // keyhole: a 2x2 block on rows 20 and 21 plus one pixel at (20, 22).
        paint(t, rectMask(18, 18, 6, 7), kGold, {Style::Bevel, 2, 1.0f});
        t.set(20, 20, kVoid);
        t.set(21, 20, kVoid);
        t.set(20, 21, kVoid);
        t.set(21, 21, kVoid);
        t.set(20, 22, kVoid);
    } else {
        // An unlocked door gets a round gold knob with a dark centre instead.
        paint(t, ellipseMask(20.5f, 20.5f, 2.0f, 2.0f), kGold, {Style::Dome, 2, 1.0f, 2});
        t.set(20, 20, shade(kGold, 0));
    }
}

// State 0 draws an open door and 2 a locked one; any other value draws a closed one, since only
// state == 2 is passed on as locked. The wall is copied, the frame drawn, and then the opening is
// filled.
Image door(const Image& wall, int state, const Ramp& frame) {
    Image t = wall;
    doorFrame(t, frame);
    const Mask hole = doorway();
    if (state == 0) {  // open: darkness inside, the leaf turned against the jamb
        // The mix weight (y - 4) / 40 runs from 0 at row 4 to 0.675 at row 31, so the darkness
        // changes down the opening.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (hole.at(x, y)) t.set(x, y, mix(kVoid, shade(kDarkStone, 1), float(y - 4) / 40.0f));
        // The open leaf is a three-column strip at x 7..9 from row 8 down, stepping from index 3
        // to 1.
        for (int y = 8; y < 32; ++y)
            for (int x = 7; x < 10; ++x)
                if (hole.at(x, y)) t.set(x, y, shade(kWood, x == 7 ? 3 : x == 8 ? 2 : 1));
        // A threshold row along the bottom of the opening, right of the leaf.
        for (int x = 10; x < 25; ++x) t.set(x, 31, shade(kDarkStone, 2));
    } else {
        doorLeaf(t, state == 2, kWood);
    }
    return t;
}

// The frame always uses kStone, whatever wall is passed. The opening is darkened as for an open
// door, then iron bars are drawn down to row 12 when raised or row 31 when lowered.
Image portcullis(const Image& wall, bool open) {
    Image t = wall;
    doorFrame(t, kStone);
    const Mask hole = doorway();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (hole.at(x, y)) t.set(x, y, mix(kVoid, shade(kDarkStone, 1), float(y - 4) / 40.0f));
    const int bottom = open ? 12 : 31;
    // Vertical bars stand at x 9, 13, 17 and 21, with a shadow column at x + 1. Only the bar pixel
    // is tested against the opening.
    for (int x = 9; x < 25; x += 4)
        for (int y = 4; y <= bottom; ++y)
            if (hole.at(x, y)) {
                t.set(x, y, shade(kIron, 3));
                t.set(x + 1, y, shade(kIron, 1));
            }
    // Cross bars sit at rows 10, 16, 22 and 28 and are clipped by bottom, so a raised grate keeps
    // only the row-10 bar.
    for (int y = 10; y <= bottom; y += 6)
        for (int x = 7; x < 25; ++x)
            if (hole.at(x, y)) t.set(x, y, shade(kIron, (x % 4 == 1) ? 2 : 3));
    // A lowered grate gets bright tips where the bars meet the floor.
    if (!open)
        for (int x = 9; x < 25; x += 4) t.set(x, 31, shade(kIron, 4));
    return t;
}

// Steps seen from above. Down: a well in the floor whose steps narrow and darken
// towards the bottom. Up: steps climbing away, their lit risers facing the viewer.
Image stairs(const Image& floor, bool down) {
    Image t = floor;
    if (down) {
        paint(t, rectMask(3, 2, 26, 29), kStone, {Style::Bevel, 3, 1.0f});
        for (int y = 4; y < 30; ++y) {
            // depth runs from 0 at row 4 to about 0.96 at row 29. inset grows by one pixel for
            // each sixth of that, up to 5, so both side walls widen as the well deepens.
            const float depth = float(y - 4) / 26.0f;
            const int inset = int(depth * 6.0f);
            for (int x = 5; x < 27; ++x) {
                Argb c;
                if (x < 5 + inset) c = shade(kStone, 1);            // left wall, in shade
                else if (x >= 27 - inset) c = shade(kDarkStone, 1); // right wall, darker
                else {
                    // Each step is 4 rows and 0.55 darker than the one above; its first row is a
                    // lit edge and its last a shadow.
                    const int step = (y - 4) / 4, ly = (y - 4) % 4;
                    float level = 3.4f - float(step) * 0.55f + (ly == 0 ? 0.7f : 0.0f) - (ly == 3 ? 1.6f : 0.0f);
                    c = shade(kStone, dith(level, x, y));
                }
                // The fade toward kVoid starts past depth 0.35: at row 17 (depth 0.5) the weight
                // is 0.21, and at row 29 it is about 0.85.
                t.set(x, y, mix(c, kVoid, std::max(0.0f, depth - 0.35f) * 1.4f));
            }
        }
    } else {
        groundShadow(t, 16, 29, 14, 3, 110);
        // Six steps are drawn from the bottom up, at y0 = 25, 21, ..., 5. They narrow by one pixel
        // on each side every second step, and higher steps get higher levels, so they are lighter.
        for (int i = 0; i < 6; ++i) {
            // Step i from the bottom: its tread, then its riser facing the viewer.
            const int y0 = 25 - i * 4;
            for (int x = 5 + i / 2; x < 27 - i / 2; ++x) {
                for (int y = y0; y < y0 + 4; ++y) {
                    const int ly = y - y0;
                    // Rows 0-1 are the tread, row 2 the riser and row 3 a shadow line at 1.0.
                    float level = ly < 2 ? 3.0f + float(i) * 0.25f : 1.8f + float(i) * 0.2f;
                    if (ly == 3) level = 1.0f;
                    t.set(x, y, shade(kStone, dith(level, x, y)));
                }
            }
        }
        // Low side walls that close in with the steps.
        paint(t, polyMask({{3, 29}, {6, 29}, {8, 2}, {5, 2}}), kStone, {Style::Bevel, 2, 1.0f});
        paint(t, polyMask({{26, 29}, {29, 29}, {27, 2}, {24, 2}}), kStone, {Style::Bevel, 1, 1.0f});
        // A lit edge along the top landing, drawn after the side walls so it covers them where
        // they overlap.
        for (int x = 6; x < 26; ++x) t.set(x, 3, shade(kStone, 4));
        outline(t, 0, 0, 32, 32);
    }
    return t;
}

// Going down shows a stone-rimmed hole that fades toward kVoid over rows 6..25; going up only
// casts a shadow. Both cases then draw the same two rails and five rungs.
Image ladder(const Image& floor, bool down) {
    Image t = floor;
    if (down) {
        paint(t, rectMask(6, 4, 20, 24), kStone, {Style::Bevel, 2, 1.0f});
        for (int y = 6; y < 26; ++y)
            for (int x = 8; x < 24; ++x) t.set(x, y, mix(shade(kDarkStone, 0), kVoid, float(y - 6) / 20.0f));
    } else {
        groundShadow(t, 16, 28, 10, 3);
    }
    for (int y = 2; y < 30; ++y) {
        t.set(10, y, shade(kWood, 3));
        t.set(11, y, shade(kWood, 1));
        t.set(21, y, shade(kWood, 3));
        t.set(22, y, shade(kWood, 1));
    }
    // Rungs sit at rows 5, 10, 15, 20 and 25, each with a dark row underneath.
    for (int y = 5; y < 30; y += 5) {
        for (int x = 12; x < 21; ++x) t.set(x, y, shade(kWood, 3));
        for (int x = 12; x < 21; ++x) t.set(x, y + 1, shade(kWood, 0));
    }
    return t;
}

Image trapdoor(const Image& floor) {
    Image t = floor;
    // A bevelled hatch with dark plank grooves at x 8, 12, 16 and 20, an iron ring at the centre
    // and an ink outline one pixel outside the hatch.
    paint(t, rectMask(7, 7, 18, 18), kDarkWood, {Style::Bevel, 2, 1.0f});
    for (int x = 8; x < 24; x += 4)
        for (int y = 8; y < 24; ++y) t.set(x, y, shade(kDarkWood, 0));
    paint(t, ellipseMask(16, 16, 2.5f, 2.5f), kIron, {Style::Dome, 3, 1.0f, 2});
    t.set(16, 16, shade(kIron, 0));
    outline(t, 6, 6, 20, 20, kInk);
    return t;
}

Image pit(const Image& floor) {
    Image t = floor;
    const Mask hole = ellipseMask(16, 17, 12, 10);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            if (!hole.at(x, y)) continue;
            // The far (upper) wall of the pit is lit, the rest falls into black.
            const float dy = (float(y) - 7.0f) / 20.0f;
            t.set(x, y, dy < 0.25f ? shade(kDirt, 1) : mix(shade(kDirt, 0), kVoid, std::min(1.0f, (dy - 0.25f) * 2.5f)));
        }
    outline(t, 0, 0, 32, 32);
    return t;
}

// Pixels with across below 3 or above 28 are never set, so outside the deck the new Image stays as
// created. Planks are 5 pixels long along the span, so the last one (along 30 and 31) is cut to
// two pixels. The tone hash uses a fixed seed of 400, so both orientations share plank tones.
Image bridge(bool horizontal) {
    Image t(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int along = horizontal ? x : y, across = horizontal ? y : x;
            if (across < 3 || across > 28) continue;
            const int plank = along / 5, lp = along % 5;
            float level = 2.2f + (hashf(plank, 1, 400) - 0.5f) * 0.8f + (lp == 0 ? 0.8f : 0.0f);
            // The fifth pixel of each plank is the gap. The deck edges at 3 and 28 are forced to
            // 1.0 and win over the gap.
            if (lp == 4) level = 0.0f;
            if (across == 3 || across == 28) level = 1.0f;
            t.set(x, y, shade(kWood, dith(level, x, y)));
        }
    // Rope rails on both sides.
    for (int i = 0; i < 32; ++i) {
        const int a = 2, b = 29;
        if (horizontal) {
            // The bool i % 3 == 0 adds 1, so every third rope pixel is one index lighter.
            t.set(i, a, shade(kOchre, 2 + (i % 3 == 0)));
            t.set(i, b, shade(kOchre, 2 + (i % 3 == 0)));
        } else {
            t.set(a, i, shade(kOchre, 2 + (i % 3 == 0)));
            t.set(b, i, shade(kOchre, 2 + (i % 3 == 0)));
        }
    }
    return t;
}

Image fence(bool horizontal) {
    Image t(32, 32);
    if (horizontal) {
        // Posts 3 wide are centred at x 2, 16 and 30, with rails on rows 13..15 and 20..22 painted
        // over them.
        for (int x : {2, 16, 30}) paint(t, rectMask(x - 1, 10, 3, 16), kWood, {Style::Bevel, 2, 1.0f});
        paint(t, rectMask(0, 13, 32, 3), kWood, {Style::Bevel, 3, 1.0f});
        paint(t, rectMask(0, 20, 32, 3), kWood, {Style::Bevel, 2, 1.0f});
    } else {
        // Posts 6 by 7 end at rows 4, 17 and 30, under a 3-wide rail at x 15..17.
        for (int y : {4, 17, 30}) paint(t, rectMask(13, y - 6, 6, 7), kWood, {Style::Bevel, 2, 1.0f});
        paint(t, rectMask(15, 0, 3, 32), kWood, {Style::Bevel, 3, 1.0f});
    }
    finish(t);
    return t;
}

void torchFlame(Image& t, int cx, int top, int frame) {
    // frame indexes sway directly, so it must be 0..3. The flame height alternates between 6 and 7
    // on even and odd frames. The ellipse shifts by half the sway, while the tip pixel shifts by
    // the full sway.
    const int sway[4] = {0, 1, 0, -1};
    const float h = 6.0f + float(frame % 2);
    paint(t, ellipseMask(float(cx) + 0.5f + sway[frame] * 0.5f, float(top) + h * 0.6f, 2.5f, h * 0.55f), kFire,
          {Style::Dome, 3, 1.2f, 2});
    t.set(cx + sway[frame], top + 1, shade(kFire, 4));
    t.set(cx, top + int(h) - 2, shade(kFire, 4));
}

Image wallTorch(const Image& wall, int frame) {
    Image t = wall;
    // A soft glow on the wall around the flame.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The glow's alpha falls linearly to 0 at radius 12 from (16, 11), peaking at 70 on
            // even frames and 82 on odd ones; at distance 6 on an odd frame it is 41. It is drawn
            // before the bracket, so the iron and wood cover it.
            const float d = std::hypot(float(x) - 16.0f, float(y) - 11.0f);
            if (d < 12.0f) t.blend(x, y, argb(int((1.0f - d / 12.0f) * (70 + frame % 2 * 12)), 255, 170, 60));
        }
    paint(t, polyMask({{13, 15}, {19, 15}, {17, 22}, {15, 22}}), kIron, {Style::Bevel, 2, 1.0f});
    paint(t, rectMask(15, 11, 3, 5), kWood, {Style::Bevel, 2, 1.0f});
    torchFlame(t, 16, 4, frame);
    return t;
}

Image wallWindow(const Image& wall, bool lit) {
    Image t = wall;
    // frame is the arch-topped stone surround and glass the opening inside it; the glass is filled
    // after the frame is painted.
    const Mask frame = unite(rectMask(9, 10, 14, 14), ellipseMask(16, 10.5f, 7, 5));
    const Mask glass = unite(rectMask(11, 11, 10, 11), ellipseMask(16, 11.5f, 5, 4));
    paint(t, frame, kStone, {Style::Bevel, 3, 1.0f});
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (glass.at(x, y)) t.set(x, y, lit ? shade(kOchre, y < 14 ? 4 : 3) : mix(kVoid, shade(kBlue, 0), 0.5f));
    // The mullion at x 16 is drawn only where it crosses the glass; other pixels are written back
    // unchanged. The transom on row 16 has no mask test.
    for (int y = 6; y < 22; ++y) t.set(16, y, glass.at(16, y) ? shade(kIron, 1) : t.get(16, y));
    for (int x = 11; x < 21; ++x) t.set(x, 16, shade(kIron, 1));
    // A single pale glint on dark glass.
    if (!lit) t.set(13, 13, shade(kBlue, 3));
    return t;
}

Image wallBanner(const Image& wall, const Ramp& cloth) {
    Image t = wall;
    paint(t, rectMask(8, 4, 16, 2), kWood, {Style::Bevel, 3, 1.0f});
    // The cloth hangs from row 6 to row 26, with a notch rising to (16, 22) at the bottom; the
    // ten-point star is painted over it.
    paint(t, polyMask({{10, 6}, {22, 6}, {22, 26}, {16, 22}, {10, 26}}), cloth, {Style::Bevel, 2, 1.0f});
    // An emblem: a gold star of the house.
    paint(t, polyMask({{16, 9}, {18, 13}, {21, 13}, {18.5f, 15.5f}, {19.5f, 19}, {16, 17}, {12.5f, 19}, {13.5f, 15.5f}, {11, 13}, {14, 13}}),
          kGold, {Style::Bevel, 3, 1.0f});
    return t;
}

Image crackedWall(const Image& wall) {
    Image t = wall;
    // The crack walks 22 rows down from (18, 6). Each step moves x by -1, 0 or +1 from hash3 with
    // the fixed seed 9, so every wall it is applied to gets the same path. A lighter pixel sits to
    // the right of each dark one.
    int x = 18, y = 6;
    for (int i = 0; i < 22; ++i) {
        t.set(x, y, kVoid);
        t.set(x + 1, y, shade(kStone, 3));
        y += 1;
        x += int(hash3(i, 0, 9) % 3) - 1;
    }
    return t;
}

}  // namespace

void drawStructures(Output& out) {
    Sheet& s = out.sheet("Walls");
    // The stone and dungeon bases are built once and reused for the cracked wall, windows,
    // banners, torches and doors; newRow starts each new row of the sheet.
    const Image stone = brickWall(kStone, 500, 12, 8, 6);
    const Image dungeon = brickWall(kDarkStone, 510, 16, 12, 5);
    s.add("StoneWall1", stone);
    s.add("StoneWall2", brickWall(kStone, 501, 10, 7, 6));
    s.add("StoneWallCracked", crackedWall(stone));
    s.add("DungeonWall1", dungeon);
    s.add("DungeonWall2", brickWall(kDarkStone, 511, 11, 9, 5));
    s.add("SandstoneWall", brickWall(kSandstone, 520, 14, 8, 6));
    s.add("BrickWall", brickWall(kBrick, 530, 8, 5, 5));
    s.add("CaveWall1", caveWall(540, kStone));
    s.add("CaveWall2", caveWall(541, kDarkStone));
    s.add("LogWall", logWall(550));
    s.add("TimberWall", timberWall(560));
    s.add("Hedge", hedge(570));
    s.add("StoneWallWindow", wallWindow(stone, false));
    s.add("StoneWallWindowLit", wallWindow(stone, true));
    s.add("TimberWallWindow", wallWindow(timberWall(560), true));
    s.add("StoneWallBannerRed", wallBanner(stone, kRed));
    s.add("StoneWallBannerBlue", wallBanner(stone, kBlue));
    s.newRow();
    // Frames 0..3 are stored as Torch1..Torch4, the names the animations at the end refer to.
    for (int f = 0; f < 4; ++f) s.add("StoneWallTorch" + std::to_string(f + 1), wallTorch(stone, f));
    for (int f = 0; f < 4; ++f) s.add("DungeonWallTorch" + std::to_string(f + 1), wallTorch(dungeon, f));
    s.add("DoorOpen", door(stone, 0, kStone));
    s.add("DoorClosed", door(stone, 1, kStone));
    s.add("DoorLocked", door(stone, 2, kStone));
    s.add("DungeonDoorOpen", door(dungeon, 0, kDarkStone));
    s.add("DungeonDoorClosed", door(dungeon, 1, kDarkStone));
    s.add("DungeonDoorLocked", door(dungeon, 2, kDarkStone));
    s.add("TimberDoorOpen", door(timberWall(560), 0, kDarkWood));
    s.add("TimberDoorClosed", door(timberWall(560), 1, kDarkWood));
    s.add("TimberDoorLocked", door(timberWall(560), 2, kDarkWood));
    s.add("PortcullisOpen", portcullis(stone, true));
    s.add("PortcullisClosed", portcullis(stone, false));
    // Built again from the same arguments as stone rather than reusing stone.
    s.add("SecretDoor", crackedWall(brickWall(kStone, 500, 12, 8, 6)));
    s.newRow();
    // Tiles are read by their sheet/name path, using names that drawTerrain adds to its Terrain
    // sheet, so those frames must already be in out at this point.
    const Image floor = out.frame("Terrain/FloorStone1");
    const Image dfloor = out.frame("Terrain/FloorDungeon1");
    s.add("StairsDown", stairs(floor, true));
    s.add("StairsUp", stairs(floor, false));
    s.add("DungeonStairsDown", stairs(dfloor, true));
    s.add("DungeonStairsUp", stairs(dfloor, false));
    s.add("LadderDown", ladder(dfloor, true));
    s.add("LadderUp", ladder(dfloor, false));
    s.add("Trapdoor", trapdoor(out.frame("Terrain/FloorWood1")));
    s.add("Pit", pit(out.frame("Terrain/Dirt1")));
    // The cave entrance reuses the descending stairs over a cave floor.
    s.add("CaveEntrance", stairs(out.frame("Terrain/FloorCave1"), true));
    s.add("BridgeH", bridge(true));
    s.add("BridgeV", bridge(false));
    s.add("FenceH", fence(true));
    s.add("FenceV", fence(false));

    // Animation frame lists name each entry as sheet/name, matching the names added above.
    out.animation("StoneWallTorch", {"Walls/StoneWallTorch1", "Walls/StoneWallTorch2", "Walls/StoneWallTorch3", "Walls/StoneWallTorch4"});
    out.animation("DungeonWallTorch",
                  {"Walls/DungeonWallTorch1", "Walls/DungeonWallTorch2", "Walls/DungeonWallTorch3", "Walls/DungeonWallTorch4"});
}

}  // namespace art
