// The sample world's levels, as the level compiler put them into the built pack.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/Datapack.h"
#include "world/BlockDefinitions.h"
#include "world/LevelFile.h"
#include "world/LevelInfos.h"
#include "world/LevelTables.h"
#include "world/LevelText.h"
#include "world/World.h"

namespace {

using namespace drav;

// The built packs as the game's pack, with their block and level tables installed
// (the process keeps the first tables it read, which may be another test's); the
// tables before are put back afterwards.
class LevelSampleTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string data = std::string(DRAV_BINARY_DIR) + "/data/";
        ASSERT_TRUE(std::filesystem::exists(data + "Dravimoor.dat")) << "build the packs first";
        previous = gamePack();
        auto pack = std::make_shared<Datapack>(standardPackPaths(data));
        setGamePack(pack);
        savedBlocks = std::make_unique<BlockDefinitions>(getBlockDefinitions());
        savedLevels = std::make_unique<LevelInfos>(getLevelInfos());
        if (pack->contains(BlockDefinitions::kFileName))
            getBlockDefinitions() = BlockDefinitions(
                pack->readText(BlockDefinitions::kFileName), BlockDefinitions::kFileName,
                [](const SpriteDef& def, const nlohmann::json&) { return def; },
                [](std::uint32_t) -> const std::vector<SpriteDef>* { return nullptr; });
        if (pack->contains(LevelInfos::kFileName))
            getLevelInfos() = LevelInfos(pack->readText(LevelInfos::kFileName), LevelInfos::kFileName);
    }
    void TearDown() override {
        if (savedBlocks) getBlockDefinitions() = std::move(*savedBlocks);
        if (savedLevels) getLevelInfos() = std::move(*savedLevels);
        setGamePack(previous);
    }
    std::shared_ptr<Datapack> previous;
    std::unique_ptr<BlockDefinitions> savedBlocks;
    std::unique_ptr<LevelInfos> savedLevels;
};

std::int32_t countBlocks(const Level& level, std::int32_t block) {
    std::int32_t n = 0;
    for (const LevelCell& c : level.cells) n += c.block == block;
    return n;
}

TEST_F(LevelSampleTest, TheLevelsLoadWithTheirSizesAndStairs) {
    struct Case {
        const char* file;
        std::int32_t w, h;
        std::int32_t stairsDown, stairsUp;
    };
    const Case cases[] = {
        {"Levels/village.al3", 73, 48, 1, 1},
        {"Levels/overland.al3", 64, 64, 0, 0},
        {"Levels/watchtower.al3", 32, 44, 1, 0},
        {"Levels/cave.al3", 48, 23, 0, 0},
        {"Levels/cellars.al3", 48, 48, 0, 1},
    };
    ASSERT_TRUE(gamePack()->contains(BlockDefinitions::kFileName)) << "the pack has no block table";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        testing::internal::CaptureStdout();
        const auto level = loadLevelFile(c.file, true, LevelFileForm::LevelFile);
        const std::string warnings = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(level);
        EXPECT_EQ(warnings.find("Warning"), std::string::npos) << warnings;
        EXPECT_EQ(level->width, c.w);
        EXPECT_EQ(level->height, c.h);
        EXPECT_FALSE(level->name.empty());
        EXPECT_EQ(countBlocks(*level, 55), c.stairsDown);
        EXPECT_EQ(countBlocks(*level, 56), c.stairsUp);
    }
}

// The map view stops at a map's edges, so a place the party stands on must lie half
// a view (17 x 13 cells on the main screen) inside them, or the party is drawn at the
// border of the view with half the screen wasted: the village's east gate and the
// mouth of the Hollow Hill, where every visit begins and ends.
TEST_F(LevelSampleTest, TheEastGateAndTheCaveMouthLieHalfAViewInsideTheirMaps) {
    constexpr std::int32_t halfWidth = 17 / 2, halfHeight = 13 / 2;
    const struct {
        const char* file;
        IntVector2 cell;
    } cases[] = {
        {"Levels/village.al3", {59, 23}},  // in the east gate
        {"Levels/village.al3", {59, 24}},
        {"Levels/cave.al3", {12, 14}},     // the mouth, where the vale's mark leads
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " (" + std::to_string(c.cell.x) + ", " + std::to_string(c.cell.y) + ")");
        const auto level = loadLevelFile(c.file, true, LevelFileForm::LevelFile);
        ASSERT_TRUE(level);
        ASSERT_TRUE(level->contains(c.cell));
        EXPECT_FALSE(blockTraits(level->blockAt(c.cell)).blocks);
        EXPECT_GE(c.cell.x, halfWidth);
        EXPECT_GE(level->width - 1 - c.cell.x, halfWidth);
        EXPECT_GE(c.cell.y, halfHeight);
        EXPECT_GE(level->height - 1 - c.cell.y, halfHeight);
    }
}

