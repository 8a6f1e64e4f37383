// The arena functions of conversation scripts.
#include <gtest/gtest.h>

#include "BindingsTestSupport.h"
#include "battle/Arena.h"
#include "battle/BattleStartIds.h"
#include "bindings/ArenaBindings.h"
#include "rpg/CreatureType.h"
#include "rpg/Party.h"
#include "world/WorldEvent.h"

namespace {

using bindingstest::BindingWorld;

// Gives each test the world's host with the arena functions bound, a cleared arena, and the
// creature table restored afterwards.
class ArenaBindingsTest : public BindingWorld {
protected:
    void SetUp() override {
        BindingWorld::SetUp();
        drav::CreatureDatabase::instance();
        savedTypes_ = drav::creatureTypes;
        // Clears any opponent left from before, so the first check below finds that nobody has
        // been generated yet.
        drav::Arena::reset();
        drav::lua::registerArenaBindings(host().get());
    }
    void TearDown() override {
        // The arena and the creature table are process-wide, so both are put back for later tests.
        drav::Arena::reset();
        drav::creatureTypes = savedTypes_;
        BindingWorld::TearDown();
    }
    drav::CreatureTypeTable savedTypes_;
};

TEST_F(ArenaBindingsTest, TheSameArgumentsMakeTheSameGladiator) {
    EXPECT_NE(errorOf("return arnGetGeneratedOpponentName()"), "");  // nobody made yet
    // Creature 354, seed 4242 and factor 1.5 are called twice; the name, level, skills and
    // right-hand weapon must match, so generation depends only on these arguments.
    const std::string first = eval("arnGenerateNextOpponent(354, 4242, 1.5) return arnGetGeneratedOpponentName()");
    const drav::Character made = *drav::Arena::generatedOpponent();
    const std::string again = eval("arnGenerateNextOpponent(354, 4242, 1.5) return arnGetGeneratedOpponentName()");
    EXPECT_EQ(again, first);
    EXPECT_NE(first.find(" the gladiator"), std::string::npos) << first;
    const drav::Character& now = *drav::Arena::generatedOpponent();
    EXPECT_EQ(now.level, made.level);
    EXPECT_EQ(now.skills, made.skills);
    EXPECT_TRUE(now.inventory.equipment[drav::kSlotRightHand].matches(made.inventory.equipment[drav::kSlotRightHand]));
    // Seeds of any size wrap to 32 bits.
    EXPECT_EQ(eval("arnGenerateNextOpponent(354, 4242 + 4294967296, 1.5) return arnGetGeneratedOpponentName()"),
              first);
    // A NaN factor, a factor of 1e300 and creature 0 must each raise a Lua error.
    for (const char* bad : {"arnGenerateNextOpponent(354, 1, 0/0)", "arnGenerateNextOpponent(354, 1, 1e300)",
                            "arnGenerateNextOpponent(0, 1, 1.0)"})
        EXPECT_NE(errorOf(bad), "") << bad;
}

TEST_F(ArenaBindingsTest, TheChallengeMarksTheActiveMemberAndQueuesTheArenaBattle) {
    drav::PartyData& party = drav::getParty();
    party.members->activeMember = 3;
    // Only slot 3 (the active member) gets the arena property at 1, one arena battle is queued,
    // and the stake is the fourth argument, 250.
    EXPECT_EQ(eval("return arnAttemptToFight(354, 120, 700, 250, 31)"), "0");
    for (int slot = 0; slot < drav::kPartySlotCount; ++slot)
        EXPECT_EQ(party.member(slot).propertyValue(drav::startid::kArenaMemberProperty), slot == 3 ? 1.0 : 0.0);
    ASSERT_EQ(drav::WorldEventQueue::instance().size(), 1u);
    const drav::WorldEvent e = drav::WorldEventQueue::instance().pop();
    EXPECT_EQ(e.kind, drav::kWorldEventBattle);
    EXPECT_TRUE(e.battle.arena);
    EXPECT_EQ(drav::Arena::state().stake, 250);
}

}  // namespace
