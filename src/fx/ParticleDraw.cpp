#include "fx/ParticleDraw.h"

#include <algorithm>
#include <vector>

#include "render/SpriteIndex.h"
#include "render/Texture.h"
#include "render/Window.h"

namespace drav::fx {

namespace {

// The copies of one draw sorted into points and quads; kept from draw to draw so a
// frame allocates nothing (main thread only).
struct SplitScratch {
    std::vector<float> pointMatrices, quadMatrices;
    std::vector<Color32> pointColours, quadColours;
};
SplitScratch& splitScratch() {
    static SplitScratch scratch;
    return scratch;
}

}  // namespace

void RendererParticleCanvas::drawSpritesInstanced(const SpriteDef& sprite, int count, const float* matrices,
                                                  const Color32* colours) {
    Texture& texture = sprites_.texture(sprite.textureIndex);
    const Rect source(sprite.x, sprite.y, sprite.w, sprite.h);
    // Small square lights are drawn as points where that cannot change the picture:
    // unturned, unmirrored copies whose whole square lies inside the target (a point
    // whose centre leaves it may be dropped). The rest go as quads; copies are split
    // that way only when added light, whose order does not matter.
    vec2 area;
    const float maxSide = std::min(float(kMaxPointSide), renderer_.maxPointSide());
    if (sprite.w != sprite.h || float(sprite.w) > maxSide || !drawingArea(area)) {
        renderer_.drawSpriteQuads(texture, source, target_, count, matrices, colours);
        return;
    }
    auto pointable = [&](const float* m) {
        const float half = 0.5f * m[0];
        return m[1] == 0.0f && m[4] == 0.0f && m[0] == m[5] && m[0] > 0.0f && m[0] <= maxSide &&
               m[12] - half >= 0.0f && m[13] - half >= 0.0f && m[12] + half <= area.x && m[13] + half <= area.y;
    };
    const bool additive = renderer_.blendMode() == kBlendAdditive;
    SplitScratch& split = splitScratch();
    split.pointMatrices.clear();
    split.pointColours.clear();
    split.quadMatrices.clear();
    split.quadColours.clear();
    for (int i = 0; i < count; ++i) {
        const float* m = matrices + std::size_t(i) * 16;
        const bool point = pointable(m);
        if (!point && !additive) {
            renderer_.drawSpriteQuads(texture, source, target_, count, matrices, colours);
            return;
        }
        auto& ms = point ? split.pointMatrices : split.quadMatrices;
        ms.insert(ms.end(), m, m + 16);
        (point ? split.pointColours : split.quadColours).push_back(colours[i]);
    }
    if (!split.pointColours.empty() &&
        !renderer_.drawSpritePoints(texture, source, target_, int(split.pointColours.size()), split.pointMatrices.data(),
                                    split.pointColours.data())) {
        renderer_.drawSpriteQuads(texture, source, target_, count, matrices, colours);
        return;
    }
    if (!split.quadColours.empty())
        renderer_.drawSpriteQuads(texture, source, target_, int(split.quadColours.size()), split.quadMatrices.data(),
                                  split.quadColours.data());
}

bool RendererParticleCanvas::drawingArea(vec2& size) const {
    if (target_.texture) {
        size = {float(target_.texture->width()), float(target_.texture->height())};
    } else {
        size = {float(renderer_.window().width), float(renderer_.window().height)};
    }
    return size.x > 0.0f && size.y > 0.0f;
}

void ParticleSystem::render(const RenderTarget& target, vec2 camera) {
    if (particles.empty()) return;
    Renderer* renderer = Renderer::instance();
    if (!renderer) return;
    RendererParticleCanvas canvas(*renderer, sprites_, target);
    render(canvas, camera);
}

}  // namespace drav::fx
