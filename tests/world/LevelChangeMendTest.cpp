// A level change that would leave the party outside its new level or on a cell it
// cannot stand on puts it on the nearest free cell instead; saving refuses a game that
// loading would refuse and keeps the previous save. Made-up levels 1 and 35, joined by
// the fixed stairs links that keep the party's cell, with maps that do not match.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "LevelChangeTestSupport.h"
#include "bindings/LevelBindings.h"
#include "core/GameFlags.h"
#include "core/MessageLog.h"
#include "script/LuaState.h"
#include "script/ScriptHost.h"
#include "world/SaveGame.h"
#include "world/Stairs.h"
#include "world/WorldEvent.h"

namespace {

using drav::IntVector2;
using levelchangetest::LevelWorld;

class LevelChangeMendTest : public LevelWorld {
protected:
    static constexpr int kWall = 70;

    // A level of floor inside a ring of walls.
    static std::unique_ptr<drav::Level> walled(int w, int h) {
        auto level = makeLevel(w, h);
        for (int x = 0; x < w; ++x) level->setBlock({x, 0}, kWall), level->setBlock({x, h - 1}, kWall);
        for (int y = 0; y < h; ++y) level->setBlock({0, y}, kWall), level->setBlock({w - 1, y}, kWall);
        return level;
    }

    // Level 1, 30 x 40, its stairs up on (21, 34); level 35, 20 x 20, its stairs down on
    // (5, 5), where level 1 has a wall.
    void SetUp() override {
        LevelWorld::SetUp();
        auto big = walled(30, 40);
        big->setBlock({21, 34}, drav::kStairsUpBlock);
        big->setBlock({5, 5}, kWall);
        auto small = walled(20, 20);
        small->setBlock({5, 5}, drav::kStairsDownBlock);
        addLevelFile("big.al3", *big);
        addLevelFile("small.al3", *small);
        addFile("Scripts/Levels/Gate.lua",
                "function onEnterSomething(cell) levGotoLevel(35, IntVector2.new(cell.x, 60)) return true end\n"
                "function wander() levGotoLevel(35, IntVector2.new(3, 3)) levGotoLevel(1, IntVector2.new(4, 4))"
                " levGotoLevel(35, IntVector2.new(6, 7)) end");
        savedFamily_ = drav::lua::familyRegistrar(drav::lua::Family::Level);
        drav::lua::installLevelBindings();
        install(levelEntry(1, "big.al3", R"(, "Script": "Gate.lua")") + "," + levelEntry(35, "small.al3"));
    }
    void TearDown() override {
        drav::lua::setFamilyRegistrar(drav::lua::Family::Level, savedFamily_);
        LevelWorld::TearDown();
    }

    void startOn(int levelId, IntVector2 cell) {
        drav::changeLevel(levelId, false);
        drav::getParty().setPartyPosition(cell);
    }

    void expectOnFreeCell(int levelId, IntVector2 cell) {
        EXPECT_EQ(drav::currentLevelId, levelId);
        EXPECT_EQ(drav::partyCell, cell);
        ASSERT_TRUE(level().contains(drav::partyCell));
        EXPECT_FALSE(drav::partyWouldBeStopped(level(), drav::partyCell));
    }

