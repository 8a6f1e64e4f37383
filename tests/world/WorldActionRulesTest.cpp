// The party's actions on a neighbouring cell as the exploration screen queues them:
// picking locks, keys, talking, opening, and crafting.
#include <gtest/gtest.h>

#include "PartyStepSupport.h"
#include "bindings/GameBindings.h"
#include "core/TextUtil.h"
#include "rpg/DerivedStats.h"
#include "rpg/ItemType.h"
#include "world/PartyBump.h"
#include "world/WorldActions.h"
#include "world/WorldEvent.h"

using namespace drav;
using steptest::StepTest;

namespace {

class ActionTest : public StepTest {
protected:
    // Slot 0 of the step fixture's party; the expected messages below format this member as
    // "Ayla", so they rely on that character being first.
    Character& ayla() { return getParty().member(0); }
    // Calls execute directly instead of pushing onto the world's action stack, so only this
    // action's effects reach the level, the log and turnsToPass. The action is destroyed when the
    // call returns.
    static void run(std::unique_ptr<WorldAction> action) { action->execute(); }
    static std::vector<std::string> logged() { return logTexts(); }
};

TEST_F(ActionTest, APickedLockNeedsMoreThanOneHundredFifty) {
    // Tests both sides of the threshold. Each pass puts the locked door back and zeroes
    // turnsToPass, so the 151 case does not see the door the 150 case left.
    for (const std::int32_t score : {150, 151}) {
        put(5, 4, steptest::kLockedDoor);
        getWorld().turnsToPass = 0;
        // Without lock picks the score is a quarter of the skill plus the roll.
        const std::int32_t roll = nextRoll();
        // The test relies on nextRoll being the roll the action will draw. The skill is then
        // chosen so that skill / 4 + roll equals score: with score 151 and a roll of 30, the skill
        // is 4 * 121 = 484, and 484 / 4 + 30 = 151.
        ASSERT_TRUE(setSkillValue(ayla(), kSkillLockpicks, 4 * (score - roll)));
        const std::int64_t xp = ayla().experience;
        // Read before the action runs, since the bonus depends on who is least experienced before
        // any experience is added.
        const std::int64_t bonus = leastExperiencedMember() == &ayla() ? 25 : 0;
        run(std::make_unique<PickLockWorldAction>(&ayla(), IntVector2{5, 4}));
        const bool picked = score > 150;
        // Only a score above 150 unlocks; the cell then holds kLockedDoor + 2, otherwise it is
        // unchanged.
        EXPECT_EQ(at(5, 4), picked ? steptest::kLockedDoor + 2 : steptest::kLockedDoor);
        // Each buffered message ends with one space, hence the trailing " ".
        EXPECT_EQ(flushMessageBuffer(), formatString(text(picked ? kLockPickedText : kLockPickFailedText), "Ayla") + " ");
        // A turn passes whether the pick succeeds or fails.
        EXPECT_EQ(getWorld().turnsToPass, 1);
        if (picked) {
            // 25 to 49, and 25 more for the least experienced member.
            EXPECT_GE(ayla().experience - xp, 25 + bonus);
            EXPECT_LT(ayla().experience - xp, 50 + bonus);
        }
    }
}

TEST_F(ActionTest, PickingWhatIsNotLockedSaysSo) {
    struct Case {
        std::int32_t block;
        std::uint32_t said;
        int turns;
    };
    // A closed door and a closed chest each get their own message and cost a turn; grass has no
    // lock, so it costs none. The cell is left as it was in every case.
    for (const Case& c : {Case{steptest::kClosedDoor, kDoorNotLockedText, 1},
                          Case{steptest::kClosedChest, kChestNotLockedText, 1},
                          Case{steptest::kGrass, kNoLockThereText, 0}}) {
        put(5, 4, c.block);
        getWorld().turnsToPass = 0;
        run(std::make_unique<PickLockWorldAction>(&ayla(), IntVector2{5, 4}));
        EXPECT_EQ(flushMessageBuffer(), text(c.said) + " ") << c.block;
        EXPECT_EQ(getWorld().turnsToPass, c.turns) << c.block;
        EXPECT_EQ(at(5, 4), c.block);
    }
}

TEST_F(ActionTest, TheBestLockPickCounts) {
    EXPECT_EQ(bestLockPickGoodness(ayla()), 0);
    // The best pick of the backpack counts; other things, however good, do not.
    Item plain("Lockpicks"), fine("Lockpicks"), other("Potion");
    fine.descriptor.bonus = 3;
    other.descriptor.bonus = 9;
    // The empty item and the potion, whose bonus 9 is higher than the fine pick's 3, must both be
    // skipped. With no picks at all the result is 0, as checked above.
    ayla().inventory.backpack = {plain, Item(), fine, other};
    EXPECT_EQ(bestLockPickGoodness(ayla()), fine.goodness());
    EXPECT_GT(fine.goodness(), plain.goodness());
}

TEST_F(ActionTest, LockPicksAddFiveTimesTheirGoodnessToTheScore) {
    Item picks("Lockpicks");
    picks.descriptor.bonus = 4;
    ayla().inventory.backpack.push_back(picks);
    const std::int32_t q = bestLockPickGoodness(ayla());
    // Guards the arithmetic below: with q = 0 the test would not show the picks adding anything.
    ASSERT_GT(q, 0);
    for (const std::int32_t score : {150, 151}) {
        put(5, 4, steptest::kLockedDoor);
        // A skill that alone would fall short by the picks' bonus.
        const std::int32_t roll = nextRoll();
        // The skill falls short by exactly the picks' share: with q = 2, a roll of 30 and score
        // 151, the skill is 4 * (151 - 30 - 10) = 444. Then 111 + 30 + 10 = 151, so the lock opens
        // only because of the picks.
        ASSERT_TRUE(setSkillValue(ayla(), kSkillLockpicks, 4 * (score - roll - 5 * q)));
        run(std::make_unique<PickLockWorldAction>(&ayla(), IntVector2{5, 4}));
        const bool picked = score > 150;
        EXPECT_EQ(at(5, 4), picked ? steptest::kLockedDoor + 2 : steptest::kLockedDoor) << "score " << score;
        EXPECT_EQ(flushMessageBuffer(), formatString(text(picked ? kLockPickedText : kLockPickFailedText), "Ayla") + " ");
    }
}

TEST_F(ActionTest, KeysOpenTheLocksTheirTagNames) {
    // The tag must start with '#'. The name is matched without regard to case, and the number must
    // be exact, so 70 does not match 7.
    EXPECT_TRUE(keyFitsLockTag("#LockTag7", 7));
    EXPECT_TRUE(keyFitsLockTag("#locktag7", 7));
    EXPECT_FALSE(keyFitsLockTag("#locktag7", 8));
    EXPECT_FALSE(keyFitsLockTag("#locktag70", 7));
    EXPECT_FALSE(keyFitsLockTag("locktag7", 7));

    Item key("Potion");
    key.tag = 7;
    put(5, 4, steptest::kLockedDoor);
    // The only tag here names lock 8, so the tag-7 key fails, yet the attempt still costs a turn.
    level().tags.push_back(PositionTag{{5, 4}, "#lockTAG8"});
    getWorld().turnsToPass = 0;
    run(std::make_unique<UseKeyWorldAction>(&ayla(), &key, IntVector2{5, 4}));
    EXPECT_EQ(at(5, 4), steptest::kLockedDoor);
    EXPECT_EQ(logged(), std::vector<std::string>{text(kKeyDoesNotFitText)});
    EXPECT_EQ(getWorld().turnsToPass, 1);

    MessageLog::instance().clear();
    // The tag for lock 8 is still there. The action finds the matching tag among all tags at the
    // cell, and the door opens.
    level().tags.push_back(PositionTag{{5, 4}, "#LockTag7"});
    run(std::make_unique<UseKeyWorldAction>(&ayla(), &key, IntVector2{5, 4}));
    EXPECT_EQ(at(5, 4), steptest::kLockedDoor + 2);
    EXPECT_EQ(logged(), std::vector<std::string>{text(kKeyUnlockedText)});
    EXPECT_EQ(getWorld().turnsToPass, 2);

    // No lock at all: no turn.
    MessageLog::instance().clear();
    // No lock at (3,4): the action logs a message but turnsToPass stays at 2.
    run(std::make_unique<UseKeyWorldAction>(&ayla(), &key, IntVector2{3, 4}));
    EXPECT_EQ(logged(), std::vector<std::string>{text(kNothingToUnlockText)});
    EXPECT_EQ(getWorld().turnsToPass, 2);
}

// A key that fits no tag goes to the level script: 2 takes the key, another answer
// keeps it, and 0 leaves the answer to the game.
TEST_F(ActionTest, TheLevelScriptDecidesAboutAKeyThatFitsNoTag) {
    // The script is handed the key, so its host needs the game's item type.
    lua::installGameBindings();
    // The destructor removes the bindings even when a failed ASSERT leaves the test body early.
    struct Uninstall {
        ~Uninstall() { lua::uninstallGameBindings(); }
    } uninstall;
    useScript(steptest::kHookScript);
    put(5, 4, steptest::kLockedDoor);
    struct Case {
        int answer;
        bool kept;
        std::vector<std::string> log;
    };
    // An answer of 2 empties the key and logs nothing; 1 keeps it silently; 0 keeps it and the
    // game logs that the key does not fit. The door stays locked in every case.
    for (const Case& c : {Case{2, false, {}}, Case{1, true, {}}, Case{0, true, {text(kKeyDoesNotFitText)}}}) {
        SCOPED_TRACE(c.answer);
        // A fresh key each pass, since the answer 2 empties it.
        Item key("Potion");
        key.tag = 7;
        MessageLog::instance().clear();
        // The hook script reads this global when it decides about the key.
        level().script->environment().set("keyAnswer", c.answer);
        run(std::make_unique<UseKeyWorldAction>(&ayla(), &key, IntVector2{5, 4}));
        EXPECT_EQ(key.empty(), !c.kept);
        EXPECT_EQ(logged(), c.log);
        EXPECT_EQ(at(5, 4), steptest::kLockedDoor);
    }
}

TEST_F(ActionTest, TalkingToASleeperFindsNobody) {
    CreatureGroup* g = level().freeGroupSlot();
    ASSERT_NE(g, nullptr);
    g->representativeType = 549;
    g->memberCount = 2;
    g->x = 5;
    g->y = 4;
    // A sleeping group at the cell counts as nobody there.
    g->sleeping = true;
    run(std::make_unique<TalkWorldAction>(&ayla(), IntVector2{5, 4}));
    EXPECT_EQ(logged(), std::vector<std::string>{text(kTalkNobodyThereText)});

    // Awake but without a conversation: the group does not answer; no turn passes.
    MessageLog::instance().clear();
    g->sleeping = false;
    getWorld().turnsToPass = 0;
    // Still two members awake, so the reply expected is kTalkNoAnswerManyText. No turn passes and
    // no conversation event is queued.
    run(std::make_unique<TalkWorldAction>(&ayla(), IntVector2{5, 4}));
    EXPECT_EQ(logged(), std::vector<std::string>{text(kTalkNoAnswerManyText)});
    EXPECT_EQ(getWorld().turnsToPass, 0);
    EXPECT_TRUE(WorldEventQueue::instance().empty());
}

TEST_F(ActionTest, OpeningShareTheWalkingRules) {
    put(5, 4, steptest::kClosedDoor);
    getWorld().turnsToPass = 0;
    // Opening and closing the door each cost one turn, hence 2 below.
    run(std::make_unique<OpenWorldAction>(&ayla(), IntVector2{5, 4}));
    EXPECT_EQ(at(5, 4), steptest::kOpenDoor);
    EXPECT_EQ(flushMessageBuffer(), "Ayla opens the door. ");
    run(std::make_unique<CloseWorldAction>(&ayla(), IntVector2{5, 4}));
    EXPECT_EQ(at(5, 4), steptest::kClosedDoor);
    EXPECT_EQ(getWorld().turnsToPass, 2);
    // A wall costs no turn.
    put(5, 4, steptest::kWall);
    // Opening a wall leaves turnsToPass at 2.
    run(std::make_unique<OpenWorldAction>(&ayla(), IntVector2{5, 4}));
    EXPECT_EQ(getWorld().turnsToPass, 2);
}

TEST_F(ActionTest, CraftingWithoutABlankStillTakesItsHour) {
    getWorld().turnsToPass = 0;
    // Even with no blank item to craft on, 60 turns pass.
    run(std::make_unique<PerformAlchemyWorldAction>(&ayla(), 1));
    EXPECT_EQ(getWorld().turnsToPass, 60);
}

TEST_F(ActionTest, CastingOutsideBattleCastsTheSpell) {
    // Light goes on the caster itself; a Prayer skill far above its hardness never fails.
    Character& caster = ayla();
    // A Prayer skill of 500 is far above the spell's hardness, so the cast cannot fail.
    ASSERT_TRUE(setSkillValue(caster, kSkillPrayer, 500));
    // Raises the mana so that mana() is at least the 4 that Light costs, as the ASSERT checks.
    caster.manaFraction = 65535;
    const std::int32_t mana = caster.mana();
    ASSERT_GE(mana, 4);
    getWorld().turnsToPass = 0;
    run(std::make_unique<CastSpellWorldAction>(&caster, crc32("Light"), 1, false));
    EXPECT_TRUE(caster.hasEffect(crc32("Light")));
    EXPECT_EQ(caster.mana(), mana - 4);
    EXPECT_EQ(getWorld().turnsToPass, 1);
}

}  // namespace
