#pragma once
// Particle effects read from files: the generator of a file's emitter, the updater
// that plays its over-lifetime curves, and the random-point functions its Lua
// expressions call.
//
// An effect file ("ParticleFX/<name>.json") is one emitter object or an array of
// them:
//   "EmitRate" (1), "Lifetime" (1), "FixedEmitCount" (0)      the emitter
//   "ParticleColor" ("0xffffffff"; six digits are opaque), "ParticleBlendMode"
//   ("Blend" or "Add"), "ParticleScale" (1), "ParticleLifetime" (1),
//   "ParticleVelocityDamp" (1), "Sprite" ("Sheet/Frame"), "SpriteAnimation"
//   ({"Name", "FramesPerSecond", "RandomFrameOffset"})       each particle
//   "ParticlePosition", "ParticleVelocity" ("VEC2_ZERO")      Lua expressions run
//       for every particle, giving a vec2; EMIT_LOCAL_POSITION holds the position's
//       value while the velocity runs, when either text names it
//   "ParticleAlphaOverLifetime" (age, lifetime) -> 0..1, "ParticleColorOverLifetime"
//   (age) -> Color, "ParticleRotationOverLifetime" (age) -> radians,
//   "ParticleScaleOverLifetime" (age) -> vec2              Lua expressions evaluated
//       once per system, normally naming a function of "ParticleFX/PS.lua"
#include <memory>
#include <optional>

#include "fx/ParticleSystem.h"
#include "script/Lua.h"

namespace drav::fx {

// The evaluated over-lifetime curves of one emitter, kept in one Lua table so that
// the curves of many particles run inside one protected call: [1] colour (age) ->
// Color, [2] alpha (age, lifetime) -> 0..1, [3] rotation (age) -> radians, [4] scale
// (age) -> vec2; an absent curve is nil.
struct ParticleCurves {
    enum Slot { kColor = 1, kAlpha = 2, kRotation = 3, kScale = 4 };
    lua::Table table;
    bool hasColor = false;
    bool hasAlpha = false;
    bool hasRotation = false;
    bool hasScale = false;
    bool any = false;
};

// Plays the curves on its particles, each only when present, in the order colour,
// alpha, rotation, scale. When the emitter has neither a colour nor an alpha curve,
// the alpha byte of the file's "ParticleColor" is put back (the frame set it to 255),
// so that a translucent colour in a file shows as written.
//
// One updater serves every particle of an emitter (Particle::sharedUpdater). Within
// a frame it asks the curves once for each distinct (age, lifetime): particles
// spawned in the same frame share their age, so ten thousand particles make a few
// dozen calls into the script instead of ten thousand.
class LuaParticleUpdater : public ParticleUpdater {
public:
    // A distinct input of a frame, and what the curves gave for it.
    struct Input {
        float age;
        float lifetime;
    };
    struct Result {
        Color32 color = 0;
        Color32 alpha = 0;
        float rotation = 0.0f;
        vec2 scale;
    };

    LuaParticleUpdater(std::shared_ptr<const ParticleCurves> curves, std::uint32_t fileAlpha)
        : curves_(std::move(curves)), fileAlpha_(fileAlpha) {}
    void update(Particle& particle, float dt) override;
    const void* batchKey() const override { return this; }
    void updateBatch(Particle* const* batch, std::size_t count, float dt) override;

private:
    // One protected call running the curves on inputs [first, first + count).
    void runCurvesOn(std::size_t first, std::size_t count) const;
    // What the curves leave to be done in C++ after they ran on the particle.
    void afterCurves(Particle& particle) const;
    // The memo slot of an input, added (not yet evaluated) when it is new.
    std::uint32_t slotFor(const Input& in);
    void forgetFrame();

    std::shared_ptr<const ParticleCurves> curves_;
    std::uint32_t fileAlpha_;
    // The frame's memo, kept between frames so that it allocates nothing once grown.
    std::uint64_t frame_ = ~std::uint64_t(0);
    std::vector<Input> inputs_;
    std::vector<Result> results_;
    std::size_t evaluated_ = 0;       // inputs_[0, evaluated_) have their results
    std::vector<std::int32_t> hash_;  // open addressing into inputs_, -1 = free
    std::vector<std::uint32_t> slots_;  // scratch: the slot of each particle of a batch
};

// The generator of an emitter read from a file.
struct JsonParticleGenerator {
    std::int32_t kind = kParticleNoSprite;
    float velocityDamp = 1.0f;
    SpriteDef sprite;
    const std::vector<SpriteDef>* animationFrames = nullptr;
    float framesPerSecond = 0.0f;
    bool randomFrameOffset = false;
    std::int32_t blendMode = kParticleBlendAlpha;
    float lifetime = 1.0f;
    float scale = 1.0f;
    Color32 color = 0xFFFFFFFFu;
    lua::Function position;  // compiled "return " .. text
    lua::Function velocity;
    bool setsLocalPosition = false;  // EMIT_LOCAL_POSITION appears in either text
    std::shared_ptr<const ParticleCurves> curves;
    std::shared_ptr<LuaParticleUpdater> updater;  // shared by the emitter's particles

    Particle operator()(const Emitter& emitter) const;
};

// "ParticleColor": hexadecimal with an optional "0x"; texts shorter than 7
// characters and "0x" with six digits are opaque. Empty for a text that is not hex.
std::optional<Color32> parseParticleColor(const std::string& text);

// The conversion of a colour curve's Color: each channel x 255 + 0.5, within 0..255.
Color32 colorToColor32(const Color& c);

}  // namespace drav::fx
