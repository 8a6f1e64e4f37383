// Creatures that join a running battle take their turns like everyone else: one a
// round. A mage (Dexterity 20) and its foe (Dexterity 10) fight through the whole
// turn cycle in quick combat for ten rounds; during the mage's first turn a
// creature joins by a summon spell, by the afterlife of a dying enemy, or rises
// through Necromancy. Each fighter's turns are counted round by round.
//
// By the classic rule the first round runs the fighters by Dexterity (mage, then
// foe) and a newcomer joins at the back, behind the round marker: it first acts in
// round 1, and from then on every round runs it, the mage and the foe once each.
// Over rounds 0 to 9 that is 10 turns for the mage, 10 for the foe and 9 for the
// newcomer.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "battle/Battle.h"
#include "battle/BattleGridIds.h"
#include "battle/BattleStart.h"
#include "core/Crc32.h"
#include "rpg/CreatureType.h"
#include "rpg/NpcDatabase.h"
#include "spells/BattleSpells.h"
#include "spells/EffectQueueSupport.h"
#include "spells/SummonEffects.h"
#include "world/Level.h"

using namespace drav;

namespace {

class SummonTurnsTest : public effecttest::SpellBattleTest {
protected:
    void SetUp() override {
        SpellBattleTest::SetUp();
        CreatureDatabase::instance();
        installBattleSpellServices();
        installSummonEffects();
        mage = &member(0, "Mage", {10, 10});
        foe = &fighter("Foe", {30, 10});
        mage->character->attributes[2] = 20;
        foe->character->attributes[2] = 10;
        battle().quickCombat = true;
    }
    void TearDown() override {
        setSummonCreaturesService({});
        SpellBattleTest::TearDown();
    }

    // Runs the battle until round 10 begins, calling firstTurn during the mage's first
    // turn; every fighter passes its turns. Returns, per round from 0 to 9, each
    // fighter's turns.
    std::map<std::int32_t, std::map<std::int32_t, int>> tenRounds(const std::function<void()>& firstTurn) {
        std::map<std::int32_t, std::map<std::int32_t, int>> turns;
        bool called = false;
        decideWith([&](Fighter& f) {
            if (battle().round < 10) turns[battle().round][f.id] += 1;
            if (&f == mage && !called) {
                called = true;
                firstTurn();
            }
            f.turn.movesLeft = 0;
        });
        startTurnOrder();
        for (int i = 0; i < 20000 && battle().round < 10 && !battle().state.over; ++i) battle().update(0.05f);
        EXPECT_EQ(battle().round, 10) << "the battle did not run its ten rounds";
        return turns;
    }

    // The one fighter that was not there before, or null.
    Fighter* newcomer(const std::set<std::int32_t>& before) {
        Fighter* found = nullptr;
        for (const auto& [id, f] : battle().fighters)
            if (!before.count(id)) {
                EXPECT_EQ(found, nullptr) << "more than one newcomer";
                found = f.get();
            }
        return found;
    }
    std::set<std::int32_t> ids() {
        std::set<std::int32_t> out;
        for (const auto& [id, f] : battle().fighters) out.insert(id);
        return out;
    }

    // Round 0 runs the mage and the foe; rounds 1 to 9 each of the three once.
    void expectFairShares(const std::map<std::int32_t, std::map<std::int32_t, int>>& turns, const Fighter& joined) {
        std::map<std::int32_t, int> total;
        for (const auto& [round, counts] : turns)
            for (const auto& [id, n] : counts) total[id] += n;
        EXPECT_EQ(total[mage->id], 10);
        EXPECT_EQ(total[foe->id], 10);
        EXPECT_EQ(total[joined.id], 9);
        ASSERT_TRUE(turns.count(0));
        EXPECT_EQ(turns.at(0), (std::map<std::int32_t, int>{{mage->id, 1}, {foe->id, 1}}));
        for (std::int32_t round = 1; round < 10; ++round) {
            ASSERT_TRUE(turns.count(round)) << "round " << round;
            EXPECT_EQ(turns.at(round), (std::map<std::int32_t, int>{{mage->id, 1}, {foe->id, 1}, {joined.id, 1}}))
                << "round " << round;
        }
    }

    Fighter* mage = nullptr;
    Fighter* foe = nullptr;
};

TEST_F(SummonTurnsTest, ASummonedCreatureTakesOneTurnARound) {
    const std::set<std::int32_t> before = ids();
    const auto turns = tenRounds([&] { fx::summonEffect(crc32("Summon Nocym"), *mage, {12, 10}, 1); });
    Fighter* nocym = newcomer(before);
    ASSERT_NE(nocym, nullptr);
    EXPECT_EQ(nocym->side, kSideAlly);
    expectFairShares(turns, *nocym);
}

TEST_F(SummonTurnsTest, TheAfterlifeSummonTakesOneTurnARound) {
    // A third fighter, cursed with the afterlife, falls in the mage's first turn; it
    // would have acted between the mage and the foe (Dexterity 15).
    Fighter& cursed = fighter("Cursed", {20, 20});
    cursed.character->attributes[2] = 15;
    cursed.character->addEffect(gridid::kDiabolicAfterlifeEffect, 1, -1);
    const std::set<std::int32_t> before = ids();
    const auto turns = tenRounds([&] { cursed.die(); });
    Fighter* undead = newcomer(before);
    ASSERT_NE(undead, nullptr);
    EXPECT_EQ(undead->side, kSideEnemy);
    expectFairShares(turns, *undead);
}

TEST_F(SummonTurnsTest, RaisedDeadTakeOneTurnARoundAndStayOutOfTheGroup) {
    // An enemy necromancer raises a corpse in the mage's first turn (at level 30 it
    // rises all but surely).
    field().corpses.push_back({{20, 20}, 17});
    const std::set<std::int32_t> before = ids();
    const auto turns = tenRounds([&] { battle().castNecromancy(foe, 30); });
    Fighter* risen = newcomer(before);
    ASSERT_NE(risen, nullptr);
    EXPECT_EQ(risen->side, kSideEnemy);
    EXPECT_EQ(risen->creatureType, 17);
    expectFairShares(turns, *risen);

    // After the battle the necromancer goes back into its group, its risen dead do not.
    CreatureGroup group;
    foe->creatureType = 17;
    group.addMember(17);
    battle().group = &group;
    battle().gatherLoot();
    EXPECT_EQ(group.memberCount, 1);
    battle().group = nullptr;
}

}  // namespace
