// A chain of fireballs over a full battle screen at 960 x 600 (run under Xvfb:
// DISPLAY must be set, from the build folder or with DRAV_DATA pointing at the
// packs): every tenth of a second a mage in the middle throws a ball at the next
// point of a sweep over the visible map, which bursts where it lands, so about ten
// trails and eight bursts (some 5000 lights) are alive at once over 24 fighters.
// Each frame steps the particles by 1/60 s, draws the screen and waits for the GPU
// (glFinish); the counters give the frame-time percentiles in milliseconds.
#include <benchmark/benchmark.h>

#include "BenchRun.h"

#include <algorithm>
#include <cstdint>

#include "BattleBenchSupport.h"
#include "core/Crc32.h"
#include "fx/ParticleSystem.h"
#include "fx/SpellParticles.h"

namespace {

using namespace drav;

// Four members in the middle of a plain floor, twenty goblins spread around them.
struct Scene : benchsupport::BattleScreen {
    Scene() {
        Battle& b = startBattle();
        for (std::int32_t y = 0; y < BattleField::kSize; ++y)
            for (std::int32_t x = 0; x < BattleField::kSize; ++x) b.field.setBlock({x, y}, 2);
        b.field.updatePassability();
        for (int i = 0; i < 24; ++i) {
            const bool member = i < 4;
            b.addFighter(fighter(character(member, i), member,
                                 {member ? 26 + i % 2 : 14 + (i * 7) % 26, member ? 26 + i / 2 : 20 + (i * 5) % 14}));
        }
        showBattle();
        b.mapView->centerOn({27, 27});
        activateHero().vision->update(b);
    }
};

void BM_ExplosionChainFrame(benchmark::State& state) {
    static Scene scene;
    if (!scene.battle->mapView->camera.particles) {
        state.SkipWithError("the battle screen made no particle system");
        return;
    }
    fx::ParticleSystem& particles = *scene.battle->mapView->camera.particles;
    const IntVector2 tl = scene.battle->mapView->camera.topLeft;
    const vec2 caster{float(27 * 32 + 16), float(27 * 32 + 16)};
    const std::uint32_t spells[] = {crc32("Fireball"), crc32("Cold Ball"), crc32("Shock Ball")};
    constexpr float kDt = 1.0f / 60.0f;
    std::size_t peakLights = 0;
    std::int64_t frame = 0, ball = 0;
    benchsupport::timeBattleFrames(state, scene, [&] {
        if (frame++ % 6 == 0) {
            // The next point of a sweep over the 30 x 17 visible cells.
            const std::int64_t k = (ball * 7) % (30 * 17);
            const vec2 target{float((tl.x + k % 30) * 32 + 16), float((tl.y + k / 30) * 32 + 16)};
            const std::uint32_t spell = spells[ball++ % 3];
            if (target.x != caster.x || target.y != caster.y) {
                const float flight = fx::spawnLightTrail(spell, particles, 0.0f, caster, target);
                fx::spawnExplosionBurst(particles, spell, target);
                particles.emitters.back().delay = flight;
            }
        }
        particles.update(kDt);
        peakLights = std::max(peakLights, particles.particles.size());
    });
    state.counters["peak_lights"] = double(peakLights);
}
BENCHMARK(BM_ExplosionChainFrame)->Unit(benchmark::kMillisecond)->MinTime(benchrun::minTime(5.0));

}  // namespace
