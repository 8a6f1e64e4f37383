/*
 * Builds pixel art from coverage masks. The shape builders rasterise geometry into a Mask by
 * testing pixel centres, unite and subtract combine masks, and paint turns a mask into ramp shades
 * through a style, an optional ordered dither and a rim, then blends them into an Image. Integer
 * hashing feeds value noise that tiles and its fractal sum, so a given seed always gives the same
 * texture. The line, rectangle, outline, shadow, tint and remap helpers work on the Image
 * directly; paintWrap and lineWrap go through getWrap and setWrap instead of blend.
 */
#include "Paint.h"

#include <algorithm>
#include <cmath>

namespace art {

// An out-of-range index clamps instead of failing, so paint can push a level past either end of
// the ramp: an index of -2 gives r[0] and 7 gives r[4].
Argb shade(const Ramp& r, int index) { return r[std::size_t(std::clamp(index, 0, 4))]; }

// ---- noise -----------------------------------------------------------------

std::uint32_t hash3(int x, int y, int seed) {
    // Each coordinate and the seed are multiplied by their own constant and XORed together, then
    // the shift-and-multiply rounds spread a change in any input across all 32 bits; the result
    // depends only on the three inputs.
    std::uint32_t h = std::uint32_t(x) * 0x8da6b343u ^ std::uint32_t(y) * 0xd8163841u ^ std::uint32_t(seed) * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    h *= 0x27d4eb2du;
    h ^= h >> 16;
    return h;
}

// Keeps the low 24 bits and divides by 2^24, which gives a value in [0, 1) in steps of 1/2^24,
// each exactly representable in a float.
float hashf(int x, int y, int seed) { return float(hash3(x, y, seed) & 0xFFFFFFu) / float(0x1000000); }

float tileNoise(float x, float y, int period, int cells, int seed) {
    // Maps pixels into lattice space so that one period spans `cells` lattice cells; with period
    // 32 and cells 4, x = 12 gives u = 1.5, halfway between lattice columns 1 and 2.
    const float u = x / float(period) * float(cells), v = y / float(period) * float(cells);
    const int i0 = int(std::floor(u)), j0 = int(std::floor(v));
    const float fu = u - float(i0), fv = v - float(j0);
    // The double modulo wraps negative indices too (with cells 4, -1 becomes 3), so lattice column
    // `cells` equals column 0 and the noise repeats every period pixels; cells must be positive.
    auto lat = [&](int i, int j) { return hashf(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, seed); };
    // Smoothstep 3t²−2t³ has zero slope at the lattice points, which hides the grid in the
    // interpolated result.
    auto smooth = [](float t) { return t * t * (3.0f - 2.0f * t); };
    const float a = lat(i0, j0), b = lat(i0 + 1, j0), c = lat(i0, j0 + 1), d = lat(i0 + 1, j0 + 1);
    const float su = smooth(fu), sv = smooth(fv);
    // Bilinear blend of the four corner values with the eased weights; being a convex mix of
    // values in [0, 1), it stays in that range.
    return (a + (b - a) * su) + ((c + (d - c) * su) - (a + (b - a) * su)) * sv;
}

float tileFractal(float x, float y, int period, int baseCells, int octaves, int seed) {
    float sum = 0.0f, amp = 1.0f, norm = 0.0f;
    int cells = baseCells;
    // Each octave doubles the lattice density and halves the weight, and its seed is offset by 101
    // so it draws different lattice values; the period is unchanged, so every octave still tiles.
    for (int o = 0; o < octaves; ++o) {
        sum += amp * tileNoise(x, y, period, cells, seed + o * 101);
        norm += amp;
        amp *= 0.5f;
        cells *= 2;
    }
    // Dividing by the summed weights keeps the result in a single octave's range; for 3 octaves
    // norm is 1 + 0.5 + 0.25 = 1.75. octaves must be at least 1, or norm is 0.
    return sum / norm;
}

float bayer4(int x, int y) {
    static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The matrix holds 0..15 once each, so thresholds run from 1/32 to 31/32; x & 3 and y & 3
    // repeat it every 4 pixels in both directions.
    return (float(m[y & 3][x & 3]) + 0.5f) / 16.0f;
}

// ---- masks -------------------------------------------------------------------

int Mask::count() const { return int(std::count(bits.begin(), bits.end(), 1)); }

Mask maskOf(int x0, int y0, int x1, int y1, const Inside& inside) {
    // A negative extent clamps to 0, which gives an empty mask.
    Mask m(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (inside(float(x) + 0.5f, float(y) + 0.5f)) m.put(x, y);
    return m;
}

Mask ellipseMask(float cx, float cy, float rx, float ry) {
    // The box is padded by a pixel beyond floor and ceil of the bounds so that no covered centre
    // falls outside it; for cx = 16 and rx = 8 the columns run 7..24. rx and ry must be nonzero,
    // because the predicate divides by them.
    return maskOf(int(std::floor(cx - rx)) - 1, int(std::floor(cy - ry)) - 1, int(std::ceil(cx + rx)) + 1,
                  int(std::ceil(cy + ry)) + 1, [=](float x, float y) {
                      const float dx = (x - cx) / rx, dy = (y - cy) / ry;
                      return dx * dx + dy * dy <= 1.0f;
                  });
}

Mask rectMask(int x, int y, int w, int h) {
    Mask m(x, y, w, h);
    // Every pixel of the box is covered; a width or height of 0 gives an empty mask.
    std::fill(m.bits.begin(), m.bits.end(), 1);
    return m;
}

Mask polyMask(const std::vector<std::array<float, 2>>& pts) {
    // Bounding box of the vertices; the first point replaces the ±1e9 seeds.
    float minx = 1e9f, miny = 1e9f, maxx = -1e9f, maxy = -1e9f;
    for (const auto& p : pts) {
        minx = std::min(minx, p[0]);
        miny = std::min(miny, p[1]);
        maxx = std::max(maxx, p[0]);
        maxy = std::max(maxy, p[1]);
    }
    return maskOf(int(std::floor(minx)) - 1, int(std::floor(miny)) - 1, int(std::ceil(maxx)) + 1, int(std::ceil(maxy)) + 1,
                  [&](float x, float y) {
                      bool in = false;
                      // Even-odd ray cast. j trails i by one vertex and starts at the last one, so
                      // each edge, the closing edge included, is tested once. Each edge that a
                      // rightward ray from the sample crosses toggles `in`. The (yi > y) != (yj >
                      // y) test rejects horizontal edges, so the division never has yj == yi.
                      for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                          const float xi = pts[i][0], yi = pts[i][1], xj = pts[j][0], yj = pts[j][1];
                          if (((yi > y) != (yj > y)) && (x < (xj - xi) * (y - yi) / (yj - yi) + xi)) in = !in;
                      }
                      return in;
                  });
}

// Copies the braced list into a vector and uses the same even-odd test.
Mask polyMask(std::initializer_list<std::array<float, 2>> pts) { return polyMask(std::vector<std::array<float, 2>>(pts)); }

Mask capsuleMask(float x0, float y0, float x1, float y1, float r) {
    const float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    return maskOf(int(std::floor(std::min(x0, x1) - r)) - 1, int(std::floor(std::min(y0, y1) - r)) - 1,
                  int(std::ceil(std::max(x0, x1) + r)) + 1, int(std::ceil(std::max(y0, y1) + r)) + 1, [=](float x, float y) {
                      // Projects the sample onto the segment and clamps t to [0, 1], so past
                      // either end the nearest point is an endpoint; a zero-length segment becomes
                      // a disc of radius r around (x0, y0).
                      float t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0.0f;
                      t = std::clamp(t, 0.0f, 1.0f);
                      const float px = x0 + dx * t - x, py = y0 + dy * t - y;
                      return px * px + py * py <= r * r;
                  });
}

Mask unite(const Mask& a, const Mask& b) {
    // A width of 0 marks an empty operand, and the other mask is returned unchanged.
    if (a.w == 0) return b;
    if (b.w == 0) return a;
    // The result spans the bounding box of both boxes; at() reads pixels outside either input as
    // uncovered.
    const int x0 = std::min(a.x0, b.x0), y0 = std::min(a.y0, b.y0);
    const int x1 = std::max(a.x0 + a.w, b.x0 + b.w), y1 = std::max(a.y0 + a.h, b.y0 + b.h);
    Mask m(x0, y0, x1 - x0, y1 - y0);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (a.at(x, y) || b.at(x, y)) m.put(x, y);
    return m;
}

Mask subtract(const Mask& a, const Mask& b) {
    // The result keeps a's box, and only the part of b that overlaps a has any effect.
    Mask m = a;
    for (int y = a.y0; y < a.y0 + a.h; ++y)
        for (int x = a.x0; x < a.x0 + a.w; ++x)
            if (b.at(x, y)) m.put(x, y, false);
    return m;
}

// ---- painting ------------------------------------------------------------------

namespace {

// Distance from each covered pixel to the nearest uncovered one (Euclidean).
std::vector<float> edgeDistance(const Mask& m) {
    // Collects uncovered pixels that are 4-adjacent to a covered one, scanning one pixel beyond
    // the box so that shapes touching their box edge still get border pixels there.
    std::vector<std::array<int, 2>> outside;
    for (int y = m.y0 - 1; y <= m.y0 + m.h; ++y)
        for (int x = m.x0 - 1; x <= m.x0 + m.w; ++x) {
            if (m.at(x, y)) continue;
            if (m.at(x - 1, y) || m.at(x + 1, y) || m.at(x, y - 1) || m.at(x, y + 1)) outside.push_back({x, y});
        }
    std::vector<float> d(m.bits.size(), 0.0f);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            if (!m.bits[std::size_t(y) * m.w + x]) continue;
            // Checks every border pixel for every covered pixel and keeps the smallest squared
            // distance.
            int best = 1 << 30;
            for (const auto& o : outside) {
                const int dx = o[0] - (x + m.x0), dy = o[1] - (y + m.y0);
                best = std::min(best, dx * dx + dy * dy);
            }
            // Subtracting 0.5 measures to the boundary halfway between pixel centres; a covered
            // pixel beside the edge gets 1 − 0.5 = 0.5.
            d[std::size_t(y) * m.w + x] = std::sqrt(float(best)) - 0.5f;
        }
    return d;
}

}  // namespace

void paint(Image& img, const Mask& m, const Ramp& r, const PaintOpts& o) {
    if (m.w == 0 || m.h == 0) return;
    std::vector<float> height;
    if (o.style == Style::Dome) {
        const std::vector<float> d = edgeDistance(m);
        // Clamping depth to at least 1 keeps the division below from being by zero.
        const float depth = float(std::max(1, o.domeDepth));
        height.resize(d.size());
        for (std::size_t i = 0; i < d.size(); ++i) {
            const float t = std::min(d[i], depth) / depth;
            // Quarter-circle profile: height rises steeply at the edge and flattens at `depth`,
            // and pixels farther in stay at depth. With depth 6, d = 0.5 gives t ≈ 0.083 and
            // height 6·sqrt(1 − 0.917²) ≈ 2.4.
            height[i] = depth * std::sqrt(std::max(0.0f, 1.0f - (1.0f - t) * (1.0f - t)));
        }
    }
    const float ll = std::sqrt(Light{}.x * Light{}.x + Light{}.y * Light{}.y + Light{}.z * Light{}.z);
    // Normalises the default light (−0.55, −0.75, 0.9), whose length is about 1.294, which makes
    // lz ≈ 0.695.
    const float lx = Light{}.x / ll, ly = Light{}.y / ll, lz = Light{}.z / ll;
    // Only read in Dome style, where height is filled. Uncovered pixels have height 0 both inside
    // the box (d is 0 there) and outside it.
    auto hAt = [&](int x, int y) {
        x -= m.x0;
        y -= m.y0;
        if (x < 0 || y < 0 || x >= m.w || y >= m.h) return 0.0f;
        return height[std::size_t(y) * m.w + x];
    };
    for (int y = m.y0; y < m.y0 + m.h; ++y)
        for (int x = m.x0; x < m.x0 + m.w; ++x) {
            if (!m.at(x, y)) continue;
            float level = float(o.base);
            const bool edgeL = !m.at(x - 1, y), edgeR = !m.at(x + 1, y), edgeT = !m.at(x, y - 1), edgeB = !m.at(x, y + 1);
            if (o.style == Style::Dome) {
                // Central differences of the height field give the normal (nx, ny, 1); the minus
                // sign makes a surface that rises to the right face left, towards the light.
                const float nx = -(hAt(x + 1, y) - hAt(x - 1, y)) * 0.5f;
                const float ny = -(hAt(x, y + 1) - hAt(x, y - 1)) * 0.5f;
                const float nl = std::sqrt(nx * nx + ny * ny + 1.0f);
                const float lit = (nx * lx + ny * ly + lz) / nl;
                // Subtracting lz keeps a flat face (nx = ny = 0, lit = lz) on the base shade, and
                // 2.6 scales how far a slope moves the level.
                level += (lit - lz) * 2.6f * o.contrast;
            } else if (o.style == Style::Bevel) {
                // Top and left edges gain contrast and bottom and right edges lose it; a pixel on
                // both a top and a bottom edge ends at the base level.
                if (edgeT || edgeL) level += 1.0f * o.contrast;
                if (edgeB || edgeR) level -= 1.0f * o.contrast;
            }
            int idx;
            if (o.dither) {
                const float f = level - std::floor(level);
                // Rounds up when the fractional part exceeds the pixel's Bayer threshold: level
                // 2.4 becomes 3 on the 6 of 16 pixels whose threshold is below 0.4, and 2 on the
                // rest.
                idx = int(std::floor(level)) + (f > bayer4(x, y) ? 1 : 0);
            } else {
                idx = int(std::lround(level));
            }
            // Applied after shading and dither, the rim gives the darkest shade to any pixel with
            // an uncovered 4-neighbour.
            if (o.rim && (edgeL || edgeR || edgeT || edgeB)) idx = 0;
            Argb c = shade(r, idx);
            // Only an alpha below 1 replaces the colour's alpha; at 1 the ramp colour keeps its
            // own.
            if (o.alpha < 1.0f) c = withAlpha(c, int(std::lround(255.0f * o.alpha)));
            img.blend(x, y, c);
        }
}

