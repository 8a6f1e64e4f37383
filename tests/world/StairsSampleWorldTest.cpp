// The sample world as the build packs it: a new game enters the village, goes down its
// stairs into the dungeon and comes back up onto the village's stairs down.
#include <gtest/gtest.h>

#include "bindings/GameBindings.h"

#include <memory>
#include <string>
#include <vector>

#include "core/Datapack.h"
#include "app/NewGame.h"
#include "rpg/Party.h"
#include "support/TempDir.h"
#include "world/Level.h"
#include "world/LevelChange.h"
#include "world/LevelInfos.h"
#include "world/Stairs.h"
#include "world/World.h"

namespace {

TEST(StairsSampleWorldTest, NewGameGoesDownToTheDungeonAndBackUp) {
    auto pack = std::make_shared<drav::Datapack>(drav::standardPackPaths(std::string(DRAV_BINARY_DIR) + "/data/"));
    // Until the sample world's levels are in the packs there is nothing to walk.
    if (!pack->contains("Configs/Levels.json")) GTEST_SKIP() << "the packs hold no level table";
    drav::setGamePack(pack);
    // The village's script speaks on arrival through the game's script functions.
    drav::lua::installGameBindings();
    drav::deleteWorld();
    // The level table of the sample world (another test may have read another one).
    drav::LevelInfos savedLevels = drav::getLevelInfos();
    drav::getLevelInfos() = drav::LevelInfos(pack->readText(drav::LevelInfos::kFileName));
    drav::test::TempDir saves;
    drav::setLevelStateFolder(saves.path().string() + "/");
    drav::levelStateFileWritten.clear();
    struct Restore {
        drav::LevelInfos& levels;
        ~Restore() {
            drav::getLevelInfos() = std::move(levels);
            drav::deleteWorld();
            drav::setParty(nullptr);
            drav::setLevelStateFolder("");
            drav::levelStateFileWritten.clear();
            drav::setGamePack(nullptr);
            drav::lua::uninstallGameBindings();
        }
    } restore{savedLevels};

    drav::startNewGame(true);
    ASSERT_EQ(drav::currentLevelId, 1);
    drav::changeLevel(1, false);
    ASSERT_NE(drav::getWorld().level, nullptr);
    EXPECT_EQ(drav::currentLevelId, 1);
    EXPECT_EQ(drav::partyCell, (drav::IntVector2{36, 27}));
    EXPECT_TRUE(drav::getParty().levelVisits[1].visited);

    // The village's stairs down.
    drav::placeOnStairsDown();
    const drav::IntVector2 villageStairs = drav::partyCell;
    EXPECT_TRUE(drav::isStairsDownCell(drav::getWorld().level->blockAt(villageStairs)));

    drav::descendStairs();
    EXPECT_EQ(drav::currentLevelId, 39);
    EXPECT_TRUE(drav::isStairsUpCell(drav::getWorld().level->blockAt(drav::partyCell)));

    drav::ascendStairs();
    EXPECT_EQ(drav::currentLevelId, 1);
    // The way up from the dungeon always arrives on this cell: the village's stairs
    // down must be there.
    EXPECT_EQ(drav::partyCell, (drav::IntVector2{36, 11}));
    EXPECT_EQ(drav::partyCell, villageStairs)
        << "the village's stairs down (the last '>' in row order) must be on (36, 11), where the way up from "
           "the cellars arrives";
    EXPECT_TRUE(drav::levelStateFileWritten[1]);
    EXPECT_TRUE(drav::levelStateFileWritten[39]);
}

}  // namespace
