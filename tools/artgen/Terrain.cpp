// Ground tiles: every one repeats seamlessly with itself.
#include <cmath>

#include "Tiles.h"

namespace art {
namespace {

using namespace pal;

Image grass(int seed, int flowers) {
    // A noise base plus 46 hashed blades and optional flowers. Every mark is written with setWrap,
    // so marks that cross an edge reappear on the opposite side.
    Image t = noiseTile(kGrass, 2.1f, 1.6f, 4, seed);
    // Blades: a light tip over a dark root, scattered with a fixed hash.
    for (int k = 0; k < 46; ++k) {
        const int x = int(hash3(k, 1, seed) % 32), y = int(hash3(k, 2, seed) % 32);
        // Blades are 1 or 2 pixels tall and grow up from y. The tip is index 3, or 4 for about one
        // blade in three, with a dark root below.
        const int tall = 1 + int(hash3(k, 3, seed) % 2);
        for (int i = 0; i < tall; ++i) t.setWrap(x, y - i, shade(kGrass, 3 + (i == tall - 1 && hash3(k, 4, seed) % 3 == 0)));
        t.setWrap(x, y + 1, shade(kGrass, 1));
    }
    const Argb petals[] = {rgb(0xf2e27a), rgb(0xf4f0f8), rgb(0xe88ab0), rgb(0x9ab8f0)};
    for (int k = 0; k < flowers; ++k) {
        const int x = int(hash3(k, 5, seed) % 32), y = int(hash3(k, 6, seed) % 32);
        // Each flower is two petal pixels in one of four colours, a dark pixel under the left
        // petal and a lightened pixel above the right one.
        const Argb p = petals[hash3(k, 7, seed) % 4];
        t.setWrap(x, y, p);
        t.setWrap(x + 1, y, p);
        t.setWrap(x, y + 1, shade(kGrass, 1));
        t.setWrap(x + 1, y - 1, mix(p, rgb(0xffffff), 0.5f));
    }
    return t;
}

Image forestFloor(int seed) {
    Image t = noiseTile(kLeaf, 1.4f, 1.6f, 4, seed);
    for (int k = 0; k < 22; ++k) {  // fallen leaves and twigs
        const int x = int(hash3(k, 1, seed) % 32), y = int(hash3(k, 2, seed) % 32);
        // Every third mark is an autumn leaf and the rest are dirt twigs; the second pixel of each
        // is mixed 0.4 toward the darkest dirt.
        const Argb c = k % 3 == 0 ? shade(kAutumn, 2) : shade(kDirt, 2);
        t.setWrap(x, y, c);
        t.setWrap(x + 1, y, mix(c, shade(kDirt, 0), 0.4f));
    }
    return t;
}

Image dirt(int seed) {
    Image t = noiseTile(kDirt, 2.0f, 1.5f, 4, seed);
    for (int k = 0; k < 14; ++k) {  // pebbles: a lit top over a shadow
        const int x = int(hash3(k, 1, seed) % 32), y = int(hash3(k, 2, seed) % 32);
        // Odd pebbles use the stone ramp and even ones sandstone; a pebble whose k is not
        // divisible by 3 is two pixels wide.
        const Ramp& r = k % 2 ? kStone : kSandstone;
        t.setWrap(x, y, shade(r, 3));
        if (k % 3) t.setWrap(x + 1, y, shade(r, 2));
        t.setWrap(x, y + 1, shade(kDirt, 0));
        if (k % 3) t.setWrap(x + 1, y + 1, shade(kDirt, 0));
    }
    return t;
}

Image path(int seed) {
    // Dirt with two ruts on rows 9 and 22. Each column's rut shifts down by w pixels, taken from
    // noise with a period of 32, so the wobble matches across the tile edge.
    Image t = dirt(seed);
    // Cart ruts: two darker bands that run across the tile.
    for (int x = 0; x < 32; ++x)
        for (int y : {9, 22}) {
            const int w = int(tileNoise(float(x), float(y), 32, 4, seed + 9) * 2.0f);
            t.setWrap(x, y + w, shade(kDirt, 1));
            // Each rut is a dark row with a lighter row beneath it.
            t.setWrap(x, y + w + 1, shade(kDirt, 3));
        }
    return t;
}

Image cobbles(int seed, const Ramp& r, int grid) {
    Image t(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Works like the cave wall: grid voronoi cells across the tile are stones, and gaps
            // within 1.3 of a border are dirt mortar, darkest within 0.6. A grid of 4 gives stones
            // about 8 pixels wide.
            const VoronoiHit v = voronoi(float(x) + 0.5f, float(y) + 0.5f, 32, grid, seed, 0.7f);
            const float edge = v.d2 - v.d1;
            if (edge < 1.3f) {
                t.set(x, y, shade(kDirt, edge < 0.6f ? 0 : 1));
                continue;
            }
            // Each stone is a small dome: lighter where it faces the top left.
            const float tone = hashf(v.id, 3, seed);
            float level = 2.0f + (tone - 0.5f) * 0.9f;
            // The level falls by 1.3 per stone width of dx + dy, shading each stone across its
            // face.
            level += (-v.dx - v.dy) / (32.0f / float(grid)) * 1.3f;
            if (edge < 2.3f && (v.dx + v.dy) > 0) level -= 0.7f;
            // The same ordered dither as in the other tiles: floor plus one where the fraction
            // beats bayer4.
            const int idx = int(std::floor(level)) + ((level - std::floor(level)) > bayer4(x, y) ? 1 : 0);
            t.set(x, y, shade(r, idx));
        }
    return t;
}

Image sand(int seed) {
    Image t(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const float n = tileFractal(float(x), float(y), 32, 4, 2, seed);
            // Wind ripples: bands that repeat four times across the tile, bent by noise.
            const float ripple = std::sin((float(y) + float(x) * 0.25f + n * 5.0f) * 6.2831853f / 8.0f);
            // The ripple phase is y + x / 4 + 5n with a period of 8, giving four bands down the
            // tile. Across 32 columns, x adds exactly 8, one full period, so the slant meets
            // itself at the edge. Crests above 0.75 drop by 0.8 and troughs below -0.85 rise by
            // 0.5.
            float level = 2.6f + (n - 0.5f) * 1.2f + (ripple > 0.75f ? -0.8f : ripple < -0.85f ? 0.5f : 0.0f);
            const int idx = int(std::floor(level)) + ((level - std::floor(level)) > bayer4(x, y) ? 1 : 0);
            t.set(x, y, shade(kSand, idx));
        }
    // Six dark grains on top.
    for (int k = 0; k < 6; ++k) t.setWrap(int(hash3(k, 1, seed) % 32), int(hash3(k, 2, seed) % 32), shade(kSand, 0));
    return t;
}

// Water moves one eighth of the tile per frame, so four frames loop seamlessly in x
// while the glints also bob up and down.
Image water(const Ramp& r, int frame, int seed, int glints, float base) {
    Image t(32, 32);
    // phase moves the noise sample 8 pixels per frame, so four frames cover the full 32-pixel
    // period.
    const float phase = float(frame) * 8.0f;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const float n = tileFractal(float(x) + phase, float(y), 32, 4, 2, seed);
            // wave has a period of 8 rows (2y over 16).
            const float wave = std::sin((float(y) * 2.0f + n * 6.0f + float(frame) * 1.5708f) * 6.2831853f / 16.0f);
            float level = base + (n - 0.5f) * 1.1f + wave * 0.45f;
            const int idx = int(std::floor(level)) + ((level - std::floor(level)) > bayer4(x, y) ? 1 : 0);
            t.set(x, y, shade(r, idx));
        }
    for (int k = 0; k < glints; ++k) {
        // Glints move with the noise, 8 pixels per frame, and setWrap brings them back around the
        // edge.
        const int x = int(hash3(k, 1, seed) % 32) + frame * 8, y = int(hash3(k, 2, seed) % 32);
        const int len = 2 + int(hash3(k, 3, seed) % 3);
        // Each glint drops one row on the frame where frame + k is a multiple of 4, so different
        // glints bob on different frames.
        const int bob = (frame + k) % 4 == 0 ? 1 : 0;
        // The ends are index 3 and the middle index 4, with a dark underline below the middle
        // pixels only.
        for (int i = 0; i < len; ++i) t.setWrap(x + i, y + bob, shade(r, i == 0 || i == len - 1 ? 3 : 4));
        for (int i = 1; i < len - 1; ++i) t.setWrap(x + i, y + bob + 1, shade(r, 1));
    }
    return t;
}

Image swamp(int frame, int seed) {
    Image t = noiseTile(kSwamp, 2.2f, 1.4f, 4, seed);
    // Pools are where low-frequency noise is below 0.45; pool is checked again above and below
    // each pixel to find the banks.
    auto pool = [&](int x, int y) { return tileFractal(float(x), float(y), 32, 2, 2, seed + 50) < 0.45f; };
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            if (!pool(x, y)) continue;
            // Murky water: a dark bank along the top edge, a faint glint that drifts.
            int idx = 1;
            // The top bank gets index 0, the bottom bank index 2 and the interior 1.
            if (!pool(x, y - 1)) idx = 0;
            else if (!pool(x, y + 1)) idx = 2;
            // Glint lookups shift 2 pixels per frame and are hashed in 3-pixel buckets. About one
            // interior bucket in 29 lights up as a short kWater streak that drifts from frame to
            // frame.
            const int gx = ((x + frame * 2) % 32 + 32) % 32;
            if (idx == 1 && hash3(gx / 3, y, seed + 3) % 29 == 0) idx = 3;
            t.set(x, y, shade(idx == 3 ? kWater : kSwamp, idx == 3 ? 2 : idx));
        }
    for (int k = 0; k < 4; ++k) {  // reed tufts
        const int x = int(hash3(k, 1, seed) % 32), y = int(hash3(k, 2, seed) % 32);
        const int hs[3] = {3, 5, 4};
        // Three blades of height 3, 5 and 4. Above their third pixel the outer blades lean one
        // pixel outward, and each tip is lighter.
        for (int b = 0; b < 3; ++b)
            for (int i = 0; i < hs[b]; ++i) t.setWrap(x + b - 1 + (i > 2 ? b - 1 : 0), y - i, shade(kGrass, i == hs[b] - 1 ? 4 : 2));
        t.setWrap(x, y - 5, shade(kDirt, 1));  // a cat-tail head
        t.setWrap(x, y - 6, shade(kDirt, 2));
        t.setWrap(x - 1, y + 1, shade(kSwamp, 0));
        t.setWrap(x, y + 1, shade(kSwamp, 0));
        t.setWrap(x + 1, y + 1, shade(kSwamp, 0));
    }
    for (int k = 0; k < 2; ++k) {  // lily pads
        const int x = int(hash3(k, 8, seed) % 32), y = int(hash3(k, 9, seed) % 32);
        // The pad is the set of pixels with |i| + 2|j| <= 3: a 5-wide centre row with 3-wide rows
        // above and below. (1, -1) is left out as the notch, and the upper row is lighter.
        for (int j = -1; j <= 1; ++j)
            for (int i = -2; i <= 2; ++i)
                if (std::abs(i) + std::abs(j) * 2 <= 3 && !(i == 1 && j == -1)) t.setWrap(x + i, y + j, shade(kGrass, j < 0 ? 4 : 3));
        t.setWrap(x, y, rgb(0xf4d0e0));
    }
    return t;
}

