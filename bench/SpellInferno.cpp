// Inferno over a full battle screen at 960 x 600 (run under Xvfb: DISPLAY must be
// set, from the build folder or with DRAV_DATA pointing at the packs): the battle
// screen's scene of 32 fighters, fires, webs and blood, with Inferno cast again and
// again near the middle while its events play and its flames (about 1800 at their
// peak) are updated and drawn. Each frame advances the battle by 1/60 s, then
// draws; glFinish is counted. The counters give frame-time percentiles in ms.
#include <benchmark/benchmark.h>

#include "BenchRun.h"

#include <algorithm>

#include "BattleBenchSupport.h"
#include "fx/ParticleSystem.h"
#include "spells/CloudEffects.h"

namespace {

using namespace drav;

void BM_InfernoFrame(benchmark::State& state) {
    static benchsupport::CrowdedBattleScreen scene;
    Battle& battle = *currentBattle;
    Fighter& caster = *battle.findFighterOfCharacter(&getParty().member(0));
    fx::ParticleSystem* particles = battle.mapView ? battle.mapView->camera.particles.get() : nullptr;
    if (!particles) {
        state.SkipWithError("the battle screen gave the map no particle system");
        return;
    }
    std::size_t most = 0;
    int casts = 0;
    constexpr float kDt = 1.0f / 60.0f;
    benchsupport::timeBattleFrames(state, scene, [&] {
        if (battle.state.idle()) {
            fx::infernoEffect({22 + (casts * 3) % 9, 22 + (casts * 5) % 9}, 1, battle, caster);
            ++casts;
        }
        particles->update(kDt);
        battle.state.runEvents(kDt);
        most = std::max(most, particles->particles.size());
    });
    state.counters["casts"] = casts;
    state.counters["most_particles"] = double(most);
}
BENCHMARK(BM_InfernoFrame)->Unit(benchmark::kMillisecond)->MinTime(benchrun::minTime(3.0));

}  // namespace
