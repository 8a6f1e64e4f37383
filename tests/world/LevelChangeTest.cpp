/*
 * Tests of changing level and of the steps that build a level. They cover the first visit against
 * a return, which state file a return reads, failed changes that leave the game on its old level,
 * upgrades of old states, patches, ground-item decay, sleep, block variants, and creature groups.
 * Each test builds small levels with the LevelWorld helpers (makeLevel, addLevelFile, addFile,
 * install, levelEntry, savePath) and calls drav::changeLevel. The tests then read the result from
 * the world, the party's visit records, the save folder, and enterLog, the text the level script
 * leaves about its last entry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "LevelChangeTestSupport.h"
#include "world/LevelFileLimits.h"

namespace {

using levelchangetest::LevelWorld;

// The fixture only adds a helper for two same-sized levels; the level table, files, party and save
// folder all come from LevelWorld.
class LevelChangeTest : public LevelWorld {
protected:
    // Levels 5 and 6 from level files; level 5 has a mark on (1, 1) for telling
    // versions of it apart.
    void installTwoLevels(const std::string& extraOf5 = "") {
        addLevelFile("five.al3", *makeLevel(8, 6));
        addLevelFile("six.al3", *makeLevel(8, 6));
        // extraOf5 is spliced into level 5's table entry, so a caller can give that level more
        // fields, such as a script.
        install(levelEntry(5, "five.al3", extraOf5) + "," + levelEntry(6, "six.al3"));
    }
};

TEST_F(LevelChangeTest, FirstVisitAndReturnTellTheScriptWhatHappened) {
    installTwoLevels();
    drav::PartyData& party = drav::getParty();

    // With false no level is left, so nothing is stored before level 5 is built.
    drav::changeLevel(5, false);  // a new game: nothing to leave
    EXPECT_EQ(drav::currentLevelId, 5);
    // lastEntered records this same time, and a later return subtracts it to get the elapsed
    // seconds.
    EXPECT_EQ(enterLog(), "true 100000");  // the whole game time
    EXPECT_TRUE(party.levelVisits[5].visited);
    EXPECT_EQ(party.levelVisits[5].lastEntered, 100000);

    // Block 70 on (1, 1) is a change the level file lacks, so the return shows whether the stored
    // state was read.
    level().setBlock({1, 1}, 70);  // the party changed something
    party.time += 500;
    // Leaving with true writes level 5's state to lvl5.g3 and marks it written; level 6 is a first
    // visit, so its script gets true and the full time, 100500.
    drav::changeLevel(6, true);
    EXPECT_EQ(drav::currentLevelId, 6);
    EXPECT_EQ(enterLog(), "true 100500");
    EXPECT_TRUE(std::filesystem::exists(savePath("lvl5.g3")));
    EXPECT_TRUE(drav::levelStateFileWritten[5]);

    party.time += 700;
    drav::changeLevel(5, true);
    EXPECT_EQ(drav::currentLevelId, 5);
    EXPECT_EQ(level().blockAt({1, 1}), 70);  // its own state, not the level file
    // 1200 is 500 plus 700: entered at 100000, back at 101200.
    EXPECT_EQ(enterLog(), "false 1200");     // seconds since it was last entered
    EXPECT_EQ(level().script->call<int>("loadedLog"), 1);  // "onLoaded" on every build
}

// Once the quest has the village destroyed, a first visit reads the ruins instead.
TEST_F(LevelChangeTest, TheVillageIsReadInRuinsFromItsQuestStepOn) {
    addLevelFile("village.al3", *makeLevel(8, 6));
    // The village file is 8 wide and the ruins 5 wide, so the width tells which one was read.
    addLevelFile("odreraze.al3", *makeLevel(5, 4));
    install(levelEntry(1, "village.al3"));
    drav::PartyData& party = drav::getParty();
    constexpr std::int32_t kVillageRuinedFlag = 62;
    // Step -1 sets no flag; 29 still reads the village, and 30 and 31 read the ruins, so the bound
    // is at step 30.
    for (const auto& [step, ruined] : std::vector<std::pair<int, bool>>{{-1, false}, {29, false}, {30, true}, {31, true}}) {
        SCOPED_TRACE(step);
        // Clearing visits and quest data makes each pass a first visit that sees only this pass's
        // flag.
        party.levelVisits.clear();
        party.questData.clear();
        if (step >= 0) party.setFlag(kVillageRuinedFlag, step);
        drav::changeLevel(1, false);
        EXPECT_EQ(level().width, ruined ? 5 : 8);
    }
}

// The state a revisit reads: the "lvl" file when the level was left since the last
// save, else the "Saved" one.
TEST_F(LevelChangeTest, RevisitReadsTheNewerStateFile) {
    installTwoLevels();
    for (const bool leftSinceSave : {true, false}) {
        SCOPED_TRACE(leftSinceSave);
        // Each pass starts from no world and no written marks, with level 6 as the level being
        // left.
        drav::deleteWorld();
        drav::levelStateFileWritten.clear();
        drav::getParty().levelVisits.clear();
        drav::changeLevel(6, false);
        // Marking level 5 visited makes the change read a state file rather than its level file.
        drav::getParty().levelVisits[5].visited = true;

        // The two state files differ only in which cell holds 70: (2, 2) in the lvl file, (3, 3)
        // in the Saved one.
        auto left = makeLevel(8, 6);
        left->setBlock({2, 2}, 70);
        left->writeState(savePath("lvl5.g3"));
        auto saved = makeLevel(8, 6);
        saved->setBlock({3, 3}, 70);
        saved->writeState(savePath("Saved5.g3"));
        // Only this flag decides which of the two files is read.
        drav::levelStateFileWritten[5] = leftSinceSave;

        drav::changeLevel(5, true);
        EXPECT_EQ(level().blockAt({2, 2}) == 70, leftSinceSave);
        EXPECT_EQ(level().blockAt({3, 3}) == 70, !leftSinceSave);
    }
}

// A level that cannot be built leaves the game where it was, under its old id, and
// says which file was at fault.
TEST_F(LevelChangeTest, UnreadableTargetLeavesTheGameOnItsLevel) {
    addLevelFile("five.al3", *makeLevel(8, 6));
    addFile("Levels/garbage.al3", "this is not a level");
    {
        // A level file cut off in the middle of its cells.
        std::ostringstream out;
        // A whole 40 x 40 level is written and then only its first 200 bytes are kept, so the
        // reader runs out of cells.
        drav::writeLevel(out, *makeLevel(40, 40), drav::LevelFileForm::LevelFile, "cut.al3");
        addFile("Levels/cut.al3", out.str().substr(0, 200));
    }
    install(levelEntry(5, "five.al3") + "," + levelEntry(7, "missing.al3") + "," + levelEntry(8, "garbage.al3") +
            "," + levelEntry(9, "cut.al3"));
    drav::changeLevel(5, false);
    // The address is kept so the checks below show that the very same level object stays, not a
    // rebuilt copy.
    drav::Level* before = &level();

    struct Case {
        int target;
        bool visited;  // a revisit reads the state file
        std::string named;
    };
    const Case cases[] = {
        {7, false, "Levels/missing.al3"}, {8, false, "Levels/garbage.al3"}, {9, false, "Levels/cut.al3"},
        {12, false, "level 12"},  // not in the level table
        {6, true, "Saved6.g3"},   // visited, but its state file is gone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // A failed change must leave the visited mark as it was set here.
        drav::getParty().levelVisits[c.target].visited = c.visited;
        try {
            drav::changeLevel(c.target, true);
            ADD_FAILURE() << "the change should fail";
        } catch (const drav::LevelChangeError& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
        EXPECT_EQ(drav::currentLevelId, 5);
        EXPECT_EQ(&level(), before);
        EXPECT_EQ(drav::getParty().levelVisits[c.target].visited, c.visited);
        // The log still shows the first entry, so no entry was run on the old level again.
        EXPECT_EQ(enterLog(), "true 100000");  // the old level's script is still its own
    }
}

TEST_F(LevelChangeTest, StateFileThatCannotBeReadLeavesTheWorldAlone) {
    installTwoLevels();
    drav::changeLevel(5, false);
    drav::Level* before = &level();
    std::string error;
    // A missing state file gives false and names the file; level 5 stays in place.
    EXPECT_FALSE(drav::loadLevelState(savePath("Saved6.g3"), 6, &error));
    EXPECT_NE(error.find("Saved6.g3"), std::string::npos) << error;
    EXPECT_EQ(&level(), before);
    EXPECT_EQ(enterLog(), "true 100000");

    // Once a 3 x 2 state exists, the same call replaces the level and builds its script, which
    // counts one onLoaded.
    makeLevel(3, 2)->writeState(savePath("Saved6.g3"));
    EXPECT_TRUE(drav::loadLevelState(savePath("Saved6.g3"), 6));
    EXPECT_EQ(level().width, 3);
    EXPECT_EQ(level().script->call<int>("loadedLog"), 1);
}

TEST_F(LevelChangeTest, NewGameWhoseFirstLevelCannotBeReadKeepsNoLevel) {
    install(levelEntry(1, "missing.al3"));
    // With the current id already 1 there is no older level to fall back to, so the world keeps no
    // level at all.
    drav::currentLevelId = 1;
    EXPECT_THROW(drav::changeLevel(1, false), drav::LevelChangeError);
    EXPECT_EQ(drav::getWorld().level, nullptr);
    EXPECT_FALSE(drav::getParty().levelVisits[1].visited);
}

TEST_F(LevelChangeTest, LeftLevelThatCannotBeStoredStopsTheChange) {
    installTwoLevels();
    drav::changeLevel(5, false);
    // A folder that does not exist makes writing lvl5.g3 fail, and the change stops before level 6
    // is marked visited.
    drav::setLevelStateFolder(savePath("no/such/folder/"));
    try {
        drav::changeLevel(6, true);
        ADD_FAILURE() << "the change should fail";
    } catch (const drav::LevelChangeError& e) {
        EXPECT_NE(std::string(e.what()).find("lvl5.g3"), std::string::npos) << e.what();
    }
    EXPECT_EQ(drav::currentLevelId, 5);
    EXPECT_FALSE(drav::levelStateFileWritten[5]);
    EXPECT_FALSE(drav::getParty().levelVisits[6].visited);
}

TEST_F(LevelChangeTest, FailingLevelScriptPutsTheOldLevelBack) {
    // The script raises in onLoaded, so the build of level 6 fails after its file was read.
    addFile("Scripts/Levels/Broken.lua", "function onLoaded() error('no way in') end");
    addLevelFile("five.al3", *makeLevel(8, 6));
    addLevelFile("six.al3", *makeLevel(8, 6));
    install(levelEntry(5, "five.al3") + "," + levelEntry(6, "six.al3", R"(, "Script": "Broken.lua")"));
    drav::changeLevel(5, false);
    drav::Level* before = &level();
    EXPECT_ANY_THROW(drav::changeLevel(6, true));
    EXPECT_EQ(drav::currentLevelId, 5);
    EXPECT_EQ(&level(), before);
    EXPECT_FALSE(drav::getParty().levelVisits[6].visited);
}

TEST_F(LevelChangeTest, FirstVisitSetsUpTheLevel) {
    auto five = makeLevel(8, 6);
    // Two groups, types 47 and 9, on (2, 2) and (4, 4) in the level file, to be named by the first
    // visit.
    five->data.groups[0].representativeType = 47;
    five->data.groups[0].x = 2;
    five->data.groups[0].y = 2;
    five->data.groups[1].representativeType = 9;
    five->data.groups[1].x = 4;
    five->data.groups[1].y = 4;
    addLevelFile("five.al3", *five);
    install(levelEntry(5, "five.al3"));
    drav::changeLevel(5, false);

    const auto& groups = level().data.groups;
    // Only the ending " the townsman" is fixed; the name must have something before it.
    const std::string townsman = groups[0].name();
    const std::string suffix = " the townsman";
    ASSERT_GT(townsman.size(), suffix.size());
    EXPECT_EQ(townsman.substr(townsman.size() - suffix.size()), suffix);
    EXPECT_EQ(groups[1].name(), "wolf");
}

// Each upgrade applies to states older than its version, and only to those.
TEST_F(LevelChangeTest, OldStatesAreUpgradedByTheirVersion) {
    // Level 0 is the large-scale one; the overland upgrade below depends on that id.
    install(levelEntry(0, "overland.al3", R"(, "LargeScale": true)"));
    const std::vector<int> blocks = {61, 162, 264, 926, 997, 1424, 1426, 1130, 1425, 248, 1427};
    struct Case {
        int version;
        std::vector<int> expected;
    };
    // An older version gets every later step plus its own. Version 30 changes only 1427 to 3; 28
    // also turns 1425 into 33 and 248 into 247; 20 also turns 997 into 998; 14 also changes the
    // first four blocks.
    const Case cases[] = {
        {31, {61, 162, 264, 926, 997, 1424, 1426, 1130, 1425, 248, 1427}},
        {30, {61, 162, 264, 926, 997, 1424, 1426, 1130, 1425, 248, 3}},
        {28, {61, 162, 264, 926, 997, 1424, 1426, 1130, 33, 247, 3}},
        {20, {61, 162, 264, 926, 998, 32, 0, 18, 33, 247, 3}},
        {14, {96, 0, 33, 919, 998, 32, 0, 18, 33, 247, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // Each version runs for levels 0 and 1, because the village and overland steps apply to
        // just one of them.
        for (const int levelId : {0, 1}) {
            auto level = makeLevel(40, 20);
            // The first eleven cells, in cell order, take the blocks under test.
            for (std::size_t i = 0; i < blocks.size(); ++i) level->cells[i].block = blocks[i];
            level->data.version = c.version;
            drav::upgradeLevelState(*level, levelId);
            for (std::size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(level->cells[i].block, c.expected[i]) << i;
            // The village's four cells before version 24; outdoor cells on the
            // overland map before version 28.
            EXPECT_EQ(level->blockAt({30, 19}) == 4, levelId == 1 && c.version < 24);
            EXPECT_EQ(level->cells[0].outdoor(), levelId == 0 && c.version < 28);
        }
    }
}

// The level's count of cells per block stays that of its cells through the reader
// (of a level file with the first visit's variants, and of the state a return reads),
// changes of single cells and an old state's upgrade.
TEST_F(LevelChangeTest, BlockCountsFollowEveryChangeOfTheCells) {
    // Counts taken afresh from the cells, to compare with the counts the level keeps.
    const auto counted = [](const drav::Level& level) {
        std::map<std::int32_t, std::size_t> counts;
        for (const drav::LevelCell& c : level.cells) ++counts[c.block];
        return counts;
    };
    // Every cell starts as block 60, which the first visit's variants turn in part into 61 and 62.
    auto five = makeLevel(8, 6, 60);
    five->setBlock({1, 1}, 70);
    five->setBlock({2, 1}, 44);
    addLevelFile("five.al3", *five);
    addLevelFile("six.al3", *makeLevel(8, 6));
    install(levelEntry(5, "five.al3") + "," + levelEntry(6, "six.al3"));
    drav::changeLevel(5, false);
    EXPECT_EQ(level().blockCounts(), counted(level())) << "read and given variants";
    // count() on the map is 0 or 1, so a sum of 2 means both 61 and 62 are present.
    EXPECT_EQ(level().blockCounts().count(61) + level().blockCounts().count(62), 2u) << "the variants were made";

    // Block 44 was on (2, 1) only, so its key must leave the map rather than stay at zero.
    level().setBlock({2, 1}, 80);  // the only chest: 44 is gone
    level().setBlock({0, 0}, 81);
    // Setting a cell to the block it holds must not change any count.
    level().setBlock({1, 1}, 70);  // what the cell holds already
    // x = 8 is one past the width of 8, so the call changes nothing.
    level().setBlock({8, 0}, 81);  // outside the map: nothing
    EXPECT_EQ(level().blockCounts(), counted(level()));
    EXPECT_EQ(level().blockCounts().count(44), 0u);

    // Leaving and coming back writes the state and reads it again, rebuilding the counts from it.
    drav::changeLevel(6, true);
    drav::changeLevel(5, true);
    EXPECT_EQ(level().blockAt({0, 0}), 81);
    EXPECT_EQ(level().blockCounts(), counted(level())) << "read back from the state";

    level().setBlock({3, 3}, 1427);
    // Version 30 is older than 31, so the upgrade turns 1427 into 3, as in the upgrade table.
    level().data.version = 30;
    drav::upgradeLevelState(level(), 5);
    EXPECT_EQ(level().blockAt({3, 3}), 3) << "the upgrade of states before version 31";
    EXPECT_EQ(level().blockCounts(), counted(level()));
}

TEST_F(LevelChangeTest, FarmerOfAnOldStateGetsHisName) {
    auto level = makeLevel(4, 4);
    drav::CreatureGroup& g = level->data.groups[3];
    g.representativeType = 71;
    g.memberCount = 3;
    g.members[0] = 71;
    g.members[1] = 12;
    g.members[2] = 13;
    // A version-17 state of level 76 gets the farmer upgrade.
    level->data.version = 17;
    drav::upgradeLevelState(*level, 76);
    EXPECT_EQ(g.representativeType, 526);
    EXPECT_EQ(g.name(), "Blostok the farmer");
    EXPECT_EQ(g.memberCount, 3);
    // The old type 71 leaves the first slot, the other two move up, and 526 goes last, so the
    // count stays 3.
    EXPECT_EQ(g.members[0], 12);
    EXPECT_EQ(g.members[1], 13);
    EXPECT_EQ(g.members[2], 526);
}

TEST_F(LevelChangeTest, PatchesReplaceOnlyTheExpectedBlock) {
    // Every cell starts as block 1.
    auto level = makeLevel(100, 100, 1);
    level->setBlock({7, 52}, 31);
    level->setBlock({27, 13}, 5);  // not the block the patch expects
    // Level 0's patches: (7, 52) holds the expected 31 and becomes 1100, and (2, 1) goes from 1 to
    // 1101.
    drav::applyLevelPatches(0, *level);
    EXPECT_EQ(level->blockAt({7, 52}), 1100);
    EXPECT_EQ(level->blockAt({2, 1}), 1101);
    // (27, 13) holds 5, not the expected block, so the patch leaves it.
    EXPECT_EQ(level->blockAt({27, 13}), 5);
    EXPECT_EQ(level->blockAt({56, 75}), 1);  // level 32's patch
}

// Ground items decay by the time since the last visit, the same way for the same
// clock and seed, never from a CanContain block.
TEST_F(LevelChangeTest, DecayIsRepeatableAndSparesContainers) {
    auto build = [] {
        auto level = makeLevel(40, 1);
        for (int x = 0; x < 40; ++x) {
            // Even cells hold block 44, where the items must survive.
            if (x % 2 == 0) level->setBlock({x, 0}, 44);
            drav::Item item;
            item.descriptor.baseId = static_cast<std::uint32_t>(100 + x);
            drav::GroundItem g;
            g.item = item;
            g.cell = {x, 0};
            level->data.groundItems.push_back(g);
        }
        return level;
    };
    auto remaining = [](const drav::Level& level) {
        std::vector<int> xs;
        for (const auto& g : level.data.groundItems) xs.push_back(g.cell.x);
        return xs;
    };
    auto a = build();
    auto b = build();
    // The same clock 720000 and seed 0x1234 must give both copies the same survivors; 360000 is
    // the elapsed time.
    drav::decayGroundItems(*a, 720000, 0x1234, 36000 * 10);
    drav::decayGroundItems(*b, 720000, 0x1234, 36000 * 10);
    EXPECT_EQ(remaining(*a), remaining(*b));
    EXPECT_LT(a->data.groundItems.size(), 40u);
    for (int x = 0; x < 40; x += 2) {
        const auto xs = remaining(*a);
        EXPECT_NE(std::find(xs.begin(), xs.end(), x), xs.end()) << "item on the chest at " << x;
    }
    auto none = build();
    // With no time elapsed, all 40 items remain.
    drav::decayGroundItems(*none, 720000, 0x1234, 0);
    EXPECT_EQ(none->data.groundItems.size(), 40u);
}

TEST_F(LevelChangeTest, CreaturesSleepAtNight) {
    // Only level 5 has CreaturesGoToSleep, so on level 6 no group sleeps at any hour.
    install(levelEntry(5, "five.al3", R"(, "CreaturesGoToSleep": true)") + "," + levelEntry(6, "six.al3"));
    auto level = makeLevel(4, 4);
    level->data.groups[0].representativeType = 9;
    level->data.groups[1].representativeType = 10;  // never sleeps
    struct Case {
        int levelId;
        int hour;
        bool wolfSleeps;
    };
    // Hours 4 and 21 sleep and hours 5 and 20 do not, which fixes both edges of the night.
    const Case cases[] = {{5, 4, true}, {5, 5, false}, {5, 21, true}, {5, 20, false}, {6, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hour);
        // Reset before each case, so a case can only show sleep that its own call set.
        level->data.groups[0].sleeping = false;
        // Three days plus the hour plus 59 seconds; hour 4 gives 259200 + 14400 + 59 = 273659.
        drav::updateSleep(*level, c.levelId, static_cast<std::uint32_t>(86400 * 3 + c.hour * 3600 + 59));
        EXPECT_EQ(level->data.groups[0].sleeping, c.wolfSleeps);
        EXPECT_FALSE(level->data.groups[1].sleeping);
    }
}

TEST_F(LevelChangeTest, BlockVariantsKeepTheBlockOnceInThreeTimes) {
    // A 60 x 50 level of block 60 has 3000 cells, about 1000 of each block if the three are
    // equally likely.
    auto level = makeLevel(60, 50, 60);
    drav::applyBlockVariants(*level);
    std::map<int, int> counts;
    for (const auto& c : level->cells) ++counts[c.block];
    EXPECT_EQ(counts.size(), 3u);
    for (const int block : {60, 61, 62}) {
        // The bounds allow 150 either way of 1000.
        EXPECT_GT(counts[block], 850) << block;
        EXPECT_LT(counts[block], 1150) << block;
    }
}

TEST_F(LevelChangeTest, GroupsAndKeptGroupsFillTheFirstFreeSlot) {
    auto level = makeLevel(6, 6);
    level->data.groups[0].representativeType = 9;
    // Slot 0 is taken by type 9, so the new group goes into slot 1.
    drav::CreatureGroup* added = drav::addCreatureGroup(*level, 47, 3, 4, 2);
    ASSERT_EQ(added, &level->data.groups[1]);
    EXPECT_EQ(added->name(), "villager");
    EXPECT_EQ(added->memberCount, 1);
    EXPECT_EQ(added->members[0], 47);
    EXPECT_EQ(added->hostility, 2);

    drav::CreatureGroup kept = *added;
    // A copy of a kept group goes into the next free slot, 2, on (5, 0).
    drav::CreatureGroup* placed = drav::placeGroup(*level, kept, 5, 0);
    ASSERT_EQ(placed, &level->data.groups[2]);
    EXPECT_EQ(placed->cell(), (drav::IntVector2{5, 0}));
    EXPECT_EQ(placed->name(), "villager");

    // With every slot given a type, there is no free slot, and both calls give null.
    for (auto& g : level->data.groups) g.representativeType = 9;
    EXPECT_EQ(drav::addCreatureGroup(*level, 47, 0, 0, 0), nullptr);
    EXPECT_EQ(drav::placeGroup(*level, kept, 0, 0), nullptr);
}

TEST_F(LevelChangeTest, GroupsPickUpWhatLiesUnderThem) {
    auto level = makeLevel(6, 6);
    level->data.groups[4].representativeType = 9;
    level->data.groups[4].x = 2;
    level->data.groups[4].y = 3;
    // One item lies under the group and one on (1, 1); only the first is taken.
    for (const drav::IntVector2 cell : {drav::IntVector2{2, 3}, drav::IntVector2{1, 1}}) {
        drav::GroundItem g;
        g.item.descriptor.baseId = 7;
        g.cell = cell;
        level->data.groundItems.push_back(g);
    }
    drav::groupsPickUpItems(*level);
    ASSERT_EQ(level->data.groundItems.size(), 1u);
    EXPECT_EQ(level->data.groundItems[0].cell, (drav::IntVector2{1, 1}));
    EXPECT_EQ(level->data.groups[4].items.size(), 1u);
}

// A group carries no more items than its saved record keeps: the items past that stay
// on the ground, in their order, and the level can still be saved (and so left).
TEST_F(LevelChangeTest, AGroupPicksUpNoMoreThanItsRecordHolds) {
    const std::size_t most = static_cast<std::size_t>(drav::kMaxLevelGroupItems);
    auto level = makeLevel(6, 6);
    drav::CreatureGroup& group = level->data.groups[4];
    group.representativeType = 9;
    group.x = 2;
    group.y = 3;
    drav::Item carried;
    carried.descriptor.baseId = 7;
    // The group already carries two fewer than the limit, and five items lie under it.
    group.items.assign(most - 2, carried);
    for (std::uint32_t base = 100; base < 105; ++base) {
        drav::GroundItem g;
        g.item.descriptor.baseId = base;
        g.cell = {2, 3};
        level->data.groundItems.push_back(g);
    }
    drav::groupsPickUpItems(*level);
    ASSERT_EQ(group.items.size(), most);
    // The first two items on the ground, 100 and 101, are taken in ground order.
    EXPECT_EQ(group.items[most - 2].descriptor.baseId, 100u);
    EXPECT_EQ(group.items[most - 1].descriptor.baseId, 101u);
    ASSERT_EQ(level->data.groundItems.size(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(level->data.groundItems[i].item.descriptor.baseId, 102u + i);
        EXPECT_EQ(level->data.groundItems[i].cell, (drav::IntVector2{2, 3}));
    }
    std::ostringstream state;
    // Writing the state must not throw, because the group's items stay within kMaxLevelGroupItems.
    EXPECT_NO_THROW(drav::writeLevel(state, *level, drav::LevelFileForm::State, "the test level"));
}

}  // namespace
