#include "render/RendererWarmUp.h"

#include <array>
#include <cstdint>
#include <exception>

#include "render/Renderer.h"
#include "render/Texture.h"

namespace drav {

namespace {

enum class Kind : std::uint8_t { Sprites, ParticleInstances, ParticleQuads, ParticlePoints, Batch, Lines };

struct Piece {
    bool canvas;  // the small render texture, else the window
    std::int32_t blend;
    Kind kind;
};

constexpr Piece window(std::int32_t blend, Kind kind) { return {false, blend, kind}; }
constexpr Piece canvas(std::int32_t blend, Kind kind) { return {true, blend, kind}; }

// The main menu draws its pictures with alpha blending and its embers as additive
// particle instances, all into the window: those first (kMenuGroups), and sprites into
// a render texture with them: with these three drawn before it (measured), the menu's
// first frame takes about as long as with every piece drawn, and without, up to twice
// as long. Then the rest of the window's, then the render texture's (screens draw into
// one only for a map or a minimap).
constexpr std::size_t kMenuGroups = 3;
constexpr std::array kPieces = {
    window(kBlendAlpha, Kind::Sprites),
    window(kBlendAdditive, Kind::ParticleInstances),
    canvas(kBlendAlpha, Kind::Sprites),
    window(kBlendAlpha, Kind::Lines),
    window(kBlendAlpha, Kind::Batch),
    window(kBlendAlpha, Kind::ParticleInstances),
    window(kBlendAlpha, Kind::ParticleQuads),
    window(kBlendAlpha, Kind::ParticlePoints),
    window(kBlendAdditive, Kind::Sprites),
    window(kBlendAdditive, Kind::ParticleQuads),
    window(kBlendAdditive, Kind::ParticlePoints),
    window(kBlendAdditive, Kind::Batch),
    window(kBlendAdditive, Kind::Lines),
    window(kBlendNone, Kind::Sprites),
    window(kBlendNone, Kind::Lines),
    window(kBlendNone, Kind::Batch),
    window(kBlendNone, Kind::ParticleInstances),
    window(kBlendNone, Kind::ParticleQuads),
    window(kBlendNone, Kind::ParticlePoints),
    canvas(kBlendAlpha, Kind::Lines),
    canvas(kBlendAlpha, Kind::Batch),
    canvas(kBlendAlpha, Kind::ParticleInstances),
    canvas(kBlendAlpha, Kind::ParticleQuads),
    canvas(kBlendAlpha, Kind::ParticlePoints),
    canvas(kBlendAdditive, Kind::Sprites),
    canvas(kBlendAdditive, Kind::ParticleInstances),
    canvas(kBlendAdditive, Kind::ParticleQuads),
    canvas(kBlendAdditive, Kind::ParticlePoints),
    canvas(kBlendAdditive, Kind::Batch),
    canvas(kBlendAdditive, Kind::Lines),
    canvas(kBlendNone, Kind::Sprites),
    canvas(kBlendNone, Kind::Lines),
    canvas(kBlendNone, Kind::Batch),
    canvas(kBlendNone, Kind::ParticleInstances),
    canvas(kBlendNone, Kind::ParticleQuads),
    canvas(kBlendNone, Kind::ParticlePoints),
};

// True when the program exists and builds; a broken one fails again where it is used.
bool usable(Renderer& r, std::uint32_t id) {
    try {
        return r.shader(id) != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

std::uint32_t programOf(Kind kind) {
    switch (kind) {
        case Kind::Sprites:
        case Kind::Lines:
            return kShaderDefault;
        case Kind::Batch:
            return kShaderSpriteBatch;
        case Kind::ParticleInstances:
        case Kind::ParticleQuads:
            return kShaderParticles;
        case Kind::ParticlePoints:
            return kShaderParticlePoints;
    }
    return kShaderDefault;
}

}  // namespace

// The textures drawn: a power-of-two one, and a nearest and a linear one of another
// size (the driver's code differs for each), all opaque white.
struct RendererWarmUp::Pictures {
    Pictures() {
        for (Texture* t : {&square, &odd, &oddLinear}) t->clearTo(0xFFFFFFFFu);
        oddLinear.setFilter(1);
    }
    Texture square{2, 2};
    Texture odd{3, 3};
    Texture oddLinear{3, 3};
};

RendererWarmUp::RendererWarmUp(Renderer& renderer) : renderer_(renderer) {}

RendererWarmUp::~RendererWarmUp() = default;

namespace {

// How many draws (pieces) a kind makes: one per texture drawn, lines and points in one.
constexpr std::size_t drawsOf(Kind kind) {
    switch (kind) {
        case Kind::Sprites:
            return 4;  // the renderer's white texture too
        case Kind::Lines:
            return 1;
        default:
            return 3;
    }
}

constexpr std::size_t countPieces(std::size_t groups) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < groups; ++i) n += drawsOf(kPieces[i].kind);
    return n;
}

}  // namespace

std::size_t RendererWarmUp::pieceCount() { return countPieces(kPieces.size()); }

std::size_t RendererWarmUp::menuPieceCount() { return countPieces(kMenuGroups); }

bool RendererWarmUp::step() {
    if (done()) return false;
    // The group and the draw within it of piece next_.
    std::size_t group = 0, draw = next_;
    while (draw >= drawsOf(kPieces[group].kind)) draw -= drawsOf(kPieces[group++].kind);
    ++next_;
    const Piece& piece = kPieces[group];
    Renderer& r = renderer_;
    // Only a speed-up: whatever fails here fails again where a screen draws that way.
    try {
        if (!pictures_) {
            canvas_ = std::make_unique<RenderTexture>(3, 3);
            pictures_ = std::make_unique<Pictures>();
        }
        const RenderTarget target = piece.canvas ? RenderTarget::of(*canvas_) : RenderTarget::window();
        // The particle points draw with the particles' program bound too.
        const bool drawable = usable(r, kShaderDefault) && usable(r, programOf(piece.kind)) &&
                              (piece.kind != Kind::ParticlePoints || usable(r, kShaderParticles));
        if (drawable) {
            const Matrix4 one = spriteModelMatrix(0.0f, 0.0f, 2.0f, 2.0f, false);
            const Color32 white = 0xFFFFFFFFu;
            const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
            const float segment[4] = {0.0f, 0.0f, 2.0f, 0.0f};
            Pictures& p = *pictures_;
            Texture* const drawn[] = {&p.square, &p.odd, &p.oddLinear};
            r.useShader(programOf(piece.kind) == kShaderParticlePoints ? kShaderParticles : programOf(piece.kind));
            r.setBlendMode(piece.blend);
            switch (piece.kind) {
                case Kind::Sprites: {
                    Texture* const all[] = {&r.whiteTexture(), &p.square, &p.odd, &p.oddLinear};
                    SpriteDrawParams params;
                    params.srcW = params.srcH = 1;
                    params.blendMode = piece.blend;
                    r.drawSprite(*all[draw], target, params);
                    break;
                }
                case Kind::Batch:
                    r.drawSpriteInstances(*drawn[draw], target, 1, one.m, &white, uv);
                    break;
                case Kind::ParticleInstances:
                    r.drawSpritesInstanced(*drawn[draw], Rect(0, 0, 2, 2), target, 1, one.m, &white);
                    break;
                case Kind::ParticleQuads:
                    r.drawSpriteQuads(*drawn[draw], Rect(0, 0, 2, 2), target, 1, one.m, &white);
                    break;
                case Kind::ParticlePoints:
                    r.drawSpritePoints(*drawn[draw], Rect(0, 0, 2, 2), target, 1, one.m, &white);
                    break;
                case Kind::Lines:
                    r.drawRect(target, Rect(0, 0, 1, 1), white);
                    r.drawRect(target, Rect(0, 0, 3, 3), white);
                    r.drawLines(false, target, true, segment, 2, white);
                    r.drawLines(true, target, false, segment, 2, white);
                    break;
            }
        }
    } catch (const std::exception&) {
    }
    // Nothing drawn stays, even after a draw that failed half way.
    if (!piece.canvas || canvas_) {
        r.bindRenderTarget(piece.canvas ? RenderTarget::of(*canvas_) : RenderTarget::window());
        r.clear(0xFF000000u);
    }
    r.bindRenderTarget(RenderTarget::window());
    if (usable(r, kShaderDefault)) r.useShader(kShaderDefault);
    r.setBlendMode(kBlendAlpha);
    return true;
}

void warmUpRenderer(Renderer& renderer) {
    RendererWarmUp warmUp(renderer);
    while (warmUp.step()) {
    }
}

}  // namespace drav
