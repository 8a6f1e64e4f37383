// Saving the game (the time the player waits after Ctrl+S, screenshot aside): a party
// on the sample world's overland map that has walked through n other levels since
// its last save, each of them left behind in its level state file. The second
// argument says whether those levels (and the current one) changed since that save:
// with 0 the party only walked through them, so the save has nothing new to write
// for them; with 1 each of them holds something new. The levels are the sample
// world's ten, repeated under further ids for the larger counts. Files go to a
// temporary folder on the disk of the build (not /tmp, which may be in memory), so
// the flushes cost what they cost a player.
#include <benchmark/benchmark.h>

#include "BattleBenchSupport.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/Datapack.h"
#include "rpg/Party.h"
#include "world/Level.h"
#include "world/LevelChange.h"
#include "world/LevelFile.h"
#include "world/SaveGame.h"
#include "world/World.h"

namespace {

using namespace drav;

constexpr std::int32_t kSlot = 2;
constexpr std::int32_t kCurrentLevel = 1;
const char* const kLevelFiles[] = {"overland", "village", "cave",    "watchtower", "cellars",
                                   "buglurji", "dukhada", "anhsirk", "glomwon",    "chapel"};

std::unique_ptr<Level> sampleLevel(int k) {
    auto level = loadLevelFile(std::string("Levels/") + kLevelFiles[k % 10] + ".al3", true, LevelFileForm::LevelFile);
    if (!level) throw std::runtime_error(std::string("no level ") + kLevelFiles[k % 10]);
    return level;
}

std::string stateBytes(const Level& level) {
    std::ostringstream out(std::ios::binary);
    writeLevel(out, level, LevelFileForm::State, "bench");
    return std::move(out).str();
}

void putFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A running game on the overland map, n further levels visited, one save made.
struct SavedGame {
    std::string folder;
    std::vector<std::unique_ptr<Level>> levels;  // the visited levels, ids 100 + k

    explicit SavedGame(int visited) {
        benchsupport::openSamplePacks();
        const char* data = std::getenv("DRAV_DATA_DIR");
        const std::filesystem::path base = data ? std::filesystem::path(data).parent_path() : std::filesystem::current_path();
        folder = (base / ("bench-saves-" + std::to_string(::getpid()) + "-" + std::to_string(visited))).string() + "/";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        setLevelStateFolder(folder);

        auto party = std::make_unique<PartyData>();
        party->setupNewParty(kSlot, "Benchers", false);
        party->levelVisits[kCurrentLevel].visited = true;
        for (int k = 0; k < visited; ++k) party->levelVisits[100 + k].visited = true;
        setParty(std::move(party));
        deleteWorld();
        getWorld().level = sampleLevel(0);
        currentLevelId = kCurrentLevel;
        partyCell = {36, 27};
        for (int k = 0; k < visited; ++k) levels.push_back(sampleLevel(k));
        leaveLevels(true);
        std::string error;
        if (!saveGame(&error)) throw std::runtime_error(error);
    }
    ~SavedGame() {
        levelStateFileWritten.clear();
        setLevelStateFolder("");
        deleteWorld();
        setParty(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // Every visited level left again since the last save: its state file written as
    // leaving it writes it, changed (one explored cell more) or not.
    void leaveLevels(bool changed) {
        for (std::size_t k = 0; k < levels.size(); ++k) {
            Level& level = *levels[k];
            const std::int32_t id = std::int32_t(100 + k);
            if (changed && !level.data.explored.empty()) level.data.explored[counter % level.data.explored.size()] ^= 1;
            putFile(leftLevelFilePath(folder, id, kSlot), stateBytes(level));
            levelStateFileWritten[id] = true;
        }
        if (changed && !getWorld().level->data.explored.empty()) {
            Level& current = *getWorld().level;
            current.data.explored[counter % current.data.explored.size()] ^= 1;
        }
        ++counter;
    }

    std::size_t counter = 0;
};

void BM_SaveGame(benchmark::State& state) {
    const int visited = int(state.range(0));
    const bool changed = state.range(1) != 0;
    SavedGame game(visited);
    std::string error;
    for (auto _ : state) {
        state.PauseTiming();
        game.leaveLevels(changed);
        state.ResumeTiming();
        if (!saveGame(&error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.counters["levels"] = double(visited + 1);
}
BENCHMARK(BM_SaveGame)
    ->ArgNames({"visited", "changed"})
    ->Args({0, 1})
    ->Args({9, 0})
    ->Args({9, 1})
    ->Args({63, 0})
    ->Args({63, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
