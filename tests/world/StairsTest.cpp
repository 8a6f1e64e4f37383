#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LevelChangeTestSupport.h"
#include "world/Stairs.h"

namespace {

using drav::IntVector2;
using levelchangetest::LevelWorld;

class StairsTest : public LevelWorld {
protected:
    // A follower (or another group) on a cell of the current level.
    static drav::CreatureGroup& addGroup(int slot, IntVector2 cell, int hostility = drav::kGroupFollower) {
        drav::CreatureGroup& g = level().data.groups[static_cast<std::size_t>(slot)];
        g.representativeType = 9;
        g.memberCount = 1;
        g.members[0] = 9;
        g.hostility = hostility;
        g.x = cell.x;
        g.y = cell.y;
        return g;
    }

    static std::vector<IntVector2> groupCells() {
        std::vector<IntVector2> cells;
        for (const auto& g : level().data.groups)
            if (g.used()) cells.push_back(g.cell());
        return cells;
    }

    // Enters a level as for the first time.
    void enter(int levelId, IntVector2 cell) {
        drav::getParty().levelVisits[levelId].visited = false;
        drav::changeLevel(levelId, false);
        drav::partyCell = cell;
    }

    void SetUp() override {
        LevelWorld::SetUp();
        drav::followingGroups.count = 0;
    }
};

TEST_F(StairsTest, StairsPlacementTakesTheLastStairsCellInRowOrder) {
    auto map = makeLevel(6, 6);
    map->setBlock({1, 1}, drav::kStairsUpBlock);
    map->setBlock({3, 2}, 81);  // stairs up by its tag
    map->setBlock({4, 4}, drav::kAscentMarkerBlock);
    map->setBlock({5, 0}, drav::kStairsDownBlock);
    addLevelFile("five.al3", *map);
    addLevelFile("plain.al3", *makeLevel(6, 6));
    install(levelEntry(5, "five.al3") + "," + levelEntry(6, "plain.al3"));

    struct Case {
        IntVector2 from;
        IntVector2 expected;
    };
    for (const Case c : {Case{{0, 5}, {3, 2}}, Case{{3, 2}, {1, 1}}}) {
        enter(5, c.from);
        drav::placeOnStairsUp();
        EXPECT_EQ(drav::partyCell, c.expected);
    }
    drav::placeOnStairsDown();
    EXPECT_EQ(drav::partyCell, (IntVector2{5, 0}));
    drav::placeOnAscentMarker();
    EXPECT_EQ(drav::partyCell, (IntVector2{4, 4}));

    enter(6, {2, 2});
    drav::placeOnStairsUp();
    drav::placeOnDescentMarker();
    EXPECT_EQ(drav::partyCell, (IntVector2{2, 2}));  // none on the level: the party stays
}

TEST_F(StairsTest, GoingDownLandsOnStairsUpOrOnTheAscentMarker) {
    auto upper = makeLevel(6, 6);
    upper->setBlock({1, 1}, drav::kStairsDownBlock);
    upper->setBlock({4, 1}, drav::kDescentMarkerBlock);
    auto lower = makeLevel(6, 6);
    lower->setBlock({2, 1}, drav::kAscentMarkerBlock);
    lower->setBlock({5, 5}, drav::kAscentMarkerBlock);
    lower->setBlock({1, 3}, drav::kStairsUpBlock);
    lower->setBlock({4, 4}, drav::kStairsUpBlock);
    addLevelFile("upper.al3", *upper);
    addLevelFile("lower.al3", *lower);
    // Level 5 has no "Down" link: its stairs lead to level 6.
    install(levelEntry(5, "upper.al3") + "," + levelEntry(6, "lower.al3"));

    struct Case {
        IntVector2 from;
        IntVector2 expected;
    };
    for (const Case c : {Case{{4, 1}, {2, 1}}, Case{{1, 1}, {4, 4}}}) {
        drav::getParty().levelVisits.clear();
        enter(5, c.from);
        drav::descendStairs();
        EXPECT_EQ(drav::currentLevelId, 6);
        EXPECT_EQ(drav::partyCell, c.expected);
    }
    // Placed on stairs, the level remembers the cell at once (the map shows it there).
    EXPECT_EQ(drav::getParty().savedPosition(6), (IntVector2{4, 4}));

    // Going up from level 6 (no "Up" link) leads to level 5's last stairs down.
    drav::ascendStairs();
    EXPECT_EQ(drav::currentLevelId, 5);
    EXPECT_EQ(drav::partyCell, (IntVector2{1, 1}));
    EXPECT_EQ(drav::getParty().savedPosition(5), (IntVector2{1, 1}));
}

TEST_F(StairsTest, LinksOfTheLevelTableAndFixedLinks) {
    auto withStairs = makeLevel(40, 30);
    withStairs->setBlock({7, 7}, drav::kStairsUpBlock);
    withStairs->setBlock({8, 8}, drav::kStairsDownBlock);
    addLevelFile("any.al3", *withStairs);
    install(levelEntry(1, "any.al3") + "," + levelEntry(39, "any.al3") + "," + levelEntry(35, "any.al3") + "," +
            levelEntry(5, "any.al3", R"(, "Down": {"Id": 35, "FindUpStairs": false}, "Up": {"Id": 39, "FindDownStairs": true})"));

    enter(5, {3, 3});
    drav::descendStairs();  // the link without placement: the party keeps its cell
    EXPECT_EQ(drav::currentLevelId, 35);
    EXPECT_EQ(drav::partyCell, (IntVector2{3, 3}));

    enter(5, {3, 3});
    drav::ascendStairs();  // with placement on the stairs down
    EXPECT_EQ(drav::currentLevelId, 39);
    EXPECT_EQ(drav::partyCell, (IntVector2{8, 8}));

    drav::ascendStairs();  // level 39 always leads up to (36, 11) of level 1
    EXPECT_EQ(drav::currentLevelId, 1);
    EXPECT_EQ(drav::partyCell, (IntVector2{36, 11}));

    drav::descendStairs();  // level 1 down: level 39, on its stairs up
    EXPECT_EQ(drav::currentLevelId, 39);
    EXPECT_EQ(drav::partyCell, (IntVector2{7, 7}));
}

TEST_F(StairsTest, FailedStairsLeaveThePartyAndItsFollowersWhereTheyWere) {
    addLevelFile("five.al3", *makeLevel(6, 6));
    install(levelEntry(5, "five.al3") + "," + levelEntry(6, "missing.al3"));
    enter(5, {2, 2});
    addGroup(7, {2, 3});
    EXPECT_THROW(drav::descendStairs(), drav::LevelChangeError);
    EXPECT_EQ(drav::currentLevelId, 5);
    EXPECT_EQ(drav::partyCell, (IntVector2{2, 2}));
    EXPECT_TRUE(level().data.groups[7].used());
}

// Every map edge leads where its exit says, onto the exit's cell.
TEST_F(StairsTest, ExitOffEachEdge) {
    addLevelFile("five.al3", *makeLevel(6, 6));
    addLevelFile("far.al3", *makeLevel(30, 30));
    std::string exits;
    for (const auto& [key, dir] : std::vector<std::pair<std::string, int>>{
             {"ExitTo_DownLeft", 1}, {"ExitTo_Down", 2}, {"ExitTo_DownRight", 3}, {"ExitTo_Left", 4},
             {"ExitTo_Right", 6}, {"ExitTo_UpLeft", 7}, {"ExitTo_Up", 8}, {"ExitTo_UpRight", 9}})
        exits += ", \"" + key + R"(": {"X": )" + std::to_string(dir) + R"(, "Y": )" + std::to_string(dir * 2) +
                 R"(, "Id": )" + std::to_string(20 + dir) + "}";
    std::string levels = levelEntry(5, "five.al3", exits);
    for (int dir = 1; dir <= 9; ++dir) levels += "," + levelEntry(20 + dir, "far.al3");
    install(levels);

    for (const int dir : {1, 2, 3, 4, 6, 7, 8, 9}) {
        SCOPED_TRACE(dir);
        enter(5, {0, 0});
        const int turnsBefore = drav::getWorld().turnsToPass;
        const drav::LevelExit* exit = drav::getLevelInfos().get(5).exitFor(dir);
        ASSERT_NE(exit, nullptr);
        drav::takeLevelExit(*exit);
        EXPECT_EQ(drav::currentLevelId, 20 + dir);
        EXPECT_EQ(drav::partyCell, (IntVector2{dir, dir * 2}));
        EXPECT_EQ(drav::getWorld().turnsToPass, turnsBefore + 1);
        EXPECT_TRUE(std::filesystem::exists(savePath("lvl5.g3")));
    }
}

TEST_F(StairsTest, FollowersNextToThePartyComeAlongAndStandAroundIt) {
    addLevelFile("five.al3", *makeLevel(10, 10));
    auto target = makeLevel(10, 10);
    target->setBlock({5, 3}, 70);  // a wall north of the arrival cell
    addLevelFile("six.al3", *target);
    install(levelEntry(5, "five.al3") + "," + levelEntry(6, "six.al3") + "," + levelEntry(0, "five.al3"));

    enter(5, {4, 4});
    addGroup(0, {5, 5});                      // a follower next to the party
    addGroup(1, {8, 8});                      // a follower too far away
    addGroup(2, {3, 4}, drav::kGroupHunter);  // next to it, but hostile
    addGroup(3, {4, 3}, drav::kGroupTalkingFollower);
    const drav::LevelExit exit{5, 4, 6};
    drav::takeLevelExit(exit);
    EXPECT_EQ(drav::followingGroups.count, 2);
    // North is a wall: the first follower takes north-east, the second east.
    EXPECT_EQ(groupCells(), (std::vector<IntVector2>{{6, 3}, {6, 4}}));

    // On the overland map every follower comes along, wherever it stands.
    drav::getParty().levelVisits.clear();
    enter(0, {1, 1});
    addGroup(0, {9, 9});
    addGroup(1, {5, 0});
    addGroup(2, {0, 9}, drav::kGroupStanding);
    drav::collectFollowingGroups();
    EXPECT_EQ(drav::followingGroups.count, 2);
    EXPECT_EQ(groupCells(), (std::vector<IntVector2>{{0, 9}}));
}

TEST_F(StairsTest, FollowersThatDoNotFitAreLost) {
    addLevelFile("open.al3", *makeLevel(10, 10));
    install(levelEntry(0, "open.al3") + "," + levelEntry(6, "open.al3"));
    enter(0, {4, 4});
    for (int i = 0; i < 12; ++i) addGroup(i, {i % 10, 9 - i / 10});
    drav::collectFollowingGroups();
    EXPECT_EQ(drav::followingGroups.count, 10);  // what the array holds; the rest stay
    EXPECT_EQ(groupCells().size(), 2u);

    drav::changeLevel(6, true);
    drav::partyCell = {4, 4};
    drav::placeFollowingGroups();
    EXPECT_EQ(groupCells().size(), 8u);  // the eight neighbours; two are lost
}

}  // namespace
