#pragma once
// The particle system's canvas over the game's renderer: sprites come from the
// sprite index's textures and are drawn into one render target.
#include "fx/ParticleSystem.h"
#include "render/Renderer.h"

namespace drav::fx {

class RendererParticleCanvas : public ParticleCanvas {
public:
    RendererParticleCanvas(Renderer& renderer, SpriteIndex& sprites, RenderTarget target)
        : renderer_(renderer), sprites_(sprites), target_(target) {}

    std::uint32_t currentShader() const override { return renderer_.currentShaderId(); }
    void useShader(std::uint32_t shaderId) override { renderer_.useShader(shaderId); }
    void setBlendMode(std::int32_t mode) override { renderer_.setBlendMode(mode); }
    void drawSpritesInstanced(const SpriteDef& sprite, int count, const float* matrices,
                              const Color32* colours) override;
    bool drawingArea(vec2& size) const override;

private:
    // Larger sprites are drawn as quads.
    static constexpr int kMaxPointSide = 64;
    Renderer& renderer_;
    SpriteIndex& sprites_;
    RenderTarget target_;
};

}  // namespace drav::fx
