// The party's commands on a cell that roll dice: kicking, picking pockets, hunting;
// and eating.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "PartyStepSupport.h"
#include "core/Crc32.h"
#include "core/TextUtil.h"
#include "rpg/DerivedStats.h"
#include "world/PartyBump.h"

using namespace drav;
using steptest::StepTest;

namespace {

// Fixture for the dice-rolling commands. Slot 0 is the party's only living member, so every
// message names Ayla.
class CommandTest : public StepTest {
protected:
    Character& ayla() { return getParty().member(0); }
    // Plain substring test. An empty part always matches, because find returns 0 for it.
    static bool contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
};

TEST_F(CommandTest, KickingDoorsAndOtherThings) {
    // Reset so that the three kicks below can be counted: each one adds a turn, whatever its
    // outcome, giving 3 at the end.
    getWorld().turnsToPass = 0;
    put(5, 4, steptest::kClosedDoor);
    kickAt(5, 4);
    EXPECT_EQ(at(5, 4), steptest::kOpenDoor);
    EXPECT_EQ(flushMessageBuffer(), "Ayla kicks the door open. ");

    // Block 526 is a see-over block with no tag in the test table. A kick is expected to turn it
    // into block 553 with its own sound.
    put(5, 4, 526);
    kickAt(5, 4);
    EXPECT_EQ(at(5, 4), 553);
    EXPECT_EQ(flushMessageBuffer(), "Ayla kicks. Splatch! ");

    // (4, 3) is plain grass. The kick still costs its turn.
    kickAt(4, 3);
    EXPECT_EQ(flushMessageBuffer(), "Ayla kicks. No result. ");
    EXPECT_EQ(getWorld().turnsToPass, 3);
}

TEST_F(CommandTest, ALockedDoorGivesWayAboveOneHundredFifty) {
    put(5, 4, steptest::kLockedDoor);
    // Score: half the kicking skill (cut) plus the roll.
    const auto kickWith = [this](std::int32_t score) {
        // nextRoll copies the shared generator and does not draw from it, so the kick below rolls
        // this same number.
        const std::int32_t roll = nextRoll();
        // Half the skill, cut, plus the roll must equal the score. Example: score 150 and roll 37
        // give a skill of 226 or 227, and 113 + 37 = 150. The odd value covers skills where the
        // even one cannot be reached, since halving cuts both to the same number.
        ASSERT_TRUE(setSkillValue(ayla(), kSkillKicking, 2 * (score - roll)) ||
                    setSkillValue(ayla(), kSkillKicking, 2 * (score - roll) + 1));
        kickAt(5, 4);
    };
    // Exactly 150 is not above the threshold, so the door stays locked.
    kickWith(150);
    EXPECT_EQ(at(5, 4), steptest::kLockedDoor);
    EXPECT_EQ(flushMessageBuffer(), "The door resists. ");
    kickWith(151);
    // 39 + 2 is 41, the open door of the test table.
    EXPECT_EQ(at(5, 4), steptest::kLockedDoor + 2);
    EXPECT_EQ(flushMessageBuffer(), "Ayla kicks the door open. ");
}

TEST_F(CommandTest, AHardKickMayBreakWhatIsInAChest) {
    // A skill of 400 halves to 200, far above the threshold, so each round below is expected to
    // open the chest.
    ASSERT_TRUE(setSkillValue(ayla(), kSkillKicking, 400));
    bool broke = false;
    // Breakage is random. The loop tries up to 80 fresh chests and stops at the first break.
    for (int i = 0; i < 80 && !broke; ++i) {
        put(5, 4, steptest::kLockedChest);
        // Ground items are emptied each round so that the potion just dropped is the only thing in
        // the chest.
        for (GroundItem& g : level().data.groundItems) g.item.clear();
        drop("Potion", {5, 4});
        kickAt(5, 4);
        const std::string said = flushMessageBuffer();
        // 43 + 2 is 45, the open chest of the test table.
        EXPECT_EQ(at(5, 4), steptest::kLockedChest + 2) << said;
        EXPECT_TRUE(contains(said, "Ayla kicks the chest open.")) << said;
        if (contains(said, "It sounds like something broke inside the chest.")) {
            broke = true;
            // A potion shatters: it is gone.
            for (const GroundItem& g : level().data.groundItems) EXPECT_TRUE(g.item.empty());
        }
    }
    EXPECT_TRUE(broke);

    // A weak kick: the chest resists.
    const std::int32_t roll = nextRoll();
    // The same trick as kickWith above, aimed exactly at 150, so the chest resists.
    ASSERT_TRUE(setSkillValue(ayla(), kSkillKicking, 2 * (150 - roll)) ||
                setSkillValue(ayla(), kSkillKicking, 2 * (150 - roll) + 1));
    put(5, 4, steptest::kLockedChest);
    kickAt(5, 4);
    EXPECT_EQ(flushMessageBuffer(), "Ayla kicks the chest. The chest resists. ");
    EXPECT_EQ(at(5, 4), steptest::kLockedChest);
}

TEST_F(CommandTest, PickingAPocketRepeatsPerAttemptAndFindsGoldOncePerFortnight) {
    info().isCity = true;
    // A standing group of one creature of type 5 on (5, 4), next to the party on (4, 4).
    CreatureGroup* g = level().freeGroupSlot();
    g->addMember(5);
    g->representativeType = 5;
    g->hostility = kGroupStanding;
    g->x = 5;
    g->y = 4;

    // A master thief always succeeds: 420 - 100 = 320, 320^0.8 is above 100.
    ASSERT_TRUE(setSkillValue(ayla(), kSkillStealing, 420));
    // The skill above 100 is part of the attempt key. A different skill would count its attempts
    // under a different property.
    const std::int32_t s = ayla().skillValue(kSkillStealing) - 100;
    char key[128];
    // The key names the level, the group and the skill part. Its CRC-32 is the id of the character
    // property that counts the attempts.
    std::snprintf(key, sizeof key, "PickPocket_In_Level_%d_Target_%u_With_Skill_%d", currentLevelId, g->id, s);
    const std::uint32_t attemptKey = crc32OfString(key);

    const std::int32_t goldBefore = getParty().money;
    getWorld().turnsToPass = 0;
    pickPocket(5, 4);
    // The first attempt sets the counter to 1.
    EXPECT_EQ(ayla().getProperty(attemptKey), 1);
    const std::string first = flushMessageBuffer();
    ASSERT_TRUE(contains(first, "Ayla steals ")) << first;
    const std::int32_t gold = getParty().money - goldBefore;
    EXPECT_GE(gold, 1);
    EXPECT_LE(gold, 11);
    EXPECT_EQ(first, formatStringAndInt("%s steals %d gold pieces.", "Ayla", gold) + " ");
    // Each attempt costs one turn.
    EXPECT_EQ(getWorld().turnsToPass, 1);

    // The second attempt raises the counter to 2, but the pocket is already empty.
    pickPocket(5, 4);
    EXPECT_EQ(ayla().getProperty(attemptKey), 2);
    EXPECT_EQ(flushMessageBuffer(), "It seems that there is no gold in the pocket. ");

    // Two weeks later the pocket is full again; the same attempt number gives the same gold.
    getParty().time += 1209600;
    // 1209600 seconds is 14 days. Zeroing the counter makes the next attempt number 1 again, so it
    // must repeat the first gold and message exactly.
    ayla().setProperty(attemptKey, 0);
    pickPocket(5, 4);
    EXPECT_EQ(flushMessageBuffer(), first);

    // Outside a town a successful theft finds nothing.
    info().isCity = false;
    getParty().time += 1209600;
    pickPocket(5, 4);
    EXPECT_EQ(flushMessageBuffer(), "It seems that there is no gold in the pocket. ");

    // Nobody robs a hostile group, and it costs no time.
    g->hostility = kGroupHunter;
    getWorld().turnsToPass = 0;
    pickPocket(5, 4);
    EXPECT_EQ(flushMessageBuffer(), "");
    EXPECT_EQ(getWorld().turnsToPass, 0);
    // (3, 3) holds no group, so the nobody-to-rob text is shown.
    pickPocket(3, 3);
    EXPECT_EQ(flushMessageBuffer(), text(kNobodyToRobText) + " ");
}

TEST_F(CommandTest, ACaughtThiefAfterAnAttackAlarmChangesNothing) {
    // When the alarm is already 1, alertCitizens(1) leaves it alone. From 0, an argument of 1
    // gives 2 and an argument of 0 gives 1.
    getParty().levelVisits[currentLevelId].alarm = 1;
    alertCitizens(1);
    EXPECT_EQ(getParty().levelVisits[currentLevelId].alarm, 1);
    getParty().levelVisits[currentLevelId].alarm = 0;
    alertCitizens(1);
    EXPECT_EQ(getParty().levelVisits[currentLevelId].alarm, 2);
    alertCitizens(0);
    EXPECT_EQ(getParty().levelVisits[currentLevelId].alarm, 1);
}

TEST_F(CommandTest, HuntingThresholds) {
    // Level 0 is made large-scale to serve as wilderness. Its entry is copied first and restored
    // after the loop.
    currentLevelId = 0;
    LevelInfo& overland = getLevelInfos().get(0);
    const LevelInfo kept = overland;
    overland.largeScale = true;
    PartyData& party = getParty();
    // A fixed seed makes the hunt's generator reproducible here.
    party.seed = 0xC0FFEEu;

    struct Case {
        std::int32_t score;
        const char* meat;  // null: empty-handed
    };
    // Score bands: below 250 empty-handed, 250–299 rabbit, 300–339 boar, 340 and up bear. Each
    // edge is tested on both sides.
    const Case cases[] = {{249, nullptr}, {250, "Rabbit meat"}, {299, "Rabbit meat"},
                          {300, "Boar meat"}, {339, "Boar meat"}, {340, "Bear meat"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        // The hunt's own generator: first the time it takes, then the roll.
        std::mt19937 g(static_cast<std::uint32_t>(party.flag(kHuntCounterFlag)) ^ party.seed);
        const std::uint32_t minutesDraw = g() & 0x7FFFFFFFu;
        const std::int32_t roll = rollOpenEndedPercentWith(true, [&g] { return g() & 0x7FFFFFFFu; });
        // Chosen so that skill plus roll minus 20 equals the case's score.
        ASSERT_TRUE(setSkillValue(ayla(), kSkillHunting, c.score - roll + 20));
        getWorld().turnsToPass = 0;
        hunt();
        // The first draw sets the length: (draw % 1201 + 3000) seconds over 6 per turn. A draw
        // remainder of 0 gives 500 turns and 1200 gives 700.
        EXPECT_EQ(getWorld().turnsToPass, std::int32_t((minutesDraw % 1201 + 3000) / 6));
        const std::string said = flushMessageBuffer();
        if (c.meat) {
            EXPECT_EQ(said, formatStringTwoArgs(text(kHuntSuccessText), "Ayla", c.meat) + " ");
        }
        else
            EXPECT_EQ(said, formatString(text(kHuntEmptyHandedText), "Ayla") + " ");
    }
    overland = kept;

    // Not in the wilderness: no hunt and no time.
    currentLevelId = static_cast<std::int32_t>(steptest::kLevelId);
    getWorld().turnsToPass = 0;
    hunt();
    EXPECT_EQ(flushMessageBuffer(), text(kHuntNeedsWildernessText) + " ");
    EXPECT_EQ(getWorld().turnsToPass, 0);
}

TEST_F(CommandTest, EatingFeedsTheHungryOrSaysWhyNot) {
    Character& c = ayla();
    // A full food store: nobody is hungry and nobody eats.
    c.food = c.maxFood;
    EXPECT_TRUE(isNobodyHungry());
    eat();
    EXPECT_EQ(flushMessageBuffer(), "No one of your party feels like eating right now. ");

    // Half full counts as hungry, but the backpack holds nothing edible.
    c.food = c.maxFood * 0.5;
    EXPECT_FALSE(isNobodyHungry());
    EXPECT_EQ(findFood(), nullptr);
    eat();
    EXPECT_EQ(flushMessageBuffer(), text(kNoFoodText) + " ");

    // The torch comes first. findFood must pass over it to reach the bread.
    c.addItem(Item("Torch"));
    c.addItem(Item("Bread"));
    ASSERT_NE(findFood(), nullptr);
    EXPECT_EQ(std::string(findFood()->name()), "Bread");
    eat();
    // The meal is reported in the message log, not the message buffer.
    ASSERT_FALSE(logTexts().empty());
    EXPECT_TRUE(contains(logTexts().front(), "Ayla")) << logTexts().front();
    EXPECT_GT(c.food, c.maxFood * 0.5);
}

}  // namespace
