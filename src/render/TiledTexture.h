#pragma once
// A large paintable canvas made of tile textures that exist only where something
// was painted (the battle's blood layers, arenas).
#include <memory>
#include <vector>

#include "core/Geometry.h"
#include "render/Renderer.h"
#include "render/Texture.h"

namespace drav {

class TiledTexture {
public:
    // Throws std::invalid_argument for a tile size that is not positive. A negative
    // canvas size counts as empty.
    TiledTexture(IntVector2 canvasSize, IntVector2 tileSize);

    // Writes one pixel of the canvas (creating its tile blank); outside the canvas
    // nothing happens.
    void setPixel(IntVector2 point, Color32 colour);
    // Draws the canvas rectangle `area` with its top-left corner at `at`: every tile
    // it touches that exists, whole, alpha blended.
    void draw(RenderTarget target, const Rect& area, IntVector2 at);
    // Copies the rectangle `source` of the texture's surface to the canvas point
    // `at` (an alpha-blending blit), creating the tiles it touches.
    void paint(const Texture& texture, const Rect& source, IntVector2 at);

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    IntVector2 tileSize() const { return {tileW_, tileH_}; }
    // The tile at a grid position, null when absent or outside the grid.
    Texture* tile(int column, int row) const;
    int tilesMade() const;

private:
    Texture& tileAt(int column, int row);

    std::vector<std::unique_ptr<Texture>> tiles_;
    int width_ = 0, height_ = 0;
    int tileW_ = 1, tileH_ = 1;
    int columns_ = 0, rows_ = 0;
};

}  // namespace drav
