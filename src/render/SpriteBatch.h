#pragma once
// Draws many sprites with few draw calls.
//
// A SpriteBatch collects sprite draws (the same parameters as
// Renderer::drawSprite) and draws each run of consecutive sprites that share a
// texture, a target and a blend mode with one instanced draw of the "SpriteBatch"
// shader (up to 1024 sprites per draw). Sprites appear in the order they were
// added, exactly as drawSprite would place, tint and mirror them.
//
// Queued sprites are drawn by flush(), and by add() when the run changes. A texture
// must stay alive, and should not be edited, until the run that uses it is flushed.
// Flush before drawing anything else through the renderer, so the order is kept.
#include <vector>

#include "render/Renderer.h"

namespace drav {

class SpriteBatch {
public:
    explicit SpriteBatch(Renderer& renderer) : renderer_(renderer) {}
    SpriteBatch(const SpriteBatch&) = delete;
    SpriteBatch& operator=(const SpriteBatch&) = delete;

    // Queues one sprite; the run is drawn first when this sprite starts a new one.
    void add(Texture& texture, RenderTarget target, const SpriteDrawParams& params);
    // Draws the queued run (with "SpriteBatch", restoring the current shader after).
    void flush();
    int pending() const { return int(colours_.size()); }

private:
    Renderer& renderer_;
    Texture* texture_ = nullptr;
    RenderTarget target_;
    std::int32_t blendMode_ = kBlendAlpha;
    std::vector<float> matrices_;
    std::vector<Color32> colours_;
    std::vector<float> uvs_;
};

}  // namespace drav
