// Movement in battle: planned steps and their price, water, random walks, acting on
// a cell, guards, drowning, leaving the field, neighbours and the wake command.
#include <gtest/gtest.h>

#include <set>

#include "TurnTestSupport.h"
#include "battle/BattleEvents.h"
#include "battle/BattleTurnIds.h"
#include "battle/BattleVision.h"
#include "battle/InitiativeScheduler.h"
#include "core/Config.h"
#include "core/Random.h"
#include "rpg/DerivedStats.h"

namespace {

using drav::Fighter;
using drav::IntVector2;
namespace turnid = drav::turnid;

// Helpers in this fixture read back what the code under test leaves behind, the fighter's action
// queue and the battle's event list; fighter, member, setBlocks, battle and battle_ are inherited
// from turntest::TurnTest.
class BattleMovementTest : public turntest::TurnTest {
protected:
    // The cell of the newest queued move, or (-1, -1); the action is dropped.
    IntVector2 takeQueuedStep(Fighter& f) {
        // The popped action is consumed whatever its type, so a queued non-move action also gives
        // (-1, -1); callers treat a negative x as "no step queued".
        auto action = f.popAction();
        auto* move = dynamic_cast<drav::FighterMovesToBattleAction*>(action.get());
        return move ? move->target : IntVector2{-1, -1};
    }

    // The texts of the messages queued on the battle, oldest first.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        // Only message events are kept; every other event kind in the list is skipped.
        for (const auto& e : battle_->state.events)
            if (auto* m = dynamic_cast<const drav::MessageBattleEvent*>(e.get())) out.push_back(m->shownText());
        return out;
    }

    template <class E>
    int queued() const {
        int n = 0;
        // The match test is a bool that adds 0 or 1, so this counts events whose dynamic type is E
        // or derives from E.
        for (const auto& e : battle_->state.events) n += dynamic_cast<const E*>(e.get()) != nullptr;
        return n;
    }
};

// The wall column at x = 11, rows 9 to 11, blocks all three cells east of the orc, so the first
// step of the path must leave row 10, and one step costs one move (3 to 2).
TEST_F(BattleMovementTest, APlannedStepIsPaidAndQueuedAlongThePath) {
    Fighter& orc = fighter("Orc", {10, 10});
    setBlocks({{11, 9}, {11, 10}, {11, 11}}, gridtest::kWall);
    orc.turn.movesLeft = 3;
    ASSERT_TRUE(orc.planMove({14, 10}, true));
    EXPECT_EQ(orc.turn.movesLeft, 2);
    const IntVector2 step = takeQueuedStep(orc);
    EXPECT_EQ(std::abs(step.x - 10) <= 1 && std::abs(step.y - 10) == 1, true) << step.x << "," << step.y;
    // A single facing update is queued along with the single step.
    EXPECT_EQ(queued<drav::UpdateFighterFacingBattleEvent>(), 1);

    // A goal walled in all round cannot be reached: nothing is paid.
    setBlocks({{20, 19}, {21, 19}, {22, 19}, {20, 20}, {22, 20}, {20, 21}, {21, 21}, {22, 21}}, gridtest::kWall);
    // A failed plan returns false, leaves the moves untouched and queues no action.
    EXPECT_FALSE(orc.planMove({21, 20}, false));
    EXPECT_EQ(orc.turn.movesLeft, 2);
    EXPECT_EQ(orc.popAction(), nullptr);
}

