/*
 * Tests of startNewGame, which resets the global party, the party's cell and the current level id,
 * and builds a new world only when passed true. The tests read its effects straight off
 * process-wide state (getParty, partyCell, currentLevelId, the message log and the string table),
 * so each one sets what it relies on first, and the test that installs a string table removes it
 * again. std::srand fixes the random draws wherever stats or handedness are checked. The fixture
 * test then enters the start level with a script that re-enters it, to count the level changes
 * charged to the action that began the game.
 */
#include "app/NewGame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "bindings/LevelBindings.h"
#include "core/CoreIds.h"
#include "core/GameFlags.h"
#include "core/MessageLog.h"
#include "core/StringTable.h"
#include "rpg/Party.h"
#include "script/LuaState.h"
#include "script/ScriptHost.h"
#include "world/LevelChange.h"
#include "world/LevelChangeTestSupport.h"
#include "world/World.h"

namespace drav {
namespace {

TEST(NewGameTest, FreshPartyStandsOnTheStartCellWithFedPartyCharacters) {
    // A fixed seed makes the rolled money, food and handedness repeat from run to run.
    std::srand(7);
    // Values no new game would give, so the checks below show that startNewGame overwrote them
    // rather than left them.
    getParty().money = 123456;
    partyCell = {3, 4};
    currentLevelId = 9;
    startNewGame(false);

    PartyData& party = getParty();
    EXPECT_NE(party.money, 123456);
    ASSERT_EQ(party.questData.count(kNewGameClearedFlag), 1u);
    EXPECT_EQ(party.flag(kNewGameClearedFlag), 0);
    EXPECT_EQ(partyCell.x, 36);
    EXPECT_EQ(partyCell.y, 27);
    EXPECT_EQ(currentLevelId, 1);
    // Passing false leaves no world at all, not an empty one.
    EXPECT_FALSE(hasWorld());
    for (int slot = 0; slot < party.membersEnd(); ++slot) {
        const Character& c = party.member(slot);
        EXPECT_EQ(c.flags, kCharacterIsPartyMember);
        EXPECT_GE(c.food, 144.0);
        EXPECT_LE(c.food, 191.0);
        // Food starts full: each member's current food equals the rolled maximum, inside 144 to
        // 191.
        EXPECT_EQ(c.food, c.maxFood);
        EXPECT_TRUE(c.skills[15] == 0 || c.skills[15] == 1 || c.skills[15] == 2);
    }
}

// The first message that waits for a key is followed by the hint on how to read on;
// no later one is, and a plain message never calls it up.
TEST(NewGameTest, ANewPartyHearsTheHintOnceAfterTheFirstWaitingMessage) {
    setStringTable(std::make_unique<StringTable>(R"([{"Id": "HINT_FIRST_WAIT_HLNmIkhC", "Text": {"en": "The hint."}}])",
                                                 "test strings"));
    ASSERT_STREQ(getStringTable().get(kOneTimeHintText), "The hint.");
    startNewGame(false);
    MessageLog& log = MessageLog::instance();
    // startNewGame may log messages of its own, so the log is emptied to leave only the three
    // added here.
    log.clear();
    log.add("plain", false, false);
    log.add("waits", false, true);
    log.add("waits again", false, true);
    // Four entries are the three added plus the one hint, placed straight after "waits".
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log.messages()[1].text, "waits");
    EXPECT_EQ(log.messages()[2].text, "The hint.");
    EXPECT_FALSE(log.messages()[2].waitForKey);
    EXPECT_EQ(log.messages()[3].text, "waits again");
    log.clear();
    // The table is global, so it is taken down again to keep it from reaching later tests.
    setStringTable(nullptr);
}

TEST(NewGameTest, HandednessFollowsTheDrawShares) {
    std::srand(11);
    int counts[3] = {};
    for (int game = 0; game < 40; ++game) {
        startNewGame(false);
        for (int slot = 0; slot < getParty().membersEnd(); ++slot)
            ++counts[static_cast<int>(getParty().member(slot).skills[15])];
    }
    // 320 characters: right-handed near 80 %, left 17 %, both hands 3 %.
    EXPECT_GT(counts[0], 220);
    // With 320 draws the expected counts are about 256, 54 and 10, so these bounds leave wide room
    // for the seed.
    EXPECT_GT(counts[1], 25);
    EXPECT_GT(counts[2], 0);
    EXPECT_LT(counts[2], 30);
}

TEST(NewGameTest, OldWorldGoesAndANewOneIsMadeWhenAsked) {
    getWorld().createContainer().name = "left behind";
    // The world's old container is gone after a new game with true, so the world is rebuilt, not
    // kept.
    startNewGame(true);
    ASSERT_TRUE(hasWorld());
    EXPECT_TRUE(getWorld().containers.empty());
    startNewGame(false);
    EXPECT_FALSE(hasWorld());
}

// A start level whose script sends the party on to itself from every entry, counting
// the entries, until the bound of one action stops it.
class NewGameStartLevelTest : public levelchangetest::LevelWorld {
protected:
    void SetUp() override {
        LevelWorld::SetUp();
        addLevelFile("start.al3", *makeLevel(40, 30));
        addFile("Scripts/Levels/Onward.lua",
                "function onEnter(first, elapsed)\n"
                "  levSetCustomData(1, levGetCustomData(1) + 1)\n"
                "  levGotoLevel(levGetCurrentLevelId(), IntVector2.new(2, 2))\n"
                "end\n");
        // installLevelBindings replaces the Level family's registrar, so the old one is kept for
        // TearDown to put back.
        savedFamily_ = lua::familyRegistrar(lua::Family::Level);
        lua::installLevelBindings();
        // The start level is given the script above, so each entry bumps customData[1] and sends
        // the party to the same level again.
        install(levelEntry(kStartLevelId, "start.al3", R"(, "Script": "Onward.lua")"));
    }
    void TearDown() override {
        lua::setFamilyRegistrar(lua::Family::Level, savedFamily_);
        LevelWorld::TearDown();
    }
    lua::Registrar savedFamily_ = nullptr;
};

TEST_F(NewGameStartLevelTest, EnteringTheStartLevelLeavesTheActionThatBeganTheGameItsWholeBound) {
    ++playerActionSerial;  // the key that began the game
    startNewGame(false);
    enterStartLevel();
    ASSERT_EQ(currentLevelId, kStartLevelId);
    // Entering the start level is charged to no action, so the full bound remains for what
    // follows.
    EXPECT_EQ(levelChangesSinceLastAction(), 0);

    testing::internal::CaptureStderr();
    EXPECT_THROW(getWorld().runActions(), lua::Error) << "the chain was not stopped";
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(levelChangesSinceLastAction(), kMaxLevelChangesPerAction);
    // One entry from enterStartLevel plus kMaxLevelChangesPerAction changes gives
    // kMaxLevelChangesPerAction + 1 counts.
    EXPECT_EQ(level().data.customData[1], kMaxLevelChangesPerAction + 1) << "the entry, then every change of the bound";
}

}  // namespace
}  // namespace drav
