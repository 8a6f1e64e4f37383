// A Blizzard over a full battle screen at 960 x 600 (run under Xvfb: DISPLAY must be
// set, from the build folder or with DRAV_DATA pointing at the packs): the battle
// screen's 32 fighters, fires and webs, and one Blizzard after another thrown from a
// party member into the enemies, its ice block, burst and shards in the battle's
// particle system. Each frame advances the particles by 1/60 s and draws the screen;
// the time includes glFinish. The counters give the frame-time percentiles in
// milliseconds and the most particles seen at once.
#include <benchmark/benchmark.h>

#include "BenchRun.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "BattleBenchSupport.h"
#include "fx/ParticleSystem.h"
#include "spells/BlizzardEffects.h"

namespace {

using namespace drav;

void BM_BlizzardFrame(benchmark::State& state) {
    static benchsupport::CrowdedBattleScreen scene;
    Battle& battle = *scene.view->battle;
    if (!battle.mapView->camera.particles)
        battle.mapView->setParticleSystem(std::make_unique<fx::ParticleSystem>(*scene.sprites));
    fx::ParticleSystem& ps = *battle.mapView->camera.particles;
    const IntVector2 caster{26, 26};
    // Into the thick of the enemies north and south of the party, in turn.
    const IntVector2 targets[2] = {{27, 20}, {27, 35}};
    int cast = 0;
    std::size_t most = 0;
    benchsupport::timeBattleFrames(state, scene, [&] {
        if (ps.emitters.empty() && ps.particles.empty()) {
            const fx::BlizzardTargets chosen = fx::chooseBlizzardTargets(battle, caster, targets[cast++ % 2]);
            std::vector<IntVector2> points{{chosen.impact.x * 32 + 16, chosen.impact.y * 32 + 16}};
            for (IntVector2 c : chosen.shardCells) points.push_back({c.x * 32 + 16, c.y * 32 + 16});
            fx::blizzardProjectile(&ps, {caster.x * 32 + 16, caster.y * 32 + 16}, points);
        }
        ps.update(1.0f / 60.0f);
        most = std::max(most, ps.particles.size());
    });
    state.counters["blizzards"] = cast;
    state.counters["most_particles"] = double(most);
}
BENCHMARK(BM_BlizzardFrame)->Unit(benchmark::kMillisecond)->MinTime(benchrun::minTime(5.0));

}  // namespace
