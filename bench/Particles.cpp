// Particle system frames with about 10,000 live particles: update alone, drawing
// alone (sorting and staging the instanced draws, with a canvas that discards them)
// and both, for effects built in code and for an effect file with Lua curves.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "fx/ParticleEffects.h"
#include "render/SpriteIndex.h"

namespace {

using namespace drav;
using namespace drav::fx;

class NullCanvas : public ParticleCanvas {
public:
    std::uint32_t currentShader() const override { return shader; }
    void useShader(std::uint32_t id) override { shader = id; }
    void setBlendMode(std::int32_t) override {}
    void drawSpritesInstanced(const SpriteDef&, int count, const float* m, const Color32*) override {
        ++draws;
        benchmark::DoNotOptimize(m[std::size_t(count - 1) * 16]);
    }
    std::uint32_t shader = 1;
    long draws = 0;
};

constexpr float kDt = 1.0f / 60.0f;
constexpr float kLifetime = 1.0f;
constexpr float kRate = 10000.0f / kLifetime;  // steady state: 10,000 live particles

float fade(float age) { return 1.0f - age / kLifetime; }

// Sparks like the spell effects build: one of four sprites, a fade curve, drift.
Particle spark(const Emitter& e, Random& random) {
    static const SpriteDef sprites[4] = {{1, 0, 0, 8, 8}, {1, 8, 0, 4, 4}, {1, 12, 0, 3, 3}, {1, 12, 0, 3, 3}};
    Particle p;
    p.position = {e.position.x + 30.0f * float(random.normal()), e.position.y + 30.0f * float(random.normal())};
    p.velocity = {20.0f * float(random.normal()), 20.0f * float(random.normal())};
    p.lifetime = kLifetime;
    p.kind = kParticleSprite;
    p.sprite = sprites[random.drawInt24() & 3];
    p.blendMode = kParticleBlendAdditive;
    p.color = 0xFFFFC040u;
    p.alphaFunction = fade;
    return p;
}

void fillCodeBuilt(ParticleSystem& ps) {
    Emitter e;
    e.emitRate = kRate;
    e.lifetime = 1.0e9f;
    e.position = {400.0f, 300.0f};
    Random* random = &ps.context().random;
    e.generator = [random](const Emitter& from) { return spark(from, *random); };
    ps.addEmitter(e);
    for (int i = 0; i < 120; ++i) ps.update(kDt);  // reach the steady state
}

void fillFromFile(ParticleSystem& ps) {
    const nlohmann::json effect = {
        {"EmitRate", kRate},
        {"Lifetime", 1.0e9},
        {"ParticleLifetime", kLifetime},
        {"ParticleBlendMode", "Add"},
        {"ParticleVelocityDamp", 0.8},
        {"ParticlePosition", "randomInsideRect(vec2.new(60, 60))"},
        {"ParticleVelocity", "randomGaussian2D(VEC2_ZERO, 20)"},
        {"ParticleAlphaOverLifetime", "function(age, lifetime) return 1 - age / lifetime end"},
        {"ParticleScaleOverLifetime", "function(age) return vec2.new(1 + age, 1 + age) end"},
    };
    ps.parseEmitter(effect, {400.0f, 300.0f});
    for (int i = 0; i < 120; ++i) ps.update(kDt);
}

// The same file with only a number-valued alpha curve: the cost of the curve calls
// themselves, without building a vec2 per particle per frame.
void fillFromFileAlphaOnly(ParticleSystem& ps) {
    const nlohmann::json effect = {
        {"EmitRate", kRate},
        {"Lifetime", 1.0e9},
        {"ParticleLifetime", kLifetime},
        {"ParticleBlendMode", "Add"},
        {"ParticlePosition", "randomInsideRect(vec2.new(60, 60))"},
        {"ParticleVelocity", "randomGaussian2D(VEC2_ZERO, 20)"},
        {"ParticleAlphaOverLifetime", "function(age, lifetime) return 1 - age / lifetime end"},
    };
    ps.parseEmitter(effect, {400.0f, 300.0f});
    for (int i = 0; i < 120; ++i) ps.update(kDt);
}

template <void (*Fill)(ParticleSystem&), bool Update, bool Draw>
void frame(benchmark::State& state) {
    SpriteIndex sprites{nullptr};
    ParticleSystem ps(sprites);
    Fill(ps);
    NullCanvas canvas;
    for (auto _ : state) {
        if (Update) ps.update(kDt);
        if (Draw) ps.render(canvas, {0.0f, 0.0f});
    }
    state.counters["particles"] = double(ps.particles.size());
    state.counters["draws/frame"] = Draw ? double(canvas.draws) / double(state.iterations()) : 0.0;
}

BENCHMARK(frame<fillCodeBuilt, true, false>)->Name("CodeBuilt/Update")->Unit(benchmark::kMicrosecond);
BENCHMARK(frame<fillCodeBuilt, false, true>)->Name("CodeBuilt/Draw")->Unit(benchmark::kMicrosecond);
BENCHMARK(frame<fillCodeBuilt, true, true>)->Name("CodeBuilt/UpdateAndDraw")->Unit(benchmark::kMicrosecond);
BENCHMARK(frame<fillFromFileAlphaOnly, true, false>)->Name("LuaAlphaCurve/Update")->Unit(benchmark::kMicrosecond);
BENCHMARK(frame<fillFromFile, true, false>)->Name("LuaCurves/Update")->Unit(benchmark::kMicrosecond);
BENCHMARK(frame<fillFromFile, true, true>)->Name("LuaCurves/UpdateAndDraw")->Unit(benchmark::kMicrosecond);

}  // namespace
