/*
 * Collects per-sprite model matrices (16 floats each), tints and texture-coordinate transforms (4
 * floats each) in parallel arrays, and sends each run as one instanced draw. add() flushes first
 * when the texture, target or blend mode changes or the run is full.
 */
#include "render/SpriteBatch.h"

namespace drav {

void SpriteBatch::add(Texture& texture, RenderTarget target, const SpriteDrawParams& p) {
    // An empty queue is never compared, so the texture, target and blend mode left over from a
    // flushed run do no harm.
    if (!colours_.empty() && (texture_ != &texture || target_.texture != target.texture || blendMode_ != p.blendMode ||
                              pending() >= Renderer::kMaxInstances))
        flush();
    texture_ = &texture;
    target_ = target;
    blendMode_ = p.blendMode;
    const float w = float(p.useDestSize ? p.destW : p.srcW);
    const float h = float(p.useDestSize ? p.destH : p.srcH);
    const Matrix4 m = spriteModelMatrix(float(p.destX), float(p.destY), w, h, p.flipX);
    matrices_.insert(matrices_.end(), m.m, m.m + 16);
    colours_.push_back(p.tint);
    float uv[4];
    spriteUvTransform(Rect(p.srcX, p.srcY, p.srcW, p.srcH), texture.width(), texture.height(), uv, p.flipX, w);
    uvs_.insert(uvs_.end(), uv, uv + 4);
}

void SpriteBatch::flush() {
    if (colours_.empty() || !texture_) return;
    const std::uint32_t previous = renderer_.currentShaderId();
    const bool hadShader = renderer_.currentShader() != nullptr;
    renderer_.useShader(kShaderSpriteBatch);
    renderer_.setBlendMode(blendMode_);
    renderer_.drawSpriteInstances(*texture_, target_, pending(), matrices_.data(), colours_.data(), uvs_.data());
    // The previous shader comes back only when one was current and it was not already the batch
    // shader.
    if (hadShader && previous != kShaderSpriteBatch) renderer_.useShader(previous);
    matrices_.clear();
    colours_.clear();
    uvs_.clear();
}

}  // namespace drav