// A step onto a cell a fighter holds is not taken, yet it is paid, by the player's
// fighter as by the computer's (moves, or the time of a step with the experimental
// mechanics); only the player is told why it stayed.
TEST_F(BattleMovementTest, AStepOntoAFighterIsPaidButNotTaken) {
    // config() is shared state, so the flag is saved here and restored below; otherwise the last
    // loop value would leak into later tests.
    const bool experimental = drav::config().experimentalCombatMechanics;
    Fighter& orc = fighter("Orc", {10, 10});
    Fighter& ann = member(0, "Ann", {11, 10});
    Fighter& bob = member(1, "Bob", {12, 10});
    // Setting aiControlled makes the orc the computer's fighter; Ann and Bob stay party members.
    orc.aiControlled = 1;
    const std::vector<std::string> told{"Ann cannot step there: the way is blocked."};
    // Two mechanics by two fighters gives four cases, each starting from 3 moves, no delay and an
    // empty event list.
    for (const bool exp : {false, true}) {
        drav::config().experimentalCombatMechanics = exp;
        for (Fighter* f : {&orc, &ann}) {
            SCOPED_TRACE(std::string(f->character->name) + (exp ? " experimental" : ""));
            f->turn.movesLeft = 3;
            f->turn.initiativeDelay = 0;
            battle().state.events.clear();
            // The orc aims at Ann's cell and Ann at Bob's; planMove still reports success although
            // no step is queued.
            ASSERT_TRUE(f->planMove(f == &orc ? ann.cell() : bob.cell(), false));
            EXPECT_EQ(f->popAction(), nullptr);
            // With experimental mechanics the blocked step empties the moves (3 to 0) and charges
            // its time as initiative delay instead; without them it costs one move (3 to 2).
            EXPECT_EQ(f->turn.movesLeft, exp ? 0 : 2);
            EXPECT_EQ(f->turn.initiativeDelay, exp ? drav::stepInitiativeDelay(f->character->quickness()) : 0);
            EXPECT_EQ(messages(), f == &orc ? std::vector<std::string>{} : told);
        }
    }
    drav::config().experimentalCombatMechanics = experimental;

    // The player's direction key on a friend's cell walks towards it: the step is paid
    // and not taken.
    ann.turn.movesLeft = 3;
    battle().state.events.clear();
    // Without the attack flag a friend's cell is walked towards and returns 0, the same result as
    // an empty cell in the table further down.
    EXPECT_EQ(ann.actTowardsCell(bob.cell(), true, false), 0);
    EXPECT_EQ(ann.turn.movesLeft, 2);
    EXPECT_EQ(ann.popAction(), nullptr);
    EXPECT_EQ(ann.cell(), (IntVector2{11, 10}));
    EXPECT_EQ(messages(), told);
}

// The player hears when a step took the last move, and when a wall is walked into.
TEST_F(BattleMovementTest, ThePlayerHearsWhyMovesRunOutOrAStepIsNotTaken) {
    Fighter& ann = member(0, "Ann", {10, 10});
    battle().activeFighter = &ann;
    setBlocks({{9, 10}}, gridtest::kWall);
    ann.turn.movesLeft = 2;
    // Walking into a wall returns 1 and costs no move.
    EXPECT_EQ(ann.actTowardsCell({9, 10}, true, false), 1);  // the wall
    EXPECT_EQ(ann.turn.movesLeft, 2);
    EXPECT_EQ(messages(), std::vector<std::string>{"Ann cannot step there: the way is blocked."});
    // Two moves give two steps: the first leaves 1 move and says nothing, the second leaves 0 and
    // adds the message.
    for (const std::int32_t y : {11, 12}) {
        battle().state.events.clear();
        EXPECT_EQ(ann.actTowardsCell({10, y}, true, false), 0);
        ann.popAction()->execute();
        EXPECT_EQ(ann.cell(), (IntVector2{10, y}));
        EXPECT_EQ(messages(), y == 12 ? std::vector<std::string>{"Ann has no moves left."} : std::vector<std::string>{});
    }
}

TEST_F(BattleMovementTest, WaterStepsMayCostTwoMoves) {
    struct Case {
        const char* what;
        IntVector2 from;
        bool swimmer;
        double low, high;  // share of steps that cost two moves
    };
    // Row 10 is water from x = 20 on; a swimming skill of 0 gives the full chance.
    const Case cases[] = {
        {"dry land", {10, 10}, false, 0.0, 0.0},
        {"land into water", {19, 10}, false, 0.4, 0.6},
        {"water to water", {21, 10}, false, 1.0, 1.0},
        {"a swimmer", {21, 10}, true, 0.0, 0.0},
    };
    // Row 10 becomes water for x = 20..29; passability is rebuilt afterwards so the path search
    // sees the new blocks.
    for (int x = 20; x < 30; ++x) field().setBlock({x, 10}, gridtest::kWater);
    field().updatePassability();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fighter& f = fighter("Walker", c.from);
        if (c.swimmer) f.character->addSpecialPower(drav::gridid::kPowerSwimming);
        int twice = 0;
        // A two-move step shows as movesLeft 10 to 8; for "land into water" the bounds 0.4 and 0.6
        // mean 160 to 240 of the 400 trials.
        const int trials = 400;
        for (int i = 0; i < trials; ++i) {
            f.turn.movesLeft = 10;
            ASSERT_TRUE(f.planMove({c.from.x + 1, 10}, false));
            twice += f.turn.movesLeft == 8;
            // The queued step is dropped unexecuted, so every trial starts again from c.from.
            f.popAction();
        }
        EXPECT_GE(twice, c.low * trials);
        EXPECT_LE(twice, c.high * trials);
        // Each case's walker is removed so the next case can place its own on the same cell.
        battle().fighters.erase(f.id);
    }
}