TEST_F(LevelSampleTest, NewGamesStartOnOpenGroundInTheVillage) {
    ASSERT_TRUE(gamePack()->contains(BlockDefinitions::kFileName)) << "the pack has no block table";
    const auto level = loadLevelFile("Levels/village.al3", true, LevelFileForm::LevelFile);
    ASSERT_TRUE(level);
    const IntVector2 start{36, 27};
    EXPECT_FALSE(blockTraits(level->blockAt(start)).blocks);
    EXPECT_TRUE(level->cells[level->indexOf(start)].outdoor());
    // The village has a readable text at its gate, and things to find.
    // (Read once: a text ending in "+", repeated on every step, would show its "+".)
    bool gateText = false;
    for (const PositionTag& t : level->tags)
        gateText |= t.position == IntVector2{31, 1} && !t.text.empty() && t.text.back() != '+' && t.text[0] != '#';
    EXPECT_TRUE(gateText);
    EXPECT_FALSE(level->spawns.empty());
}

TEST_F(LevelSampleTest, EveryLevelOfTheTableLoadsAndItsExitsArriveOnOpenGround) {
    ASSERT_TRUE(gamePack()->contains(LevelInfos::kFileName)) << "the pack has no level table";
    const LevelInfos& infos = getLevelInfos();
    std::map<std::uint32_t, std::unique_ptr<Level>> levels;
    for (const auto& [id, info] : infos.levels()) {
        SCOPED_TRACE(info.file);
        levels[id] = loadLevelFile(info.file, true, LevelFileForm::LevelFile);
        ASSERT_TRUE(levels[id]);
        EXPECT_TRUE(gamePack()->contains("Scripts/Levels/" + (info.script.empty() ? "LevelBase.lua" : info.script)));
    }
    for (const auto& [id, info] : infos.levels())
        for (const auto& exit : info.exits) {
            if (!exit || !levels.count(exit->levelId)) continue;
            SCOPED_TRACE(info.file + " exit to level " + std::to_string(exit->levelId));
            const Level& target = *levels[exit->levelId];
            const IntVector2 cell{exit->x, exit->y};
            ASSERT_TRUE(target.contains(cell));
            EXPECT_FALSE(blockTraits(target.blockAt(cell)).blocks);
        }
}

TEST_F(LevelSampleTest, LevelTextsStayOutOfThePack) {
    EXPECT_FALSE(gamePack()->contains("Levels/village.txt"));
    EXPECT_FALSE(gamePack()->contains("Levels/Legend.txt"));
    EXPECT_TRUE(gamePack()->contains("Scripts/Levels/LevelBase.lua"));
}

// The compiler's checks, on small texts.
TEST(LevelTextTest, CompilesAndRefusesWhatTheFormatCannotHold) {
    const LevelLegend legend = parseLevelLegend("block . 2\nblock # 6\nblock space 17\n", "Legend.txt");
    const auto level = compileLevelText(
        "name Test\nsize 4 3\noutdoor all\nindoor 0 0 1 1\nmap\n####\n#..\n####\n"
        "tag 1 1 Hello+\nspawn 2 1 randomItem({})\ngroup 2 1 type=12 members=12,13 hostility=1 name=\"Two rats\"\n"
        "custom 5 1.5\n",
        legend, "t.txt");
    EXPECT_EQ(level->name, "Test");
    EXPECT_EQ(level->blockAt({3, 1}), 17);  // short rows are filled with blanks
    EXPECT_FALSE(level->cells[0].outdoor());
    EXPECT_TRUE(level->cells[1].outdoor());
    EXPECT_EQ(level->data.groups[0].memberCount, 2);
    EXPECT_EQ(level->data.groups[0].name(), "Two rats");
    EXPECT_EQ(level->data.customData.at(5), 1.5);

    const char* bad[] = {
        "size 2 1\nmap\nxx\n",                                   // unknown character
        "size 2 1\nmap\n...\n",                                  // row too long
        "size 2 2\nmap\n..\n",                                   // rows missing
        "size 2 1\nmap\n..\ntag 5 0 far\n",                      // cell outside the map
        "size 2 1\nmap\n..\ngroup 0 0 type=3 name=\"0123456789012345678901234567890123456789\"\n",
        "size 2 1\nmap\n..\nwhat 1\n",                           // unknown line
        "map\n..\n",                                             // no size
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        try {
            compileLevelText(text, legend, "bad.txt");
            ADD_FAILURE() << "compiled";
        } catch (const LevelTextError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("bad.txt:", 0), 0u) << e.what();
        }
    }
}

}  // namespace
