#pragma once
// A plain 32-bit ARGB image (the game's Color32 layout) for drawing art by code.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace art {

using Argb = std::uint32_t;

constexpr Argb rgb(std::uint32_t hex) { return 0xFF000000u | (hex & 0xFFFFFFu); }
constexpr Argb argb(int a, int r, int g, int b) {
    return (Argb(a & 0xFF) << 24) | (Argb(r & 0xFF) << 16) | (Argb(g & 0xFF) << 8) | Argb(b & 0xFF);
}
constexpr int alphaOf(Argb c) { return int(c >> 24); }
constexpr int redOf(Argb c) { return int((c >> 16) & 0xFF); }
constexpr int greenOf(Argb c) { return int((c >> 8) & 0xFF); }
constexpr int blueOf(Argb c) { return int(c & 0xFF); }
constexpr Argb withAlpha(Argb c, int a) { return (c & 0xFFFFFFu) | (Argb(std::clamp(a, 0, 255)) << 24); }

// Linear mix of two colours (alpha included); t = 0 gives a, 1 gives b.
Argb mix(Argb a, Argb b, float t);
// Source-over blending of c onto dst.
Argb over(Argb dst, Argb c);

struct Image {
    int w = 0, h = 0;
    std::vector<Argb> px;

    Image() = default;
    Image(int w_, int h_, Argb fill = 0) : w(w_), h(h_), px(std::size_t(w_) * std::size_t(h_), fill) {}

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    Argb get(int x, int y) const { return inside(x, y) ? px[std::size_t(y) * w + x] : 0; }
    // Coordinates wrap around: used by tiles that must repeat seamlessly.
    Argb getWrap(int x, int y) const { return px[std::size_t(((y % h) + h) % h) * w + ((x % w) + w) % w]; }
    void set(int x, int y, Argb c) {
        if (inside(x, y)) px[std::size_t(y) * w + x] = c;
    }
    void setWrap(int x, int y, Argb c) { px[std::size_t(((y % h) + h) % h) * w + ((x % w) + w) % w] = c; }
    void blend(int x, int y, Argb c) {
        if (inside(x, y)) px[std::size_t(y) * w + x] = over(px[std::size_t(y) * w + x], c);
    }
    void fill(Argb c) { std::fill(px.begin(), px.end(), c); }

    // Copies src onto this image at (dx, dy); alpha-blended when blendIt is set.
    void blit(const Image& src, int dx, int dy, bool blendIt = false);
    Image crop(int x, int y, int cw, int ch) const;
    Image flippedX() const;
    Image scaled(int factor) const;  // nearest neighbour
};

// Writes a PNG with SDL_image; throws on failure.
void savePng(const Image& img, const std::string& path);

}  // namespace art