Image snow(int seed) {
    Image t = noiseTile(kSnow, 3.0f, 1.4f, 4, seed);
    // Ten sparkles, each a dark pixel with a mid pixel to its right and a bright one above.
    for (int k = 0; k < 10; ++k) {
        const int x = int(hash3(k, 1, seed) % 32), y = int(hash3(k, 2, seed) % 32);
        t.setWrap(x, y, shade(kSnow, 1));
        t.setWrap(x + 1, y, shade(kSnow, 2));
        t.setWrap(x, y - 1, shade(kSnow, 4));
    }
    return t;
}

Image ice(int seed) {
    Image t = noiseTile(kIce, 3.0f, 1.0f, 2, seed);
    // Each crack runs 9 pixels to the right, moving up, down or straight at each step, with a dark
    // pixel under each bright one.
    for (int k = 0; k < 4; ++k) {  // cracks
        int x = int(hash3(k, 1, seed) % 32), y = int(hash3(k, 2, seed) % 32);
        for (int i = 0; i < 9; ++i) {
            t.setWrap(x, y, shade(kIce, 4));
            t.setWrap(x, y + 1, shade(kIce, 1));
            x += 1;
            y += int(hash3(k, i, seed) % 3) - 1;
        }
    }
    return t;
}

Image lava(int frame, int seed) {
    Image t(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const VoronoiHit v = voronoi(float(x) + 0.5f, float(y) + 0.5f, 32, 3, seed, 0.8f);
            const float edge = v.d2 - v.d1;
            // pulse adds a quarter turn per frame, so it completes one cycle over frames 0..3; the
            // cell id offsets the phase so cells throb at different times.
            const float pulse = 0.5f + 0.5f * std::sin(float(frame) * 1.5708f + float(v.id));
            if (edge < 1.8f) {
                // Gaps below 0.8 are the brightest lava; the outer band is index 3, or 2 while
                // pulse is under 0.3.
                t.set(x, y, shade(kLava, edge < 0.8f ? 4 : 3 - (pulse < 0.3f)));
            } else {
                const float n = tileFractal(float(x), float(y), 32, 4, 2, seed + v.id);
                // The crust level is 0.5 + 1.2n, plus up to 0.8 of pulse within 3 of a crack.
                // Indices 2 and up glow with the lava ramp; 0 and 1 become dark stone 1 and 2.
                const float level = 0.5f + n * 1.2f + (edge < 3.0f ? 0.8f * pulse : 0.0f);
                const int idx = int(std::floor(level)) + ((level - std::floor(level)) > bayer4(x, y) ? 1 : 0);
                t.set(x, y, idx >= 2 ? shade(kLava, idx) : shade(kDarkStone, idx + 1));
            }
        }
    return t;
}

