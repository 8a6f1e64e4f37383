#include "battle/InitiativeScheduler.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/Battle.h"
#include "core/Config.h"
#include "rpg/Character.h"
#include "rpg/DerivedStats.h"

namespace {

using drav::Battle;
using drav::Fighter;
using drav::InitiativeScheduler;

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override { savedExperimental_ = drav::config().experimentalCombatMechanics; }
    void TearDown() override { drav::config().experimentalCombatMechanics = savedExperimental_; }

    void setExperimental(bool on) { drav::config().experimentalCombatMechanics = on; }

    // A fighter named for the test's order strings, added to the battle and, with an
    // initiative, to the scheduler.
    Fighter& fighter(const std::string& name, std::int32_t initiative) {
        auto c = std::make_unique<drav::Character>();
        c->name = name;
        auto f = std::make_unique<Fighter>();
        f->character = c.get();
        characters_.push_back(std::move(c));
        Fighter& added = battle_.addFighter(std::move(f));
        names_[added.id] = name;
        battle_.scheduler->addFighter(added.id, initiative);
        return added;
    }

    // Whose turns come in the next n picks; "R<n>" marks each round marker that ran
    // (seen through the battle's round counter). Each fighter ends its turn having
    // spent the delay the test gave it.
    std::string turns(int n, const std::map<std::string, std::int32_t>& spent = {}) {
        std::string out;
        for (int i = 0; i < n; ++i) {
            const std::int32_t roundBefore = battle_.round;
            Fighter* f = battle_.scheduler->next();
            if (battle_.round != roundBefore) out += "R" + std::to_string(battle_.round) + " ";
            if (!f) return out + "none";
            const std::string& name = names_[f->id];
            out += name + " ";
            const auto it = spent.find(name);
            f->turn.initiativeDelay = it == spent.end() ? 0 : it->second;
            battle_.scheduler->endTurn(*f);
        }
        return out;
    }

    Battle battle_;
    std::vector<std::unique_ptr<drav::Character>> characters_;
    std::map<std::int32_t, std::string> names_;
    bool savedExperimental_ = false;
};

TEST_F(SchedulerTest, ClassicInitiativeIsDexterityAndHasteAddsThree) {
    setExperimental(false);
    drav::Character c;
    Fighter f;
    f.character = &c;
    const std::int32_t calm = drav::fighterInitiative(f);
    EXPECT_EQ(calm, c.attribute(drav::kDexterity));
    c.addEffect(drav::kHasteEffect, 1, 60);
    EXPECT_EQ(drav::fighterInitiative(f), calm + 3);
}

TEST_F(SchedulerTest, ClassicRoundsFollowInitiativeOnceThenRepeatWithLaterFightersAtTheBack) {
    setExperimental(false);
    fighter("a", 10);
    fighter("b", 15);
    fighter("c", 10);  // ties with a: a was added first
    battle_.scheduler->start();
    EXPECT_EQ(turns(4), "b a c R1 b ");
    fighter("summon", 99);  // joins behind everyone whatever its initiative
    EXPECT_EQ(turns(5), "a c R2 b summon a ");
}

TEST_F(SchedulerTest, AFighterAddedTwiceKeepsOneEntryAndOneTurnARound) {
    setExperimental(false);
    fighter("a", 10);
    Fighter& b = fighter("b", 5);
    battle_.scheduler->start();
    EXPECT_EQ(turns(1), "a ");
    Fighter& s = fighter("s", 1);
    battle_.scheduler->addFighter(s);  // a second add, as a summon that is placed twice
    battle_.scheduler->addFighter(b.id, 50);
    EXPECT_EQ(turns(9), "b R1 a s b R2 a s b R3 a s ");
    EXPECT_EQ(battle_.scheduler->entries().size(), 4u);  // a, b, s and the round marker
}

TEST_F(SchedulerTest, ClassicModeSkipsAndDropsFightersThatLeftTheBattle) {
    setExperimental(false);
    fighter("a", 3);
    Fighter& b = fighter("b", 2);
    Fighter& c = fighter("c", 1);
    battle_.scheduler->start();
    b.character->deadOrAbsent = 1;
    battle_.fighters.erase(c.id);
    EXPECT_EQ(turns(3), "a R1 a R2 a ");
    ASSERT_EQ(battle_.scheduler->entries().size(), 2u);  // a and the round marker
}

TEST_F(SchedulerTest, ExperimentalTimeIsABudgetAndMarkersReturnEveryTenThousand) {
    setExperimental(true);
    fighter("q", 20);
    fighter("s", 10);
    battle_.scheduler->start();
    // q spends a quarter of what s spends: it acts four times for each turn of s,
    // and the round marker comes once per 10000 units.
    const std::string order = turns(15, {{"q", 2500}, {"s", 10000}});
    int q = 0, s = 0, rounds = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order.compare(i, 2, "q ") == 0) ++q;
        if (order.compare(i, 2, "s ") == 0) ++s;
        if (order[i] == 'R') ++rounds;
    }
    EXPECT_EQ(order.substr(0, 12), "q s R1 q q q");
    EXPECT_EQ(q, 4 * s) << order;
    EXPECT_EQ(rounds, s) << order;
    EXPECT_GT(battle_.scheduler->elapsedTime(), 0);
}