TEST_F(BattleMovementTest, AFighterWalksItsMovesAcrossTurnsAndAroundWalls) {
    Fighter& orc = fighter("Orc", {5, 10});
    member(0, "Ann", {50, 50});
    // quickCombat lets Ann's turns pass without input, so only the orc's decisions, set by
    // decideWith, drive the loop.
    battle().quickCombat = true;  // Ann's turns pass by themselves
    setBlocks({{8, 8}, {8, 9}, {8, 10}, {8, 11}, {8, 12}}, gridtest::kWall);
    decideWith([&](Fighter& f) {
        if (&f == &orc) f.moveTowards(false, {12, 10}, true);
    });
    startTurnOrder();
    const std::int32_t moves = orc.character->battleMovePoints();
    std::vector<IntVector2> endOfTurn;
    Fighter* last = nullptr;
    // At most 400 updates of 0.05 each; the loop stops early once the orc reaches (12, 10).
    for (int i = 0; i < 400 && orc.cell() != IntVector2{12, 10}; ++i) {
        battle().update(0.05f);
        // A cell is recorded each time the active fighter changes away from the orc, which marks
        // the end of one of its turns.
        if (battle().activeFighter != last && last == &orc) endOfTurn.push_back(orc.cell());
        last = battle().activeFighter;
    }
    ASSERT_GE(endOfTurn.size(), 1u);
    // The first turn took exactly its moves (diagonal steps count one each).
    EXPECT_EQ(std::max(std::abs(endOfTurn[0].x - 5), std::abs(endOfTurn[0].y - 10)), moves);
    EXPECT_EQ(orc.cell(), (IntVector2{12, 10}));  // round the wall in the end
}

TEST_F(BattleMovementTest, AWalledInFighterStaysAndEndsItsTurn) {
    Fighter& orc = fighter("Orc", {10, 10});
    setBlocks({{9, 9}, {10, 9}, {11, 9}, {9, 10}, {11, 10}, {9, 11}, {10, 11}, {11, 11}}, gridtest::kWall);
    orc.turn.movesLeft = 4;
    orc.moveTowards(false, {20, 10}, true);
    EXPECT_EQ(orc.turn.movesLeft, 0);  // no way, not even a random one
    EXPECT_EQ(orc.popAction(), nullptr);
    EXPECT_EQ(orc.cell(), (IntVector2{10, 10}));
}

TEST_F(BattleMovementTest, AConfusedFighterWalksAtRandom) {
    Fighter& orc = fighter("Orc", {10, 10});
    orc.character->addEffect(drav::gridid::kConfusionEffect, 1, 1000);
    std::set<std::pair<int, int>> steps;
    // Forty tries, each from (10, 10) with 4 moves; every queued step must be one cell away in
    // some direction.
    for (int i = 0; i < 40; ++i) {
        orc.turn.movesLeft = 4;
        orc.moveTowards(false, {30, 10}, false);
        const IntVector2 s = takeQueuedStep(orc);
        ASSERT_EQ(std::max(std::abs(s.x - 10), std::abs(s.y - 10)), 1);
        steps.insert({s.x, s.y});
    }
    // A walk aimed at (30, 10) would keep picking the same few cells, so more than three distinct
    // cells shows the direction varies.
    EXPECT_GT(steps.size(), 3u);
}

TEST_F(BattleMovementTest, AWideCreatureWalksOnlyWhereItFits) {
    Fighter& troll = fighter("Troll", {10, 10});
    // A size of 2 turns into a body two cells wide once fitToCharacter runs.
    troll.character->size = 2;
    troll.fitToCharacter();
    ASSERT_EQ(troll.width, 2);
    // Walls right of some neighbours: a wide body standing there would overlap them.
    setBlocks({{10, 9}, {11, 11}}, gridtest::kWall);
    for (int i = 0; i < 60; ++i) {
        troll.turn.movesLeft = 4;
        troll.moveTowards(true, {30, 30}, false);
        const IntVector2 s = takeQueuedStep(troll);
        // When no step was queued this round, there is nothing to check.
        if (s.x < 0) continue;
        // A wide fighter covers its cell and the one to its right, so both must be free.
        EXPECT_TRUE(battle().isCellFree(s, false) && battle().isCellFree({s.x + 1, s.y}, false)) << s.x << "," << s.y;
    }
}

