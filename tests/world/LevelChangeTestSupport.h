#pragma once
// A small world for the level-change and stairs tests: a level table, a block table
// and level files of the test's own, packed into a data pack in a temporary folder,
// a save folder of its own, a fresh party and world. The process-wide tables are put
// back as they were after each test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/Datapack.h"
#include "core/GameFlags.h"
#include "core/PackWriter.h"
#include "rpg/CreatureType.h"
#include "rpg/Party.h"
#include "script/ScriptEnvironment.h"
#include "support/TempDir.h"
#include "world/BlockDefinitions.h"
#include "world/Level.h"
#include "world/LevelChange.h"
#include "world/LevelFile.h"
#include "world/LevelInfos.h"
#include "world/World.h"

namespace levelchangetest {

// The base level script notes every "onLoaded" and "onEnter" in globals that the
// tests read back through `enterLog()`.
inline constexpr const char* kBaseScript = R"(
loadedCount = (loadedCount or 0)
function onLoaded() loadedCount = loadedCount + 1 end
function onEnter(first, elapsed)
  lastEnter = tostring(first) .. " " .. tostring(elapsed)
end
function enterLog() return lastEnter or "" end
function loadedLog() return loadedCount end
)";

// Blocks the tests use: 44 a chest (items on it never decay), 60 a block with two
// variants, 70 a wall, 80 a stairs-down block by its tag, 81 a stairs-up one.
inline constexpr const char* kBlocksJson = R"({
  "SortingLayers": {},
  "Blocks": [
    {"Id": 44, "CanContain": true},
    {"Id": 60, "Variants": [61, 62]},
    {"Id": 70, "Blocks": true},
    {"Id": 80, "Tag": 5},
    {"Id": 81, "Tag": 6}
  ]
})";

class LevelWorld : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test is a game of its own, begun by the player's keys: the level changes
        // a test makes never count against the bound of one action of an earlier test.
        ++drav::playerActionSerial;
        std::srand(11);
        // The game's tables as they are. A test program that has not read them yet
        // reads the sample world's (other tests expect those), or this world's when
        // the build's packs have none.
        drav::PackWriter bootstrap;
        bootstrap.add(drav::BlockDefinitions::kFileName, kBlocksJson);
        bootstrap.add(drav::LevelInfos::kFileName, R"({"BattleArenaNoiseData": {}, "Levels": []})");
        const std::string bootstrapPath = packs_.file("bootstrap.dat");
        bootstrap.writeTo(bootstrapPath);
        std::vector<std::string> paths{bootstrapPath};
        for (const std::string& p : drav::standardPackPaths(std::string(DRAV_BINARY_DIR) + "/data/")) paths.push_back(p);
        drav::setGamePack(std::make_shared<drav::Datapack>(paths));
        savedBlocks_ = std::make_unique<drav::BlockDefinitions>(drav::getBlockDefinitions());
        savedLevels_ = std::make_unique<drav::LevelInfos>(drav::getLevelInfos());
        drav::getBlockDefinitions() = drav::BlockDefinitions(kBlocksJson, "blocks.json", nullptr, nullptr);
        // The renames below are undone in TearDown, so later tests see the real table.
        // The table is read first: a copy taken before it is read would be put back
        // empty over the read one, which is not read again.
        drav::CreatureDatabase::instance();
        savedCreatures_ = std::make_unique<drav::CreatureTypeTable>(drav::creatureTypes);
        std::snprintf(drav::creatureTypes[47].name, sizeof drav::creatureTypes[47].name, "%s", "villager");
        std::snprintf(drav::creatureTypes[9].name, sizeof drav::creatureTypes[9].name, "%s", "wolf");
        drav::creatureTypes[9].neverGoesToSleep = false;
        std::snprintf(drav::creatureTypes[10].name, sizeof drav::creatureTypes[10].name, "%s", "owl");
        drav::creatureTypes[10].neverGoesToSleep = true;

        drav::setLevelStateFolder(saves_.path().string() + "/");
        drav::levelStateFileWritten.clear();
        drav::setParty(std::make_unique<drav::PartyData>());
        drav::getParty().saveSlot = 3;
        drav::getParty().time = 100000;
        drav::deleteWorld();
        drav::currentLevelId = 0;
        drav::partyCell = {0, 0};
        files_["Scripts/Levels/LevelBase.lua"] = kBaseScript;
    }

    void TearDown() override {
        drav::deleteWorld();
        drav::setParty(nullptr);
        drav::setGamePack(nullptr);
        drav::setLevelStateFolder("");
        drav::levelStateFileWritten.clear();
        if (savedBlocks_) drav::getBlockDefinitions() = std::move(*savedBlocks_);
        if (savedLevels_) drav::getLevelInfos() = std::move(*savedLevels_);
        if (savedCreatures_) drav::creatureTypes = *savedCreatures_;
    }

    // An empty level of the size, every cell on the block.
    static std::unique_ptr<drav::Level> makeLevel(int w, int h, int block = 2) {
        auto level = std::make_unique<drav::Level>(w, h);
        for (auto& c : level->cells) c.block = block;
        level->recountBlocks();
        return level;
    }

    // Adds a level file to the pack under "Levels/<name>".
    void addLevelFile(const std::string& name, const drav::Level& level) {
        std::ostringstream out;
        drav::writeLevel(out, level, drav::LevelFileForm::LevelFile, name);
        files_["Levels/" + name] = out.str();
    }

    void addFile(const std::string& path, const std::string& bytes) { files_[path] = bytes; }

    // The level table (the "Levels" array's elements) and the pack become the game's.
    void install(const std::string& levelsArray) {
        drav::getLevelInfos() =
            drav::LevelInfos(R"({"BattleArenaNoiseData": {}, "Levels": [)" + levelsArray + "]}", "Levels.json");
        drav::PackWriter writer;
        for (const auto& [path, bytes] : files_) writer.add(path, bytes);
        const std::string pack = packs_.file("test" + std::to_string(packNumber_++) + ".dat");
        writer.writeTo(pack);
        drav::setGamePack(std::make_shared<drav::Datapack>(std::vector<std::string>{pack}));
        drav::deleteWorld();
    }

    // The level entry of the table for a level file.
    static std::string levelEntry(int id, const std::string& file, const std::string& extra = "") {
        return R"({"Id": )" + std::to_string(id) + R"(, "File": "Levels/)" + file +
               R"(", "RandomItems": {"Min": 0, "Max": 0})" + extra + "}";
    }

    static drav::Level& level() { return *drav::getWorld().level; }

    // What the level script heard last in "onEnter": "<first> <elapsed>".
    static std::string enterLog() { return level().script->call<std::string>("enterLog"); }

    std::string savePath(const std::string& name) const { return saves_.file(name); }

    drav::test::TempDir saves_;
    drav::test::TempDir packs_;
    std::map<std::string, std::string> files_;
    int packNumber_ = 0;

private:
    std::unique_ptr<drav::BlockDefinitions> savedBlocks_;
    std::unique_ptr<drav::LevelInfos> savedLevels_;
    std::unique_ptr<drav::CreatureTypeTable> savedCreatures_;
};

}  // namespace levelchangetest
