// Battles played by the sample world's fighter scripts, without drawing: 4, 8, 16
// and 32 fighters a side (the party's in quick combat with hired hands, creatures with
// their own scripts) on an open field, run through the turn cycle frame by frame for
// up to 50 rounds, four battles by fixed seeds an iteration. The "per round" counter
// is the time of one round. Beside it, the cost of single hook calls into a fighter
// script: an empty hook through our layer and through the raw C API, and the brute's
// target rating, which asks the battle two questions. The same battles without the
// script time bound show its cost.
#include <benchmark/benchmark.h>

#include "BattleBenchSupport.h"

#include <algorithm>
#include <stdlib.h>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/Battle.h"
#include "battle/FighterAI.h"
#include "bindings/GameBindings.h"
#include "bindings/PartyBindings.h"
#include "core/Config.h"
#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/Random.h"
#include "rpg/Character.h"
#include "rpg/CreatureType.h"
#include "rpg/ItemGenerator.h"
#include "rpg/NpcDatabase.h"
#include "rpg/Party.h"
#include "script/LuaState.h"
#include "script/ScriptEnvironment.h"
#include "world/BlockDefinitions.h"
#include "world/World.h"

namespace {

void installSampleWorld() {
    static bool installed = false;
    if (installed) return;
    benchsupport::openSamplePacks();
    drav::lua::installGameBindings();
    drav::installFighterAi();
    drav::setParty(std::make_unique<drav::PartyData>());
    drav::lua::setScriptParty(&drav::lua::gameScriptParty());
    drav::CreatureDatabase::instance();
    installed = true;
}

constexpr int kRounds = 50;
// Brute, archer, coward, breather, caster.
constexpr std::int32_t kCreatureKinds[] = {10, 11, 14, 58, 28};
constexpr const char* kPartyKinds[] = {"Bandit", "Orc Warrior", "Brigand Leader", "Goblin Chief"};

// A battle of perSide against perSide on an open floor; every fighter played by a
// script.
struct ScriptedBattle {
    std::unique_ptr<drav::Battle> battle;
    std::vector<std::unique_ptr<drav::Character>> characters;

