#pragma once
// Helpers for seamless 32 x 32 ground tiles.
#include <cmath>

#include "Art.h"

namespace art {

constexpr int kTile = 32;

// A tile whose shade follows tileable noise: level = base + (noise - 0.5) * spread.
inline Image noiseTile(const Ramp& r, float base, float spread, int cells, int seed, bool dither = true) {
    Image t(kTile, kTile);
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            const float n = tileFractal(float(x), float(y), kTile, cells, 3, seed);
            const float level = base + (n - 0.5f) * spread;
            int idx = int(std::floor(level));
            if (dither) idx += (level - std::floor(level)) > bayer4(x, y) ? 1 : 0;
            else idx = int(std::lround(level));
            t.set(x, y, shade(r, idx));
        }
    return t;
}

struct VoronoiHit {
    float d1 = 1e9f, d2 = 1e9f;  // distances to the nearest and second nearest point
    int id = 0;                  // id of the nearest point's cell
    float dx = 0, dy = 0;        // from the nearest point to the pixel
};

// Cellular noise that repeats every `period` pixels: one jittered point per grid cell.
inline VoronoiHit voronoi(float x, float y, int period, int grid, int seed, float jitter = 0.8f, float stretchY = 1.0f) {
    VoronoiHit hit;
    const float size = float(period) / float(grid);
    const int ci = int(std::floor(x / size)), cj = int(std::floor(y / size));
    for (int j = cj - 2; j <= cj + 2; ++j)
        for (int i = ci - 2; i <= ci + 2; ++i) {
            const int wi = ((i % grid) + grid) % grid, wj = ((j % grid) + grid) % grid;
            const float px = (float(i) + 0.5f + (hashf(wi, wj, seed) - 0.5f) * jitter) * size;
            const float py = (float(j) + 0.5f + (hashf(wi, wj, seed + 7) - 0.5f) * jitter) * size;
            const float dx = x - px, dy = (y - py) * stretchY;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < hit.d1) {
                hit.d2 = hit.d1;
                hit.d1 = d;
                hit.id = wj * grid + wi;
                hit.dx = dx;
                hit.dy = dy;
            } else if (d < hit.d2) {
                hit.d2 = d;
            }
        }
    return hit;
}

}  // namespace art
