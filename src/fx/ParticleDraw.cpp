#include "fx/ParticleDraw.h"

#include "render/SpriteIndex.h"

namespace drav::fx {

void RendererParticleCanvas::drawSpritesInstanced(const SpriteDef& sprite, int count, const float* matrices,
                                                  const Color32* colours) {
    Texture& texture = sprites_.texture(sprite.textureIndex);
    renderer_.drawSpritesInstanced(texture, Rect(sprite.x, sprite.y, sprite.w, sprite.h), target_, count, matrices,
                                   colours);
}

void ParticleSystem::render(const RenderTarget& target, vec2 camera) {
    if (particles.empty()) return;
    Renderer* renderer = Renderer::instance();
    if (!renderer) return;
    RendererParticleCanvas canvas(*renderer, sprites_, target);
    render(canvas, camera);
}

}  // namespace drav::fx