// Flagstones: two rows of slabs with staggered joints, each slab bevelled.
Image flagstones(int seed, const Ramp& r) {
    Image t(32, 32);
    const int rowH[2] = {16, 16};
    // Two rows, each with two slabs. Row 1's joint is shifted 9..14 pixels; its first slab is
    // 14..19 wide and the second runs from its end to offset + 32, wrapping through the edge. With
    // offset 11 and width 16, the slabs cover 11..26 and then 27..42, which wraps to 27..31 and
    // 0..10.
    for (int row = 0, y0 = 0; row < 2; y0 += rowH[row], ++row) {
        const int offset = row == 0 ? 0 : 9 + int(hash3(row, 1, seed) % 6);
        const int widths[2] = {14 + int(hash3(row, 2, seed) % 6), 0};
        const int cuts[2] = {offset, offset + widths[0]};
        for (int s = 0; s < 2; ++s) {
            const int xa = cuts[s], xb = s == 0 ? cuts[1] : cuts[0] + 32;
            const float tone = hashf(row, s, seed);
            for (int y = y0; y < y0 + rowH[row]; ++y)
                for (int x = xa; x < xb; ++x) {
                    // The last row and column of each slab are mortar. The first row and column
                    // are raised 1.0 and the second-to-last lowered 0.8 to bevel the slab.
                    const bool mortar = y == y0 + rowH[row] - 1 || x == xb - 1;
                    if (mortar) {
                        t.setWrap(x, y, shade(r, 0));
                        continue;
                    }
                    float level = 2.0f + (tone - 0.5f) * 0.8f;
                    const float n = tileFractal(float(x), float(y), 32, 8, 2, seed);
                    level += (n - 0.5f) * 1.2f;
                    if (y == y0 || x == xa) level += 1.0f;
                    if (y == y0 + rowH[row] - 2 || x == xb - 2) level -= 0.8f;
                    const int idx = int(std::floor(level)) + ((level - std::floor(level)) > bayer4(x, y) ? 1 : 0);
                    t.setWrap(x, y, shade(r, idx));
                }
        }
    }
    // A crack or two.
    int x = int(hash3(3, 3, seed) % 32), y = int(hash3(4, 4, seed) % 32);
    // A six-pixel crack running down, drifting right by 0 or 1 at each step.
    for (int i = 0; i < 6; ++i) {
        t.setWrap(x, y, shade(r, 0));
        x += int(hash3(i, 5, seed) % 2);
        y += 1;
    }
    return t;
}

