#include "render/RendererWarmUp.h"

#include <cstdint>
#include <exception>

#include "render/Renderer.h"
#include "render/Texture.h"

namespace drav {

namespace {

// True when the program exists and builds; a broken one fails again where it is used.
bool usable(Renderer& r, std::uint32_t id) {
    try {
        return r.shader(id) != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

// The textures drawn: a power-of-two one, and a nearest and a linear one of another
// size (the driver's code differs for each), all opaque white.
struct Pictures {
    Pictures() {
        for (Texture* t : {&square, &odd, &oddLinear}) t->clearTo(0xFFFFFFFFu);
        oddLinear.setFilter(1);
    }
    Texture square{2, 2};
    Texture odd{3, 3};
    Texture oddLinear{3, 3};
};

void drawEachKind(Renderer& r, RenderTarget target, Pictures& pictures) {
    const bool batch = usable(r, kShaderSpriteBatch);
    const bool particles = usable(r, kShaderParticles);
    const bool points = particles && usable(r, kShaderParticlePoints);
    const bool lines = usable(r, kShaderLines);
    const Matrix4 one = spriteModelMatrix(0.0f, 0.0f, 2.0f, 2.0f, false);
    const Color32 white = 0xFFFFFFFFu;
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float segment[4] = {0.0f, 0.0f, 2.0f, 0.0f};
    for (const std::int32_t blend : {kBlendNone, kBlendAlpha, kBlendAdditive}) {
        r.useShader(kShaderDefault);
        for (Texture* t : {&r.whiteTexture(), &pictures.square, &pictures.odd, &pictures.oddLinear}) {
            SpriteDrawParams p;
            p.srcW = p.srcH = 1;
            p.blendMode = blend;
            r.drawSprite(*t, target, p);
        }
        for (Texture* t : {&pictures.square, &pictures.odd, &pictures.oddLinear}) {
            if (batch) {
                r.useShader(kShaderSpriteBatch);
                r.setBlendMode(blend);
                r.drawSpriteInstances(*t, target, 1, one.m, &white, uv);
            }
            if (particles) {
                r.useShader(kShaderParticles);
                r.setBlendMode(blend);
                r.drawSpriteQuads(*t, Rect(0, 0, 2, 2), target, 1, one.m, &white);
                r.drawSpritesInstanced(*t, Rect(0, 0, 2, 2), target, 1, one.m, &white);
                if (points) r.drawSpritePoints(*t, Rect(0, 0, 2, 2), target, 1, one.m, &white);
            }
        }
        if (lines) {
            r.useShader(kShaderDefault);
            r.setBlendMode(blend);
            r.drawRect(target, Rect(0, 0, 1, 1), white);
            r.drawRect(target, Rect(0, 0, 3, 3), white);
            r.drawLines(false, target, true, segment, 2, white);
            r.drawLines(true, target, false, segment, 2, white);
        }
    }
}

}  // namespace

void warmUpRenderer(Renderer& r) {
    if (!usable(r, kShaderDefault)) return;
    Pictures pictures;
    RenderTexture canvas(3, 3);
    for (const RenderTarget target : {RenderTarget::window(), RenderTarget::of(canvas)}) {
        try {
            drawEachKind(r, target, pictures);
        } catch (const std::exception&) {
            // Only a speed-up: whatever failed fails again where a screen draws that way.
        }
        r.bindRenderTarget(target);
        r.clear(0xFF000000u);
    }
    r.bindRenderTarget(RenderTarget::window());
    r.useShader(kShaderDefault);
    r.setBlendMode(kBlendAlpha);
}

}  // namespace drav
