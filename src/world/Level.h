#pragma once
// The level the party is on: its map of blocks and its changing state (for the
// character rules: the items lying on the ground).
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Geometry.h"
#include "rpg/GroundItem.h"

namespace drav {

namespace lua {
class ScriptEnvironment;
}

// The changing state of a level.
struct LevelData {
    // Items on the ground; an entry whose item is empty is a free slot.
    std::vector<GroundItem> groundItems;
};

class Level {
public:
    // A level of the size with every cell on block 0.
    Level(std::int32_t width, std::int32_t height);
    ~Level();
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::int32_t> cells;  // block ids, row by row
    LevelData data;
    std::unique_ptr<lua::ScriptEnvironment> script;  // the level's script, or none

    // Puts a non-empty item on the ground at a cell, in the first free ground slot
    // or a new one, then calls the level script's "onItemAdded" (with 0, 0) when it
    // has one. An empty item is ignored.
    void addItem(const Item& item, IntVector2 cell);
};

}  // namespace drav
