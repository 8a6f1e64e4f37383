/*
 * Tests the level table, which is built from one JSON text holding a "BattleArenaNoiseData" object
 * of named noise sets and a "Levels" array. The checks cover defaults for absent keys, exits
 * looked up by direction 1 to 9, how noise-set names turn into shared records, duplicate ids, and
 * error messages that start with "Configs/Levels.json: ". `get` on an unknown id inserts a default
 * entry, so `contains` changes after it. The last test loads the table from the built sample pack
 * and checks it against the block table.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "core/Crc32.h"
#include "core/Datapack.h"
#include "world/BlockDefinitions.h"
#include "world/LevelInfos.h"

namespace {

using drav::LevelInfos;

// Wraps the two fragments into a whole document; for example, load("[]") reads
// {"BattleArenaNoiseData": {}, "Levels": []}. `sets` defaults to an empty object because a missing
// "BattleArenaNoiseData" key is an error (see the first broken-file case).
LevelInfos load(const std::string& levels, const std::string& sets = "{}") {
    return LevelInfos(R"({"BattleArenaNoiseData": )" + sets + R"(, "Levels": )" + levels + "}");
}

TEST(LevelInfosTest, DefaultsAndKeys) {
    LevelInfos t = load(R"([
        {"Id": 3, "File": "Levels/a.al3", "RandomItems": {"Min": 1, "Max": 2}},
        {"Id": 4, "File": "Levels/b.al3", "Script": "B.lua", "LargeScale": true, "IsAlwaysBright": true, "IsCity": true,
         "CreaturesGoToSleep": true, "DisableGateTravel": true, "RandomItems": {"Min": 0, "Max": 5},
         "TimeScale": {"MinStep": 60, "MaxStep": 90}, "Down": {"Id": 7, "FindUpStairs": true},
         "Up": {"Id": 8, "FindDownStairs": false}, "Unknown": 1}
    ])");
    // Level 3 gives no Script or TimeScale, so it shows the defaults: an empty script and steps of
    // 5 to 6 seconds.
    const drav::LevelInfo& a = t.get(3);
    EXPECT_EQ(a.file, "Levels/a.al3");
    EXPECT_EQ(a.script, "");
    EXPECT_EQ(a.minStepSeconds, 5);
    EXPECT_EQ(a.maxStepSeconds, 6);
    EXPECT_FALSE(a.down);
    // No ExitTo key at all leaves every direction without an exit.
    EXPECT_EQ(a.exitFor(6), nullptr);
    const drav::LevelInfo& b = t.get(4);
    // Each flag is read from its own key, e.g. IsAlwaysBright into alwaysBright; the unrecognised
    // "Unknown" key does not make loading fail.
    EXPECT_TRUE(b.largeScale && b.alwaysBright && b.isCity && b.creaturesGoToSleep && b.disableGateTravel);
    EXPECT_EQ(b.randomItemsMax, 5);
    EXPECT_EQ(b.minStepSeconds, 60);
    EXPECT_EQ(b.maxStepSeconds, 90);
    ASSERT_TRUE(b.down && b.up);
    EXPECT_EQ(b.down->levelId, 7u);
    EXPECT_TRUE(b.down->findStairs);
    EXPECT_EQ(b.up->levelId, 8u);
    EXPECT_FALSE(b.up->findStairs);

    // An id not in the file gets a default entry, which stays.
    EXPECT_FALSE(t.contains(99));
    // This `get` stores a new entry with the requested id, and the `contains` check below depends
    // on that insertion.
    const drav::LevelInfo& d = t.get(99);
    EXPECT_EQ(d.id, 99u);
    EXPECT_EQ(d.file, "");
    EXPECT_EQ(d.minStepSeconds, 5);
    EXPECT_EQ(d.maxStepSeconds, 6);
    for (int dir = 1; dir <= 9; ++dir) EXPECT_EQ(d.exitFor(dir), nullptr);
    EXPECT_TRUE(t.contains(99));
}

// Plain "ExitTo" fills all nine direction slots, 5 included; "ExitTo_Left" then replaces slot 4
// and "ExitTo_UpRight" slot 9.
TEST(LevelInfosTest, ExitToFillsEverySlotAndDirectionKeysOverrideOne) {
    LevelInfos t = load(R"([{"Id": 1, "File": "f", "RandomItems": {"Min": 0, "Max": 0},
        "ExitTo": {"X": 20, "Y": 15, "Id": 0},
        "ExitTo_Left": {"X": 3, "Y": 4, "Id": 6, "ConfirmationText": "Leave west?", "DisableConfirmation": true},
        "ExitTo_UpRight": {"X": 5, "Y": 6, "Id": 7}}])");
    const drav::LevelInfo& l = t.get(1);
    for (int dir = 1; dir <= 9; ++dir) {
        const drav::LevelExit* e = l.exitFor(dir);
        ASSERT_NE(e, nullptr) << dir;
        // Directions 4 and 9 hold the overriding exits and are checked after the loop.
        if (dir == 4 || dir == 9) continue;
        EXPECT_EQ(e->levelId, 0u) << dir;  // the middle slot too
        EXPECT_EQ(e->x, 20);
        EXPECT_EQ(e->confirmationText, drav::kDefaultExitConfirmationText);
        // The default confirmation text is a fixed hash value, and this pins that value.
        EXPECT_EQ(drav::kDefaultExitConfirmationText, 0x1063B38Fu);
        EXPECT_FALSE(e->disableConfirmation);
    }
    EXPECT_EQ(l.exitFor(4)->levelId, 6u);
    // Confirmation text is stored as the CRC-32 of the given string, not as the string itself.
    EXPECT_EQ(l.exitFor(4)->confirmationText, drav::crc32OfString("Leave west?"));
    EXPECT_TRUE(l.exitFor(4)->disableConfirmation);
    EXPECT_EQ(l.exitFor(9)->levelId, 7u);
    // `exits` is zero-based, so direction 9 is exits[8]; directions 0 and 10 fall outside and give
    // null.
    EXPECT_EQ(l.exits[8].get(), l.exitFor(9));
    EXPECT_EQ(l.exitFor(0), nullptr);
    EXPECT_EQ(l.exitFor(10), nullptr);
}

// nlohmann::json keeps object keys sorted, so the sets are seen as Aisle, Grass, Woods whatever
// their order in the text. Object sets are built first; array sets are then built in that key
// order and may only name sets that already exist.
TEST(LevelInfosTest, NoiseSetsResolveObjectsFirstThenArraysInKeyOrder) {
    const std::string sets = R"({
        "Woods": ["Grass", {"GroundBlocks": [2], "WallBlocks": [9], "NoiseScale": 0.05}],
        "Grass": {"GroundBlocks": [2, 3], "WallBlocks": [10], "Rocks": {"31": 2, "-4": 1}, "DitherRadius": 1.5},
        "Aisle": ["Woods", "Grass"]
    })";
    LevelInfos t = load(R"([
        {"Id": 1, "File": "f", "RandomItems": {"Min": 0, "Max": 0}, "BattleArenaNoiseData": "Woods"},
        {"Id": 2, "File": "f", "RandomItems": {"Min": 0, "Max": 0}, "BattleArenaNoiseData": ["Woods"]},
        {"Id": 3, "File": "f", "RandomItems": {"Min": 0, "Max": 0}, "BattleArenaNoiseData": "Aisle"},
        {"Id": 4, "File": "f", "RandomItems": {"Min": 0, "Max": 0},
         "BattleArenaNoiseData": ["Grass", {"GroundBlocks": [], "WallBlocks": [], "NoiseStrength": 0.9}]}
    ])", sets);
    // "Woods" is the shared "Grass" record followed by an unnamed record from its inline object.
    const auto& woods = t.get(1).arenaNoiseData;
    ASSERT_EQ(woods.size(), 2u);
    EXPECT_EQ(woods[0]->name, "Grass");
    EXPECT_EQ(woods[0]->groundBlocks, (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(woods[0]->rocks, (std::map<std::int32_t, std::int32_t>{{31, 2}, {-4, 1}}));
    EXPECT_FLOAT_EQ(woods[0]->ditherRadius, 1.5f);
    // Grass gives no NoiseScale or NoiseStrength, so it takes the defaults 0.025 and 0.4.
    EXPECT_FLOAT_EQ(woods[0]->noiseScale, 0.025f);
    EXPECT_FLOAT_EQ(woods[0]->noiseStrength, 0.4f);
    EXPECT_EQ(woods[1]->name, "");
    EXPECT_FLOAT_EQ(woods[1]->noiseScale, 0.05f);
    // DitherRadius is absent from the inline object, so it defaults to 2.0.
    EXPECT_FLOAT_EQ(woods[1]->ditherRadius, 2.0f);
    // A name and an array of only that name give the same records.
    EXPECT_EQ(t.get(2).arenaNoiseData, woods);
    // "Aisle" comes before "Woods": the array set it names does not exist yet.
    ASSERT_EQ(t.get(3).arenaNoiseData.size(), 1u);
    // Aisle keeps only the Grass record, because Woods was not yet built when Aisle was read, and
    // that gap raises no error.
    EXPECT_EQ(t.get(3).arenaNoiseData[0]->name, "Grass");
    ASSERT_EQ(t.get(4).arenaNoiseData.size(), 2u);
    // An inline object inside a level's own array keeps its NoiseStrength of 0.9.
    EXPECT_FLOAT_EQ(t.get(4).arenaNoiseData[1]->noiseStrength, 0.9f);

    // A level that names a set which was never defined throws std::out_of_range, and the message
    // gives the file, the level id and the missing name.
    try {
        load(R"([{"Id": 5, "File": "f", "RandomItems": {"Min": 0, "Max": 0}, "BattleArenaNoiseData": "Nowhere"}])", sets);
        ADD_FAILURE() << "an undefined set loaded";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("Configs/Levels.json: level 5"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Nowhere"), std::string::npos) << e.what();
    }
}

// A second entry with the same id replaces the first whole: IsCity from the first is not kept.
TEST(LevelInfosTest, TheLaterOfTwoLevelsWithOneIdWins) {
    LevelInfos t = load(R"([{"Id": 1, "File": "first", "IsCity": true, "RandomItems": {"Min": 0, "Max": 0}},
                            {"Id": 1, "File": "second", "RandomItems": {"Min": 0, "Max": 0}}])");
    EXPECT_EQ(t.levels().size(), 1u);
    EXPECT_EQ(t.get(1).file, "second");
    EXPECT_FALSE(t.get(1).isCity);
}

// Each case must throw, and its message must start with the file name and contain the expected
// fragment that names the fault. Among the faults are a negative Id, a Down exit without
// FindUpStairs, an Up exit without Id, MinStep above MaxStep, a non-boolean flag and a non-integer
// Rocks key.
TEST(LevelInfosTest, BrokenFilesGiveErrorsNamingTheFile) {
    const std::string ok = R"("File": "f", "RandomItems": {"Min": 0, "Max": 0})";
    const struct {
        std::string text;
        const char* expected;
    } cases[] = {
        {R"({"Levels": []})", "BattleArenaNoiseData"},
        {R"({"BattleArenaNoiseData": {}, "Levels": [{"Id": 1, "RandomItems": {"Min": 0, "Max": 0}}]})", "\"File\""},
        {R"({"BattleArenaNoiseData": {}, "Levels": [{"Id": 1, "File": "f"}]})", "RandomItems"},
        {R"({"BattleArenaNoiseData": {}, "Levels": [{"Id": 1, "File": "f", "RandomItems": {"Min": 0}}]})", "Max"},
        {R"({"BattleArenaNoiseData": {}, "Levels": [{"Id": -1, )" + ok + "}]}", "\"Id\""},
        {R"({"BattleArenaNoiseData": {}, "Levels": [{)" + ok + "}]}", "\"Id\""},
        {R"({"BattleArenaNoiseData": {}, "Levels": [{"Id": 1, "Down": {"Id": 2}, )" + ok + "}]}", "FindUpStairs"},
        {R"({"BattleArenaNoiseData": {}, "Levels": [{"Id": 1, "Up": {"FindDownStairs": true}, )" + ok + "}]}", "level 1"},
        {R"({"BattleArenaNoiseData": {}, "Levels": [{"Id": 1, "ExitTo_Up": {"X": 1, "Id": 2}, )" + ok + "}]}", "\"Y\""},
        {R"({"BattleArenaNoiseData": {}, "Levels": [{"Id": 1, "TimeScale": {"MinStep": 9, "MaxStep": 2}, )" + ok + "}]}", "TimeScale"},
        {R"({"BattleArenaNoiseData": {}, "Levels": [{"Id": 1, "LargeScale": 1, )" + ok + "}]}", "LargeScale"},
        {R"({"BattleArenaNoiseData": {"A": {"GroundBlocks": [], "WallBlocks": [], "Rocks": {"x": 1}}}})", "Rocks"},
        {R"({"BattleArenaNoiseData": {"A": {"GroundBlocks": []}}})", "WallBlocks"},
        {R"({"BattleArenaNoiseData": {"A": 5}})", "\"A\""},
        {R"({"BattleArenaNoiseData": {}, "Levels": {}})", "\"Levels\" must be an array"},
        {R"({"BattleArenaNoiseData": {}, )", "parse"},
        {"", "missing or empty"},
    };
    for (const auto& c : cases) {
        try {
            LevelInfos t(c.text);
            ADD_FAILURE() << "loaded: " << c.text;
        } catch (const std::exception& e) {
            const std::string what = e.what();
            // rfind with position 0 matches only at the start, so this is a starts-with test.
            EXPECT_EQ(what.rfind("Configs/Levels.json: ", 0), 0u) << what;
            EXPECT_NE(what.find(c.expected), std::string::npos) << what;
        }
    }
}

// The sample world's levels, and that their arena blocks are blocks of the sample block table.
TEST(LevelInfosTest, SampleWorldLevelsLoadWithTheSharedIds) {
    // DRAV_BINARY_DIR is given at build time, and the built packs are expected under its data/
    // folder.
    const std::string data = std::string(DRAV_BINARY_DIR) + "/data/";
    const auto pack = std::make_shared<drav::Datapack>(drav::standardPackPaths(data));
    // If the packs have not been built, this stops the test with a message instead of failing on a
    // missing file.
    ASSERT_TRUE(pack->contains(LevelInfos::kFileName)) << "the packs are not built in " << data;
    LevelInfos t(pack->readText(LevelInfos::kFileName));
    EXPECT_EQ(t.levels().size(), 10u);

    const drav::LevelInfo& village = t.get(1);
    EXPECT_EQ(village.file, "Levels/village.al3");
    EXPECT_EQ(village.script, "Village.lua");
    EXPECT_TRUE(village.isCity);
    EXPECT_FALSE(village.largeScale);
    ASSERT_TRUE(village.down && village.up);
    EXPECT_EQ(village.down->levelId, 39u);
    EXPECT_EQ(village.up->levelId, 35u);
    for (int dir = 1; dir <= 9; ++dir) {
        ASSERT_NE(village.exitFor(dir), nullptr);
        EXPECT_EQ(village.exitFor(dir)->levelId, 0u);
    }
    // Level 0 is the large-scale map; its exit in direction 2 leads to the village, id 1.
    const drav::LevelInfo& overland = t.get(0);
    EXPECT_TRUE(overland.largeScale);
    EXPECT_EQ(overland.file, "Levels/overland.al3");
    ASSERT_NE(overland.exitFor(2), nullptr);
    EXPECT_EQ(overland.exitFor(2)->levelId, 1u);
    // Each step on the overland map takes longer than the longest step in the village.
    EXPECT_GT(overland.minStepSeconds, village.maxStepSeconds);
    // Levels 35 and 39 link back to the village through their stairs, matching the village's up
    // and down exits.
    ASSERT_TRUE(t.get(35).down);
    EXPECT_EQ(t.get(35).down->levelId, 1u);
    EXPECT_EQ(t.get(35).file, "Levels/watchtower.al3");
    ASSERT_TRUE(t.get(39).up);
    EXPECT_EQ(t.get(39).up->levelId, 1u);
    EXPECT_EQ(t.get(39).script, "Cellars.lua");

    ASSERT_TRUE(pack->contains(drav::BlockDefinitions::kFileName));
    // The block table is read with null sprite callbacks; only its `blocks` flags are used below.
    const drav::BlockDefinitions blocks(pack->readText(drav::BlockDefinitions::kFileName),
                                        drav::BlockDefinitions::kFileName, nullptr, nullptr);
    for (const auto& [id, level] : t.levels()) {
        EXPECT_FALSE(level.arenaNoiseData.empty()) << id;
        for (const auto& set : level.arenaNoiseData) {
            // Arena ground blocks must be walkable and wall blocks must block; each id is cast to
            // an index into the block table.
            for (auto b : set->groundBlocks) EXPECT_FALSE(blocks[std::size_t(b)].blocks) << id << " ground " << b;
            for (auto b : set->wallBlocks) EXPECT_TRUE(blocks[std::size_t(b)].blocks) << id << " wall " << b;
        }
    }
}

}  // namespace
