#pragma once
// What the battle benchmarks share: the sample world's packs and an open floor.
#include <cstdlib>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "battle/Battle.h"
#include "core/Datapack.h"
#include "world/BlockDefinitions.h"

namespace benchsupport {

// Opens the sample world's packs as a build makes them (`ninja packs`): from the
// folder DRAV_DATA_DIR names, else the data folder of the source tree's build/
// directory.
inline void openSamplePacks() {
    const char* dir = std::getenv("DRAV_DATA_DIR");
    const std::string folder = dir ? std::string(dir) + "/" : std::string(DRAV_SOURCE_DIR) + "/build/data/";
    drav::setGamePack(std::make_shared<drav::Datapack>(drav::standardPackPaths(folder)));
}

// One block that everybody can see over and walk on.
inline const drav::BlockDefinitions& floorTable() {
    static const drav::BlockDefinitions table(R"({"SortingLayers": {}, "Blocks": [{"Id": 1, "CanSeeOver": true}]})",
                                              "bench-blocks.json", nullptr, nullptr);
    return table;
}

// A battle on a 54 x 54 open floor in quick combat, made the battle in progress.
inline std::unique_ptr<drav::Battle> openFloorBattle() {
    auto battle = std::make_unique<drav::Battle>();
    drav::currentBattle = battle.get();
    drav::battleRunning = true;
    battle->field.setBlockTable(&floorTable());
    for (drav::IntVector2 c : battle->field.rect) battle->field.setBlock(c, 1);
    battle->field.updatePassability();
    battle->quickCombat = true;
    return battle;
}

// Where fighter i of two sides of perSide each starts: the first side in a block on
// the left, the other on the right, four to a row.
inline drav::IntVector2 startCell(int i, int perSide) {
    const bool first = i < perSide;
    return {first ? 10 + (i % 4) * 2 : 40 + (i % 4) * 2, 10 + (i % perSide) / 4 * 8};
}

// The rounds played: on average per battle, and the time of one.
inline void reportRounds(benchmark::State& state, std::int64_t rounds) {
    state.counters["rounds"] = benchmark::Counter(double(rounds), benchmark::Counter::kAvgIterations);
    state.counters["per round"] =
        benchmark::Counter(double(rounds), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace benchsupport
