// What the party bumps into on the map, and the commands on a cell next to it:
// opening, closing, searching, picking up, looking, eating.
#include "world/PartyBump.h"

#include <gtest/gtest.h>

#include "PartyStepSupport.h"
#include "core/TextUtil.h"
#include "rpg/ItemType.h"
#include "world/WorldEvent.h"

using namespace drav;
using steptest::StepTest;

namespace {

// Fixture for bumps and cell commands. Groups are placed straight into free slots of the level.
class BumpTest : public StepTest {
protected:
    // A group of `members` of a creature type on a cell.
    static CreatureGroup& addGroup(IntVector2 cell, std::int32_t hostility, std::int32_t type = 5,
                                   int members = 1) {
        // The level must still have a free group slot.
        CreatureGroup* g = level().freeGroupSlot();
        EXPECT_NE(g, nullptr);
        for (int i = 0; i < members; ++i) g->addMember(type);
        g->representativeType = type;
        g->hostility = hostility;
        g->x = cell.x;
        g->y = cell.y;
        // Every group gets the same name, which the in-the-way message below quotes.
        g->setName("Brann the smith");
        return *g;
    }
};

struct GroupCase {
    std::int32_t hostility;
    bool sleeping;
    std::int32_t walk, test;  // results of a real bump and of the test mode
    // Whether a real bump swaps the party and the group.
    bool swaps;
};

TEST_F(BumpTest, GroupsOnTheCell) {
    // Awake groups always stop a real bump. Only the two follower kinds pass the test mode and
    // swap places. Sleeping groups stop neither.
    const GroupCase cases[] = {
        {kGroupWandering, false, 1, 1, false}, {kGroupStanding, false, 1, 1, false},
        {kGroupHunter, false, 1, 1, false},    {kGroupAmbusher, false, 1, 1, false},
        {kGroupFollower, false, 1, 0, true},   {kGroupTalkingFollower, false, 1, 0, true},
        {kGroupHunter, true, 0, 0, false},     {kGroupWandering, true, 0, 0, false},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "hostility " << c.hostility << (c.sleeping ? " asleep" : ""));
        // Clears the previous case's group so that each case meets only its own.
        for (CreatureGroup& g : level().data.groups) g.representativeType = 0;
        // Put back on (4, 4) because a swap in the previous case moved the party.
        getParty().setPartyPosition({4, 4});
        flushMessageBuffer();
        CreatureGroup& g = addGroup({5, 4}, c.hostility);
        g.sleeping = c.sleeping;

        // The test mode neither moves anyone nor speaks.
        EXPECT_EQ(onPartyBump(5, 4, kBumpTest, false), c.test);
        EXPECT_EQ(partyCell, (IntVector2{4, 4}));
        EXPECT_EQ(flushMessageBuffer(), "");
        EXPECT_EQ(onPartyBump(5, 4, kBumpTest, true), 0);  // groups left out

        EXPECT_EQ(onPartyBump(5, 4, kBumpWalk, false), c.walk);
        if (c.swaps) {
            EXPECT_EQ(partyCell, (IntVector2{5, 4}));
            EXPECT_EQ(g.cell(), (IntVector2{4, 4}));
        } else {
            EXPECT_EQ(partyCell, (IntVector2{4, 4}));
            EXPECT_EQ(g.cell(), (IntVector2{5, 4}));
        }
    }
}

TEST_F(BumpTest, FriendlyGroupsSayTheyAreInTheWay) {
    addGroup({5, 4}, kGroupStanding);
    onPartyBump(5, 4, kBumpWalk, false);
    // A group of one is named in the message.
    EXPECT_EQ(flushMessageBuffer(), formatString(text(kPersonInTheWayText), "Brann the smith") + " ");
    // A group of three gets the plain group text instead.
    addGroup({3, 4}, kGroupWandering, 5, 3);
    onPartyBump(3, 4, kBumpWalk, false);
    EXPECT_EQ(flushMessageBuffer(), text(kGroupInTheWayText) + " ");
}

TEST_F(BumpTest, AMimicAlwaysStopsAndAttacksOnARealBump) {
    // Standing and asleep, yet still a mimic.
    CreatureGroup& mimic = addGroup({5, 4}, kGroupStanding, kMimicCreatureType);
    mimic.sleeping = true;
    // Emptied first, so the check at the end proves that the real bump queued an event.
    WorldEventQueue::instance().clear();
    // Unlike other groups, the mimic stops the party even when groups are left out.
    EXPECT_EQ(onPartyBump(5, 4, kBumpTest, true), 1);
    EXPECT_TRUE(logTexts().empty());
    EXPECT_EQ(onPartyBump(5, 4, kBumpWalk, true), 1);
    EXPECT_EQ(logTexts(), std::vector<std::string>{"Oh! That's a mimic!"});
    EXPECT_FALSE(WorldEventQueue::instance().empty());
}