    drav::lua::Registrar savedFamily_ = nullptr;
};

TEST_F(LevelChangeMendTest, ArrivalOutsideTheLevelGoesToTheNearestFreeCell) {
    startOn(1, {21, 34});
    testing::internal::CaptureStderr();
    drav::ascendStairs();
    const std::string said = testing::internal::GetCapturedStderr();
    // (21, 34) pulled into the level is the corner wall (19, 19); its free neighbour.
    expectOnFreeCell(35, {18, 18});
    EXPECT_NE(said.find("(21, 34), outside the level (20 x 20)"), std::string::npos) << said;
    EXPECT_NE(said.find("put on (18, 18)"), std::string::npos) << said;
}

TEST_F(LevelChangeMendTest, ArrivalOnAWallGoesToTheNearestFreeCell) {
    startOn(35, {5, 5});
    testing::internal::CaptureStderr();
    drav::descendStairs();
    const std::string said = testing::internal::GetCapturedStderr();
    expectOnFreeCell(1, {5, 4});  // the nearest: straight north of the wall
    EXPECT_NE(said.find("(5, 5), a cell it cannot stand on"), std::string::npos) << said;
}

TEST_F(LevelChangeMendTest, ArrivalOnAFreeCellIsLeftAlone) {
    startOn(1, {3, 3});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(drav::keepPartyOnFreeCell());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(drav::partyCell, (IntVector2{3, 3}));
}

TEST_F(LevelChangeMendTest, AScriptSendingThePartyOffTheMapIsMendedToo) {
    startOn(1, {8, 2});
    ASSERT_TRUE(level().script->callBoolWithPosition("onEnterSomething", drav::partyCell));
    EXPECT_EQ(drav::currentLevelId, 1) << "the change waits until the script has returned";
    testing::internal::CaptureStderr();
    drav::getWorld().runActions();
    testing::internal::GetCapturedStderr();
    expectOnFreeCell(35, {8, 18});
}

// Each request replaces the one still waiting: the party ends where the last sends it,
// and a script asking in a loop leaves one change behind, not one per call.
TEST_F(LevelChangeMendTest, TheLastOfSeveralLevelChangesAskedInOneCallIsTheOneMade) {
    startOn(1, {8, 2});
    level().script->call("wander");
    EXPECT_EQ(drav::getWorld().runtime->actions.size(), 1u);
    testing::internal::CaptureStderr();
    drav::getWorld().runActions();
    testing::internal::GetCapturedStderr();
    expectOnFreeCell(35, {6, 7});
    EXPECT_TRUE(drav::getWorld().runtime->actions.empty());
    // A request after the change was made is a new change.
    drav::lua::requestGoToLevel(1, {4, 4});
    drav::getWorld().runActions();
    expectOnFreeCell(1, {4, 4});
}

TEST_F(LevelChangeMendTest, SavingRefusesAPartyOutsideItsLevelAndKeepsThePreviousSave) {
    startOn(35, {3, 3});
    drav::getParty().time = 5000;
    std::string error;
    ASSERT_TRUE(drav::saveGame(&error)) << error;

    // A party outside its level, as a level change without the mend left it.
    drav::partyCell = {21, 34};
    drav::getParty().time = 9000;
    error.clear();
    EXPECT_FALSE(drav::saveGame(&error));
    EXPECT_NE(error.find("(21, 34), outside its level (20 x 20)"), std::string::npos) << error;
    EXPECT_NE(error.find("previous save is kept"), std::string::npos) << error;
    EXPECT_EQ(drav::reasonSaveWouldNotLoad(), error);

    ASSERT_TRUE(drav::loadGame(drav::getParty().saveSlot));
    EXPECT_EQ(drav::currentLevelId, 35);
    EXPECT_EQ(drav::partyCell, (IntVector2{3, 3}));
    EXPECT_EQ(drav::getParty().time, 5000u);
}

// Levels whose scripts send the party on from each entry. Level 40 enters itself again
// (it stops by itself after 300 entries, so that a game without the bound ends too);
// levels 41 and 42 send the party to each other until level 42 has been entered 30
// times more, 60 changes in all. Level 43 sends the party on only when asked, by
// either way a script has.
class LevelChangeChainTest : public LevelWorld {
protected:
    void SetUp() override {
        LevelWorld::SetUp();
        addLevelFile("room.al3", *makeLevel(10, 10));
        addFile("Scripts/Levels/Loop.lua",
                "function onEnter(first, elapsed)\n"
                "  local n = levGetCustomData(1) + 1 levSetCustomData(1, n)\n"
                "  if n < 300 then\n"
                "    levGotoLevel(40, levGetPartyPosition())\n"
                "  end\n"
                "end\n");
        addFile("Scripts/Levels/Pair.lua",
                "function onEnter(first, elapsed)\n"
                "  local n = levGetCustomData(1) + 1 levSetCustomData(1, n)\n"
                "  local here = levGetCurrentLevelId()\n"
                "  if here == 41 or n % 30 ~= 0 then levGotoLevel(here == 41 and 42 or 41, IntVector2.new(2, 2)) end\n"
                "end\n");
        addFile("Scripts/Levels/Leave.lua",
                "function walk() levGotoLevel(1, IntVector2.new(4, 4)) end\n"
                "function fall() levTeleportationToAnotherLevel(1, IntVector2.new(4, 4), 'You fall.') end\n");
        savedFamily_ = drav::lua::familyRegistrar(drav::lua::Family::Level);
        drav::lua::installLevelBindings();
        install(levelEntry(1, "room.al3") + "," + levelEntry(40, "room.al3", R"(, "Script": "Loop.lua")") + "," +
                levelEntry(41, "room.al3", R"(, "Script": "Pair.lua")") + "," +
                levelEntry(42, "room.al3", R"(, "Script": "Pair.lua")") + "," +
                levelEntry(43, "room.al3", R"(, "Script": "Leave.lua")"));
        drav::changeLevel(1, false);
        drav::getParty().setPartyPosition({3, 3});
    }
    void TearDown() override {
        drav::WorldEventQueue::instance().clear();
        drav::MessageLog::instance().clear();
        drav::lua::setFamilyRegistrar(drav::lua::Family::Level, savedFamily_);
        LevelWorld::TearDown();
    }