void paintFlat(Image& img, const Mask& m, Argb c) {
    for (int y = m.y0; y < m.y0 + m.h; ++y)
        for (int x = m.x0; x < m.x0 + m.w; ++x)
            if (m.at(x, y)) img.blend(x, y, c);
}

void paintWrap(Image& img, const Mask& m, Argb c) {
    for (int y = m.y0; y < m.y0 + m.h; ++y)
        for (int x = m.x0; x < m.x0 + m.w; ++x)
            if (m.at(x, y)) img.setWrap(x, y, over(img.getWrap(x, y), c));
}

void fillRect(Image& img, int x, int y, int w, int h, Argb c) {
    // A width or height of 0 or less draws nothing.
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) img.blend(i, j, c);
}

namespace {
template <class Put>
void bresenham(int x0, int y0, int x1, int y1, Put put) {
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // dy holds the negated vertical span, so err starts as the difference of the two spans.
    int err = dx + dy;
    for (;;) {
        put(x0, y0);
        if (x0 == x1 && y0 == y1) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}
}  // namespace

void line(Image& img, int x0, int y0, int x1, int y1, Argb c) {
    bresenham(x0, y0, x1, y1, [&](int x, int y) { img.blend(x, y, c); });
}

void lineWrap(Image& img, int x0, int y0, int x1, int y1, Argb c) {
    bresenham(x0, y0, x1, y1, [&](int x, int y) { img.setWrap(x, y, over(img.getWrap(x, y), c)); });
}

void thickLine(Image& img, float x0, float y0, float x1, float y1, float width, Argb c) {
    // A capsule of radius width/2 gives the line round caps.
    paintFlat(img, capsuleMask(x0, y0, x1, y1, width * 0.5f), c);
}

void dot(Image& img, int x, int y, Argb c) { img.blend(x, y, c); }

void outline(Image& img, int x, int y, int w, int h, Argb ink) {
    // Reads from a copy, so outline pixels written during this pass never count as solid and never
    // spread the outline further.
    const Image src = img.crop(x, y, w, h);
    // A pixel counts as solid when its alpha is at least 128; pixels outside the box count as
    // empty.
    auto solid = [&](int i, int j) { return i >= 0 && j >= 0 && i < w && j < h && alphaOf(src.get(i, j)) >= 128; };
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            if (solid(i, j)) continue;
            Argb n = 0;
            // When several 4-neighbours are solid, the first found in the order left, right, up,
            // down supplies the colour.
            if (solid(i - 1, j)) n = src.get(i - 1, j);
            else if (solid(i + 1, j)) n = src.get(i + 1, j);
            else if (solid(i, j - 1)) n = src.get(i, j - 1);
            else if (solid(i, j + 1)) n = src.get(i, j + 1);
            // n stays 0 when no neighbour is solid, and such pixels are left unchanged.
            if (!n) continue;
            // Makes the neighbour's colour opaque and mixes it with the ink at weight 0.78.
            const Argb dark = mix(withAlpha(n, 255), ink, 0.78f);
            // set rather than blend: the dark colour is composed over the pixel's prior content
            // from the copy.
            img.set(x + i, y + j, over(src.get(i, j), dark));
        }
}