TEST_F(BumpTest, WaterStopsThePartyOnlyOnOverlandAndCityLevels) {
    put(5, 4, kWaterBlock);
    // On a plain level water does not stop the party. A city level, or a large-scale one even in
    // test mode, does stop it.
    EXPECT_EQ(onPartyBump(5, 4, kBumpWalk, false), 0);
    info().isCity = true;
    EXPECT_EQ(onPartyBump(5, 4, kBumpWalk, false), 1);
    info().isCity = false;
    info().largeScale = true;
    EXPECT_EQ(onPartyBump(5, 4, kBumpTest, false), 1);
}

TEST_F(BumpTest, SignsShowTheirTagAndAlwaysStop) {
    put(5, 4, steptest::kSign);
    EXPECT_EQ(onPartyBump(5, 4, kBumpWalk, false), 1);
    EXPECT_EQ(flushMessageBuffer(), "") << "a sign without a tag says nothing";

    level().tags.push_back({{5, 4}, "Beware of the moor."});
    // The test mode stops at the sign without reading it.
    EXPECT_EQ(onPartyBump(5, 4, kBumpTest, false), 1);
    EXPECT_EQ(flushMessageBuffer(), "");
    EXPECT_EQ(onPartyBump(5, 4, kBumpWalk, false), 1);
    EXPECT_EQ(flushMessageBuffer(), "The sign says: Beware of the moor. ");

    // This tag text makes the sign report that nobody can read it, instead of showing the text.
    level().tags.front().text = "#UNREADABLE";
    onPartyBump(5, 4, kBumpWalk, false);
    EXPECT_EQ(flushMessageBuffer(), "No one in your party can read this text. ");
}

TEST_F(BumpTest, ADoorAsksAndAYesOpensIt) {
    put(5, 4, steptest::kClosedDoor);
    // The test mode stops without asking anything.
    EXPECT_EQ(onPartyBump(5, 4, kBumpTest, false), 1);
    EXPECT_TRUE(questions.empty());

    // A real step onto the door asks. Yes is the default, and the door stays shut until the answer
    // comes.
    EXPECT_EQ(onPartyStep(5, 4), 1);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text, "Do you want to open the door? (Y/n)");
    EXPECT_TRUE(questions[0].defaultYes);
    EXPECT_EQ(at(5, 4), steptest::kClosedDoor);

    questions[0].onYes();
    EXPECT_EQ(at(5, 4), steptest::kClosedDoor) << "the world opens it with its actions";
    const std::uint32_t before = getParty().time;
    getWorld().runActions();
    EXPECT_EQ(at(5, 4), steptest::kOpenDoor);
    EXPECT_EQ(flushMessageBuffer(), "Ayla opens the door. ");
    // One game turn is 6 time units.
    EXPECT_EQ(getParty().time, before + 6);  // one game turn
    // Once the door is open, the step passes, takes its seconds and moves the party.
    EXPECT_EQ(onPartyStep(5, 4) > 1, true);
    EXPECT_EQ(partyCell, (IntVector2{5, 4}));
}