TEST_F(BattleMovementTest, ActingOnACellAttacksEnemiesAndWalksTowardsFriends) {
    struct Case {
        const char* what;
        std::int32_t side;
        bool attackAnyone;
        std::uint32_t effect;
        IntVector2 cell;
        std::int32_t result;
        bool moved;
    };
    // A side of 0 places no other fighter; result is what actTowardsCell returns (1 for an attack
    // or a refusal, 0 for a walk), and moved means a step to (11, 10) was queued. Blindness,
    // hallucination and frenzy all turn the friend into a target.
    const Case cases[] = {
        {"enemy", drav::kSideEnemy, false, 0, {12, 10}, 1, false},
        {"friend", drav::kSideParty, false, 0, {12, 10}, 0, true},
        {"friend with the attack command", drav::kSideParty, true, 0, {12, 10}, 1, false},
        {"friend seen blind", drav::kSideParty, false, drav::gridid::kBlindnessEffect, {12, 10}, 1, false},
        {"friend seen hallucinating", drav::kSideParty, false, drav::gridid::kHallucinationEffect, {12, 10}, 1, false},
        {"friend seen in a frenzy", drav::kSideParty, false, drav::kFrenzyEffect, {12, 10}, 1, false},
        {"empty cell", 0, false, 0, {12, 10}, 0, true},
        {"outside the field", 0, false, 0, {-1, 10}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fighter& ann = member(0, "Ann", {10, 10});
        ann.turn.movesLeft = 5;
        if (c.effect) ann.character->addEffect(c.effect, 1, 1000);
        Fighter* other = c.side ? &fighter("Other", {12, 10}, c.side) : nullptr;
        battle().activeFighter = &ann;
        EXPECT_EQ(ann.actTowardsCell(c.cell, true, c.attackAnyone), c.result);
        EXPECT_EQ(takeQueuedStep(ann) == (IntVector2{11, 10}), c.moved);
        // Effects, fighters and events are cleared so each case starts from the same empty field.
        if (c.effect) ann.character->removeEffect(c.effect);
        battle().fighters.erase(ann.id);
        if (other) battle().fighters.erase(other->id);
        battle().state.events.clear();
    }
}

TEST_F(BattleMovementTest, GuardsStrikeOnceAtAFighterThatStepsNextToThem) {
    Fighter& ann = member(0, "Ann", {10, 10});
    Fighter& north = fighter("North", {12, 9});
    Fighter& south = fighter("South", {12, 11});
    Fighter& friendly = fighter("Friend", {10, 11}, drav::kSideParty);
    // Both enemies stand next to (11, 10); the friendly guard stands next to Ann but is on her
    // side.
    for (Fighter* g : {&north, &south, &friendly}) g->guarding = 1;
    battle().activeFighter = &ann;
    // The move is executed at once instead of being queued, so the guards react during this call.
    drav::FighterMovesToBattleAction(ann, {11, 10}, ann.cell()).execute();
    // Each guard's strike centres the view on the mover's cell once (the blow itself
    // queues blocks of its own).
    EXPECT_EQ(queued<drav::CenterViewBattleEvent>(), 2);
    // A guard that strikes drops its guard, while the friendly one keeps it.
    EXPECT_EQ(north.guarding, 0);
    EXPECT_EQ(south.guarding, 0);
    EXPECT_EQ(friendly.guarding, 1);

    battle().state.events.clear();
    // (11, 11) still neighbours the south guard, yet it no longer guards, so no strike follows.
    drav::FighterMovesToBattleAction(ann, {11, 11}, ann.cell()).execute();
    EXPECT_EQ(queued<drav::CenterViewBattleEvent>(), 0);  // they guard no more
}

TEST_F(BattleMovementTest, StandingInWaterMayDrownTheMoves) {
    struct Case {
        const char* what;
        std::int32_t power;
        double low, high;
    };
    // With a swimming skill of 0 the chance is 0.7 / 2.
    const Case cases[] = {
        {"non-swimmer", -1, 0.25, 0.45},
        {"Swimming", drav::gridid::kPowerSwimming, 0.0, 0.0},
        {"Water Breathing", turnid::kPowerWaterBreathing, 0.0, 0.0},
        {"Flying", drav::gridid::kPowerFlying, 0.0, 0.0},
    };
    setBlocks({{20, 20}}, gridtest::kWater);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fighter& f = fighter("Bather", {20, 20});
        if (c.power >= 0) f.character->addSpecialPower(c.power);
        const int trials = 400;
        // checkDrowning returns true on each call here, including for fighters with a protective
        // power; only the queued lose-all-moves events vary.
        for (int i = 0; i < trials; ++i) EXPECT_TRUE(f.checkDrowning());
        const int drowned = queued<drav::LoseAllMovesBattleEvent>();
        EXPECT_GE(drowned, c.low * trials);
        EXPECT_LE(drowned, c.high * trials);
        battle().state.events.clear();
        battle().fighters.erase(f.id);
    }
    // The turn start in water runs the test.
    Fighter& f = fighter("Bather", {20, 20});
    // At a 0.35 chance per turn start, forty tries with no drowning would be very unlikely.
    for (int i = 0; i < 40; ++i) f.resolveCellEffectAtTurnStart();
    EXPECT_GT(queued<drav::LoseAllMovesBattleEvent>(), 0);
}

