// Fire Storms over a crowded battle screen at 960 x 600 (run under Xvfb: DISPLAY
// must be set, from the build folder or with DRAV_DATA pointing at the packs): 48
// fighters, a Fire Storm cast on the crowd whose strikes play out while its swirl
// of about 1440 motes is renewed whenever it has faded (so the storm's closing wait
// for the particles lasts as long as the benchmark). Each frame plays the battle's
// events, moves the particles and draws the screen; the time includes glFinish.
// The counters give the frame-time percentiles in milliseconds and the motes alive
// on average; argument 0 draws the same screen without storms, for comparison.
#include <benchmark/benchmark.h>

#include "BenchRun.h"

#include <algorithm>
#include <memory>

#include "BattleBenchSupport.h"
#include "core/Crc32.h"
#include "fx/ParticleSystem.h"
#include "spells/BattleSpells.h"
#include "spells/LightEffects.h"
#include "spells/StormEffects.h"

namespace {

using namespace drav;

struct Scene : benchsupport::BattleScreen {
    Fighter* caster = nullptr;

    Scene() {
        installBattleSpellServices();
        installRaysEffects();
        Battle& b = startBattle();
        for (IntVector2 c : b.field.rect) b.field.setBlock(c, 2);
        b.field.updatePassability();
        // Eight members to the left, forty enemies packed around the storm's square.
        for (int i = 0; i < 48; ++i) {
            const bool member = i < 8;
            Character& c = character(member, i);
            c.attributes.fill(250);  // lives through every storm
            const int k = i - 8;
            b.addFighter(fighter(c, member, {member ? 18 + i % 2 : 24 + k % 8, member ? 22 + i / 2 : 22 + k / 8}));
        }
        showBattle();
        pressEnter();
        caster = &activateHero();
        caster->vision->update(b);
        b.mapView->setParticleSystem(std::make_unique<fx::ParticleSystem>(*sprites));
        b.mapView->centerOn({26, 24});
    }
};

void BM_FireStormFrame(benchmark::State& state) {
    static Scene scene;
    Battle& battle = *scene.battle;
    fx::ParticleSystem& particles = *battle.mapView->camera.particles;
    constexpr float dt = 1.0f / 60.0f;
    double motes = 0;
    int storm = 0;
    const bool storms = state.range(0) != 0;  // 0: the same screen without storms
    benchsupport::timeBattleFrames(state, scene, [&] {
        if (storms && battle.state.idle()) fx::stormEffect(scene.caster, crc32("Fire Storm"), {27 + storm++ % 3, 25}, 1);
        if (storms && particles.emitters.empty() && particles.particles.size() < 200)
            fx::addStormMotes(particles, crc32("Fire Storm"), {27 + storm % 3, 25});
        battle.state.runEvents(dt);
        particles.update(dt);
        motes += double(particles.particles.size());
    });
    state.counters["motes"] = motes / double(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_FireStormFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(benchrun::minTime(3.0));

}  // namespace