TEST_F(BumpTest, OpeningByTheKindOfBlock) {
    struct Case {
        std::int32_t block, after;
        std::string said;
        std::int32_t turns;
    };
    // A locked door or chest still costs the turn spent trying. An empty cell costs none.
    const Case cases[] = {
        {steptest::kClosedDoor, steptest::kOpenDoor, "Ayla opens the door. ", 1},
        {steptest::kClosedChest, steptest::kOpenChest, "Ayla opens the chest. ", 1},
        {steptest::kLockedDoor, steptest::kLockedDoor, text(kDoorIsLockedText) + " ", 1},
        {steptest::kLockedChest, steptest::kLockedChest, text(kChestIsLockedText) + " ", 1},
        {steptest::kGrass, steptest::kGrass, "There's nothing to open there! ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        put(5, 4, c.block);
        getWorld().turnsToPass = 0;
        openAt(getParty().member(0), {5, 4});
        EXPECT_EQ(at(5, 4), c.after);
        EXPECT_EQ(flushMessageBuffer(), c.said);
        EXPECT_EQ(getWorld().turnsToPass, c.turns);
    }
}

TEST_F(BumpTest, AWallAsksTheScriptThenShowsItsText) {
    put(5, 4, steptest::kWall);
    // The test mode never shows the block text.
    EXPECT_EQ(onPartyBump(5, 4, kBumpTest, false), 1);
    EXPECT_EQ(flushMessageBuffer(), "");

    useScript(steptest::kBareScript);  // no "onPartyBumpedTo": the text
    EXPECT_EQ(onPartyBump(5, 4, kBumpWalk, false), 1);
    EXPECT_EQ(flushMessageBuffer(), "A solid wall. ");

    // The hook counts each bump in "bumped" and returns bumpAnswer. True silences the block text,
    // and false lets the text show again.
    useScript(steptest::kHookScript);
    setScriptValue("bumpAnswer", true);
    EXPECT_EQ(onPartyBump(5, 4, kBumpWalk, false), 1);
    EXPECT_EQ(flushMessageBuffer(), "");
    EXPECT_EQ(scriptValue("bumped").as<int>(), 1);
    setScriptValue("bumpAnswer", false);
    onPartyBump(5, 4, kBumpWalk, false);
    EXPECT_EQ(flushMessageBuffer(), "A solid wall. ");
}

TEST_F(BumpTest, ThePathTestIsTheBumpsTestMode) {
    installExplorationRules();
    addGroup({5, 4}, kGroupFollower);
    put(3, 4, steptest::kClosedDoor);
    // The path test asks the bump in test mode: a follower does not stop the party, a closed door
    // does, and no question is raised.
    EXPECT_FALSE(partyWouldBeStopped(level(), {5, 4}));
    EXPECT_TRUE(partyWouldBeStopped(level(), {3, 4}));
    EXPECT_TRUE(questions.empty());
    // Clears the stop test and the game-turn hook so that later tests do not run with them.
    setPartyStopTest(nullptr);
    World::setGameTurn(nullptr);
}

TEST_F(BumpTest, ClosingDoorsAndChests) {
    put(5, 4, steptest::kOpenDoor);
    put(3, 4, steptest::kOpenChest);
    getWorld().turnsToPass = 0;
    closeAt(5, 4);
    closeAt(3, 4);
    EXPECT_EQ(at(5, 4), steptest::kClosedDoor);
    EXPECT_EQ(at(3, 4), steptest::kClosedChest);
    EXPECT_EQ(flushMessageBuffer(), "Ayla closes the door. Ayla closes the chest. ");
    // One turn per close.
    EXPECT_EQ(getWorld().turnsToPass, 2);

    closeAt(4, 3);
    EXPECT_EQ(flushMessageBuffer(), text(kNothingToCloseText) + " ");
    put(5, 4, steptest::kOpenDoor);
    // A sleeping hostile group on the open door keeps it from closing.
    addGroup({5, 4}, kGroupHunter).sleeping = true;
    closeAt(5, 4);
    EXPECT_EQ(flushMessageBuffer(), "Something is on the way! ");
    // Still 2: the close with nothing to close and the blocked close both cost no turn.
    EXPECT_EQ(getWorld().turnsToPass, 2);
}

TEST_F(BumpTest, SearchingFindsSecretDoorsAndAsksTheScriptOnlyWhenItAnswers) {
    put(5, 4, steptest::kSecretDoor);
    getWorld().turnsToPass = 0;
    useScript(steptest::kBareScript);
    searchAt(5, 4);
    EXPECT_EQ(at(5, 4), steptest::kFoundDoor);
    EXPECT_EQ(flushMessageBuffer(), "Ayla found a secret door. ");
    searchAt(4, 3);
    EXPECT_EQ(flushMessageBuffer(), "You find nothing interesting there. ");
    // The empty search costs a turn as well.
    EXPECT_EQ(getWorld().turnsToPass, 2);

    // The hook's onSearch stores the searching slot and returns searchAnswer. True leaves the
    // secret door hidden.
    useScript(steptest::kHookScript);
    setScriptValue("searchAnswer", true);
    put(5, 4, steptest::kSecretDoor);
    searchAt(5, 4);
    EXPECT_EQ(at(5, 4), steptest::kSecretDoor);
    // 0 is slot 0, Ayla.
    EXPECT_EQ(scriptValue("searched").as<int>(), 0);
    EXPECT_EQ(getWorld().turnsToPass, 3);
}

TEST_F(BumpTest, PickingUpOneItemAndGold) {
    getWorld().turnsToPass = 0;
    // An empty cell costs no turn.
    pickUpItems(getParty().member(0), 4, 4);
    EXPECT_EQ(flushMessageBuffer(), "There are no items on the ground. ");

    drop("Torch", {4, 4});
    pickUpItems(getParty().member(0), 4, 4);
    EXPECT_EQ(flushMessageBuffer(), "Ayla picks up: " + Item("Torch").nameWithColorCoding() + " ");
    // The ground entry stays in the list but holds an empty item.
    EXPECT_TRUE(level().data.groundItems[0].item.empty());
    EXPECT_EQ(getWorld().turnsToPass, 1);
    bool carried = false;
    for (const Item& i : getParty().member(0).inventory.backpack) carried = carried || i.name() == std::string("Torch");
    EXPECT_TRUE(carried);

    // One item in a chest next to the party: a question first.
    put(5, 4, steptest::kOpenChest);
    drop("Rope", {5, 4});
    pickUpItems(getParty().member(0), 5, 4);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].text.find("Would you like to take it? (Y/n)"), std::string::npos);
    EXPECT_TRUE(questions[0].defaultYes);
    questions[0].onYes();
    // Taking the item after the yes costs the second turn.
    EXPECT_EQ(getWorld().turnsToPass, 2);
    pickUpItems(getParty().member(0), 5, 4);
    EXPECT_NE(flushMessageBuffer().find("You find nothing interesting there."), std::string::npos);
}

