// The sample world as the build packs it: a new game walks the village square and
// leaves the village by its west road for the overland map.
#include <gtest/gtest.h>

#include "bindings/GameBindings.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Datapack.h"
#include "app/NewGame.h"
#include "rpg/Party.h"
#include "support/TempDir.h"
#include "world/BlockDefinitions.h"
#include "world/Level.h"
#include "world/LevelChange.h"
#include "world/LevelInfos.h"
#include "world/PartyStep.h"
#include "world/World.h"

namespace {

TEST(PartyStepSampleWorldTest, WalkingTheVillageAndOutOfItsWestGate) {
    auto pack = std::make_shared<drav::Datapack>(drav::standardPackPaths(std::string(DRAV_BINARY_DIR) + "/data/"));
    if (!pack->contains("Configs/Levels.json")) GTEST_SKIP() << "the packs hold no level table";
    drav::setGamePack(pack);
    // The village's script speaks on arrival through the game's script functions.
    drav::lua::installGameBindings();
    drav::deleteWorld();
    // The sample world's tables (another test may have installed others); the walk
    // needs no pictures.
    drav::LevelInfos savedLevels = drav::getLevelInfos();
    drav::getLevelInfos() = drav::LevelInfos(pack->readText(drav::LevelInfos::kFileName));
    drav::BlockDefinitions savedBlocks = drav::getBlockDefinitions();
    drav::getBlockDefinitions() = drav::BlockDefinitions(
        pack->readText(drav::BlockDefinitions::kFileName), drav::BlockDefinitions::kFileName,
        [](const drav::SpriteDef& def, const nlohmann::json&) { return def; },
        [](std::uint32_t) -> const std::vector<drav::SpriteDef>* { return nullptr; });
    drav::test::TempDir saves;
    drav::setLevelStateFolder(saves.path().string() + "/");
    drav::levelStateFileWritten.clear();
    std::vector<std::string> questions;
    std::function<void()> yes;
    drav::setYesNoPrompt([&](const std::string& text, bool, std::function<void()> onYes) {
        questions.push_back(text);
        yes = std::move(onYes);
    });
    struct Restore {
        drav::LevelInfos& levels;
        drav::BlockDefinitions& blocks;
        ~Restore() {
            drav::setYesNoPrompt(nullptr);
            drav::getLevelInfos() = std::move(levels);
            drav::getBlockDefinitions() = std::move(blocks);
            drav::deleteWorld();
            drav::setParty(nullptr);
            drav::setLevelStateFolder("");
            drav::levelStateFileWritten.clear();
            drav::setGamePack(nullptr);
            drav::lua::uninstallGameBindings();
        }
    } restore{savedLevels, savedBlocks};

    drav::startNewGame(true);
    drav::changeLevel(1, false);
    ASSERT_NE(drav::getWorld().level, nullptr);
    ASSERT_EQ(drav::partyCell, (drav::IntVector2{36, 27}));

    // Across the cobbled square: a village step takes 5 or 6 seconds times the
    // block's walking factor.
    const double factor =
        drav::getBlockDefinitions().at(drav::getWorld().level->blockAt({37, 27})).walkOverTimeMul;
    const std::int32_t seconds = drav::onPartyStep(37, 27);
    EXPECT_TRUE(seconds == drav::stepSeconds(5, 5, factor, 0) || seconds == drav::stepSeconds(6, 6, factor, 0))
        << seconds;
    EXPECT_EQ(drav::partyCell, (drav::IntVector2{37, 27}));

    // The west road leaves the map: the player is asked first, and a yes takes the exit.
    drav::getParty().setPartyPosition({0, 23});
    EXPECT_EQ(drav::onPartyStep(-1, 23), 0);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].substr(questions[0].size() - 6), " (y/N)");
    EXPECT_EQ(drav::currentLevelId, 1);
    ASSERT_TRUE(yes);
    yes();
    EXPECT_EQ(drav::currentLevelId, 0);
    const drav::LevelExit* exit = drav::getLevelInfos().get(1).exitFor(4);
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(drav::partyCell, (drav::IntVector2{exit->x, exit->y}));
}

}  // namespace
