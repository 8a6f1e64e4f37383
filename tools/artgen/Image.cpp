/*
 * Implements the colour arithmetic and whole-image operations declared in Image.h for packed
 * 0xAARRGGBB words. mix lerps channels, and over composites one colour onto another. Copying,
 * cropping, mirroring and integer upscaling each build a fresh Image through its bounds-checked
 * accessors. blit sends each source pixel through blend or set, so pixels that land outside the
 * target are dropped rather than wrapped. savePng copies the pixel rows into an SDL surface and
 * writes it with SDL_image.
 */
#include "Image.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cmath>
#include <stdexcept>

namespace art {

Argb mix(Argb a, Argb b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    auto ch = [&](int shift) {
        const float va = float((a >> shift) & 0xFF), vb = float((b >> shift) & 0xFF);
        // Each channel is lerped on its own and rounded: channel 0 to 255 at t = 0.5 gives
        // lround(127.5) = 128, shifted back into place.
        return Argb(std::lround(va + (vb - va) * t)) << shift;
    };
    return ch(24) | ch(16) | ch(8) | ch(0);
}

Argb over(Argb dst, Argb c) {
    const int sa = alphaOf(c);
    if (sa == 255) return c;
    if (sa == 0) return dst;
    const int da = alphaOf(dst);
    // d is the destination's share left uncovered by the source. With sa = 128 and da = 255, s ≈
    // 0.502, d ≈ 0.498 and oa = 1, so the colour is a near-even average.
    const float s = sa / 255.0f, d = da / 255.0f * (1.0f - s);
    const float oa = s + d;
    if (oa <= 0.0f) return 0;
    auto ch = [&](int v1, int v2) { return int(std::lround((v1 * s + v2 * d) / oa)); };
    return argb(int(std::lround(oa * 255.0f)), ch(redOf(c), redOf(dst)), ch(greenOf(c), greenOf(dst)),
                ch(blueOf(c), blueOf(dst)));
}

void Image::blit(const Image& src, int dx, int dy, bool blendIt) {
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) {
            const Argb c = src.px[std::size_t(y) * src.w + x];
            if (blendIt)
                blend(dx + x, dy + y, c);
            else
                set(dx + x, dy + y, c);
        }
}

Image Image::crop(int x, int y, int cw, int ch) const {
    Image out(cw, ch);
    for (int j = 0; j < ch; ++j)
        for (int i = 0; i < cw; ++i) out.px[std::size_t(j) * cw + i] = get(x + i, y + j);
    return out;
}

Image Image::flippedX() const {
    Image out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.px[std::size_t(y) * w + x] = px[std::size_t(y) * w + (w - 1 - x)];
    return out;
}

Image Image::scaled(int f) const {
    Image out(w * f, h * f);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) out.px[std::size_t(y) * out.w + x] = px[std::size_t(y / f) * w + x / f];
    return out;
}

void savePng(const Image& img, const std::string& path) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, img.w, img.h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) throw std::runtime_error(std::string("cannot make a surface: ") + SDL_GetError());
    for (int y = 0; y < img.h; ++y)
        std::copy_n(img.px.begin() + std::ptrdiff_t(y) * img.w, img.w,
                    reinterpret_cast<Argb*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch));
    const int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) throw std::runtime_error("cannot write " + path + ": " + IMG_GetError());
}

}  // namespace art