Image planks(int seed, const Ramp& r) {
    Image t(32, 32);
    for (int p = 0; p < 4; ++p) {
        const int y0 = p * 8;
        // Each of the four 8-row boards has its own seam column and tone; row 7 of each board is
        // the gap.
        const int seam = int(hash3(p, 1, seed) % 32);
        const float tone = hashf(p, 2, seed);
        for (int y = y0; y < y0 + 8; ++y)
            for (int x = 0; x < 32; ++x) {
                if (y == y0 + 7) {
                    t.set(x, y, shade(r, 0));
                    continue;
                }
                // dx is the distance to the right of the seam, wrapped to 0..31: 0 is the seam
                // line and 1 the lit board end just after it.
                const int dx = ((x - seam) % 32 + 32) % 32;
                if (dx == 0) {
                    t.set(x, y, shade(r, 0));
                    continue;
                }
                // Grain: long stretched noise along the board.
                const float g = tileNoise(float(x) * 0.5f, float(y) * 3.0f + p * 17.0f, 16, 4, seed);
                float level = 2.0f + (tone - 0.5f) * 0.8f + (g - 0.5f) * 1.5f;
                if (y == y0) level += 1.0f;
                if (dx == 1) level += 0.6f;
                const int idx = int(std::floor(level)) + ((level - std::floor(level)) > bayer4(x, y) ? 1 : 0);
                t.set(x, y, shade(r, idx));
            }
        // Nails beside the seam.
        t.setWrap(seam + 2, y0 + 2, shade(kIron, 1));
        t.setWrap(seam + 2, y0 + 5, shade(kIron, 1));
        t.setWrap(seam - 3, y0 + 2, shade(kIron, 1));
        t.setWrap(seam - 3, y0 + 5, shade(kIron, 1));
    }
    return t;
}