TEST_F(BattleMovementTest, LeavingTheFieldTakesTheFighterOut) {
    // Ann starts on the edge column x = 0.
    Fighter& ann = member(0, "Ann", {0, 10});
    ann.turn.movesLeft = 3;
    ann.exitBattlefield();
    EXPECT_EQ(ann.turn.movesLeft, 0);
    EXPECT_EQ(ann.character->deadOrAbsent, 1);
    EXPECT_TRUE(ann.flags & drav::FighterFlag::Fled);
    EXPECT_EQ(queued<drav::MessageBattleEvent>(), 1);
}

TEST_F(BattleMovementTest, ARandomNeighbouringEnemyIsRarelyACharmedOne) {
    Fighter& ann = member(0, "Ann", {10, 10});
    // With no enemies around, the pick returns 0.
    EXPECT_EQ(battle().randomNeighbouringEnemy(ann, false), 0);
    Fighter& plain = fighter("Plain", {11, 10});
    Fighter& charmed = fighter("Charmed", {9, 10});
    fighter("Far", {20, 10});
    Fighter& friendly = fighter("Friend", {10, 11}, drav::kSideParty);
    charmed.character->addEffect(turnid::kCharmEffect, 1, 1000);
    // Ann's vision is refreshed after all fighters are placed and before the neighbour queries.
    ann.vision->update(battle());
    const auto ids = battle().neighbouringEnemyIds(ann, false);
    // The distant fighter and the friend are left out; only the two adjacent enemies are counted.
    EXPECT_EQ(std::set<std::int32_t>(ids.begin(), ids.end()), (std::set<std::int32_t>{plain.id, charmed.id}));
    int charmedPicks = 0, friendPicks = 0;
    for (int i = 0; i < 1100; ++i) {
        charmedPicks += battle().randomNeighbouringEnemy(ann, false) == charmed.id;
        // Passing true lets friends be drawn as well.
        friendPicks += battle().randomNeighbouringEnemy(ann, true) == friendly.id;
    }
    EXPECT_GT(charmedPicks, 40);  // about 100 of 1100
    EXPECT_LT(charmedPicks, 180);
    EXPECT_GT(friendPicks, 200);  // about a third with friends included
    EXPECT_LT(friendPicks, 500);
}

TEST_F(BattleMovementTest, TheWakeCommandCostsAMoveOnlyForASleeper) {
    Fighter& ann = member(0, "Ann", {10, 10});
    Fighter& bob = fighter("Bob", {11, 10}, drav::kSideParty);
    battle().activeFighter = &ann;
    IntVector2 aim{12, 10};
    // The lambda captures aim by reference, so each later change of aim changes the targeting
    // answer.
    answerTargetingWith([&] { return drav::TargetingResult{{aim}}; });
    auto wake = [&] {
        ann.turn.movesLeft = 4;
        ann.turn.initiativeDelay = 0;
        // The targeting answer queues actions, and every one of them is run until the queue is
        // empty.
        battle().queueTargetingForCurrent();
        while (auto action = ann.popAction()) action->execute();
    };
    wake();  // nobody there
    EXPECT_EQ(ann.turn.movesLeft, 4);
    aim = bob.cell();
    wake();  // awake already
    EXPECT_EQ(ann.turn.movesLeft, 4);
    bool woke = false;
    // Sleep is added again on each try, and every attempt on a sleeper costs one move and 2500
    // delay whether or not it wakes him; the loop ends once he is awake.
    for (int i = 0; i < 30 && !woke; ++i) {
        bob.character->addEffect(drav::gridid::kSleepEffect, 1, 1000);
        wake();
        EXPECT_EQ(ann.turn.movesLeft, 3);
        EXPECT_EQ(ann.turn.initiativeDelay, 2500);
        woke = !bob.character->hasEffect(drav::gridid::kSleepEffect);
    }
    EXPECT_TRUE(woke);
}

}  // namespace
