/*
 * Keeps a large canvas as a grid of equal tile textures held in one row-major vector, where each
 * slot stays null until a pixel write or a paint reaches it. setPixel and paint create tiles
 * through tileAt and edit their CPU surfaces, marking them dirty. draw only reads existing tiles
 * and hands each one whole to the renderer. Tiles along the right and bottom edges may reach past
 * the canvas size, because the column and row counts round up.
 */
#include "render/TiledTexture.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <stdexcept>

namespace drav {

namespace {
// Division that rounds toward minus infinity for a positive b, so points left of or above the
// canvas fall in column or row -1 rather than 0: floorDiv(-1, 32) = -((1 + 31) / 32) = -1, and
// floorDiv(-33, 32) = -2.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
}  // namespace

TiledTexture::TiledTexture(IntVector2 canvasSize, IntVector2 tileSize)
    : width_(std::max(0, canvasSize.x)), height_(std::max(0, canvasSize.y)), tileW_(tileSize.x), tileH_(tileSize.y) {
    if (tileW_ <= 0 || tileH_ <= 0) throw std::invalid_argument("TiledTexture: the tile size must be positive");
    // The counts round up so that a partial tile covers the remainder; a width of 100 with 32-wide
    // tiles gives (100 + 31) / 32 = 4 columns, the last covering x 96 to 127. A zero-sized canvas
    // gives no tiles.
    columns_ = (width_ + tileW_ - 1) / tileW_;
    rows_ = (height_ + tileH_ - 1) / tileH_;
    tiles_.resize(std::size_t(columns_) * std::size_t(rows_));
}

Texture* TiledTexture::tile(int column, int row) const {
    if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return nullptr;
    return tiles_[std::size_t(row) * columns_ + column].get();
}

int TiledTexture::tilesMade() const {
    return int(std::count_if(tiles_.begin(), tiles_.end(), [](const auto& t) { return t != nullptr; }));
}

// Creates the tile on demand and never checks bounds, so callers must pass a column and row inside
// the grid, as setPixel and paint do.
Texture& TiledTexture::tileAt(int column, int row) {
    auto& slot = tiles_[std::size_t(row) * columns_ + column];
    if (!slot) slot = std::make_unique<Texture>(tileW_, tileH_);
    return *slot;
}

void TiledTexture::setPixel(IntVector2 p, Color32 colour) {
    if (p.x < 0 || p.y < 0 || p.x >= width_ || p.y >= height_) return;
    tileAt(p.x / tileW_, p.y / tileH_).setPixel(p.x % tileW_, p.y % tileH_, colour);
}

void TiledTexture::draw(RenderTarget target, const Rect& r, IntVector2 at) {
    Renderer* renderer = Renderer::instance();
    if (!renderer || r.w <= 0 || r.h <= 0) return;
    // Integer division as the canvas point (r.x, r.y) lands at `at`.
    const int j0 = r.y / tileH_, j1 = (r.y + r.h - 1) / tileH_;
    const int i0 = r.x / tileW_, i1 = (r.x + r.w - 1) / tileW_;
    // Each tile is drawn whole, so pixels beyond `area` can show. Tiles past the grid come back
    // null from tile() and are skipped. For r.x = 40 and 32-wide tiles, i0 = 1 and column 0 is
    // drawn at at.x - 8, so canvas x 40 lands at at.x.
    for (int j = j0, row = 0; j <= j1; ++j, ++row)
        for (int i = i0, col = 0; i <= i1; ++i, ++col) {
            Texture* t = tile(i, j);
            if (!t) continue;
            SpriteDrawParams p;
            p.srcW = tileW_;
            p.srcH = tileH_;
            p.destX = at.x + col * tileW_ - r.x % tileW_;
            p.destY = at.y + row * tileH_ - r.y % tileH_;
            p.blendMode = kBlendAlpha;
            renderer->drawSprite(*t, target, p);
        }
}

void TiledTexture::paint(const Texture& texture, const Rect& s, IntVector2 at) {
    if (!texture.surface() || s.w <= 0 || s.h <= 0) return;
    const Rect d(at.x, at.y, s.w, s.h);
    // The tile range is clamped to the grid, which also keeps tileAt in bounds. With at.x = -10,
    // s.w = 50 and 32-wide tiles, floorDiv gives -1 to 1, which clamps to 0 to 1.
    const int i0 = std::max(0, floorDiv(d.x, tileW_)), i1 = std::min(columns_ - 1, floorDiv(d.x + d.w - 1, tileW_));
    const int j0 = std::max(0, floorDiv(d.y, tileH_)), j1 = std::min(rows_ - 1, floorDiv(d.y + d.h - 1, tileH_));
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            // The part of the destination inside this tile.
            const int kx0 = std::max(d.x, i * tileW_), ky0 = std::max(d.y, j * tileH_);
            const int kx1 = std::min(d.x + d.w, (i + 1) * tileW_), ky1 = std::min(d.y + d.h, (j + 1) * tileH_);
            if (kx1 <= kx0 || ky1 <= ky0) continue;
            Texture& t = tileAt(i, j);
            if (!t.surface()) continue;
            // The source offset follows how far this tile's part lies from `at`; in the example
            // above, tile 0 starts at canvas x 0, so the source is read from s.x + 10 and written
            // to tile x 0.
            SDL_Rect from{s.x + kx0 - at.x, s.y + ky0 - at.y, kx1 - kx0, ky1 - ky0};
            SDL_Rect to{kx0 - i * tileW_, ky0 - j * tileH_, kx1 - kx0, ky1 - ky0};
            SDL_BlitSurface(texture.surface(), &from, t.surface(), &to);
            // The blit changes only the CPU surface, so the flag is what makes the renderer upload
            // the tile again.
            t.markDirty();
        }
}

}  // namespace drav