TEST_F(SchedulerTest, ExperimentalSpeedChangeTakesEffectAtTheNextTurn) {
    setExperimental(true);
    fighter("a", 10);
    fighter("b", 9);
    battle_.scheduler->start();
    EXPECT_EQ(turns(4, {{"a", 3000}, {"b", 3000}}), "a b R1 a b ");
    // a slows down while b keeps its pace: b now gets two turns for one of a.
    EXPECT_EQ(turns(5, {{"a", 6000}, {"b", 3000}}), "a b b R2 a b ");
}

TEST_F(SchedulerTest, PassTurnWaitsForTheNextOtherFighterButAtLeast2500) {
    setExperimental(true);
    Fighter& a = fighter("a", 10);
    fighter("b", 10);
    battle_.scheduler->start();
    ASSERT_EQ(battle_.scheduler->next(), &a);  // both at 0, a added first
    a.turn.initiativeDelay = 0;
    battle_.scheduler->passTurn(a);
    EXPECT_EQ(a.turn.initiativeDelay, 2500);  // 1 - 0 + 1 = 2 is raised to the minimum

    // Alone on the field the fighter passes by the minimum, without overflow.
    Battle alone;
    auto c = std::make_unique<drav::Character>();
    auto f = std::make_unique<Fighter>();
    f->character = c.get();
    Fighter& only = alone.addFighter(std::move(f));
    alone.scheduler->addFighter(only.id, 5);
    alone.scheduler->passTurn(only);
    EXPECT_EQ(only.turn.initiativeDelay, 2500);
}

TEST_F(SchedulerTest, ActNextComesBeforeEveryEntryIncludingTheRoundMarker) {
    for (const bool experimental : {false, true}) {
        SCOPED_TRACE(experimental);
        setExperimental(experimental);
        Battle battle;
        auto c = std::make_unique<drav::Character>();
        auto f = std::make_unique<Fighter>();
        f->character = c.get();
        Fighter& late = battle.addFighter(std::move(f));
        auto c2 = std::make_unique<drav::Character>();
        auto f2 = std::make_unique<Fighter>();
        f2->character = c2.get();
        Fighter& early = battle.addFighter(std::move(f2));
        battle.scheduler->addFighter(late.id, 1);
        battle.scheduler->addFighter(early.id, 50);
        battle.scheduler->start();
        EXPECT_EQ(battle.scheduler->next(), &early);
        early.turn.initiativeDelay = 20000;
        battle.scheduler->endTurn(early);
        EXPECT_TRUE(battle.scheduler->actNext(early.id));
        EXPECT_EQ(battle.scheduler->next(), &early);
        EXPECT_EQ(battle.round, 0);
        EXPECT_FALSE(battle.scheduler->actNext(12345));
    }
}

TEST_F(SchedulerTest, TimedCallbacksRunInTurnAndGoWhenTheyAnswerFalse) {
    setExperimental(false);
    int runs = 0;
    battle_.scheduler->addTimedCallback(15, [&] { return false; });  // goes on its first run
    fighter("a", 1);
    battle_.scheduler->addTimedCallback(15, [&] { return ++runs < 3; });
    battle_.scheduler->start();
    // Both callbacks act before a (initiative 15 against 1); the first vanishes inside
    // the same pick that returns a.
    EXPECT_EQ(turns(1), "a ");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(battle_.scheduler->entries().size(), 3u);
    turns(6);
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(battle_.scheduler->entries().size(), 2u);
}

TEST_F(SchedulerTest, NoPickableFighterGivesNullInsteadOfRunningMarkersForEver) {
    for (const bool experimental : {false, true}) {
        setExperimental(experimental);
        Battle battle;
        EXPECT_EQ(battle.scheduler->timeRange(false), std::make_pair(0, 0));
        EXPECT_EQ(battle.scheduler->next(), nullptr);
        int runs = 0;
        battle.scheduler->addTimedCallback(15, [&] { return ++runs < 1000000; });
        battle.scheduler->start();
        EXPECT_EQ(battle.scheduler->next(), nullptr);
        EXPECT_EQ(runs, 0);
        const auto range = battle.scheduler->timeRange(true);
        EXPECT_GT(range.first, range.second);  // none of the kind asked
    }
}

TEST(StepInitiativeDelay, QuicknessToDelay) {
    const std::pair<int, int> cases[] = {{100, 2500}, {50, 5000},  {49, 5102},  {25, 6756},
                                         {1, 10000},  {0, 10000},  {-48, 10000}, {-1000, 10000}};
    for (const auto& [q, delay] : cases) EXPECT_EQ(drav::stepInitiativeDelay(q), delay) << q;
}

}  // namespace
