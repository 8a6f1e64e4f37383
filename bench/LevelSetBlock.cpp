// A script's levSetBlock on a square level of each side, called from a Lua loop. Each
// call is checked against the distinct blocks a save keeps, and that check must not
// cost more on a large level than on a small one. "new" turns one cell back and forth
// between two blocks no other cell holds, so that every call brings a block new to
// the level (the check's longest way: it must also see that the cell held the last of
// its block); "present" turns a cell back and forth between a block of the first cell
// and one that only the last cell holds besides it.
#include <benchmark/benchmark.h>

#include "BenchRun.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "bindings/GameBindings.h"
#include "core/Datapack.h"
#include "script/LuaState.h"
#include "world/BlockDefinitions.h"
#include "world/Level.h"
#include "world/World.h"

namespace {

using namespace drav;

constexpr int kCallsPerRun = 100;

std::string dataFolder() {
    const char* dir = std::getenv("DRAV_DATA_DIR");
    return dir ? std::string(dir) + "/" : std::string(DRAV_SOURCE_DIR) + "/build/data/";
}

// The world's level: side x side cells of floor with a few other blocks on it.
lua_State* levelOfSide(std::int32_t side) {
    static bool installed = false;
    if (!installed) {
        setGamePack(std::make_shared<Datapack>(standardPackPaths(dataFolder())));
        getBlockDefinitions() = BlockDefinitions(R"({"SortingLayers": {}, "Blocks": [{"Id": 2}, {"Id": 9}]})",
                                                 "blocks.json", nullptr, nullptr);
        lua::installGameBindings();
        installed = true;
    }
    deleteWorld();
    auto level = std::make_unique<Level>(side, side);
    for (std::int32_t y = 0; y < side; ++y)
        for (std::int32_t x = 0; x < side; ++x) level->setBlock({x, y}, 2 + (x + y) % 3);
    level->setBlock({side - 1, side - 1}, 9);
    getWorld().level = std::move(level);
    lua::State& host = *getWorld().scriptHost();
    host.run("function new(n) local c = IntVector2.new(0, 0)\n"
             "    for i = 1, n do levSetBlock(c, 20 + i % 2) end end\n"
             "function present(n) local c = IntVector2.new(1, 1)\n"
             "    for i = 1, n do levSetBlock(c, i % 2 == 0 and 2 or 9) end end",
             "LevelSetBlock");
    return host.get();
}

void SetBlock(benchmark::State& state, const char* function) {
    lua_State* L = levelOfSide(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        lua_getglobal(L, function);
        lua_pushinteger(L, kCallsPerRun);
        if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
            state.SkipWithError(lua_tostring(L, -1));
            lua_pop(L, 1);
            break;
        }
    }
    state.counters["per_call"] =
        benchmark::Counter(kCallsPerRun, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    deleteWorld();
}

// A level of 64 x 64 cells and one of 512 x 512: the check must cost the same on both.
void OnBothLevels(benchmark::internal::Benchmark* b) {
    b->ArgName("side")->Arg(64)->Arg(512)->MinTime(benchrun::minTime(0.5))->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(SetBlock, NewBlock, "new")->Apply(OnBothLevels);
BENCHMARK_CAPTURE(SetBlock, PresentBlock, "present")->Apply(OnBothLevels);

}  // namespace