    // With partyMembers, up to eight of the first side are the party's members; else
    // every character belongs to the battle, so that it outlives any party.
    explicit ScriptedBattle(int perSide, bool partyMembers = true) {
        battle = benchsupport::openFloorBattle();
        drav::NpcDatabase& npcs = drav::getNpcDatabase();
        for (int i = 0; i < perSide * 2; ++i) {
            const bool party = i < perSide;
            const std::int32_t type = kCreatureKinds[i % 5];
            drav::Character made = party ? npcs.createNpc(drav::crc32(kPartyKinds[i % 4]))
                                         : npcs.createNpc(drav::creatureTypes[std::size_t(type)].entityId);
            // Up to eight party members, hired hands beside them, creatures against them.
            const bool member = partyMembers && party && i < 8;
            drav::Character* c = nullptr;
            if (member) {
                c = &drav::getParty().members->characters[std::size_t(i)];
                *c = std::move(made);
            } else {
                characters.push_back(std::make_unique<drav::Character>(std::move(made)));
                c = characters.back().get();
            }
            c->name = "Fighter " + std::to_string(i);
            auto f = std::make_unique<drav::Fighter>();
            f->character = c;
            f->side = f->originalSide = member ? drav::kSideParty : party ? drav::kSideAlly : drav::kSideEnemy;
            const drav::IntVector2 cell = benchsupport::startCell(i, perSide);
            f->x = cell.x;
            f->y = cell.y;
            drav::Fighter& placed = battle->addFighter(std::move(f));
            if (!party) placed.initScript(drav::creatureTypes[std::size_t(type)].script);
            else if (!member) placed.initScript(drav::kMercenaryScript);
            placed.ai.rememberEnemyAt({26, 26});
            battle->scheduler->addFighter(placed);
        }
        battle->scheduler->start();
    }
    ~ScriptedBattle() {
        drav::currentBattle = nullptr;
        drav::battleRunning = false;
    }
};

// The battles one iteration plays, by seed. Each is played alike in every iteration,
// so the time of a round does not depend on how many iterations the library chose to
// run: the shared generator, the C library's, every fresh generator's seeds and the
// party (whose item counter seeds the fighters' random belongings) start afresh, and
// no unique item is taken yet. Several battles, so that no single one sets the time.
constexpr std::uint32_t kBattleSeeds[] = {99, 100, 101, 102};

// timeBound: whether the script hosts keep the time bound of a call (the game always
// does); the two forms side by side show what the bound costs.
void playBattles(benchmark::State& state, bool timeBound) {
    installSampleWorld();
    const bool savedTimeBound = drav::lua::timeBoundEnabled();
    drav::lua::setTimeBoundEnabled(timeBound);
    drav::Random random(99);
    drav::setSharedRandom(&random);
    const std::int32_t savedDelay = drav::config().messageDelay;
    drav::config().messageDelay = 0;
    const int perSide = int(state.range(0));
    std::int64_t rounds = 0;
    for (auto _ : state) {
        for (const std::uint32_t seed : kBattleSeeds) {
            state.PauseTiming();
            random = drav::Random(seed);
            drav::fixRandomSeeds(seed);
            std::srand(seed);
            ::srandom(seed);
            drav::setParty(std::make_unique<drav::PartyData>());
            drav::getParty().seed = seed;
            drav::generatedUniqueItems().clear();
            auto scripted = std::make_unique<ScriptedBattle>(perSide);
            drav::Battle& battle = *scripted->battle;
            state.ResumeTiming();
            while (battle.round <= kRounds && !battle.state.over) battle.update(1.0f / 60.0f);
            rounds += std::min(battle.round, kRounds);
            state.PauseTiming();
            scripted.reset();
            state.ResumeTiming();
        }
    }
    benchsupport::reportRounds(state, rounds);
    drav::fixRandomSeeds(std::nullopt);
    drav::config().messageDelay = savedDelay;
    drav::setSharedRandom(nullptr);
    drav::lua::setTimeBoundEnabled(savedTimeBound);
}

void BM_BattleScripts(benchmark::State& state) { playBattles(state, true); }
BENCHMARK(BM_BattleScripts)->Arg(4)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

// For the comparison, best run interleaved with the one above:
// --benchmark_filter='BM_BattleScripts.*/16$' --benchmark_repetitions=7
// --benchmark_enable_random_interleaving=true
void BM_BattleScriptsWithoutTimeBound(benchmark::State& state) { playBattles(state, false); }
BENCHMARK(BM_BattleScriptsWithoutTimeBound)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

// One fighter of each side, scripted by the brute's script, for the hook calls.
struct HookFixture {
    std::unique_ptr<ScriptedBattle> scripted;
    drav::Fighter* brute = nullptr;
    drav::Fighter* other = nullptr;
    drav::Random random{7};
    HookFixture() {
        installSampleWorld();
        // Its characters are its own: the battle benchmark gives every battle a new party.
        scripted = std::make_unique<ScriptedBattle>(16, false);
        for (const auto& [id, f] : scripted->battle->fighters) {
            if (!brute && f->script && f->script->path() == "Scripts/Creatures/Brute.lua") brute = f.get();
            if (!other && f->side == drav::kSideAlly) other = f.get();
        }
        // An empty hook of the kind the turn cycle calls with the fighter's id, in the
        // brute's own environment as a script's hooks are.
        scripted->battle->scriptHost->run("environments[" + std::to_string(brute->script->number()) +
                                          "].emptyHook = function(id) end");
    }
};

// The fixture, made the battle in progress again: the battle benchmark above may
// have run in between (in any order) and left no battle running.
HookFixture& hooks() {
    static HookFixture f;
    drav::currentBattle = f.scripted->battle.get();
    drav::battleRunning = true;
    drav::setSharedRandom(&f.random);
    return f;
}

void BM_HookCall_Layer(benchmark::State& state) {
    HookFixture& h = hooks();
    for (auto _ : state) h.brute->script->call("emptyHook", h.brute->id);
}
BENCHMARK(BM_HookCall_Layer);

int rawHandler(lua_State* L) {
    luaL_traceback(L, L, lua_tostring(L, 1), 1);
    return 1;
}

void BM_HookCall_Raw(benchmark::State& state) {
    HookFixture& h = hooks();
    lua_State* L = h.scripted->battle->scriptHost->get();
    for (auto _ : state) {
        lua_pushcfunction(L, &rawHandler);
        lua_getglobal(L, "environments");
        lua_rawgeti(L, -1, h.brute->script->number());
        lua_getfield(L, -1, "emptyHook");
        lua_pushinteger(L, h.brute->id);
        if (lua_pcall(L, 1, 0, -5) != LUA_OK) state.SkipWithError("raw call failed");
        lua_pop(L, 3);
    }
}
BENCHMARK(BM_HookCall_Raw);

void BM_TargetAttractivenessHook(benchmark::State& state) {
    HookFixture& h = hooks();
    for (auto _ : state)
        benchmark::DoNotOptimize(h.brute->script->call<float>("getTargetAttractiveness", h.brute->id, h.other->id));
}
BENCHMARK(BM_TargetAttractivenessHook);

}  // namespace
