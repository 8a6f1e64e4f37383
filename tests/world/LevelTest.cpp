// The level's own rules: groups entering cells, barriers, nearest free cells, the
// level script, ground items and group ids.
#include <gtest/gtest.h>

#include <cstdlib>

#include "script/ScriptEnvironment.h"
#include "script/ScriptHost.h"
#include "world/LevelTestSupport.h"
#include "world/World.h"

namespace {

using namespace drav;
using namespace drav::test;

class LevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        partyCell = {-50, -50};
        currentLevelId = 7;  // not a city, no special rules
    }
    void TearDown() override { setPartyStopTest(nullptr); }

    static CreatureGroup group(std::int32_t hostility, std::int32_t type = 12) {
        CreatureGroup g;
        g.hostility = hostility;
        g.representativeType = type;
        g.addMember(type);
        return g;
    }

    LevelWorld world;
};

TEST_F(LevelTest, GroupEntryRules) {
    auto level = walledLevel(10, 10);
    level->setBlock({3, 3}, kDoor);
    level->setBlock({4, 4}, kNoFriends);
    level->setBlock({6, 6}, kWater);
    CreatureGroup& sleeper = level->data.groups[5];
    sleeper = group(kGroupWandering);
    sleeper.x = 7;
    sleeper.y = 2;
    sleeper.sleeping = true;
    CreatureGroup& awake = level->data.groups[6];
    awake = group(kGroupWandering);
    awake.x = 8;
    awake.y = 2;
    partyCell = {2, 7};

    struct Case {
        const char* what;
        std::int32_t hostility;
        IntVector2 cell;
        bool enters;
    };
    const Case cases[] = {
        {"open floor", kGroupWandering, {5, 5}, true},
        {"outside the map", kGroupHunter, {10, 5}, false},
        {"wall", kGroupHunter, {0, 5}, false},
        {"door, friendly", kGroupWandering, {3, 3}, false},
        {"door, standing", kGroupStanding, {3, 3}, false},
        // A hunter may pass the door rule, but the door still blocks movement.
        {"door, hunter", kGroupHunter, {3, 3}, false},
        {"friend-barring block, friendly", kGroupWandering, {4, 4}, false},
        {"friend-barring block, hunter", kGroupHunter, {4, 4}, true},
        {"sleeping group's cell", kGroupHunter, {7, 2}, true},
        {"awake group's cell", kGroupHunter, {8, 2}, false},
        {"party's cell", kGroupHunter, {2, 7}, false},
        {"water blocks walking but not groups on it", kGroupHunter, {6, 6}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(level->canGroupEnter(group(c.hostility), c.cell), c.enters);
    }
    // A group with no members counts as immaterial: it may enter a wall.
    CreatureGroup ghost = group(kGroupHunter);
    ghost.memberCount = 0;
    EXPECT_TRUE(level->canGroupEnter(ghost, {0, 5}));
}

TEST_F(LevelTest, BlockFriendlyTagsMakeBarriers) {
    auto level = walledLevel(10, 10);
    level->tags = {{{2, 2}, "#blockfriendly"}, {{3, 3}, "#blockfriendly0"}, {{4, 4}, "#blockfriendly37"},
                   {{5, 5}, "#blockfriendlyX"}};
    applyBlockFriendlyTags(*level);
    EXPECT_EQ(level->barriersAt({2, 2}), nullptr);  // nothing after the mark: no barrier
    ASSERT_NE(level->barriersAt({5, 5}), nullptr);  // no digits: type 0, every friendly group
    EXPECT_EQ(level->barriersAt({5, 5})->at(0).creatureType, 0);

    EXPECT_FALSE(level->canGroupEnter(group(kGroupWandering, 12), {3, 3}));
    EXPECT_FALSE(level->canGroupEnter(group(kGroupWandering, 37), {4, 4}));
    EXPECT_TRUE(level->canGroupEnter(group(kGroupWandering, 12), {4, 4}));
    EXPECT_TRUE(level->canGroupEnter(group(kGroupHunter, 37), {4, 4}));
    EXPECT_EQ(level->barriersAt({-1, 4}), nullptr);
}

TEST_F(LevelTest, NearestFreeCell) {
    auto level = walledLevel(10, 10);
    // A free target is its own answer.
    EXPECT_EQ(level->findNearestFreeCell({5, 5}, 4), std::optional<IntVector2>(IntVector2(5, 5)));
    // The party's cell is not free: the first ring cell that reaches it wins, walked
    // from the ring's top-left corner.
    partyCell = {5, 5};
    EXPECT_EQ(level->findNearestFreeCell({5, 5}, 4), std::optional<IntVector2>(IntVector2(5, 4)));
    // A target walled in with nothing free within reach gives nothing.
    for (std::int32_t y = 3; y <= 7; ++y)
        for (std::int32_t x = 3; x <= 7; ++x)
            if (x != 5 || y != 5) level->setBlock({x, y}, kWall);
    EXPECT_EQ(level->findNearestFreeCell({5, 5}, 8), std::nullopt);
    // Cells beyond the walls cannot reach the target either; a huge distance ends
    // at the map's size, not after billions of rings.
    EXPECT_EQ(level->findNearestFreeCell({5, 5}, 2000000000), std::nullopt);
    // With a gap in the walls the nearest cell that reaches the target wins.
    level->setBlock({5, 4}, kFloor);
    EXPECT_EQ(level->findNearestFreeCell({5, 5}, 8), std::optional<IntVector2>(IntVector2(5, 4)));
}

TEST_F(LevelTest, PartyPathsUseTheInstalledStopTest) {
    auto level = walledLevel(10, 10);
    EXPECT_TRUE(level->findPartyPath({1, 1}, {8, 8}));
    setPartyStopTest([](Level&, IntVector2 c) { return c.x == 4; });
    EXPECT_FALSE(level->findPartyPath({1, 1}, {8, 8}));
}

TEST_F(LevelTest, NewGroupIdIsFourRandBytesHighestFirst) {
    std::srand(99);
    const std::uint32_t a = static_cast<std::uint32_t>(std::rand() % 256);
    const std::uint32_t b = static_cast<std::uint32_t>(std::rand() % 256);
    const std::uint32_t c = static_cast<std::uint32_t>(std::rand() % 256);
    const std::uint32_t d = static_cast<std::uint32_t>(std::rand() % 256);
    std::srand(99);
    const CreatureGroup g;
    EXPECT_EQ(g.id, (a << 24) | (b << 16) | (c << 8) | d);
    EXPECT_FALSE(g.used());
    EXPECT_EQ(g.memberCount, 0);
}

TEST_F(LevelTest, TagsAndGroupsByCell) {
    auto level = walledLevel(6, 6);
    level->tags = {{{1, 1}, "a"}, {{2, 2}, "b"}, {{1, 1}, "c"}};
    level->removeTagAt({1, 1});
    ASSERT_EQ(level->tags.size(), 2u);
    EXPECT_EQ(level->tagAt({1, 1})->text, "c");
    level->removeTagAt({4, 4});
    EXPECT_EQ(level->tags.size(), 2u);

    EXPECT_EQ(level->groupAt({2, 2}), nullptr);
    level->data.groups[9] = group(kGroupStanding);
    level->data.groups[9].x = 2;
    level->data.groups[9].y = 2;
    EXPECT_EQ(level->groupAt({2, 2}), &level->data.groups[9]);
}

class LevelScriptTest : public ::testing::Test {
protected:
    LevelWorld world{{{"Scripts/Levels/Probe.lua",
                       "added = {}\n"
                       "function onItemAdded(a, b) added[#added + 1] = a .. ',' .. b end\n"
                       "function pointerSet() return type(_LevelPointer) == 'userdata' end\n"}}};
};

TEST_F(LevelScriptTest, ScriptGetsTheLevelPointerAndAReplacedScriptIsGone) {
    const lua::StatePtr host = lua::newHost();
    Level level(4, 4);
    level.loadScript("Probe.lua", host);
    ASSERT_TRUE(level.script);
    EXPECT_EQ(level.scriptName, "Probe.lua");
    EXPECT_TRUE(level.script->call<bool>("pointerSet"));
    EXPECT_TRUE(level.script->hasFunction("onItemAdded"));
    level.loadScript("Missing.lua", host);  // a missing file: a script with nothing of its own
    ASSERT_TRUE(level.script);
    EXPECT_FALSE(level.script->hasFunction("onItemAdded"));
    EXPECT_THROW(level.loadScript("Probe.lua", nullptr), std::invalid_argument);
    EXPECT_FALSE(level.script);
}

}  // namespace
