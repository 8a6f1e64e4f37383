#pragma once
// Drawing helpers for the generated art: colour ramps, deterministic noise, shape
// masks with volume shading, lines and outlines.
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "Image.h"

namespace art {

// Five shades of one material, darkest first.
using Ramp = std::array<Argb, 5>;
Argb shade(const Ramp& r, int index);  // index clamped to 0..4

// ---- deterministic noise -------------------------------------------------
std::uint32_t hash3(int x, int y, int seed);
float hashf(int x, int y, int seed);  // [0, 1)
// Value noise that repeats every `period` pixels in x and y; `cells` lattice cells
// per period. Result in [0, 1].
float tileNoise(float x, float y, int period, int cells, int seed);
// A few octaves of tileNoise.
float tileFractal(float x, float y, int period, int baseCells, int octaves, int seed);
// Ordered-dither threshold of a pixel, in [0, 1).
float bayer4(int x, int y);

// ---- shape masks ------------------------------------------------------------
// A coverage mask over a region of the image: the pixels a shape covers.
struct Mask {
    int x0 = 0, y0 = 0, w = 0, h = 0;
    std::vector<std::uint8_t> bits;
    Mask() = default;
    Mask(int x, int y, int w_, int h_) : x0(x), y0(y), w(w_), h(h_), bits(std::size_t(w_) * h_, 0) {}
    bool at(int x, int y) const {
        x -= x0;
        y -= y0;
        return x >= 0 && y >= 0 && x < w && y < h && bits[std::size_t(y) * w + x];
    }
    void put(int x, int y, bool on = true) {
        x -= x0;
        y -= y0;
        if (x >= 0 && y >= 0 && x < w && y < h) bits[std::size_t(y) * w + x] = on;
    }
    int count() const;
};

using Inside = std::function<bool(float, float)>;
// Pixels of the box [x0, x1) x [y0, y1) whose centres satisfy the predicate.
Mask maskOf(int x0, int y0, int x1, int y1, const Inside& inside);
Mask ellipseMask(float cx, float cy, float rx, float ry);
Mask rectMask(int x, int y, int w, int h);
Mask polyMask(std::initializer_list<std::array<float, 2>> pts);
Mask polyMask(const std::vector<std::array<float, 2>>& pts);
Mask capsuleMask(float x0, float y0, float x1, float y1, float radius);
Mask unite(const Mask& a, const Mask& b);
Mask subtract(const Mask& a, const Mask& b);

// ---- painting ----------------------------------------------------------------
struct Light {
    float x = -0.55f, y = -0.75f, z = 0.9f;  // from the top left, towards the viewer
};

enum class Style {
    Flat,    // the base shade only
    Dome,    // rounded: a height field from the distance to the edge, lit from the top left
    Bevel,   // flat face with a light top-left rim and a dark bottom-right rim
};

struct PaintOpts {
    Style style = Style::Dome;
    int base = 2;            // shade index of a face turned to the viewer
    float contrast = 1.0f;   // how far the light moves the shade
    int domeDepth = 6;       // pixels over which a dome rises from its edge
    bool rim = false;        // darkest shade on the shape's own edge (separates parts)
    bool dither = false;     // ordered dither between neighbouring shades
    float alpha = 1.0f;
};

void paint(Image& img, const Mask& m, const Ramp& r, const PaintOpts& o = {});
void paintFlat(Image& img, const Mask& m, Argb c);
// Tile painting: coordinates wrap around the image.
void paintWrap(Image& img, const Mask& m, Argb c);

void fillRect(Image& img, int x, int y, int w, int h, Argb c);
void line(Image& img, int x0, int y0, int x1, int y1, Argb c);
void lineWrap(Image& img, int x0, int y0, int x1, int y1, Argb c);
void thickLine(Image& img, float x0, float y0, float x1, float y1, float width, Argb c);
void dot(Image& img, int x, int y, Argb c);

// Adds a 1-pixel outline around everything opaque inside the box: each empty pixel
// next to an opaque one gets a dark version of that neighbour's colour.
void outline(Image& img, int x, int y, int w, int h, Argb ink = rgb(0x1b1424));
// A soft elliptical shadow under a standing object.
void groundShadow(Image& img, float cx, float cy, float rx, float ry, int alpha = 90);

// Moves every opaque pixel of the box towards a colour (used for recolouring).
void tint(Image& img, int x, int y, int w, int h, Argb c, float t);
// Maps every pixel's brightness onto a ramp (recolouring monochrome art).
void remapToRamp(Image& img, int x, int y, int w, int h, const Ramp& r);

}  // namespace art
