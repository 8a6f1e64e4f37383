#pragma once
// A battle on a small hand-made block table: every cell floor unless a test says
// otherwise; blocks are set per test.
#include <memory>
#include <string>

#include "battle/Battle.h"
#include "battle/BattleField.h"
#include "battle/BattleGridIds.h"
#include "battle/Fighter.h"
#include "rpg/Character.h"
#include "rpg/PartyTestSupport.h"
#include "world/BlockDefinitions.h"
#include "world/World.h"

namespace gridtest {

// Block ids of the table.
inline constexpr std::int32_t kFloor = 1;
inline constexpr std::int32_t kWall = 6;      // blocks movement, sight and missiles
inline constexpr std::int32_t kWindow = 7;    // blocks movement and missiles, not sight
inline constexpr std::int32_t kBrazier = 28;  // a wall with a light of radius 1 (4 battle cells)
inline constexpr std::int32_t kSwamp = 19;    // hinders movement
inline constexpr std::int32_t kWater = drav::gridid::kWaterBlock;
inline constexpr std::int32_t kRock = drav::gridid::kClosingRockBlock;
inline constexpr std::int32_t kIce = drav::gridid::kIceBlock;
inline constexpr std::int32_t kLava = drav::gridid::kLavaBlock;

inline const drav::BlockDefinitions& blockTable() {
    static const drav::BlockDefinitions table(R"({"SortingLayers": {}, "Blocks": [
        {"Id": 1, "CanSeeOver": true},
        {"Id": 6, "Blocks": true, "CanShootOver": false},
        {"Id": 7, "Blocks": true, "CanSeeOver": true, "CanShootOver": false},
        {"Id": 14, "CanSeeOver": true, "Water": true},
        {"Id": 17, "CanSeeOver": true},
        {"Id": 19, "CanSeeOver": true, "HinderMovement": true},
        {"Id": 28, "Blocks": true, "Light": {"Radius": 1}},
        {"Id": 36, "CanSeeOver": true},
        {"Id": 191, "CanSeeOver": true},
        {"Id": 221, "CanSeeOver": true}]})",
                                              "grid-test-blocks.json", nullptr, nullptr);
    return table;
}

class GridTest : public partytest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        drav::Battle& b = startBattle();
        b.field.setBlockTable(&blockTable());
        for (drav::IntVector2 c : b.field.rect) b.field.setBlock(c, kFloor);
        b.field.updatePassability();
    }

    drav::Battle& battle() { return *battle_; }
    drav::BattleField& field() { return battle_->field; }

    void setBlocks(std::initializer_list<drav::IntVector2> cells, std::int32_t block) {
        for (drav::IntVector2 c : cells) field().setBlock(c, block);
        field().updatePassability();
    }

    // A character owned by the test, with a fighter on the cell.
    drav::Fighter& fighter(const std::string& name, drav::IntVector2 cell, std::int32_t side = drav::kSideEnemy) {
        auto c = std::make_unique<drav::Character>();
        c->name = name;
        c->text1 = "the " + name;
        c->text2 = "a " + name;
        drav::Fighter& f = addFighter(*c, cell);
        f.side = f.originalSide = side;
        f.aiControlled = side == drav::kSideParty ? 0 : 1;
        characters_.push_back(std::move(c));
        return f;
    }

    std::vector<std::unique_ptr<drav::Character>> characters_;
};

}  // namespace gridtest
