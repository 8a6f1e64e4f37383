// The party's step: leaving the level, step time, walk-over texts, position tags,
// item announcements and the level script's hooks.
#include "world/PartyStep.h"

#include <gtest/gtest.h>

#include "PartyStepSupport.h"
#include "rpg/DerivedStats.h"

using namespace drav;
using steptest::StepTest;

namespace {

// One exit case: the party's cell, the cell it steps to, and the direction the step must leave by
// on a 10 x 8 level.
struct ExitCase {
    IntVector2 party, target;
    int direction;
};

TEST(PartyStepExit, DirectionOfEachEdgeCornerAndInnerVoid) {
    // A 10 x 8 level.
    const ExitCase cases[] = {
        {{9, 3}, {10, 3}, 6},  {{0, 3}, {-1, 3}, 4},  {{4, 0}, {4, -1}, 8},  {{4, 7}, {4, 8}, 2},
        {{0, 0}, {-1, -1}, 7}, {{9, 0}, {10, -1}, 9}, {{0, 7}, {-1, 8}, 1},  {{9, 7}, {10, 8}, 3},
        // A diagonal step out over a side still leaves by that side.
        {{9, 3}, {10, 2}, 6},  {{4, 0}, {5, -1}, 8},
        // A void cell inside the map: the step's own offset.
        {{4, 4}, {5, 3}, 9},   {{4, 4}, {3, 4}, 4},   {{4, 4}, {4, 5}, 2},   {{4, 4}, {3, 5}, 1},
    };
    // By these cases, x past the right edge gives 6, x below zero gives 4, y below zero gives 8, y
    // past the bottom gives 2, and the corners give 7, 9, 1 and 3; the stream names the failing
    // step.
    for (const ExitCase& c : cases)
        EXPECT_EQ(exitDirectionForStep(c.party, c.target, 10, 8), c.direction)
            << c.party.x << "," << c.party.y << " -> " << c.target.x << "," << c.target.y;
}

TEST(PartyStepTime, SecondsFromRangeDrawAndMultiplier) {
    struct Case {
        std::int32_t min, max;
        double mul;
        std::int32_t draw, seconds;
    };
    // The draw picks min + draw % (max - min + 1): for 60-90 with draw 31 that is 60 + 31 % 31 =
    // 60. The product with the multiplier is then rounded half away from zero.
    const Case cases[] = {
        {5, 6, 1.0, 0, 5},  {5, 6, 1.0, 1, 6},  {5, 6, 1.0, 2, 5},      {12, 12, 1.0, 99, 12},
        {5, 5, 1.5, 0, 8},  // 7.5 rounds away from zero
        {5, 5, 0.5, 0, 3},  // 2.5 too
        {5, 5, 1.3, 0, 7},  // 6.5
        {60, 90, 1.0, 31, 60},
        {9, 4, 1.0, 12345, 9},  // a maximum below the minimum: the minimum, no modulo by zero or less
    };
    for (const Case& c : cases)
        EXPECT_EQ(stepSeconds(c.min, c.max, c.mul, c.draw), c.seconds) << c.min << "-" << c.max << " x" << c.mul;
}

TEST_F(StepTest, AStepMovesThePartyAndTakesTheLevelsSeconds) {
    // Twenty tries, so both values of the 5-6 draw are likely to come up; the party is put back on
    // (4,4) before each step.
    for (int i = 0; i < 20; ++i) {
        getParty().setPartyPosition({4, 4});
        const std::int32_t s = onPartyStep(5, 4);
        EXPECT_TRUE(s == 5 || s == 6) << s;
        EXPECT_EQ(partyCell, (IntVector2{5, 4}));
    }
    // Stepping east leaves the facing flag at 0; the step back west to (4,4) sets it to 1.
    EXPECT_EQ(getParty().flag(kPartyFacingFlag), 0);
    onPartyStep(4, 4);
    EXPECT_EQ(getParty().flag(kPartyFacingFlag), 1);
    // The field of view follows the party.
    EXPECT_NE(level().data.visible[level().indexOf({4, 4})], 0);

    // With the range pinned to 8, the slow cell's 1.5 multiplier is the only thing left to change
    // the result.
    put(4, 3, steptest::kSlow);
    info().minStepSeconds = info().maxStepSeconds = 8;
    EXPECT_EQ(onPartyStep(4, 3), 12);  // 8 x 1.5
}

TEST_F(StepTest, AStoppedStepKeepsThePartyButStillSetsItsFacingAndCostsATurn) {
    put(3, 4, steptest::kWall);
    // A step into a wall still costs one second and reports the wall's text, but the party does
    // not move.
    EXPECT_EQ(onPartyStep(3, 4), 1);
    EXPECT_EQ(partyCell, (IntVector2{4, 4}));
    EXPECT_EQ(getParty().flag(kPartyFacingFlag), 1);
    EXPECT_NE(flushMessageBuffer().find("A solid wall."), std::string::npos);
}

TEST_F(StepTest, LeavingTheLevelAsksAboutTheExitOfThatDirection) {
    auto exit = std::make_shared<LevelExit>();
    exit->levelId = 1;
    // The exits are indexed by direction minus one, so slot 5 holds the exit to the east (6).
    info().exits[6 - 1] = exit;
    getParty().setPartyPosition({9, 4});

    // Leaving asks a question with a default of no and returns 0 seconds; the party stays on (9,4)
    // until the question is answered.
    EXPECT_EQ(onPartyStep(10, 4), 0);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_FALSE(questions[0].defaultYes);
    EXPECT_EQ(questions[0].text, text(exit->confirmationText) + " (y/N)");
    EXPECT_EQ(partyCell, (IntVector2{9, 4}));

    // No exit on the other side: nothing happens at all.
    getParty().setPartyPosition({0, 4});
    // There is no exit to the west (4), so no question is queued and the count stays at one.
    EXPECT_EQ(onPartyStep(-1, 4), 0);
    EXPECT_EQ(questions.size(), 1u);
}

TEST_F(StepTest, TheVoidInsideTheMapLeavesByTheStepsDirection) {
    auto exit = std::make_shared<LevelExit>();
    // The void at (5,3) is one cell east and one north of the party on (4,4), which is direction
    // 9, the same as the matching exit case above.
    info().exits[9 - 1] = exit;
    put(5, 3, steptest::kVoid);
    EXPECT_EQ(onPartyStep(5, 3), 0);
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(partyCell, (IntVector2{4, 4}));
}

TEST_F(StepTest, TheLevelScriptMayHandleTheLevelBound) {
    useScript(steptest::kHookScript);
    auto exit = std::make_shared<LevelExit>();
    info().exits[4 - 1] = exit;
    getParty().setPartyPosition({0, 4});

    // The hook script's answer comes from boundAnswer. True makes it take the step itself (6
    // seconds, no question). False hands the step back to the usual exit question.
    setScriptValue("boundAnswer", true);
    EXPECT_EQ(onPartyStep(-1, 4), 6);
    EXPECT_TRUE(questions.empty());

    setScriptValue("boundAnswer", false);
    EXPECT_EQ(onPartyStep(-1, 4), 0);
    EXPECT_EQ(questions.size(), 1u);
}

TEST_F(StepTest, BlockHooksAreCalledWhenTheScriptHasThemAndSkippedWhenNot) {
    put(5, 4, steptest::kScripted);
    // No level script at all, then a script without the hooks: the step goes on.
    EXPECT_NO_THROW(onPartyStep(5, 4));
    useScript(steptest::kBareScript);
    getParty().setPartyPosition({4, 4});
    EXPECT_NO_THROW(onPartyStep(5, 4));
    EXPECT_EQ(partyCell, (IntVector2{5, 4}));
    EXPECT_NO_THROW(passGameTurn());

    useScript(steptest::kHookScript);
    getParty().setPartyPosition({4, 4});
    // With the hooks, the step reports the block's name and x, and passGameTurn then reports
    // standing on it and seeing it.
    onPartyStep(5, 4);
    EXPECT_EQ(scriptValue("walked").as<std::string>(), "altar");
    EXPECT_EQ(scriptValue("walkedX").as<int>(), 5);
    EXPECT_EQ(scriptValue("stepped").as<int>(), 1);
    passGameTurn();
    EXPECT_EQ(scriptValue("stayed").as<std::string>(), "altar");
    EXPECT_EQ(scriptValue("detected").as<int>(), 1);  // the altar is in sight
}

TEST_F(StepTest, WalkOverTextsFromTheLandmarkTableAndTheBlock) {
    put(5, 4, steptest::kMoss);
    onPartyStep(5, 4);
    // Each walk-over text is followed by a space in the buffer, so the expected strings end in ".
    // ".
    EXPECT_EQ(flushMessageBuffer(), "Soft moss. ");
    put(6, 4, kWaterBlock);
    onPartyStep(6, 4);
    EXPECT_EQ(flushMessageBuffer(), "Water. ");
    put(7, 4, 116);
    onPartyStep(7, 4);
    EXPECT_EQ(flushMessageBuffer(), "Beautiful flowers. ");
}

TEST_F(StepTest, PositionTagsRepeatHideOrShowOnce) {
    // Four tags share (5,4): a "#" script mark, a text ending in "+", and two plain texts.
    level().tags.push_back({{5, 4}, "#blockfriendly3"});
    level().tags.push_back({{5, 4}, "The wind howls.+"});
    level().tags.push_back({{5, 4}, "You feel watched."});
    level().tags.push_back({{5, 4}, "A second note."});

    // On the first step, the "+" text goes to the buffer, the first plain text goes to the log and
    // waits for a key, and that plain tag is removed.
    onPartyStep(5, 4);
    EXPECT_EQ(flushMessageBuffer(), "The wind howls.+ ");
    EXPECT_EQ(logTexts(), std::vector<std::string>{"You feel watched."});
    EXPECT_TRUE(MessageLog::instance().messages()[0].waitForKey);
    // The shown text is gone; the script mark and the repeating text stay.
    ASSERT_EQ(level().tags.size(), 3u);
    EXPECT_EQ(level().tags[0].text, "#blockfriendly3");

    MessageLog::instance().clear();
    getParty().setPartyPosition({4, 4});
    // Each later step shows the next plain text once. When none are left, only the repeating "+"
    // text is shown, and the "#" mark is never shown.
    onPartyStep(5, 4);
    EXPECT_EQ(flushMessageBuffer(), "The wind howls.+ ");
    EXPECT_EQ(logTexts(), std::vector<std::string>{"A second note."});

    MessageLog::instance().clear();
    getParty().setPartyPosition({4, 4});
    onPartyStep(5, 4);
    EXPECT_EQ(flushMessageBuffer(), "The wind howls.+ ");
    EXPECT_TRUE(logTexts().empty());
}

TEST_F(StepTest, GroundItemsAreAnnouncedByCountButNotInContainers) {
    const std::string names[6] = {"Dagger", "Torch", "Rope", "Apple", "Bread", "Cheese"};
    // Puts the party just west of the cell and empties the buffer first, so only the step's own
    // announcement is returned.
    const auto stepOnto = [this](IntVector2 cell) {
        getParty().setPartyPosition({cell.x - 1, cell.y});
        flushMessageBuffer();
        onPartyStep(cell.x, cell.y);
        return flushMessageBuffer();
    };
    EXPECT_EQ(stepOnto({5, 1}), "");

    drop(names[0], {5, 2});
    // One item uses the first of kItemsHereTexts with its coloured name; four items use the fourth
    // text with all four names.
    EXPECT_EQ(stepOnto({5, 2}), formatText(text(kItemsHereTexts[0]), {Item(names[0]).nameWithColorCoding()}) + " ");

    for (int i = 0; i < 4; ++i) drop(names[i], {5, 3});
    EXPECT_EQ(stepOnto({5, 3}),
              formatText(text(kItemsHereTexts[3]),
                         {Item(names[0]).nameWithColorCoding(), Item(names[1]).nameWithColorCoding(),
                          Item(names[2]).nameWithColorCoding(), Item(names[3]).nameWithColorCoding()}) +
                  " ");

    for (int i = 0; i < 6; ++i) drop(names[i], {5, 5});
    // Six items use the fifth text, which names none of them.
    EXPECT_EQ(stepOnto({5, 5}), text(kItemsHereTexts[4]) + " ");

    // An item inside an open chest is not announced at all.
    put(5, 6, steptest::kOpenChest);
    drop(names[0], {5, 6});
    EXPECT_EQ(stepOnto({5, 6}), "");
}

TEST_F(StepTest, OverlandStepsMeetAnAdjacentWanderingGroupWithoutTrouble) {
    info().largeScale = true;
    // The group stands diagonally next to the target cell (5,4) on a large-scale map.
    CreatureGroup* g = level().freeGroupSlot();
    ASSERT_NE(g, nullptr);
    g->addMember(5);
    g->representativeType = 5;
    g->x = 6;
    g->y = 5;
    // A group on the target cell does not stop the party on an overland map.
    for (int i = 0; i < 30; ++i) {
        getParty().setPartyPosition({4, 4});
        EXPECT_NE(onPartyStep(5, 4), 0);
        EXPECT_EQ(partyCell, (IntVector2{5, 4}));
    }
}

// --- the game turn --------------------------------------------------------

TEST_F(StepTest, SecretDoorsAreFoundAboveFourHundred) {
    put(5, 4, steptest::kSecretDoor);
    Character& ayla = getParty().member(0);
    const std::size_t door = level().indexOf({5, 4});

    const auto setSearching = [&ayla](std::int32_t target) { return setSkillValue(ayla, kSkillSearching, target); };

    level().data.visible[door] = 1;
    // Searching plus the next roll comes to exactly 400, which finds nothing. At 401 the door at
    // one cell's distance becomes the found door and is reported by name.
    ASSERT_TRUE(setSearching(400 - nextRoll()));
    passGameTurn();
    EXPECT_EQ(at(5, 4), steptest::kSecretDoor);

    ASSERT_TRUE(setSearching(401 - nextRoll()));
    passGameTurn();
    EXPECT_EQ(at(5, 4), steptest::kFoundDoor);
    EXPECT_EQ(flushMessageBuffer(), "Ayla detected a secret door! ");

    // A door out of sight or more than two cells away is never found.
    put(5, 4, steptest::kSecretDoor);
    // The door at (5,4) is out of sight, and the one at (7,4) is three cells away, so even a
    // searching value of 1000 finds neither.
    level().data.visible[door] = 0;
    put(7, 4, steptest::kSecretDoor);
    level().data.visible[level().indexOf({7, 4})] = 1;
    setSearching(1000);
    passGameTurn();
    EXPECT_EQ(at(5, 4), steptest::kSecretDoor);
    EXPECT_EQ(at(7, 4), steptest::kSecretDoor);
}

TEST_F(StepTest, ATurnPassesSixSecondsAndCityDoorsCloseOnlyFarAway) {
    auto big = std::make_unique<Level>(40, 40);
    // A fresh 40 x 40 grass level; recountBlocks runs after the cells are rewritten.
    getWorld().level = std::move(big);
    for (auto& c : level().cells) c.block = steptest::kGrass;
    level().recountBlocks();
    getParty().setPartyPosition({5, 5});
    // Squared distance 225 from the party at (5,5) keeps this door open, while the door at (30,30)
    // is far enough to close as kOpenDoor - 1.
    put(5, 20, steptest::kOpenDoor);   // 15 cells: squared 225, stays open
    put(30, 30, steptest::kOpenDoor);  // far away
    info().isCity = true;

    PartyData& party = getParty();
    party.time = 0;
    int closedAt = -1;
    for (int turn = 0; turn < 500; ++turn) {
        const std::uint32_t before = party.time;
        passGameTurn();
        EXPECT_EQ(party.time, before + 6);
        if (closedAt < 0 && at(30, 30) != steptest::kOpenDoor) closedAt = turn;
    }
    EXPECT_EQ(at(5, 20), steptest::kOpenDoor);
    EXPECT_EQ(at(30, 30), steptest::kOpenDoor - 1);
    // Doors only close on the turn that crosses a multiple of 300 seconds.
    ASSERT_GE(closedAt, 0);
    // The time after the closing turn is less than 6 past a multiple of 300; with 6 seconds a
    // turn, the first time this can happen is turn 49, at 300 seconds.
    EXPECT_EQ(((closedAt + 1) * 6) % 300 < 6, true) << closedAt;
}

TEST_F(StepTest, TheMessageBufferStaysBounded) {
    const std::string line(100, 'x');
    // 200 lines of 100 bytes is 20000 bytes, far past the 4096 limit the buffer must stay under.
    for (int i = 0; i < 200; ++i) showMessage(line);
    EXPECT_LT(messageBuffer().size(), 4096u);
    // A text that would not fit whole is cut, never mid-character.
    flushMessageBuffer();
    std::string accents;
    // Each character here is two bytes, 6000 bytes in all. An odd kept size would mean a character
    // was split.
    for (int i = 0; i < 3000; ++i) accents += "\xC3\xA9";  // é
    showMessage(accents);
    const std::string& kept = messageBuffer();
    EXPECT_LT(kept.size(), 4096u);
    EXPECT_EQ(kept.size() % 2, 0u) << "a character was cut";
}

}  // namespace