    // What one action of the player sets off when its step asks for a level change.
    static void act(std::int32_t levelId) {
        ++drav::playerActionSerial;
        drav::lua::requestGoToLevel(levelId, {2, 2});
        testing::internal::CaptureStderr();
        try {
            drav::getWorld().runActions();
        } catch (...) {
            testing::internal::GetCapturedStderr();
            throw;
        }
        testing::internal::GetCapturedStderr();
    }

    // The bytes of every file in the save folder, by name.
    std::map<std::string, std::string> saveFolder() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(saves_.path())) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            files[entry.path().filename().string()] = bytes.str();
        }
        return files;
    }

    drav::lua::Registrar savedFamily_ = nullptr;
};

TEST_F(LevelChangeChainTest, AChainThatNeverEndsIsStoppedAtTheBoundNamingItsScriptAndLeavesTheSaveWhole) {
    std::string error;
    ASSERT_TRUE(drav::saveGame(&error)) << error;
    std::map<std::string, std::string> saved;
    for (auto& [name, bytes] : saveFolder())
        if (name.rfind("Saved", 0) == 0 || name.rfind("Savegame", 0) == 0) saved[name] = bytes;
    ASSERT_FALSE(saved.empty());

    try {
        act(40);
        ADD_FAILURE() << "the chain ran to its own end";
    } catch (const drav::lua::Error& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("levGotoLevel"), std::string::npos) << error;
    EXPECT_NE(error.find("runaway"), std::string::npos) << error;
    EXPECT_NE(error.find("Loop.lua"), std::string::npos) << error;
    EXPECT_NE(error.find("line 4"), std::string::npos) << error;
    EXPECT_EQ(drav::levelChangesSinceLastAction(), drav::kMaxLevelChangesPerAction);
    EXPECT_EQ(level().data.customData[1], drav::kMaxLevelChangesPerAction) << "the change asked past the bound was made";
    EXPECT_TRUE(drav::getWorld().runtime->actions.empty());

    // The chain wrote its level's state again and again, but not over the save.
    const auto after = saveFolder();
    for (const auto& [name, bytes] : saved) {
        ASSERT_TRUE(after.count(name)) << name;
        EXPECT_EQ(after.at(name), bytes) << name;
    }
    ASSERT_TRUE(drav::loadGame(drav::getParty().saveSlot));
    EXPECT_EQ(drav::currentLevelId, 1);
    EXPECT_EQ(drav::partyCell, (IntVector2{3, 3}));
}

// The bound is generous and counts each action of the player afresh: two actions, each
// setting off a chain of 60 changes between two levels, are both carried out.
TEST_F(LevelChangeChainTest, ChainsOfAFewDozenChangesAreMadeForEachActionOfThePlayer) {
    act(41);
    EXPECT_EQ(drav::levelChangesSinceLastAction(), 60);
    EXPECT_EQ(drav::currentLevelId, 42);
    act(41);
    EXPECT_EQ(drav::levelChangesSinceLastAction(), 60);
    EXPECT_EQ(drav::currentLevelId, 42);
    EXPECT_EQ(level().data.customData[1], 60);
}

// Past the bound, a script's request to change level is refused before any of the
// change is made or queued, by either way of asking: no world action, no level-change
// event, no message; after the player's next action the same request is carried.
TEST_F(LevelChangeChainTest, PastTheBoundEitherWayOfChangingLevelIsRefusedBeforeAnythingIsQueued) {
    const struct {
        const char* call;
        std::string function;
        const char* line;
    } cases[] = {
        {"walk", "levGotoLevel", "line 1"},
        {"fall", "levTeleportationToAnotherLevel", "line 2"},
    };
    auto& events = drav::WorldEventQueue::instance();
    auto& messages = drav::MessageLog::instance();
    auto& actions = drav::getWorld().runtime->actions;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        events.clear();
        messages.clear();
        ++drav::playerActionSerial;
        for (int i = 0; i < drav::kMaxLevelChangesPerAction; ++i) drav::changeLevel(43, true);
        std::string error;
        try {
            level().script->call(c.call);
            ADD_FAILURE() << "the request past the bound was taken";
        } catch (const drav::lua::Error& e) {
            error = e.what();
        }
        EXPECT_NE(error.find(c.function + ": 100 level changes followed"), std::string::npos) << error;
        EXPECT_NE(error.find("runaway"), std::string::npos) << error;
        EXPECT_NE(error.find("Leave.lua"), std::string::npos) << error;
        EXPECT_NE(error.find(c.line), std::string::npos) << error;
        EXPECT_TRUE(actions.empty());
        EXPECT_EQ(events.size(), 0u);
        EXPECT_EQ(messages.size(), 0u);

        ++drav::playerActionSerial;
        level().script->call(c.call);
        EXPECT_EQ(actions.size() + events.size(), 1u);
        drav::getWorld().runActions();
    }
}

}  // namespace
