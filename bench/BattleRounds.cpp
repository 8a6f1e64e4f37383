// Whole battle rounds without drawing: 4, 8, 16 and 32 fighters a side on an open
// field, each told by a plain C++ rule (no script) to walk to its nearest enemy and
// strike it, run through the battle's turn cycle frame by frame for 50 rounds. The
// time per iteration is one battle; the "per round" counter gives the time of one
// round, and the four sizes show how a round grows with the crowd.
#include <benchmark/benchmark.h>

#include "BattleBenchSupport.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "battle/Battle.h"
#include "battle/BattleActions.h"
#include "core/Config.h"
#include "core/Datapack.h"
#include "core/Random.h"
#include "rpg/Character.h"
#include "rpg/Party.h"
#include "world/BlockDefinitions.h"
#include "world/World.h"

namespace {

void installSampleTables() {
    static bool installed = false;
    if (installed) return;
    benchsupport::openSamplePacks();
    installed = true;
}

constexpr int kRounds = 50;

// Walk to the nearest enemy; next to it, strike it.
void decide(drav::Battle& battle, drav::Fighter& f) {
    drav::Fighter* target = nullptr;
    std::int32_t best = 0;
    for (const auto& [id, other] : battle.fighters) {
        if (!other->inBattle() || !f.isHostileTo(*other)) continue;
        const std::int32_t d = std::max(std::abs(other->x - f.x), std::abs(other->y - f.y));
        if (!target || d < best) target = other.get(), best = d;
    }
    if (!target) return;
    if (best <= 1) {
        // Fresh before every blow, so that the battle lasts all its rounds.
        target->character->hitPointFraction = 65535;
        battle.meleeAttack(f, *target);
    }
    else if (!f.planMove(target->cell(), true))
        f.turn.movesLeft = 0;
}

void BM_BattleRounds(benchmark::State& state) {
    installSampleTables();
    drav::setParty(std::make_unique<drav::PartyData>());
    drav::Random random(99);
    drav::setSharedRandom(&random);
    const std::int32_t savedDelay = drav::config().messageDelay;
    drav::config().messageDelay = 0;
    const int perSide = int(state.range(0));
    std::int64_t rounds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::srand(5);
        auto battle = benchsupport::openFloorBattle();
        std::vector<std::unique_ptr<drav::Character>> enemies;
        auto& members = drav::getParty().members->characters;
        for (int i = 0; i < perSide * 2; ++i) {
            const bool party = i < perSide;
            drav::Character* c = nullptr;
            if (party && i < 8) {
                c = &members[std::size_t(i)];
                *c = drav::Character();
            } else {
                enemies.push_back(std::make_unique<drav::Character>());
                c = enemies.back().get();
            }
            c->name = "Fighter " + std::to_string(i);
            auto f = std::make_unique<drav::Fighter>();
            f->character = c;
            f->side = f->originalSide = party ? drav::kSideParty : drav::kSideEnemy;
            const drav::IntVector2 cell = benchsupport::startCell(i, perSide);
            f->x = cell.x;
            f->y = cell.y;
            battle->scheduler->addFighter(battle->addFighter(std::move(f)));
        }
        battle->scheduler->start();
        drav::fighterAiServices().decide = [&battle](drav::Fighter& f) { decide(*battle, f); };
        state.ResumeTiming();
        while (battle->round <= kRounds && !battle->state.over) battle->update(1.0f / 60.0f);
        rounds += std::min(battle->round, kRounds);  // the last marker opened a round not played
        state.PauseTiming();
        drav::fighterAiServices().decide = nullptr;
        drav::currentBattle = nullptr;
        drav::battleRunning = false;
        battle.reset();
        state.ResumeTiming();
    }
    benchsupport::reportRounds(state, rounds);
    drav::config().messageDelay = savedDelay;
    drav::setSharedRandom(nullptr);
    drav::setParty(nullptr);
}
BENCHMARK(BM_BattleRounds)->Arg(4)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace
