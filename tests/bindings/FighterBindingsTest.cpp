// The battle script functions against a small battle: a hero of the party with an
// ally beside it, a goblin next to the hero and a rat further off.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle/BattleVision.h"
#include "battle/FighterAITestSupport.h"
#include "bindings/BattleBindings.h"
#include "core/Crc32.h"
#include "core/Vocabulary.h"
#include "rpg/CreatureType.h"
#include "script/ScriptEnvironment.h"
#include "rpg/Item.h"

namespace {

using drav::IntVector2;

// Fixture on aitest::AiBattle that places four fighters and gives their ids to scripts as the
// globals hero, ally, goblin and rat, so every expression below can name them.
class FighterBindings : public aitest::AiBattle {
protected:
    // Order matters here: all fighters must stand on the field before look() runs, or a fighter's
    // vision would miss those placed after the update.
    void SetUp() override {
        AiBattle::SetUp();
        // The hero is party member 0 at (10, 10). The goblin is one step away at (11, 10), the rat
        // six steps along the same row at (16, 10), and the squire two cells below on the ally
        // side.
        hero = &member(0, "Hero", {10, 10});
        ally = &fighter("Squire", {10, 12}, drav::kSideAlly);
        goblin = &fighter("Goblin", {11, 10});
        rat = &fighter("Rat", {16, 10});
        // Every fighter starts with five moves, so move queries and move changes begin from a
        // known value.
        for (drav::Fighter* f : {hero, ally, goblin, rat}) f->turn.movesLeft = 5;
        look();
        // The script globals hold numeric ids, because the binding functions take ids, not fighter
        // objects.
        setGlobalInt("hero", hero->id);
        setGlobalInt("ally", ally->id);
        setGlobalInt("goblin", goblin->id);
        setGlobalInt("rat", rat->id);
    }
    // Recomputes each fighter's vision against the battle as it stands; call it again after moving
    // fighters if visibility answers must follow them.
    void look() {
        for (const auto& [id, f] : battle().fighters) f->vision->update(battle());
    }

