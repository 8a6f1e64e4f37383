// One step of the party on the sample world's vale with every one of the level's 100
// group slots in use: what the player waits for between two keys on a full level,
// much of it the level script's hooks, among them the watch over the groups
// (Scripts/Levels/LevelBase.lua). Each group has a kind of its own and the argument's
// number of members of mixed kinds; the groups stand far from the road, so the step
// meets none of them. Beside it the same step with the vale's script left without
// the watch (its hooks only, not installed over LevelBase's), the step as it was
// before the level kept watch.
#include <benchmark/benchmark.h>

#include "BattleBenchSupport.h"
#include "BenchRun.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/NewGame.h"
#include "bindings/GameBindings.h"
#include "bindings/PartyBindings.h"
#include "core/Datapack.h"
#include "core/MessageLog.h"
#include "core/PackWriter.h"
#include "rpg/Party.h"
#include "world/BlockDefinitions.h"
#include "world/Level.h"
#include "world/LevelChange.h"
#include "world/LevelInfos.h"
#include "world/PartyStep.h"
#include "world/World.h"
#include "world/WorldEvent.h"

namespace {

using namespace drav;

constexpr std::int32_t kVale = 0;
constexpr IntVector2 kFrom{20, 17}, kTo{20, 18};  // on the south road, away from every group

std::string dataFolder() {
    const char* dir = std::getenv("DRAV_DATA_DIR");
    return dir ? std::string(dir) + "/" : std::string(DRAV_SOURCE_DIR) + "/build/data/";
}

// The packs, and beside them the same packs with the vale's script not installing
// LevelBase's hooks over its own.
std::shared_ptr<Datapack> packs(bool watch) {
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("drav_bench_step_" + std::to_string(::getpid()));
    static std::shared_ptr<Datapack> standard, unwatched;
    if (!standard) {
        standard = std::make_shared<Datapack>(standardPackPaths(dataFolder()));
        std::string vale = standard->readText("Scripts/Levels/Overland.lua");
        const std::string install = "base.install(_ENV)";
        const std::size_t at = vale.rfind(install);
        if (at == std::string::npos) throw std::runtime_error("the vale's script installs no LevelBase hooks");
        vale.erase(at, install.size());
        std::filesystem::create_directories(folder);
        PackWriter writer;
        writer.add("Scripts/Levels/Overland.lua", vale);
        const std::string path = (folder / "unwatched.dat").string();
        writer.writeTo(path);
        std::vector<std::string> paths = standardPackPaths(dataFolder());
        paths.push_back(path);
        unwatched = std::make_shared<Datapack>(paths);
        std::filesystem::remove_all(folder);  // the pack keeps its file open
    }
    return watch ? standard : unwatched;
}

// A new game standing on the vale, its free group slots filled.
void fullVale(bool watch, int members) {
    static bool installed = false;
    setGamePack(packs(watch));
    if (!installed) {
        getLevelInfos() = LevelInfos(gamePack()->readText(LevelInfos::kFileName));
        getBlockDefinitions() = BlockDefinitions(
            gamePack()->readText(BlockDefinitions::kFileName), BlockDefinitions::kFileName,
            [](const SpriteDef& def, const nlohmann::json&) { return def; },
            [](std::uint32_t) -> const std::vector<SpriteDef>* { return nullptr; });
        lua::installGameBindings();
        installed = true;
    }
    startNewGame(true);
    lua::setScriptParty(&lua::gameScriptParty());
    changeLevel(kVale, false);
    Level& level = *getWorld().level;
    for (std::size_t slot = 0; slot < level.data.groups.size(); ++slot) {
        CreatureGroup& g = level.data.groups[slot];
        if (g.used()) continue;
        const std::int32_t i = static_cast<std::int32_t>(slot);
        g = CreatureGroup();
        g.representativeType = 100 + i;
        g.memberCount = members;
        for (int m = 0; m < members; ++m) g.members[static_cast<std::size_t>(m)] = 100 + (i + m) % 100;
        g.hostility = kGroupHunter;
        g.x = 30 + i % 30;
        g.y = 40 + i / 30;
    }
}

void Step(benchmark::State& state) {
    const bool watch = state.range(0) != 0;
    fullVale(watch, static_cast<int>(state.range(1)));
    std::srand(1);
    for (auto _ : state) {
        getParty().setPartyPosition(kFrom);
        benchmark::DoNotOptimize(onPartyStep(kTo.x, kTo.y));
        WorldEventQueue::instance().clear();
        flushMessageBuffer();
        MessageLog::instance().clear();
    }
}
BENCHMARK(Step)
    ->ArgNames({"watch", "members"})
    ->ArgsProduct({{1, 0}, {1, 10, 50}})
    ->MinTime(benchrun::minTime(0.5))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