Image checkerTiles(const Ramp& a, const Ramp& b) {
    Image t(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The 8-pixel squares alternate ramps, using a where cx + cy is odd. For the bevel,
            // the top row and left column get index 3 and the bottom row and right column index 1.
            // Index 1 wins where the two meet, so local (0, 7) is 1. The top-left corner is 4.
            const int cx = x / 8, cy = y / 8;
            const Ramp& r = ((cx + cy) & 1) ? a : b;
            const int lx = x % 8, ly = y % 8;
            int idx = 2;
            if (lx == 0 || ly == 0) idx = 3;
            if (lx == 7 || ly == 7) idx = 1;
            if (lx == 0 && ly == 0) idx = 4;
            t.set(x, y, shade(r, idx));
        }
    return t;
}

Image marble(int seed) {
    Image t(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const float n = tileFractal(float(x), float(y), 32, 2, 3, seed);
            // Veins run diagonally with a period of 32 along x + y, so they meet across the edges,
            // and are bent by noise; |sin| under 0.08 is the darkest vein. Rows and columns 15 and
            // 31 are joint lines that cut four 16-pixel slabs.
            const float vein = std::abs(std::sin((float(x) + float(y) + n * 14.0f) * 6.2831853f / 32.0f));
            int idx = vein < 0.08f ? 2 : vein < 0.25f ? 3 : 4;
            if (x % 16 == 15 || y % 16 == 15) idx = 1;
            t.set(x, y, shade(kWhite, idx));
        }
    return t;
}

Image caveFloor(int seed) {
    Image t = noiseTile(kDarkStone, 2.2f, 1.8f, 4, seed);
    for (int k = 0; k < 10; ++k) {
        const int x = int(hash3(k, 1, seed) % 32), y = int(hash3(k, 2, seed) % 32);
        t.setWrap(x, y, shade(kDarkStone, 4));
        t.setWrap(x + 1, y, shade(kDarkStone, 3));
        t.setWrap(x, y + 1, shade(kDarkStone, 0));
        t.setWrap(x + 1, y + 1, shade(kDarkStone, 0));
    }
    return t;
}

