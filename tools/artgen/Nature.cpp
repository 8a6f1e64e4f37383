// Trees, bushes, rocks and other things that grow or lie on the ground.
#include <cmath>

#include "Art.h"

namespace art {
namespace {

using namespace pal;

// A canopy made of overlapping leaf clumps; each clump is a small dome.
void canopy(Image& t, float cx, float cy, float rx, float ry, const Ramp& r, int seed, int clumps) {
    // The base mass goes down first. The clumps painted after it sit around its rim and cover it
    // where they overlap.
    paint(t, ellipseMask(cx, cy, rx, ry), r, {Style::Dome, 2, 1.0f, 7});
    for (int k = 0; k < clumps; ++k) {
        // Clump angles are spaced evenly round the ellipse, and each is then shifted by hashf(k,
        // 1, seed) radians. With 9 clumps, clump 3 starts at 3/9 of 2π, about 2.09 rad, before the
        // shift.
        const float a = float(k) / float(clumps) * 6.2831853f + hashf(k, 1, seed);
        // d is the fraction of rx and ry at which the clump centre sits, so the clumps follow the
        // canopy's own ellipse shape.
        const float d = 0.55f + hashf(k, 2, seed) * 0.3f;
        const float x = cx + std::cos(a) * rx * d, y = cy + std::sin(a) * ry * d;
        const float s = 3.5f + hashf(k, 3, seed) * 2.5f;
        // Each clump is s pixels wide and a tenth flatter than wide, and it is painted with a
        // shallower dome than the base.
        paint(t, ellipseMask(x, y, s, s * 0.9f), r, {Style::Dome, 2, 1.1f, 3});
    }
    // Sunlit leaves on the upper left.
    for (int k = 0; k < 10; ++k) {
        // Highlights fall in a box over the upper left of the canopy. For the oak (cx 16, rx 12.5,
        // cy 12, ry 10), x is 8 plus 0..11 and y is 5 plus 0..9. int(rx) and int(ry) must be at
        // least 1, since they are used as moduli.
        const int x = int(cx - rx * 0.6f) + int(hash3(k, 4, seed) % int(rx));
        const int y = int(cy - ry * 0.7f) + int(hash3(k, 5, seed) % int(ry));
        // Only fully opaque pixels are lit, so a highlight that lands past the leaves' edge is
        // dropped.
        if (alphaOf(t.get(x, y)) == 255) t.set(x, y, shade(r, 4));
    }
}

void trunk(Image& t, float x, float top, float bottom, float w) {
    // The trunk box starts at int(x - w/2) and is w columns wide. For x 16 and w 5, it covers
    // columns 13 to 17.
    paint(t, rectMask(int(x - w / 2), int(top), int(w), int(bottom - top)), kWood, {Style::Bevel, 2, 1.0f});
    // These are root pixels on the bottom row. With x 16 and w 5 they land at columns 13 and 18,
    // and the second is one column past the box.
    t.set(int(x - w / 2), int(bottom) - 1, shade(kWood, 1));
    t.set(int(x + w / 2), int(bottom) - 1, shade(kWood, 1));
}

Image oak(const Ramp& leaves, int seed) {
    Image t(32, 32);
    groundShadow(t, 16, 28.5f, 10, 3);
    // Order matters, because each paint covers what is already there. The trunk starts at row 18,
    // and the canopy reaches down to about row 22, so the canopy hides the trunk's top.
    trunk(t, 16, 18, 29, 5);
    canopy(t, 16, 12, 12.5f, 10.0f, leaves, seed, 9);
    finish(t);
    return t;
}

// seed is not used, so Pine1 and PineSnow differ only by snowy.
Image pine(bool snowy, int seed) {
    Image t(32, 32);
    groundShadow(t, 16, 28.5f, 8, 3);
    trunk(t, 16, 22, 30, 4);
    for (int i = 0; i < 3; ++i) {
        // Tiers start at rows 1, 7 and 13, each 12 rows tall, with half-widths 6, 8.5 and 11. Each
        // lower, wider tier covers the base of the one above.
        const float top = 1.0f + float(i) * 6.0f, bottom = top + 12.0f;
        const float half = 6.0f + float(i) * 2.5f;
        paint(t, polyMask({{16, top}, {16 + half, bottom}, {16 - half, bottom}}), kPine, {Style::Dome, 2, 1.0f, 4});
        // Drooping edge of the tier.
        for (int x = int(16 - half) + 1; x < int(16 + half); x += 3) t.set(x, int(bottom), shade(kPine, 1));
        if (snowy)
            for (int x = int(16 - half * 0.7f); x < int(16 + half * 0.2f); ++x) {
                // Snow follows the left slope one row inside the edge. For the top tier (top 1,
                // half 6), x runs 11 to 16. At x 11, |11-16|/6·12 = 10, which gives row int(11)+1
                // = 12.
                const int y = int(top + (std::abs(float(x) - 16.0f) / half) * 12.0f) + 1;
                t.set(x, y, shade(kSnow, 4));
                t.set(x, y + 1, shade(kSnow, 3));
            }
    }
    (void)seed;
    finish(t);
    return t;
}

Image deadTree() {
    Image t(32, 32);
    groundShadow(t, 16, 28.5f, 8, 2.5f);
    // Limbs are listed so each starts on the trunk or on a limb already drawn. For example, (10,
    // 11) lies three quarters of the way along the limb from (16, 18) to (8, 9).
    auto branch = [&](float x0, float y0, float x1, float y1, float w) {
        paint(t, capsuleMask(x0, y0, x1, y1, w), kDarkWood, {Style::Dome, 2, 1.0f, 2});
    };
    branch(16, 29, 16, 12, 2.2f);
    branch(16, 18, 8, 9, 1.3f);
    branch(16, 15, 24, 6, 1.3f);
    branch(10, 11, 6, 4, 0.8f);
    branch(22, 8, 27, 5, 0.8f);
    branch(16, 12, 15, 3, 1.0f);
    finish(t);
    return t;
}

Image palm() {
    Image t(32, 32);
    groundShadow(t, 16, 28.5f, 8, 2.5f);
    for (int i = 0; i < 6; ++i) {  // segmented, gently curved trunk
        // Segments climb 3.4 rows at a time from row 28 to row 11. Meanwhile x drifts by 0.12·i²,
        // giving 0, 0.12, 0.48, 1.08, 1.92 and 3.0, so the lean grows toward the crown.
        const float y = 28.0f - float(i) * 3.4f, x = 16.0f + float(i * i) * 0.12f;
        paint(t, ellipseMask(x, y, 2.3f, 2.0f), kWood, {Style::Dome, 2, 1.0f, 2});
    }
    const float tx = 20.0f, ty = 8.0f;
    const float angles[] = {-2.8f, -2.0f, -1.1f, -0.3f, 0.5f, 1.3f};
    for (float a : angles) {
        // Angles are radians round the crown at (20, 8), spread 12 across and 7 down, and every
        // tip is pushed 4 rows lower. For example, a = -0.3 ends near (31.5, 9.9) and a = 1.3 near
        // (23.2, 18.7).
        const float x1 = tx + std::cos(a) * 12.0f, y1 = ty + std::sin(a) * 7.0f + 4.0f;
        paint(t, capsuleMask(tx, ty, x1, y1, 1.8f), kLeaf, {Style::Dome, 3, 1.0f, 2});
    }
    // The crown knot is painted last so it hides where the six fronds meet.
    paint(t, ellipseMask(tx, ty + 1, 2.0f, 1.6f), kWood, {Style::Dome, 1, 1.0f, 2});
    finish(t);
    return t;
}

Image bush(const Ramp& r, bool berries, int seed) {
    Image t(32, 32);
    groundShadow(t, 16, 26.5f, 11, 3);
    // This uses the oak's canopy, but lower, flatter and with 7 clumps, and with no trunk.
    canopy(t, 16, 20, 11.0f, 7.0f, r, seed, 7);
    if (berries)
        for (int k = 0; k < 9; ++k) {
            // Berries fall in columns 8 to 23 and rows 15 to 24, each made of three pixels. Unlike
            // the canopy highlights, these writes don't test alpha.
            const int x = 8 + int(hash3(k, 1, seed) % 16), y = 15 + int(hash3(k, 2, seed) % 10);
            t.set(x, y, shade(kRed, 3));
            t.set(x + 1, y, shade(kRed, 2));
            t.set(x, y - 1, shade(kRed, 4));
        }
    finish(t);
    return t;
}

Image flowers(int seed) {
    Image t(32, 32);
    // A petal colour is picked for each flower by hash3(k, 3, seed) % 5 from this list.
    const Ramp* petals[] = {&kRed, &kOchre, &kPurple, &kWhite, &kPink};
    for (int k = 0; k < 11; ++k) {
        // Heads land in columns 5 to 26 and rows 10 to 25, with stems running five rows down.
        // Later flowers overwrite earlier ones where they cross.
        const int x = 5 + int(hash3(k, 1, seed) % 22), y = 10 + int(hash3(k, 2, seed) % 16);
        line(t, x, y, x, y + 5, shade(kGrass, 2));
        t.set(x + 1, y + 3, shade(kGrass, 3));
        const Ramp& p = *petals[hash3(k, 3, seed) % 5];
        t.set(x, y - 1, shade(p, 3));
        t.set(x - 1, y, shade(p, 3));
        t.set(x + 1, y, shade(p, 2));
        t.set(x, y + 1, shade(p, 2));
        // The ochre centre is set last, over the top pixel of the stem.
        t.set(x, y, shade(kOchre, 4));
    }
    finish(t);
    return t;
}

Image tallGrass(const Ramp& r, int seed) {
    Image t(32, 32);
    for (int k = 0; k < 16; ++k) {
        // Blade roots fall in columns 5 to 26 and rows 22 to 27. Lean and height use hash channels
        // 3 and 4, apart from the position channels.
        const float x = 5.0f + float(hash3(k, 1, seed) % 22), y = 27.0f - float(hash3(k, 2, seed) % 6);
        const float lean = (hashf(k, 3, seed) - 0.5f) * 8.0f, h = 10.0f + hashf(k, 4, seed) * 8.0f;
        // 2 + k % 3 cycles through shades 2, 3 and 4 across consecutive blades.
        thickLine(t, x, y, x + lean, y - h, 1.2f, shade(r, 2 + k % 3));
    }
    finish(t);
    return t;
}

Image reeds(int seed) {
    // Reeds start from a finished tall-grass image. The heads use hash channels 8 and 9, which
    // tallGrass does not use, and finish runs again after they are added.
    Image t = tallGrass(kGrass, seed);
    for (int k = 0; k < 4; ++k) {
        const int x = 8 + int(hash3(k, 8, seed) % 16), y = 6 + int(hash3(k, 9, seed) % 6);
        // Each head is a 2×5 block in columns 8 to 23 and rows 6 to 11. Its stem runs from the
        // head's bottom row down to row y+14.
        paint(t, rectMask(x, y, 2, 5), kWood, {Style::Bevel, 1, 1.0f});
        line(t, x, y + 5, x, y + 14, shade(kGrass, 2));
    }
    finish(t);
    return t;
}

Image mushrooms(int seed) {
    Image t(32, 32);
    const float xs[] = {11, 19, 24}, ys[] = {24, 20, 26}, ss[] = {5, 4, 3};
    for (int i = 0; i < 3; ++i) {
        groundShadow(t, xs[i], ys[i] + 3, ss[i], 1.5f);
        // The stem goes first and the cap after, so the cap covers the stem's top. For the first
        // mushroom (11, 24, size 5), the stem spans columns 10 to 12 and rows 22 to 27, the
        // triangle's apex is row 17 and the dome is centred on row 21.5.
        paint(t, rectMask(int(xs[i]) - 1, int(ys[i] - ss[i] * 0.3f), 3, int(ss[i] * 0.9f) + 2), kBone, {Style::Bevel, 3, 1.0f});
        paint(t, polyMask({{xs[i] - ss[i], ys[i] - ss[i] * 0.2f}, {xs[i] + ss[i], ys[i] - ss[i] * 0.2f}, {xs[i], ys[i] - ss[i] * 1.4f}}),
              kRed, {Style::Dome, 3, 1.0f, 3});
        paint(t, ellipseMask(xs[i], ys[i] - ss[i] * 0.5f, ss[i], ss[i] * 0.8f), kRed, {Style::Dome, 2, 1.0f, 3});
        // Two spots sit on the cap, at (10, 20) and (13, 21) for the first mushroom.
        t.set(int(xs[i]) - 1, int(ys[i] - ss[i] * 0.8f), shade(kWhite, 4));
        t.set(int(xs[i]) + 2, int(ys[i] - ss[i] * 0.5f), shade(kWhite, 4));
    }
    (void)seed;
    finish(t);
    return t;
}

Image stump() {
    Image t(32, 32);
    groundShadow(t, 16, 25, 9, 3);
    paint(t, rectMask(9, 16, 14, 9), kWood, {Style::Bevel, 2, 1.0f});
    paint(t, ellipseMask(16, 16, 7, 3.2f), kSand, {Style::Flat, 2});
    // The rings are squashed vertically by 0.45, close to the top ellipse's 3.2/7 ratio, so they
    // lie flat on the cut face. Each ring is drawn with 24 points.
    for (float r : {2.0f, 4.5f}) {
        for (int a = 0; a < 24; ++a) {
            const float ang = float(a) / 24.0f * 6.2831853f;
            t.set(int(16 + std::cos(ang) * r), int(16 + std::sin(ang) * r * 0.45f), shade(kSand, 0));
        }
    }
    // Two root lines run diagonally out from the box's bottom corners.
    line(t, 8, 25, 6, 27, shade(kWood, 1));
    line(t, 23, 25, 26, 27, shade(kWood, 1));
    finish(t);
    return t;
}

Image log() {
    Image t(32, 32);
    groundShadow(t, 16, 24, 13, 3);
    // The log lies along row 19 from column 6 to column 26. Its cut end is the flat ellipse over
    // the right cap, with one pixel marking the heart.
    paint(t, capsuleMask(6, 19, 26, 19, 4.0f), kWood, {Style::Dome, 2, 1.0f, 4});
    paint(t, ellipseMask(26, 19, 2.5f, 4.0f), kSand, {Style::Flat, 2});
    t.set(26, 19, shade(kSand, 0));
    line(t, 8, 18, 20, 18, shade(kWood, 1));
    finish(t);
    return t;
}

Image rock(const Ramp& r, float rx, float ry, int seed) {
    Image t(32, 32);
    // The shadow sits lower and wider as the rock grows.
    groundShadow(t, 16, 24.0f + ry * 0.15f, rx + 1.5f, 3);
    // Six vertices are placed around a base on row 24, with the peak left of centre at 24 -
    // 1.9·ry. For Rock (rx 6, ry 5) they are (10,24), (11.2,18), (15.4,14.5), (20.2,16.5),
    // (22,22.5) and (19,25.5).
    Mask m = polyMask({{16 - rx, 24}, {16 - rx * 0.8f, 24 - ry * 1.2f}, {16 - rx * 0.1f, 24 - ry * 1.9f},
                       {16 + rx * 0.7f, 24 - ry * 1.5f}, {16 + rx, 24 - ry * 0.3f}, {16 + rx * 0.5f, 25.5f}});
    // Dome depth grows with width: int(rx·0.6) is 3 for Rock, 6 for Boulder and 5 for SandRock.
    paint(t, m, r, {Style::Dome, 2, 1.1f, int(rx * 0.6f)});
    for (int k = 0; k < 3; ++k) {
        // Crack points for Rock fall in columns 13 to 18 and rows 19 to 23. int(rx) and int(ry)
        // must be at least 1, since they are moduli.
        const int x = 16 + int(hash3(k, 1, seed) % int(rx)) - int(rx / 2), y = int(24 - ry) + int(hash3(k, 2, seed) % int(ry));
        // The comma keeps both writes under the if, so a crack, two pixels stepping up to the
        // right, is drawn only where the rock is opaque.
        if (alphaOf(t.get(x, y)) == 255) t.set(x, y, shade(r, 0)), t.set(x + 1, y - 1, shade(r, 0));
    }
    finish(t);
    return t;
}

Image rockPile(int seed) {
    Image t(32, 32);
    groundShadow(t, 16, 26, 13, 3.5f);
    // Rocks are listed back to front, so the two rear ones on rows 21 and 22 are covered by nearer
    // ones.
    const float xs[] = {10, 21, 15, 24, 8}, ys[] = {22, 21, 26, 26, 27}, rs[] = {6, 5, 5, 3.5f, 3};
    // Odd indices use kStone and even indices use kGrey.
    for (int i = 0; i < 5; ++i)
        paint(t, ellipseMask(xs[i], ys[i], rs[i], rs[i] * 0.8f), i % 2 ? kStone : kGrey, {Style::Dome, 2, 1.1f, 3});
    (void)seed;
    finish(t);
    return t;
}

Image crystals() {
    Image t(32, 32);
    groundShadow(t, 16, 27, 10, 3);
    auto shard = [&](float x, float y, float w, float h, float lean) {
        // A shard is a pentagon with a flat base 2w wide on row y, shoulders at 0.8h and the apex
        // at h, both shifted sideways by lean. The line is a highlight from near the base to two
        // rows under the apex.
        paint(t, polyMask({{x - w, y}, {x + w, y}, {x + w * 0.8f + lean, y - h * 0.8f}, {x + lean, y - h}, {x - w * 0.8f + lean, y - h * 0.8f}}),
              kIce, {Style::Bevel, 2, 1.2f});
        line(t, int(x + lean * 0.5f), int(y - 1), int(x + lean), int(y - h + 2), shade(kIce, 4));
    };
    // The side shards go first and the tallest, centred shard (apex row 7) goes last, so it stands
    // in front.
    shard(12, 27, 2.5f, 13, -3);
    shard(20, 27, 3.0f, 17, 2);
    shard(16, 28, 3.5f, 21, 0);
    finish(t);
    return t;
}

Image cactus() {
    Image t(32, 32);
    groundShadow(t, 16, 28, 7, 2.5f);
    // The main column spans rows 7 to 27 in column 16. Each arm is a capsule plus a small box that
    // bridges it to the column.
    paint(t, capsuleMask(16, 27, 16, 7, 3.5f), kGreen, {Style::Dome, 2, 1.0f, 3});
    paint(t, capsuleMask(10, 18, 10, 11, 2.2f), kGreen, {Style::Dome, 2, 1.0f, 2});
    paint(t, rectMask(10, 17, 5, 3), kGreen, {Style::Bevel, 2, 1.0f});
    paint(t, capsuleMask(22, 15, 22, 9, 2.2f), kGreen, {Style::Dome, 2, 1.0f, 2});
    paint(t, rectMask(18, 14, 5, 3), kGreen, {Style::Bevel, 2, 1.0f});
    // Spine dots are placed every third row from 9 to 24 down the column's middle.
    for (int y = 9; y < 26; y += 3) t.set(16, y, shade(kGreen, 4));
    // The two-pixel flower sits on row 5, inside the capsule's rounded top.
    t.set(16, 5, shade(kPink, 4));
    t.set(15, 5, shade(kPink, 3));
    finish(t);
    return t;
}

Image stalagmite() {
    Image t(32, 32);
    groundShadow(t, 16, 27, 9, 2.5f);
    // The main spire has its tip at (16, 3), with uneven shoulders. The small cone is painted
    // after it, in front of its right foot.
    paint(t, polyMask({{8, 28}, {24, 28}, {18, 10}, {16, 3}, {14, 12}}), kSandstone, {Style::Dome, 2, 1.1f, 4});
    paint(t, polyMask({{20, 28}, {27, 28}, {24, 17}}), kSandstone, {Style::Dome, 2, 1.0f, 2});
    finish(t);
    return t;
}

}  // namespace

void drawNature(Output& out) {
    // Seeded generators each get a distinct fixed seed, which is what makes Oak1 and Oak2 differ.
    // Rock, Boulder and SandRock come from one generator with different ramps and sizes.
    Sheet& s = out.sheet("Nature");
    s.add("Oak1", oak(kLeaf, 600));
    s.add("Oak2", oak(kLeaf, 601));
    s.add("OakAutumn", oak(kAutumn, 602));
    s.add("Pine1", pine(false, 610));
    s.add("PineSnow", pine(true, 611));
    s.add("DeadTree", deadTree());
    s.add("Palm", palm());
    s.add("Bush", bush(kLeaf, false, 620));
    s.add("BerryBush", bush(kLeaf, true, 621));
    s.add("Flowers", flowers(630));
    s.add("TallGrass", tallGrass(kGrass, 640));
    s.add("DryGrass", tallGrass(kOchre, 641));
    s.add("Reeds", reeds(650));
    s.add("Mushrooms", mushrooms(660));
    s.add("Stump", stump());
    s.add("Log", log());
    s.add("Rock", rock(kStone, 6, 5, 670));
    s.add("Boulder", rock(kGrey, 11, 9, 671));
    s.add("Rocks", rockPile(672));
    s.add("SandRock", rock(kSandstone, 9, 7, 673));
    s.add("Crystals", crystals());
    s.add("Cactus", cactus());
    s.add("Stalagmite", stalagmite());
}

}  // namespace art