TEST_F(BumpTest, LookingListsTheItemsOrSaysNothing) {
    announceItemsAtParty();
    EXPECT_EQ(flushMessageBuffer(), text(kNothingOnTheGroundText) + " ");
    drop("Torch", {4, 4});
    drop("Rope", {4, 4});
    announceItemsAtParty();
    EXPECT_EQ(flushMessageBuffer(), text(kItemsHereIntroText) + Item("Torch").nameWithColorCoding() + ", " +
                                        Item("Rope").nameWithColorCoding() + ". ");
}

TEST(ItemListText, StopsWithPlusMoreOnceTheTextIsTooWide) {
    // The predicate accepts text of at most n characters.
    const auto fitsIn = [](std::size_t n) { return [n](const std::string& t) { return t.size() <= n; }; };
    const std::vector<std::string> names{"aa", "bb", "cc"};
    EXPECT_EQ(itemListText("Here: ", names, fitsIn(100)), "Here: aa, bb, cc.");
    // The name that makes the text too wide is still shown, and the list stops there.
    EXPECT_EQ(itemListText("Here: ", names, fitsIn(9)), "Here: aa, bb (plus more).");
    // Nothing fits in 0, so even the first name ends the list.
    EXPECT_EQ(itemListText("Here: ", names, fitsIn(0)), "Here: aa (plus more).");
    // Too wide only with the last name: nothing more to hint at.
    EXPECT_EQ(itemListText("Here: ", names, fitsIn(12)), "Here: aa, bb, cc.");
}

TEST_F(BumpTest, HostileGroupsInViewAndTheLeastExperiencedMember) {
    CreatureGroup& g = addGroup({6, 4}, kGroupStanding);
    level().data.visible[level().indexOf({6, 4})] = 1;
    // A standing group is not hostile, even when its cell is visible.
    EXPECT_FALSE(isHostileGroupInView());
    g.hostility = kGroupAmbusher;
    EXPECT_TRUE(isHostileGroupInView());
    // An ambusher counts only while its cell is visible.
    level().data.visible[level().indexOf({6, 4})] = 0;
    EXPECT_FALSE(isHostileGroupInView());

    PartyData& party = getParty();
    for (int slot = 0; slot < kPartySlotCount; ++slot) party.member(slot).experience = 1000 + slot;
    // Slots 3 and 6 tie at 5, and the earlier slot wins. Both are dead or absent in the fixture,
    // yet they are still picked.
    party.member(3).experience = 5;
    party.member(6).experience = 5;
    EXPECT_EQ(leastExperiencedMember(), &party.member(3));
    // Compared on the low 32 bits as signed numbers.
    party.member(5).experience = 0x1FFFFFFFFll;  // low half -1
    // 0x1FFFFFFFF has 0xFFFFFFFF as its low 32 bits, which is -1 as a signed number. That is below
    // 5, so slot 5 is now the least experienced.
    EXPECT_EQ(leastExperiencedMember(), &party.member(5));
}

}  // namespace