Image carpet(const Ramp& field, const Ramp& pattern) {
    Image t(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int lx = (x + 8) % 16 - 8, ly = (y + 8) % 16 - 8;  // centred on each 16-pixel motif
            // lx and ly run from -8 to 7, with 0 at x or y equal to 0 and 16, and d is the diamond
            // distance. The rings at d 2 and 6 and the centre use the pattern ramp; beyond d 6, a
            // checker of pixels darkens the field.
            const int d = std::abs(lx) + std::abs(ly);
            int idx = 2;
            const Ramp* r = &field;
            if (d == 6 || d == 2) r = &pattern, idx = 3;
            else if (d == 0) r = &pattern, idx = 4;
            else if ((x + y) % 2 == 0 && d > 6) idx = 1;
            t.set(x, y, shade(*r, idx));
        }
    return t;
}

}  // namespace

void drawTerrain(Output& out) {
    Sheet& s = out.sheet("Terrain");
    // Only Grass4 (i = 3) gets flowers, and it gets 2.
    for (int i = 0; i < 4; ++i) s.add("Grass" + std::to_string(i + 1), grass(100 + i, i == 3 ? 2 : 0));
    s.add("GrassFlowers1", grass(110, 7));
    s.add("GrassFlowers2", grass(111, 12));
    s.add("ForestFloor1", forestFloor(120));
    s.add("ForestFloor2", forestFloor(121));
    for (int i = 0; i < 3; ++i) s.add("Dirt" + std::to_string(i + 1), dirt(130 + i));
    s.add("Path1", path(140));
    s.add("Path2", path(141));
    for (int i = 0; i < 3; ++i) s.add("Road" + std::to_string(i + 1), cobbles(150 + i, kStone, 4));
    s.add("RoadSand", cobbles(155, kSandstone, 4));
    for (int i = 0; i < 3; ++i) s.add("Sand" + std::to_string(i + 1), sand(160 + i));
    s.newRow();
    // Animated tiles are added in frame order as Name1 to Name4, matching the lists passed to
    // out.animation below.
    for (int f = 0; f < 4; ++f) s.add("Water" + std::to_string(f + 1), water(kWater, f, 170, 7, 2.0f));
    for (int f = 0; f < 4; ++f) s.add("DeepWater" + std::to_string(f + 1), water(kDeepWater, f, 171, 3, 1.6f));
    for (int f = 0; f < 4; ++f) s.add("Swamp" + std::to_string(f + 1), swamp(f, 180));
    for (int f = 0; f < 4; ++f) s.add("Lava" + std::to_string(f + 1), lava(f, 190));
    s.newRow();
    for (int i = 0; i < 3; ++i) s.add("Snow" + std::to_string(i + 1), snow(200 + i));
    s.add("Ice1", ice(210));
    for (int i = 0; i < 3; ++i) s.add("FloorStone" + std::to_string(i + 1), flagstones(220 + i, kStone));
    s.add("FloorSandstone", flagstones(225, kSandstone));
    // drawStructures reads FloorStone1, FloorDungeon1, FloorWood1, Dirt1 and FloorCave1 back by
    // name.
    s.add("FloorDungeon1", flagstones(226, kCellarFloor));
    s.add("FloorDungeon2", flagstones(227, kCellarFloor));
    s.add("FloorWood1", planks(230, kWood));
    s.add("FloorWood2", planks(231, kDarkWood));
    s.add("FloorTile", checkerTiles(kSandstone, kStone));
    s.add("FloorMarble", marble(240));
    s.add("FloorCave1", caveFloor(250));
    s.add("FloorCave2", caveFloor(251));
    s.add("CarpetRed", carpet(kRed, kGold));
    s.add("CarpetBlue", carpet(kBlue, kGold));
    // A plain tile filled with kVoid.
    s.add("Void", Image(32, 32, kVoid));

    out.animation("Water", {"Terrain/Water1", "Terrain/Water2", "Terrain/Water3", "Terrain/Water4"});
    out.animation("DeepWater", {"Terrain/DeepWater1", "Terrain/DeepWater2", "Terrain/DeepWater3", "Terrain/DeepWater4"});
    out.animation("Swamp", {"Terrain/Swamp1", "Terrain/Swamp2", "Terrain/Swamp3", "Terrain/Swamp4"});
    out.animation("Lava", {"Terrain/Lava1", "Terrain/Lava2", "Terrain/Lava3", "Terrain/Lava4"});
}

}  // namespace art
