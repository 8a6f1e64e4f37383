// The turn cycle run headless: frames, player waits, scripted computer turns, the
// end of a battle, turn order, control and the start-of-turn effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

extern "C" {
#include <lauxlib.h>
}

#include "TurnTestSupport.h"
#include "battle/BattleEvents.h"
#include "battle/BattleTurnIds.h"
#include "core/StringTable.h"
#include "script/ScriptEnvironment.h"

namespace {

using drav::Fighter;
using drav::IntVector2;
namespace turnid = drav::turnid;

// Turn-cycle fixture on top of TurnTest, adding event draining and a nearest-enemy search for the
// scripted decisions.
class BattleTurnTest : public turntest::TurnTest {
protected:
    void drainEvents() {
        // Runs queued events in 0.05 s steps, at most 2000 of them (100 s), then insists the queue
        // is idle.
        for (int i = 0; i < 2000 && !battle().state.idle(); ++i) battle().state.runEvents(0.05f);
        ASSERT_TRUE(battle().state.idle());
    }

    // The nearest fighter the given one is hostile to, or null.
    drav::Fighter* nearestHostile(const Fighter& f) {
        Fighter* best = nullptr;
        std::int32_t bestDistance = 0;
        for (std::int32_t id : battle().hostileFighterIds(f)) {
            Fighter* o = battle().findFighter(id);
            // Distance is the larger of the x and y gaps, so diagonal neighbours are at 1; on a
            // tie the first fighter found is kept.
            const std::int32_t d = std::max(std::abs(o->x - f.x), std::abs(o->y - f.y));
            if (!best || d < bestDistance) best = o, bestDistance = d;
        }
        return best;
    }
};

TEST_F(BattleTurnTest, APlayerTurnWaitsForAnActionAndRunsItInTheSameCycle) {
    Fighter& ann = member(0, "Ann", {10, 10});
    ann.character->attributes[2] = 30;  // quickest: acts first
    fighter("Orc", {40, 40});
    // Builds the turn order from the fighters added so far.
    startTurnOrder();

    battle().update(0.05f);  // from the first step through the turn start to the decision
    ASSERT_EQ(battle().activeFighter, &ann);
    // Step 6 is the decision step; a player fighter stays there until an action is planned.
    EXPECT_EQ(battle().state.step, 6);
    EXPECT_TRUE(battle().state.waitingForPlayer);
    EXPECT_TRUE(ann.flags & drav::FighterFlag::AwaitingInput);
    const std::int32_t moves = ann.character->battleMovePoints();
    ASSERT_GE(moves, 2);
    EXPECT_EQ(ann.turn.movesLeft, moves);

    battle().update(0.05f);  // no time-out: still waiting
    EXPECT_EQ(battle().state.step, 6);

    // Planning a path to (15, 10) moves only one cell per update, as the next check shows.
    ASSERT_TRUE(ann.planMove({15, 10}, true));
    EXPECT_EQ(ann.turn.movesLeft, moves - 1);  // paid when planned
    battle().update(0.05f);
    EXPECT_EQ(ann.cell(), (IntVector2{11, 10}));
    EXPECT_EQ(battle().activeFighter, &ann);  // moves left: the same fighter decides again
    EXPECT_EQ(battle().state.step, 6);
    EXPECT_TRUE(battle().state.waitingForPlayer);
}

TEST_F(BattleTurnTest, AFrameStartsOneTurnAtMost) {
    // Nobody can move and nobody is steered by the computer, yet the battle stays
    // open through a charmed enemy: frames must still end.
    Fighter& ann = member(0, "Ann", {5, 5});
    Fighter& charmed = fighter("Charmed", {9, 9});
    charmed.side = drav::kSideParty;
    // Both fighters are paralysed for a long time, so no turn ever waits for input or ends the
    // battle.
    for (Fighter* f : {&ann, &charmed}) f->character->addEffect(drav::gridid::kParalysisEffect, 1, 10000);
    startTurnOrder();
    std::set<Fighter*> seen;
    // Six frames must end and must hand the turn to both fighters in turn. A frame that kept
    // starting turns while none waited would not return.
    for (int i = 0; i < 6; ++i) {
        battle().update(0.05f);
        seen.insert(battle().activeFighter);
    }
    EXPECT_EQ(seen, (std::set<Fighter*>{&ann, &charmed}));
    EXPECT_FALSE(battle().state.ended);
}

TEST_F(BattleTurnTest, ComputerFightersWalkTheirMovesAndAnIdleOneEndsItsTurn) {
    Fighter& ann = member(0, "Ann", {5, 5});
    Fighter& walker = fighter("Walker", {30, 5});
    Fighter& idler = fighter("Idler", {30, 20});
    // Attribute 2 sets turn order here: walker first, idler second, Ann last.
    walker.character->attributes[2] = 30;
    idler.character->attributes[2] = 20;
    ann.character->attributes[2] = 1;
    std::vector<std::int32_t> decisions;
    // Records every decision; only the walker plans a move, toward (20, 5), while the idler does
    // nothing.
    decideWith([&](Fighter& f) {
        decisions.push_back(f.id);
        if (&f == &walker) f.planMove({20, 5}, true);
    });
    startTurnOrder();
    const std::int32_t moves = walker.character->battleMovePoints();
    // At most 200 frames, stopping once Ann's player turn is waiting.
    for (int i = 0; i < 200 && !(battle().activeFighter == &ann && battle().state.waitingForPlayer); ++i)
        battle().update(0.05f);
    ASSERT_EQ(battle().activeFighter, &ann);
    // The walker stepped once per move, deciding again after each step.
    EXPECT_EQ(walker.cell(), (IntVector2{30 - moves, 5}));
    EXPECT_EQ(std::count(decisions.begin(), decisions.end(), walker.id), moves);
    // The idler decided once; having done nothing, its turn ended.
    EXPECT_EQ(std::count(decisions.begin(), decisions.end(), idler.id), 1);
}

TEST_F(BattleTurnTest, TheBattleEndsWhenTheEnemiesAreGone) {
    member(0, "Ann", {5, 5});
    member(1, "Bob", {5, 8});
    fighter("Orc", {12, 5});
    fighter("Goblin", {12, 9});
    // Quick combat puts party members under computer control too, so the callback also decides for
    // Ann and Bob.
    battle().quickCombat = true;
    int steps = 0;
    // An adjacent party fighter kills its target while an adjacent enemy just ends its turn.
    // Anyone farther away steps toward the nearest hostile.
    decideWith([&](Fighter& f) {
        Fighter* target = nearestHostile(f);
        if (!target) return;
        if (std::max(std::abs(target->x - f.x), std::abs(target->y - f.y)) <= 1) {
            if (f.side == drav::kSideParty) target->die();
            f.turn.movesLeft = 0;
        } else if (f.planMove(target->cell(), true)) {
            ++steps;
        }
    });
    startTurnOrder();
    // runUntilOver must not report failure within 5000 frames.
    ASSERT_GE(runUntilOver(5000), 0);
    EXPECT_TRUE(battle().state.ended);
    EXPECT_TRUE(drav::battleOutcome.enemiesBeaten);
    EXPECT_FALSE(drav::battleOutcome.partyDefeated);
    EXPECT_GT(steps, 0);
    // A beaten enemy side with the party standing shows the victory text.
    EXPECT_EQ(battle().message, drav::getStringTable().get(turnid::kVictoryText));
    // Over is final: further frames change nothing.
    battle().update(0.05f);
    EXPECT_TRUE(battle().state.over);
    // Step 15 is the final step, and frames after it leave the battle there.
    EXPECT_EQ(battle().state.step, 15);
}

TEST_F(BattleTurnTest, APartyThatFledIsDefeatedAndHearsNoVictory) {
    // Bob falls and Ann, the last one standing, runs: the fight is lost, and the
    // screen says so before it closes on the fallen.
    Fighter& ann = member(0, "Ann", {5, 5});
    Fighter& bob = member(1, "Bob", {5, 7});
    fighter("Orc", {30, 30});
    battle().quickCombat = true;
    decideWith([&](Fighter& f) {
        // Bob dies at the first decision, whoever is deciding; every fighter ends its turn without
        // moves.
        if (bob.inBattle()) bob.die();
        if (&f == &ann) f.queueAction(std::make_unique<drav::FleeBattleAction>(f));
        f.turn.movesLeft = 0;
    });
    startTurnOrder();
    ASSERT_GE(runUntilOver(2000), 0);
    EXPECT_TRUE(drav::battleOutcome.partyDefeated);
    EXPECT_FALSE(drav::battleOutcome.enemiesBeaten);
    EXPECT_TRUE(ann.flags & drav::FighterFlag::Fled);
    // Fleeing flags the fighter and marks its character dead or absent during the battle.
    EXPECT_EQ(ann.character->deadOrAbsent, 1);
    EXPECT_NE(battle().message, drav::getStringTable().get(turnid::kVictoryText));
    EXPECT_EQ(battle().message, drav::getStringTable().get(turnid::kPartyFledText));
    // The fled-party text exists in the string table, so the message comparison above is not a
    // comparison of two missing strings.
    EXPECT_TRUE(drav::getStringTable().has(turnid::kPartyFledText));
}

TEST_F(BattleTurnTest, EnemiesThatRanAreNotCalledBeaten) {
    // One orc falls and the other leaves the field: the battle is over, but the end
    // says they fled, not that they were beaten.
    member(0, "Ann", {5, 5});
    Fighter& killed = fighter("Orc", {30, 30});
    Fighter& runner = fighter("Goblin", {30, 34});
    battle().quickCombat = true;
    decideWith([&](Fighter& f) {
        if (&f == &runner) f.queueAction(std::make_unique<drav::FleeBattleAction>(f));
        if (f.side == drav::kSideParty && killed.inBattle()) killed.die();
        f.turn.movesLeft = 0;
    });
    startTurnOrder();
    ASSERT_GE(runUntilOver(2000), 0);
    // One enemy killed and one fled still counts as enemies beaten, but the message is the
    // enemies-fled text.
    EXPECT_TRUE(drav::battleOutcome.enemiesBeaten);
    EXPECT_TRUE(runner.flags & drav::FighterFlag::Fled);
    EXPECT_EQ(battle().message, drav::getStringTable().get(turnid::kEnemiesFledText));
    EXPECT_NE(battle().message, drav::getStringTable().get(turnid::kVictoryText));
}

TEST_F(BattleTurnTest, TurnOrderIsKeptAcrossDeathsAndSummons) {
    Fighter& a = fighter("A", {10, 10});
    Fighter& b = fighter("B", {10, 12});
    Fighter& c = fighter("C", {10, 14});
    Fighter& p = member(0, "P", {40, 40});
    // Speeds 20, 15, 10 and 5 make round one start A, B, C, P.
    a.character->attributes[2] = 20;
    b.character->attributes[2] = 15;
    c.character->attributes[2] = 10;
    p.character->attributes[2] = 5;
    battle().quickCombat = true;
    Fighter* summoned = nullptr;
    std::vector<std::int32_t> turns;
    decideWith([&](Fighter& f) {
        turns.push_back(f.id);
        if (&f == &b && !summoned) {
            c.die();  // B kills C and calls up S in its first turn
            summoned = &fighter("S", {12, 12});
            // S joins the scheduler during round one.
            battle().scheduler->addFighter(*summoned);
        }
        f.turn.movesLeft = 0;
    });
    startTurnOrder();
    for (int i = 0; i < 400 && turns.size() < 16; ++i) battle().update(0.05f);
    ASSERT_GE(turns.size(), 16u);
    ASSERT_NE(summoned, nullptr);
    EXPECT_EQ(std::vector<std::int32_t>(turns.begin(), turns.begin() + 2), (std::vector<std::int32_t>{a.id, b.id}));
    // C is killed before its turn comes, so it never acts.
    EXPECT_EQ(std::count(turns.begin(), turns.end(), c.id), 0);
    // After the first round every round runs A, B, P and S in one fixed order.
    const std::vector<std::int32_t> later(turns.begin() + 3, turns.end());
    std::vector<std::int32_t> cycle(later.begin(), later.begin() + 4);
    EXPECT_EQ(std::set<std::int32_t>(cycle.begin(), cycle.end()),
              (std::set<std::int32_t>{a.id, b.id, p.id, summoned->id}));
    // Every later turn repeats the first four with period 4.
    for (std::size_t i = 0; i < later.size(); ++i) EXPECT_EQ(later[i], cycle[i % 4]) << "turn " << i;
}

TEST_F(BattleTurnTest, AFighterRangeSkipsWhomItsFilterRejects) {
    Fighter& standing = fighter("Standing", {1, 1});
    Fighter& hidden = fighter("Hidden", {2, 2});
    Fighter& dead = fighter("Dead", {3, 3});
    fighter("Standing too", {4, 4});
    // Hidden is not present and Dead is dead; the other two stand.
    hidden.present = 0;
    dead.character->deadOrAbsent = 1;
    auto names = [](const drav::FighterRange& range) {
        std::string out;
        for (Fighter* f : range) out += f->character->name + ";";
        return out;
    };
    // Lists follow insertion order. false leaves out both the absent and the dead; true takes
    // absent fighters back in but not the dead.
    EXPECT_EQ(names(battle().fighterRange(false)), "Standing;Standing too;");
    EXPECT_EQ(names(battle().fighterRange(true)), "Standing;Hidden;Standing too;");
    // A filter takes the place of the in-battle test, so the dead fighter is listed. Hidden is
    // still left out by the false flag.
    EXPECT_EQ(names(battle().fighterRange(false, [](const Fighter& f) { return !f.inBattle(); })), "Dead;");
    EXPECT_EQ(names(battle().fighterRange(false, [](const Fighter&) { return false; })), "");
    (void)standing;
}

TEST_F(BattleTurnTest, TheEndCheckCountsSides) {
    struct Case {
        const char* what;
        std::int32_t otherSide, otherInitialSide;
        bool memberGone, eventQueued;
        bool ends, partyDefeated, enemiesBeaten;
    };
    const Case cases[] = {
        {"both sides stand", drav::kSideEnemy, drav::kSideEnemy, false, false, false, false, false},
        {"a turned enemy keeps it open", drav::kSideAlly, drav::kSideEnemy, false, false, false, false, false},
        {"allies count for nobody", drav::kSideAlly, drav::kSideAlly, false, false, true, false, true},
        {"a party gone is defeated", drav::kSideEnemy, drav::kSideEnemy, true, false, true, true, false},
        {"queued events come first", drav::kSideAlly, drav::kSideAlly, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh battle with the grid block table.
        startBattle();
        battle().field.setBlockTable(&gridtest::blockTable());
        Fighter& ann = member(0, "Ann", {5, 5});
        Fighter& other = fighter("Other", {9, 9});
        other.side = c.otherSide;
        // The end check looks at the original side: a charmed enemy, now an ally, keeps the battle
        // open. A born ally counts for nobody.
        other.originalSide = c.otherInitialSide;
        if (c.memberGone) ann.character->deadOrAbsent = 1;
        // With an event queued, checkEnd returns false whatever the sides are, and the outcome
        // flags are not checked.
        if (c.eventQueued) battle().queueWait(1.0);
        EXPECT_EQ(battle().checkEnd(), c.ends);
        if (!c.eventQueued) {
            EXPECT_EQ(drav::battleOutcome.partyDefeated, c.partyDefeated);
            EXPECT_EQ(drav::battleOutcome.enemiesBeaten, c.enemiesBeaten);
        }
        ann.character->deadOrAbsent = 0;
    }
}

TEST_F(BattleTurnTest, VictoryIsToldWithALongerWaitOnlyWhenThePartyStands) {
    for (const bool quick : {false, true}) {
        SCOPED_TRACE(quick);
        startBattle();
        member(0, "Ann", {5, 5});
        battle().quickCombat = quick;
        // No enemies exist, so the step after this turn must end the battle.
        battle().activeFighter = battle().fighters.begin()->second.get();
        EXPECT_TRUE(battle().state.stepAfterTurn(0.0f));
        EXPECT_TRUE(battle().state.ended);
        ASSERT_GE(battle().state.events.size(), 3u);
        auto* wait = dynamic_cast<drav::WaitBattleEvent*>(battle().state.events[1].get());
        ASSERT_NE(wait, nullptr);
        // The wait is 0.1 × 1.25 = 0.125 s, cut to 0.0125 s in quick combat.
        EXPECT_FLOAT_EQ(wait->duration, 0.1f * 1.25f * (quick ? 0.1f : 1.0f));
        EXPECT_NE(dynamic_cast<drav::WaitUntilParticlesDoneBattleEvent*>(battle().state.events[2].get()), nullptr);
    }
    startBattle();
    Fighter& gone = member(0, "Ann", {5, 5});
    // With the only member gone, the battle ends with no victory events queued at all.
    gone.character->deadOrAbsent = 1;
    battle().activeFighter = &gone;
    battle().state.stepAfterTurn(0.0f);
    EXPECT_TRUE(battle().state.ended);
    EXPECT_TRUE(battle().state.events.empty());
}

TEST_F(BattleTurnTest, WhoSteersAFighterThisTurn) {
    struct Case {
        const char* what;
        std::int32_t side;
        std::uint32_t effect;
        bool allyForPlayer, quick;
        std::int32_t computer;
    };
    const Case cases[] = {
        {"enemy", drav::kSideEnemy, 0, false, false, 1},
        {"ally", drav::kSideAlly, 0, false, false, 1},
        {"ally given to the player", drav::kSideAlly, 0, true, false, 0},
        {"party member", drav::kSideParty, 0, false, false, 0},
        {"party member in quick combat", drav::kSideParty, 0, false, true, 1},
        {"panicking party member", drav::kSideParty, turnid::kPanicEffect, false, false, 1},
        {"raging party member", drav::kSideParty, drav::gridid::kBlindRageEffect, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fighter& f = fighter(c.what, {3, 3}, c.side);
        if (c.effect) f.character->addEffect(c.effect, 1, 100);
        if (c.allyForPlayer) f.character->setProperty(turnid::kPlayerControlsAllyProperty, 1);
        battle().quickCombat = c.quick;
        // decideControl sets aiControlled to 1 for the computer and 0 for the player.
        battle().decideControl(f);
        EXPECT_EQ(f.aiControlled, c.computer);
        // Each case's fighter is removed so the cases do not pile up in one battle.
        battle().fighters.erase(f.id);
    }
}

TEST_F(BattleTurnTest, SlimeBreathHalvesMovesAndGivesOneOnlyToAFighterThatCanAct) {
    struct Case {
        const char* what;
        bool experimental, stoodDown;
        std::uint32_t held;  // an effect that holds the fighter, or 0
    };
    for (const Case& c : {Case{"classic", false, false, 0}, Case{"experimental", true, false, 0},
                          Case{"stood down: one move back", false, true, 0},
                          Case{"stood down, experimental: none", true, true, 0},
                          Case{"paralysed", false, false, drav::gridid::kParalysisEffect},
                          Case{"stunned", false, false, drav::gridid::kStunMonsterEffect},
                          Case{"stood down and paralysed", false, true, drav::gridid::kParalysisEffect}}) {
        SCOPED_TRACE(c.what);
        // Switches between the classic and experimental rules for this case.
        drav::config().experimentalCombatMechanics = c.experimental;
        Fighter& f = fighter("Slimed", {20, 20});
        f.character->addEffect(turnid::kSlimeBreathEffect, 1, 1000);
        if (c.held) f.character->addEffect(c.held, 1, 1000);
        if (c.stoodDown) f.flags |= drav::FighterFlag::LoseMovesNextTurn;
        const std::int32_t points = f.character->battleMovePoints();
        // full is what the turn gives without the slime: 0 when held or stood down, else all
        // points. With 6 points the halved value is 3; with full 0 the classic rule gives max(0,
        // 1) = 1.
        const std::int32_t full = c.held || c.stoodDown ? 0 : points;
        // keep = max(moves / 2, 1); classic rules keep that many, experimental ones
        // drop to 0 whenever a move is lost and leave 0 as it is.
        const std::int32_t halved = c.held ? 0 : c.experimental ? 0 : std::max(full / 2, 1);
        std::set<std::int32_t> seen;
        // The slime only acts on some turn starts. Over 60 tries the halved value must appear, and
        // nothing but full or halved may.
        for (int i = 0; i < 60; ++i) {
            battle().applyTurnStartEffects(f);
            seen.insert(f.turn.movesLeft);
            // Events queued by each try are thrown away so they do not pile up.
            battle().state.events.clear();
        }
        EXPECT_TRUE(seen.count(halved));
        for (std::int32_t m : seen) EXPECT_TRUE(m == full || m == halved) << m;
        battle().fighters.erase(f.id);
    }
}

TEST_F(BattleTurnTest, ABleedingFighterLosesItsCounterAtTurnStartAndMayDie) {
    Fighter& orc = fighter("Orc", {20, 20});
    // From 10 hit points, bleeding 4 leaves 6 and the fighter stands.
    setHitPoints(*orc.character, 10);
    orc.bleeding = 4;
    battle().applyTurnStartEffects(orc);
    drainEvents();
    EXPECT_EQ(drav::hitPoints(*orc.character), 6);
    EXPECT_TRUE(orc.inBattle());

    // Bleeding 7 from 6 drops it below zero, and the fighter leaves the battle.
    orc.bleeding = 7;
    battle().applyTurnStartEffects(orc);
    drainEvents();
    EXPECT_FALSE(orc.inBattle());  // the death check after the bleeding
}

TEST_F(BattleTurnTest, RootsHoldAFighterOrBreak) {
    Fighter& orc = fighter("Orc", {20, 20});
    orc.character->addSpecialPower(drav::gridid::kPowerImmaterial);
    orc.character->addEffect(turnid::kRootsEffect, 1, 100);
    EXPECT_TRUE(battle().checkRoots(orc));  // nothing holds the immaterial
    EXPECT_FALSE(orc.character->hasEffect(turnid::kRootsEffect));
    EXPECT_TRUE(battle().state.events.empty());

    Fighter& elf = fighter("Elf", {22, 20});
    int held = 0;
    // Roots are put back before each try. A fighter that breaks free loses the effect; a held
    // fighter keeps it and gets a lose-all-moves event.
    for (int i = 0; i < 60; ++i) {
        elf.character->addEffect(turnid::kRootsEffect, 1, 100);
        battle().state.events.clear();
        const bool free = battle().checkRoots(elf);
        bool lostMoves = false;
        for (const auto& e : battle().state.events)
            lostMoves = lostMoves || dynamic_cast<drav::LoseAllMovesBattleEvent*>(e.get()) != nullptr;
        EXPECT_EQ(lostMoves, !free);
        EXPECT_EQ(elf.character->hasEffect(turnid::kRootsEffect), !free);
        held += !free;
    }
    EXPECT_GT(held, 30);  // an open-ended roll with nothing added rarely beats 100
}

TEST_F(BattleTurnTest, AFailingFighterScriptIsReportedAndTheBattleGoesOn) {
    Fighter& orc = fighter("Orc", {10, 10});
    fighter("Goblin", {20, 20});
    orc.character->attributes[2] = 30;
    member(0, "Ann", {40, 40});
    // The orc gets a script environment whose tick is defined next, in the shared host state, to
    // raise an error.
    orc.script = std::make_unique<drav::lua::ScriptEnvironment>("Scripts/Tests/Broken.lua", host());
    ASSERT_EQ(luaL_dostring(host()->get(), "function tick(id) error('broken tick') end"), 0);
    startTurnOrder();
    // stderr is captured to check that the failure is reported, not thrown.
    testing::internal::CaptureStderr();
    // Runs at most 20 frames while no one or the orc has the turn.
    for (int i = 0; i < 20 && (battle().activeFighter == nullptr || battle().activeFighter == &orc); ++i)
        EXPECT_NO_THROW(battle().update(0.05f));
    const std::string err = testing::internal::GetCapturedStderr();
    // The report names both the script path and the error text.
    EXPECT_NE(err.find("Scripts/Tests/Broken.lua"), std::string::npos) << err;
    EXPECT_NE(err.find("broken tick"), std::string::npos) << err;
    EXPECT_NE(battle().activeFighter, &orc);  // its turn ended; the next fighter has it
    // Removes the global tick so later tests sharing the host do not call the failing function.
    lua_pushnil(host()->get());
    lua_setglobal(host()->get(), "tick");
}

}  // namespace