void groundShadow(Image& img, float cx, float cy, float rx, float ry, int alpha) {
    // int() truncates toward zero, and the one-pixel padding covers that rounding.
    for (int y = int(cy - ry) - 1; y <= int(cy + ry) + 1; ++y)
        for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; ++x) {
            const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            const float d = dx * dx + dy * dy;
            if (d > 1.0f) continue;
            // The core, where d < 0.55 (within about 0.74 of the radii), gets full alpha, and the
            // outer ring gets two thirds of it: 90 becomes 60.
            const int a = d < 0.55f ? alpha : alpha * 2 / 3;
            img.blend(x, y, argb(a, 16, 12, 24));
        }
}

void tint(Image& img, int x, int y, int w, int h, Argb c, float t) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            const Argb p = img.get(i, j);
            // Fully transparent pixels are skipped, so the tint never paints empty areas.
            if (alphaOf(p) == 0) continue;
            // The mixed colour takes back the pixel's own alpha, so transparency is kept.
            img.set(i, j, withAlpha(mix(p, c, t), alphaOf(p)));
        }
}

void remapToRamp(Image& img, int x, int y, int w, int h, const Ramp& r) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            const Argb p = img.get(i, j);
            if (alphaOf(p) == 0) continue;
            // Weighted brightness, green most, then red, then blue; the weights sum to 254, so
            // white gives 254 and black gives 0.
            const int lum = (redOf(p) * 54 + greenOf(p) * 182 + blueOf(p) * 18) / 255;
            // lum·5/256 splits 0..254 into five bands of about 51: lum 51 gives 0, 52 gives 1 and
            // 254 gives 4.
            img.set(i, j, withAlpha(shade(r, lum * 5 / 256), alphaOf(p)));
        }
}

}  // namespace art