    // Non-owning pointers into the battle's fighters, set in SetUp.
    drav::Fighter* hero = nullptr;
    drav::Fighter* ally = nullptr;
    drav::Fighter* goblin = nullptr;
    drav::Fighter* rat = nullptr;
};

// One script expression and the text eval is expected to return for it.
struct Case {
    const char* expr;
    const char* expected;
};

TEST_F(FighterBindings, QueriesAnswerForTheBattleAsItStands) {
    // The hero's 2.9 and the goblin's -2.9 come back from bhGetQuickCombatTactic as 2 and -2, cut
    // toward zero; the rat has none set and answers 0.
    hero->character->properties[0x73322C8Bu] = 2.9;
    goblin->character->properties[0x73322C8Bu] = -2.9;
    // Property 77 set to 0.1 is read back only within 1e-7 of 0.1, not equal to it, hence the two
    // cases for it.
    hero->character->properties[77] = 0.1;
    // With the goblin hurt, it is the injured friend the rat finds; nobody on the hero's side is
    // hurt, so the hero's query gives 0.
    goblin->character->hitPointFraction = 6553;  // about a tenth
    // The rat bleeds, so it is the bleeding friend the goblin finds.
    rat->bleeding = 5;
    // Worked distances: the rat's nearest enemy is the hero, six cells along the row, giving 36
    // squared and 6.0 plain. A radius of 2 around the hero takes the hero, the goblin at 1 and the
    // squire at exactly 2, giving 3. Id 0 stands for no fighter, and the unknown id 999 counts as
    // dead but as nobody's enemy.
    const Case cases[] = {
        {"bhGetQuickCombatTactic(hero)", "2"},
        {"bhGetQuickCombatTactic(goblin)", "-2"},
        {"bhGetQuickCombatTactic(rat)", "0"},
        {"bhGetEntityProperty(hero, 77) == 0.1", "false"},
        {"math.abs(bhGetEntityProperty(hero, 77) - 0.1) < 1e-7", "true"},
        {"bhGetFighterAtPosition(IntVector2.new(11, 10)) == goblin", "true"},
        {"bhGetFighterAtPosition(IntVector2.new(30, 30))", "0"},
        {"bhGetNearestEnemy(hero, false) == goblin", "true"},
        {"bhGetNearestEnemy(goblin, false) == hero", "true"},
        {"bhGetSquaredDistanceToNearestEnemy(rat)", "36"},
        {"bhGetDistanceBetweenFighters(hero, rat)", "6.0"},
        {"bhHasNeighbouringEnemies(hero)", "true"},
        {"bhHasNeighbouringEnemies(rat)", "false"},
        {"bhGetMoves(hero)", "5"},
        {"#bhGetAllFighters()", "4"},
        {"#bhGetFightersWithinRadius(hero, 2)", "3"},
        {"bhGetVisibleEnemyCount(hero)", "2"},
        {"bhGetNumberOfEnemiesAlive(hero)", "2"},
        {"bhGetNumberOfAlliesAlive(hero)", "1"},
        {"bhAreEnemies(hero, goblin)", "true"},
        {"bhAreEnemies(hero, ally)", "false"},
        {"bhAreEnemies(hero, 999)", "false"},
        {"bhIsAwareOf(hero, 999)", "false"},
        {"bhAreOriginallyOnSameSide(goblin, rat)", "true"},
        {"bhAreOriginallyOnSameSide(hero, goblin)", "false"},
        {"bhHasTarget(hero)", "false"},
        {"bhHasTarget(999)", "false"},
        {"bhIsDead(999)", "true"},
        {"bhIsDead(hero)", "false"},
        {"bhGetRandomInjuredFriend(rat) == goblin", "true"},
        {"bhGetRandomInjuredFriend(hero)", "0"},
        {"bhGetRandomBleedingFriend(goblin) == rat", "true"},
        {"bhGetRandomBleedingFriend(hero)", "0"},
        {"bhCanExitBattleField(hero)", "false"},
        {"bhIsWater(IntVector2.new(60, 60))", "false"},
        {"bhIsBattleFieldPositionFree(IntVector2.new(11, 10))", "false"},
        {"bhIsBattleFieldPositionFree(IntVector2.new(12, 10))", "true"},
        {"bhPathExists(IntVector2.new(1, 1), IntVector2.new(20, 20))", "true"},
        {"bhHasLineOfFire(IntVector2.new(10, 10), IntVector2.new(16, 10))", "true"},
        {"bhHasLineOfSight(IntVector2.new(10, 10), IntVector2.new(16, 10))", "true"},
        {"bhCheckTrap(IntVector2.new(12, 10), 1)", "false"},
        {"bhGetCorpseCount()", "0"},
        {"bhIsQuickCombatActive()", "false"},
        {"bhGetName(goblin, 1, true)", "The Goblin"},
        {"bhIsKnownToBeSpellCaster(hero, goblin)", "false"},
        {"bhKnowsResistance(hero, hero, 0)", "true"},
        {"bhIsUsingRangedWeapon(hero)", "false"},
        {"bhGetAvailableProjectiles(hero)", "0"},
        {"bhGetWeaponType('Crossbow')", "6"},
        {"bhGetWeaponType('Bolts')", "0"},
        {"bhCanGuessWhereEnemiesAre(hero)", "false"},
    };
    // Streaming the expression names the failing case in the test output.
    for (const Case& c : cases) EXPECT_EQ(eval(c.expr), c.expected) << c.expr;
}

// Blind rage turns the raging one against everybody, but nobody against it: the
// question is asked from the first fighter's side.
TEST_F(FighterBindings, EnmityIsAskedOfTheFirstFighter) {
    // Only the squire gets the rage and the hero's record is unchanged, so any difference between
    // the two answers comes from argument order.
    ally->character->addEffect(drav::gridid::kBlindRageEffect, 1, 10);
    EXPECT_EQ(eval("bhAreEnemies(ally, hero)"), "true");
    EXPECT_EQ(eval("bhAreEnemies(hero, ally)"), "false");
}

// A script asking right after the ground changed must not get the answer the path
// cache kept from before.
TEST_F(FighterBindings, PathExistsSearchesTheFieldAsItIsNow) {
    const drav::IntVector2 from{1, 1}, to{20, 20};
    // This call fills the path cache with a reachable answer for these two points before the
    // ground changes.
    EXPECT_TRUE(battle().field.isReachable(from, to, false));  // now cached
    // Rock goes on all eight cells around (20, 20), which seals off the target while (1, 1) stays
    // open.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx != 0 || dy != 0) battle().field.setBlock({to.x + dx, to.y + dy}, drav::gridid::kClosingRockBlock);
    // A cached answer would still say true here; false shows that the field is searched again.
    EXPECT_EQ(eval("bhPathExists(IntVector2.new(1, 1), IntVector2.new(20, 20))"), "false");
    // A nearer target still answers true, so the false above comes from the sealing and not from
    // the search failing outright.
    EXPECT_EQ(eval("bhPathExists(IntVector2.new(1, 1), IntVector2.new(5, 5))"), "true");
}

TEST_F(FighterBindings, TheMoreHurtFriendIsPickedTheMoreOften) {
    // 6554 and 58982 out of 65536 are about a tenth and nine tenths, so the hero lacks about 0.9
    // of its hit points and the squire about 0.1.
    hero->character->hitPointFraction = 6554;   // 10 %
    ally->character->hitPointFraction = 58982;  // 90 %
    int heroPicks = 0, allyPicks = 0;
    for (int i = 0; i < 2000; ++i) {
        // Called directly rather than through a script, which keeps 2000 draws cheap.
        const std::int32_t picked = drav::lua::pickRandomInjuredFriend(*hero);
        heroPicks += picked == hero->id;
        allyPicks += picked == ally->id;
    }
    // Every draw finds a friend, and the goblin and rat are never picked for the hero.
    EXPECT_EQ(heroPicks + allyPicks, 2000);
    ASSERT_GT(allyPicks, 0);
    // With picks weighted by hit points lacking, the ratio is 0.9 / 0.1 = 9; the margin of 2.5
    // allows for the scatter of 2000 random draws.
    EXPECT_NEAR(double(heroPicks) / allyPicks, 9.0, 2.5);
}

// For a failing call, eval returns the script error text instead of a result, and that text is
// searched for the function name and the reason.
TEST_F(FighterBindings, UnknownFightersAndMissingBattlesAreScriptErrors) {
    const Case cases[] = {
        {"bhGetMoves(999)", "bhGetMoves: no fighter with id 999"},
        {"bhGetRelativeHP(999)", "bhGetRelativeHP: no fighter with id 999"},
        {"bhFlee(999)", "bhFlee: no fighter with id 999"},
        {"bhGetDistanceToTarget(hero)", "has no target"},
        {"bhSpawnFighter(-4, 2, IntVector2.new(5, 5))", "bhSpawnFighter: -4 is not a creature type"},
    };
    // Each message is matched as a substring, since the full error carries more text around it.
    for (const Case& c : cases) EXPECT_NE(eval(c.expr).find(c.expected), std::string::npos) << c.expr;
    // battleRunning is global state shared by every test, so it is set back to true right after;
    // later tests then still find a battle.
    drav::battleRunning = false;
    EXPECT_NE(eval("bhGetAllFighters()").find("no battle is running"), std::string::npos);
    drav::battleRunning = true;
}

TEST_F(FighterBindings, CharacterFunctionsReadAndChangeTheRecord) {
    // A reference to the record the bindings read, so changes made here are seen by the scripts
    // and the other way round.
    drav::Character& c = *hero->character;
    // Swimming exactly 200 is not enough to ignore water.
    c.skills[3] = 200.0;
    // skillValue need not return the raw entry, so the entry is shifted by the difference until
    // the value is exactly 200, whatever is added on top.
    c.skills[3] += 200 - c.skillValue(3);
    ASSERT_EQ(c.skillValue(3), 200);
    EXPECT_EQ(eval("bhIsDisturbedByWater(hero)"), "true");
    // One point more, 201, passes the threshold and the hero ignores water.
    c.skills[3] += 1.0;
    EXPECT_EQ(eval("bhIsDisturbedByWater(hero)"), "false");
    // Names the tables lack are reported, and answer for skill 21 and power 0.
    testing::internal::CaptureStderr();
    EXPECT_EQ(eval("bhGetSkill(hero, 'No Such Skill') == bhGetSkill(hero, 'ExtraMP')"), "true");
    // The expected answer is worked out from power 0 of the same character, since its value
    // depends on the record.
    EXPECT_EQ(eval("bhHasCharacterSpecialPower(hero, 'No Such Power')"), c.hasSpecialPower(0) ? "true" : "false");
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_NE(reported.find("bhGetSkill: no skill is named 'No Such Skill'"), std::string::npos) << reported;
    EXPECT_NE(reported.find("bhHasCharacterSpecialPower: no special power is named 'No Such Power'"),
              std::string::npos)
        << reported;
    EXPECT_EQ(eval("bhIsFlying(hero)"), "false");
    // run returns an empty string when the chunk raises no error.
    ASSERT_EQ(run("bhSetEffect(hero, 'Levitation', 1, 30)"), "");
    EXPECT_EQ(eval("bhIsFlying(hero)"), "true");
    EXPECT_EQ(eval("bhIsDisturbedByWater(hero)"), "false");

    // Durations add up; an effect without end gets the duration given.
    const std::uint32_t haste = drav::crc32("Haste");
    // Starts with five seconds left. Two calls of ten seconds then give 5 + 10 + 10 = 25, and the
    // strength becomes 2, not a sum of the strengths.
    c.effects[haste] = drav::EffectState{1, 5, 0};
    ASSERT_EQ(run("bhSetEffect(hero, 'Haste', 2, 10); bhSetEffect(hero, 'Haste', 2, 10)"), "");
    EXPECT_EQ(c.effects[haste].seconds, 25);
    EXPECT_EQ(c.effects[haste].strength, 2);
    // -1 seconds marks an effect without end.
    c.effects[haste].seconds = -1;
    // 65537 is 65536 + 1, so its low 16 bits give strength 1.
    ASSERT_EQ(run("bhSetEffect(hero, 'Haste', 65537, 10)"), "");
    EXPECT_EQ(c.effects[haste].seconds, 10);
    EXPECT_EQ(c.effects[haste].strength, 1);  // the low 16 bits

    // A property given by number is stored under that number and read back through propertyValue.
    ASSERT_EQ(run("bhSetEntityProperty(hero, 12345, 2.5)"), "");
    EXPECT_DOUBLE_EQ(c.propertyValue(12345u), 2.5);

    const std::int32_t before = c.hitPoints();
    // More than two hit points, so losing two leaves the hero alive and the difference exact.
    ASSERT_GT(before, 2);
    ASSERT_EQ(run("bhChangeHP(hero, -2)"), "");
    EXPECT_EQ(c.hitPoints(), before - 2);
    EXPECT_EQ(eval("bhGetRelativeHP(hero) < 1.0"), "true");
    // The race comes back as the name raceNameByValue gives for the record's race value.
    EXPECT_EQ(eval("bhGetRace(hero)"), drav::raceNameByValue(c.race));

    c.deadOrAbsent = 1;  // left the battle: dead to the scripts whatever its hit points
    EXPECT_EQ(eval("bhIsDead(hero)"), "true");
    c.deadOrAbsent = 0;
}

TEST_F(FighterBindings, MovesAreTakenAndGivenAsTheModeSays) {
    // One case: the combat mode, the moves before the call, the call itself and the moves expected
    // after it.
    struct MoveCase {
        bool experimental;
        std::int32_t moves;
        const char* call;
        std::int32_t left;
    };
    // Plain mode stops at zero (2 - 5 gives 0) and lets a negative amount add (2 + 3 gives 5).
    // Experimental mode ignores a negative amount and takes every move for any decrease (4 becomes
    // 0 after taking 1). Passing the turn empties the moves; animating leaves them.
    const MoveCase cases[] = {
        {false, 2, "bhDecreaseMoves(hero, 5)", 0},
        {false, 2, "bhDecreaseMoves(hero, -3)", 5},
        {true, 2, "bhDecreaseMoves(hero, -3)", 2},
        {true, 4, "bhDecreaseMoves(hero, 1)", 0},
        {false, 4, "bhPassTurn(hero)", 0},
        {false, 4, "bhAnimateFighter(hero)", 4},
    };
    for (const MoveCase& c : cases) {
        // The mode is read from the global config, so each case sets it before the call.
        drav::config().experimentalCombatMechanics = c.experimental;
        hero->turn.movesLeft = c.moves;
        ASSERT_EQ(run(c.call), "") << c.call;
        EXPECT_EQ(hero->turn.movesLeft, c.left) << c.call << (c.experimental ? " (experimental)" : "");
    }
    // Set back for the tests that follow, since config() is shared.
    drav::config().experimentalCombatMechanics = false;
    // Only the bhAnimateFighter case animates, so the counter stands at one.
    EXPECT_EQ(hero->animationCounter, 1);
}

TEST_F(FighterBindings, LearntResistancesAreRecordedOnFirstQuestion) {
    // The first question finds nothing known. Asking for the value records it, and the same
    // question then answers true.
    EXPECT_EQ(eval("bhKnowsResistance(hero, goblin, 2)"), "false");
    EXPECT_EQ(eval("bhGetKnownResistance(hero, goblin, 2)"), "0");
    EXPECT_EQ(eval("bhKnowsResistance(hero, goblin, 2)"), "true");
    // A fighter's own resistance is known at once and equals the record's value.
    EXPECT_EQ(eval("bhGetKnownResistance(hero, hero, 0)"), std::to_string(hero->character->resistance(0)));
    // Immunities are kept per target id as a set of CRC-32 keys. Only Fire is entered, so Cold
    // answers false.
    hero->ai.knownImmunities[goblin->id].insert(drav::crc32("Fire"));
    EXPECT_EQ(eval("bhKnowsOtherFighterToBeImmune(hero, goblin, 'Fire')"), "true");
    EXPECT_EQ(eval("bhKnowsOtherFighterToBeImmune(hero, goblin, 'Cold')"), "false");
}

TEST_F(FighterBindings, EventsAreAppendedAndPlayedLater) {
    // Counting starts from the events already queued, since the fixture may have queued some.
    const std::size_t before = battle().state.events.size();
    // The loss of moves for the unknown id 999 is still queued, so it counts as one of the ten.
    ASSERT_EQ(run("btlAddEventShowMessage('Boo'); btlAddEventWait(0.5); btlAddEventStartTimer(); "
                  "btlAddEventWaitTimer(1.0); btlAddEventAnimateFighter(hero); btlAddEventUnanimateFighter(hero); "
                  "btlAddEventLoseMoves(999); btlAddEventCheckDeath(goblin, 'KilledBy', true); "
                  "btlAddEventPlaySFX(0); local d = Damage.new(); d.bashing = 3; "
                  "btlAddEventApplyDamage(hero, goblin, d, false, '')"),
              "");
    // One event each: the message brings no wait of its own.
    EXPECT_EQ(battle().state.events.size(), before + 10);
    EXPECT_EQ(hero->turn.movesLeft, 5);  // nothing has happened yet
}

TEST_F(FighterBindings, AFighterHemmedInCannotFleeAndLosesItsMoves) {
    // Hero at (10, 10): walls all round but the goblin's cell.
    setBlocks({{9, 9}, {10, 9}, {11, 9}, {9, 10}, {9, 11}, {10, 11}, {11, 11}}, gridtest::kWall);
    // Seven walls and the goblin fill all eight neighbours, leaving no step away.
    EXPECT_EQ(eval("bhCanFlee(hero)"), "false");
    EXPECT_EQ(eval("bhCanFleeFrom(hero, goblin)"), "false");
    // Fleeing without a way out is not an error, but it costs the hero all its moves.
    ASSERT_EQ(run("bhFlee(hero)"), "");
    EXPECT_EQ(hero->turn.movesLeft, 0);
    // The rat in the open has somewhere to go, away from the goblin.
    EXPECT_EQ(eval("bhCanFleeFrom(rat, hero)"), "true");
    EXPECT_EQ(eval("bhWaterAvoidance(rat, false)"), "false");
}

TEST_F(FighterBindings, AFighterOnTheGridsEdgeMayLeave) {
    // At x = 0 the scout stands on the grid's edge.
    drav::Fighter& edge = fighter("Scout", {0, 20});
    setGlobalInt("scout", edge.id);
    EXPECT_EQ(eval("bhCanExitBattleField(scout)"), "true");
    ASSERT_EQ(run("bhExitBattleField(scout)"), "");
    // A fighter that has left counts as dead for the scripts and is no longer listed, so the count
    // is back to the four from SetUp.
    EXPECT_EQ(eval("bhIsDead(scout)"), "true");
    EXPECT_EQ(eval("#bhGetAllFighters()"), "4");
}

TEST_F(FighterBindings, TheQuiverIsRefilledFromTheBackpack) {
    drav::Inventory& inv = hero->character->inventory;
    // The crossbow in the right hand makes the hero a ranged fighter.
    inv.equipment[drav::kSlotRightHand] = drav::Item("Crossbow");
    inv.bolts = 15;
    inv.backpack = {drav::makeItemByBase(drav::crc32("Bolts"), 12)};
    EXPECT_EQ(eval("bhIsUsingRangedWeapon(hero)"), "true");
    // Worked fill: the quiver goes from 15 to 20, and the five bolts come from the backpack stack,
    // leaving 12 - 5 = 7.
    EXPECT_EQ(eval("bhTryFillQuiver(hero, 0)"), "true");
    EXPECT_EQ(inv.bolts, 20);
    EXPECT_EQ(inv.backpack[0].descriptor.count, 7);
    const std::size_t queued = battle().state.events.size();
    // At 20 nothing is taken, the answer is false and no event is queued.
    EXPECT_EQ(eval("bhTryFillQuiver(hero, 0)"), "false");  // full: nothing queued
    EXPECT_EQ(battle().state.events.size(), queued);
    EXPECT_EQ(eval("bhGetAvailableProjectiles(hero)"), "20");
    EXPECT_EQ(eval("#bhGetBackpack(hero, 11)"), "1");

    // A bow in the left hand with nothing in the right is no ranged weapon.
    inv.equipment[drav::kSlotLeftHand] = inv.equipment[drav::kSlotRightHand];
    inv.equipment[drav::kSlotRightHand].clear();
    EXPECT_EQ(eval("bhIsUsingRangedWeapon(hero)"), "false");
    EXPECT_EQ(eval("bhGetAvailableProjectiles(hero)"), "0");
}

TEST_F(FighterBindings, DrinkingIsAnnouncedEvenWithoutThePotion) {
    const std::size_t before = battle().state.events.size();
    // The hero carries no such potion, yet the call still queues the drinking announcement.
    ASSERT_EQ(run("bhQuaffItem(hero, 'Crossbow')"), "");
    EXPECT_GT(battle().state.events.size(), before);
    // No action is recorded for the hero's turn, as nothing was drunk.
    EXPECT_TRUE(hero->turn.actions.empty());
}

TEST_F(FighterBindings, ThrowsAndBreathsTakeEffectWhenTheQueuePlays) {
    const std::int32_t before = goblin->character->hitPoints();
    // The throw's callback counts landings in the script global landed, which stays nil until the
    // queue plays.
    ASSERT_EQ(run("bhThrow(SpriteDef.new(), IntVector2.new(10, 10), IntVector2.new(16, 10), "
                  "function() landed = (landed or 0) + 1 end)"),
              "");
    // Burning 500 makes the breath's harm plain in the hit point check below.
    ASSERT_EQ(run("local d = Damage.new(); d.burning = 500; bhBreath(hero, goblin, 1, d)"), "");
    EXPECT_EQ(eval("landed"), "nil");  // nothing has happened yet
    EXPECT_EQ(goblin->character->hitPoints(), before);
    // Runs at most 400 frames of 0.05 seconds and stops once the queue is empty, so a stuck queue
    // fails the checks instead of hanging.
    for (int frame = 0; frame < 400 && !battle().state.events.empty(); ++frame) battle().state.runEvents(0.05f);
    EXPECT_EQ(eval("landed"), "1");
    EXPECT_LT(goblin->character->hitPoints(), before);
    EXPECT_EQ(hero->turn.movesLeft, 0);  // breathing takes every move
    EXPECT_EQ(hero->animationCounter, 0);
}

TEST_F(FighterBindings, ASpawnedCreatureTakesTheNearestFreeCellAndItsScript) {
    // The fighter AI and the creature database are set up before spawning, so the spawned creature
    // gets its type's script.
    drav::installFighterAi();
    drav::CreatureDatabase::instance();
    const std::string id = eval("bhSpawnFighter(10, 2, IntVector2.new(11, 10))");  // the goblin's cell
    // eval returns the new id as text, and stoi turns it back into a number for the lookup.
    drav::Fighter* spawned = battle().findFighter(std::stoi(id));
    ASSERT_NE(spawned, nullptr) << id;
    // The goblin already holds the requested cell, so the creature is placed elsewhere.
    EXPECT_FALSE(spawned->cell() == goblin->cell());
    EXPECT_EQ(spawned->side, drav::kSideEnemy);
    EXPECT_EQ(spawned->creatureType, 10);
    ASSERT_TRUE(spawned->script);
    EXPECT_EQ(spawned->script->path(), drav::creatureTypes[10].script);
    // The spawned creature joins the four from SetUp.
    EXPECT_EQ(eval("#bhGetAllFighters()"), "5");
}

TEST_F(FighterBindings, AJumpLandsOnTheNearestFreeCell) {
    battle().quickCombat = true;
    ASSERT_EQ(run("bhJump(hero, IntVector2.new(16, 10))"), "");  // the rat's cell
    // Plays the jump's events out within 200 frames of 0.05 seconds.
    for (int frame = 0; frame < 200 && !battle().state.events.empty(); ++frame) battle().state.runEvents(0.05f);
    EXPECT_FALSE(hero->cell() == rat->cell());
    // The landing lies within six cells of the rat's cell, counted as |dx| + |dy|.
    EXPECT_LE(std::abs(hero->x - 16) + std::abs(hero->y - 10), 6);
}

}  // namespace
