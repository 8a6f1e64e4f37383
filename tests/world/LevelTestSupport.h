#pragma once
// A small world for the level tests: a pack with a block table and a level table of
// our own, installed as the game's pack together with those tables (the process
// keeps the tables it read first, so they are installed here and put back after).
#include <memory>
#include <string>

#include "core/Datapack.h"
#include "core/PackWriter.h"
#include "support/TempDir.h"
#include "world/BlockDefinitions.h"
#include "world/Level.h"
#include "world/LevelInfos.h"

namespace drav::test {

// Block ids of the test table.
inline constexpr std::int32_t kFloor = 1;     // see-over, walkable
inline constexpr std::int32_t kWall = 2;      // blocks, opaque
inline constexpr std::int32_t kTorch = 3;     // see-over, walkable, light radius 2.5
inline constexpr std::int32_t kDoor = 4;      // Tag 1, blocks, opaque
inline constexpr std::int32_t kNoFriends = 5; // see-over, bars friendly groups
inline constexpr std::int32_t kWater = 14;    // see-over, blocks

inline const char* kTestBlocksJson = R"({
  "SortingLayers": {},
  "Blocks": [
    {"Id": 1, "CanSeeOver": true},
    {"Id": 2, "Blocks": true},
    {"Id": 3, "CanSeeOver": true, "Light": {"Radius": 2.5}},
    {"Id": 4, "Tag": 1, "Blocks": true},
    {"Id": 5, "CanSeeOver": true, "AIBlocking": ["Friends"]},
    {"Id": 14, "CanSeeOver": true, "Blocks": true}
  ]
})";

inline const char* kTestLevelsJson = R"({
  "BattleArenaNoiseData": {},
  "Levels": [
    {"Id": 0, "File": "Levels/a.al3", "RandomItems": {"Min": 0, "Max": 1}, "LargeScale": true},
    {"Id": 1, "File": "Levels/b.al3", "RandomItems": {"Min": 0, "Max": 1}, "IsCity": true}
  ]
})";

// Installs the pack (with extra entries) as the game's pack for the test's life.
class LevelWorld {
public:
    explicit LevelWorld(const std::map<std::string, std::string>& extra = {}) {
        PackWriter w;
        w.add("Configs/blocks.json", kTestBlocksJson);
        w.add("Configs/Levels.json", kTestLevelsJson);
        for (const auto& [name, bytes] : extra) w.add(name, bytes);
        const std::string path = dir.file("test.dat");
        w.writeTo(path);
        previous = gamePack();
        setGamePack(std::make_shared<Datapack>(std::vector<std::string>{path}));
        savedBlocks = std::move(getBlockDefinitions());
        savedLevels = std::move(getLevelInfos());
        getBlockDefinitions() = BlockDefinitions(kTestBlocksJson, "Configs/blocks.json", nullptr, nullptr);
        getLevelInfos() = LevelInfos(kTestLevelsJson, "Configs/Levels.json");
    }
    ~LevelWorld() {
        getBlockDefinitions() = std::move(savedBlocks);
        getLevelInfos() = std::move(savedLevels);
        setGamePack(previous);
    }

    TempDir dir;

private:
    std::shared_ptr<Datapack> previous;
    BlockDefinitions savedBlocks;
    LevelInfos savedLevels;
};

// A level of floor with a wall border.
inline std::unique_ptr<Level> walledLevel(std::int32_t w, std::int32_t h) {
    auto level = std::make_unique<Level>(w, h);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            level->setBlock({x, y}, (x == 0 || y == 0 || x == w - 1 || y == h - 1) ? kWall : kFloor);
    return level;
}

}  // namespace drav::test
