// Battle actions: their order, moves, items, fleeing, targeting requests and throws.
#include <gtest/gtest.h>

#include "TurnTestSupport.h"
#include "battle/BattleEvents.h"
#include "battle/BattleTurnIds.h"
#include "core/Crc32.h"
#include "core/StringTable.h"
#include "battle/BattleGrid.h"
#include "fx/ParticleSystem.h"
#include "render/SpriteIndex.h"
#include "spells/BattleSpells.h"
#include "rpg/Inventory.h"
#include "rpg/Item.h"

namespace {

using drav::Fighter;
using drav::IntVector2;
using drav::TargetingResult;
namespace turnid = drav::turnid;

// Fixture on top of turntest::TurnTest: its helpers run a fighter's queued actions to the end and
// read the outcome from the battle's ground items and a character's backpack.
class BattleActionsTest : public turntest::TurnTest {
protected:
    // Builds an item whose base id is the CRC-32 of the given name. The helpers below match on
    // that same base id, so any item made this way from the same name counts as the same item.
    static drav::Item item(const char* name) { return drav::makeItemByBase(drav::crc32(name), 1); }

    // Runs the battle's queued events to the end.
    void drainEvents() {
        // Runs event frames of 0.05 s each, at most 2000 of them (100 s of battle time). A
        // sequence that never goes idle ends in a failed assertion instead of hanging the test.
        for (int i = 0; i < 2000 && !battle().state.idle(); ++i) battle().state.runEvents(0.05f);
        // A fatal gtest assertion here leaves only this helper, so the calling test goes on after
        // the failure is recorded.
        ASSERT_TRUE(battle().state.idle());
    }

    // Executes the fighter's queued actions, newest first, with their events.
    void performActions(Fighter& f) {
        // Pops until popAction yields nothing. An action that queues another on the same fighter
        // while it executes is also run by this loop. The events are drained after each action, so
        // the next one starts on an idle battle.
        while (auto action = f.popAction()) {
            action->execute();
            drainEvents();
        }
    }

    // Compares only the cell and the base id of each ground item. Any stack or variant made from
    // the name matches.
    bool lyingOn(IntVector2 cell, const char* name) const {
        for (const auto& g : battle_->groundItems)
            if (g.cell == cell && g.item.descriptor.baseId == drav::crc32(name)) return true;
        return false;
    }

    // Each matching backpack entry adds the bool as 0 or 1, so the result is the number of
    // entries, not a quantity.
    std::size_t backpackCount(const Fighter& f, const char* name) const {
        std::size_t n = 0;
        for (const auto& i : f.character->inventory.backpack) n += i.descriptor.baseId == drav::crc32(name);
        return n;
    }

    // Wraps one cell as a targeting answer, the shape the fixture's targeting reply hands to a
    // request.
    static TargetingResult at(IntVector2 cell) { return TargetingResult{{cell}}; }
};

// The orc queues two moves during a single decision. Ending on (11,10) shows that the move queued
// first was executed last.
TEST_F(BattleActionsTest, ActionsQueuedInOneDecisionRunNewestFirst) {
    Fighter& orc = fighter("Orc", {10, 10});
    member(0, "Ann", {40, 40});
    orc.character->attributes[2] = 30;
    battle().quickCombat = true;
    bool queued = false;
    // The `queued` flag makes the callback queue its pair only once, even though the orc may be
    // asked to decide again in later frames.
    decideWith([&](Fighter& f) {
        if (&f != &orc || queued) return;
        queued = true;
        f.queueAction(std::make_unique<drav::FighterMovesToBattleAction>(f, IntVector2{11, 10}, f.cell()));
        f.queueAction(std::make_unique<drav::FighterMovesToBattleAction>(f, IntVector2{10, 11}, f.cell()));
    });
    startTurnOrder();
    // Steps the battle until the active fighter is the last entry of the fighters map, giving up
    // after 50 frames of 0.05 s.
    for (int i = 0; i < 50 && battle().activeFighter != battle().fighters.rbegin()->second.get(); ++i)
        battle().update(0.05f);
    EXPECT_EQ(orc.cell(), (IntVector2{11, 10}));  // the first queued ran last
}

// The first move is made straight into a wall cell and still succeeds, so a move action does not
// check passability. The second move lands on a fire field effect, and only after its events are
// drained have hit points been lost.
TEST_F(BattleActionsTest, AMoveDoesNotTestTheCellButItsHazardsApply) {
    Fighter& orc = fighter("Orc", {10, 10});
    battle().activeFighter = &orc;
    setBlocks({{11, 10}}, gridtest::kWall);
    drav::FighterMovesToBattleAction move(orc, {11, 10}, orc.cell());
    EXPECT_EQ(move.direction, 6);
    move.execute();
    EXPECT_EQ(orc.cell(), (IntVector2{11, 10}));

    const std::int32_t hp = orc.currentHitPoints();
    ASSERT_GT(hp, 0);
    // A non-null result means the fire effect really exists on (12,10) before the orc steps onto
    // it.
    ASSERT_NE(battle().createFieldEffect({12, 10}, drav::gridid::kFireKind, 5, 1.0f), nullptr);
    drav::FighterMovesToBattleAction ontoFire(orc, {12, 10}, orc.cell());
    ontoFire.execute();
    drainEvents();
    EXPECT_LT(orc.currentHitPoints(), hp);
}

// Building the eat or drink action already empties the backpack slot. The eat action keeps its own
// copy of the item, checked through eat.item.
TEST_F(BattleActionsTest, EatingAndDrinkingTakeTheItemOutAtOnce) {
    Fighter& ann = member(0, "Ann", {5, 5});
    auto& backpack = ann.character->inventory.backpack;
    backpack.push_back(item("Dagger"));
    drav::EatItemBattleAction eat(ann, backpack.back());
    EXPECT_TRUE(backpack.back().empty());
    EXPECT_EQ(eat.item->descriptor.baseId, drav::crc32("Dagger"));
    backpack.back() = item("Dagger");
    auto drink = drav::makeDrinkItemBattleAction(ann, backpack.back());
    EXPECT_TRUE(backpack.back().empty());
}

// itemInInventory returns the pointer only while it points into the fighter's inventory and that
// item is not empty. A pointer to an item outside the inventory, or to a slot cleared in the
// meantime, yields nullptr.
TEST_F(BattleActionsTest, InventoryActionsOnlyTouchAnItemStillThere) {
    Fighter& ann = member(0, "Ann", {5, 5});
    auto& backpack = ann.character->inventory.backpack;
    backpack.push_back(item("Dagger"));
    drav::Item elsewhere = item("Dagger");
    drav::ReadItemBattleAction kept(ann, &backpack.back());
    drav::UseItemBattleAction foreign(ann, &elsewhere);
    EXPECT_EQ(kept.itemInInventory(), &backpack.back());
    EXPECT_EQ(foreign.itemInInventory(), nullptr);
    backpack.back().clear();  // used up before the action ran
    EXPECT_EQ(kept.itemInInventory(), nullptr);
    // Executing with no item left must do nothing. The test passes just by returning.
    kept.execute();  // nothing to read: no effect, no crash
    foreign.execute();
}

// Fleeing takes all remaining moves, marks the character absent with deadOrAbsent 1, sets the Fled
// flag and frees the fighter's cell.
TEST_F(BattleActionsTest, FleeingLeavesTheBattle) {
    Fighter& ann = member(0, "Ann", {5, 5});
    ann.turn.movesLeft = 4;
    drav::FleeBattleAction(ann).execute();
    EXPECT_EQ(ann.turn.movesLeft, 0);
    EXPECT_EQ(ann.character->deadOrAbsent, 1);
    EXPECT_TRUE(ann.flags & drav::FighterFlag::Fled);
    EXPECT_EQ(battle().fighterAt({5, 5}), nullptr);
}

TEST_F(BattleActionsTest, WithoutABattleScreenATargetingRequestIsCancelledAtOnce) {
    Fighter& ann = member(0, "Ann", {5, 5});
    // With no screen hook installed, the action answers its own callback at once with an empty
    // result and never leaves targetingOpen set.
    drav::battleScreenServices().openTargeting = nullptr;
    bool called = false, cancelled = false;
    drav::TargetingParams params;
    params.picksCell = true;
    drav::TargetingBattleAction action(ann, params, [&](const TargetingResult& r) {
        called = true;
        cancelled = r.isEmpty();
    });
    action.execute();
    EXPECT_TRUE(called);
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(battle().state.targetingOpen);
    drainEvents();  // the targeting wait does not hang
}

TEST_F(BattleActionsTest, ATargetingChoiceIsKeptByTheBattle) {
    Fighter& ann = member(0, "Ann", {5, 5});
    bool openWhileAsked = false;
    // The hook sees targetingOpen true while it is asked and receives the fighter's cell (5,5) as
    // the starting point. It answers synchronously before returning true.
    drav::battleScreenServices().openTargeting = [&](Fighter&, const drav::TargetingParams&, IntVector2 start,
                                                     drav::TargetingCallback callback) {
        openWhileAsked = battle().state.targetingOpen;
        EXPECT_EQ(start, (IntVector2{5, 5}));
        callback(at({7, 7}));
        return true;
    };
    // A null callback is accepted. The chosen cells are kept by the battle and handed over by
    // takeTargetCells.
    drav::TargetingBattleAction(ann, drav::TargetingParams{}, nullptr).execute();
    EXPECT_TRUE(openWhileAsked);
    EXPECT_FALSE(battle().state.targetingOpen);
    EXPECT_EQ(battle().takeTargetCells(), (std::vector<IntVector2>{{7, 7}}));
}

// Table of commands, each expected to make exactly one targeting request whose parameters identify
// its kind. The two throws use range, line of fire and the 't' confirm key; wake and attack use a
// prompt text on an adjacent cell.
TEST_F(BattleActionsTest, EachCommandAsksForItsKindOfTarget) {
    Fighter& ann = member(0, "Ann", {5, 5});
    battle().activeFighter = &ann;
    ann.character->attributes[turnid::kStrength] = 10;
    ann.character->inventory.equipment[drav::kSlotRightHand] = item("Dagger");
    // Every request is cancelled, so no command here goes on to throw or strike anything.
    answerTargetingWith([] { return drav::cancelledTargeting(); });
    struct Case {
        const char* what;
        std::function<void()> command;
        drav::TargetShape shape;
        std::int32_t range;
        bool lineOfFire;
        std::uint32_t prompt;
        char confirmKey;
    };
    // Commands that set no range keep the default range of TargetingParams, read here instead of
    // written as a constant.
    const std::int32_t unlimited = drav::TargetingParams{}.range;
    const Case cases[] = {
        {"backpack throw of 20 pounds with Strength 10", [&] { ann.throwItem(item("Chain mail")); },
         drav::TargetShape::SingleCell, 2, true, 0, 't'},
        {"dagger thrown from the hand", [&] { ann.queueThrowTargeting(0); }, drav::TargetShape::SingleCell, 6, true, 0,
         't'},
        {"wake command", [&] { battle().queueTargetingForCurrent(); }, drav::TargetShape::Adjacent, unlimited, false,
         turnid::kWakePrompt, 0},
        {"attack command", [&] { battle().queueAttackTargetingForCurrent(); }, drav::TargetShape::Adjacent, unlimited,
         false, turnid::kAttackPrompt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // targetingRequests and lastTargeting are updated by the fixture each time a request is
        // answered. The count check shows that each command asked exactly once.
        const int before = targetingRequests;
        c.command();
        performActions(ann);
        ASSERT_EQ(targetingRequests, before + 1);
        EXPECT_TRUE(lastTargeting.picksCell);
        EXPECT_EQ(lastTargeting.shape, c.shape);
        EXPECT_EQ(lastTargeting.range, c.range);
        EXPECT_EQ(lastTargeting.lineOfFire, c.lineOfFire);
        EXPECT_EQ(lastTargeting.promptTextId, c.prompt);
        EXPECT_EQ(lastTargeting.confirmKey, c.confirmKey);
    }
}

// A backpack throw either puts the item on the ground, returns it to the backpack when cancelled,
// or is refused for weight before any targeting.
TEST_F(BattleActionsTest, BackpackThrowsLandOrComeBack) {
    Fighter& ann = member(0, "Ann", {10, 10});
    ann.character->attributes[turnid::kStrength] = 10;
    IntVector2 aim{12, 10};
    answerTargetingWith([&] { return aim.x < 0 ? drav::cancelledTargeting() : at(aim); });

    // Aiming at (12,10), two cells east, is within the range of 2 that the table above gives for
    // Strength 10. The throw then takes all 3 remaining moves.
    ann.turn.movesLeft = 3;
    ann.throwItem(item("Chain mail"));
    performActions(ann);
    EXPECT_TRUE(lyingOn({12, 10}, "Chain mail"));
    EXPECT_EQ(ann.turn.movesLeft, 0);

    // A negative aim makes the targeting answer a cancellation, so the chain mail goes back into
    // the backpack.
    aim = {-1, -1};
    ann.throwItem(item("Chain mail"));
    performActions(ann);
    EXPECT_EQ(backpackCount(ann, "Chain mail"), 1u);

    // No targeting request is made at all, and the item is returned to the backpack alongside the
    // one kept from the cancelled throw.
    ann.character->attributes[turnid::kStrength] = 3;  // range 0.86: too heavy
    const int requests = targetingRequests;
    ann.throwItem(item("Chain mail"));
    performActions(ann);
    drainEvents();
    EXPECT_EQ(targetingRequests, requests);
    EXPECT_EQ(backpackCount(ann, "Chain mail"), 2u);
    EXPECT_EQ(battle().message, "Ann cannot throw something that heavy.");
}

// missileLandingCell is traced from (10,10) toward (14,10) over floor with different walls. Each
// case gives the cell where the missile ends up.
TEST_F(BattleActionsTest, AStoppedMissileLandsOnTheNearestFreeCell) {
    struct Case {
        const char* what;
        std::vector<IntVector2> walls;
        IntVector2 lands;
    };
    const Case cases[] = {
        {"clear line", {}, {14, 10}},
        {"wall with open sides lands east of it", {{12, 10}, {12, 9}, {12, 11}}, {13, 10}},
        // Closing rock lets missiles by but holds nothing.
        {"no free neighbour lands north", {{12, 10}}, {12, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The field is shared by all cases, so every cell is reset to floor first. Blocks from the
        // previous case would otherwise change the landing.
        for (IntVector2 cell : field().rect) field().setBlock(cell, gridtest::kFloor);
        // The rock ring around (12,10) is laid only for the case expecting (12,9). In that case no
        // neighbour of the wall is left open.
        if (c.lands == IntVector2{12, 9})
            for (IntVector2 r : {IntVector2{11, 9}, {12, 9}, {13, 9}, {11, 10}, {13, 10}, {11, 11}, {12, 11}, {13, 11}})
                field().setBlock(r, gridtest::kRock);
        for (IntVector2 w : c.walls) field().setBlock(w, gridtest::kWall);
        // The new blocks take effect for the landing search only after passability is recomputed.
        field().updatePassability();
        EXPECT_EQ(drav::missileLandingCell(battle(), {10, 10}, {14, 10}), c.lands);
    }
}

// Throws from the hand. A cancelled throw keeps the dagger. A hit on the orc leaves the dagger on
// the orc's cell. A returning weapon thrown at an empty cell ends up back in the hand.
TEST_F(BattleActionsTest, HandThrowsLeaveTheWeaponOrBringItBack) {
    Fighter& ann = member(0, "Ann", {10, 10});
    Fighter& orc = fighter("Orc", {13, 10});
    auto& hand = ann.character->inventory.equipment[drav::kSlotRightHand];
    IntVector2 aim{-1, -1};
    answerTargetingWith([&] { return aim.x < 0 ? drav::cancelledTargeting() : at(aim); });

    hand = item("Dagger");
    ann.queueThrowTargeting(0);
    performActions(ann);
    EXPECT_FALSE(hand.empty());  // cancelled: still in hand

    aim = orc.cell();
    ann.queueThrowTargeting(0);
    performActions(ann);
    EXPECT_TRUE(hand.empty());
    EXPECT_TRUE(lyingOn(orc.cell(), "Dagger"));

    hand = item("Dagger");
    // The returning post attribute is what brings the dagger back in the third throw, even though
    // no one stands at (15,12).
    hand.descriptor.postAttribute = turnid::kReturningPostAttribute;
    aim = {15, 12};  // nobody there
    ann.queueThrowTargeting(0);
    performActions(ann);
    EXPECT_FALSE(hand.empty());
    EXPECT_FALSE(lyingOn({15, 12}, "Dagger"));
}

// The picture of a thrown item flies from the thrower's cell to where it lands (a
// returning weapon's flies back too), as fast as the throw's waits assume.
TEST_F(BattleActionsTest, AThrownItemsPictureFliesToItsMark) {
    // Attribute index 0 is raised as the test stands. The orc on (13,10) is the throw's mark.
    Fighter& ann = member(0, "Ann", {10, 10});
    fighter("Orc", {13, 10});
    ann.character->attributes[0] = 30;
    // The sprite index is built without a source. The test only compares sprite definitions and
    // never draws.
    drav::SpriteIndex sprites(nullptr);
    if (!battle().mapView) battle().mapView = std::make_unique<drav::BattleMapView>();
    battle().mapView->setParticleSystem(std::make_unique<drav::fx::ParticleSystem>(sprites));
    drav::fx::ParticleSystem& particles = *battle().mapView->camera.particles;
    // Declared after `sprites`, so this object is destroyed first. It resets the particle system
    // while the sprites it was built on still exist.
    struct DropParticles {  // before the sprites they draw from go
        drav::Battle& b;
        ~DropParticles() { b.mapView->camera.particles.reset(); }
    } drop{battle()};
    struct Flight {
        drav::vec2 from, velocity;
        float seconds;
        drav::SpriteDef sprite;
    };
    // Runs the fighter's actions and events, noting each single-sprite flight as it
    // takes off and sweeping it away so the waits for particles end.
    auto flights = [&] {
        std::vector<Flight> out;
        while (auto action = ann.popAction()) {
            action->execute();
            for (int i = 0; i < 2000 && !battle().state.idle(); ++i) {
                battle().state.runEvents(0.05f);
                // Only emitters that emit exactly one particle are recorded as flights. The sprite
                // comes from calling the emitter's own generator once.
                for (const auto& e : particles.emitters)
                    if (e.fixedEmitCount == 1) out.push_back({e.position, e.velocity, e.lifetime, e.generator(e).sprite});
                particles.emitters = {};
                particles.particles.clear();
            }
        }
        return out;
    };
    // Converts the item's sprite definition into a SpriteDef, the form the emitter's particle
    // reports.
    auto spriteOf = [](const drav::Item& i) {
        const drav::ItemSpriteDef s = i.spriteDef();
        return drav::SpriteDef{std::uint32_t(s.texture), s.x, s.y, s.w, s.h};
    };
    answerTargetingWith([&] { return at({13, 10}); });
    // With 32-pixel cells measured from cell centres, from = 10*32+16 = 336, to = 13*32+16 = 432,
    // and the row is 336. The dagger therefore flies 96 pixels.
    const float from = 10 * 32 + 16, to = 13 * 32 + 16, row = 10 * 32 + 16;

    auto& hand = ann.character->inventory.equipment[drav::kSlotRightHand];
    hand = item("Dagger");
    hand.descriptor.postAttribute = turnid::kReturningPostAttribute;
    const drav::SpriteDef dagger = spriteOf(hand);
    ann.queueThrowTargeting(0);
    std::vector<Flight> seen = flights();
    ASSERT_EQ(seen.size(), 2u) << "out and back";
    // A hand throw flies at 450 x 4 = 1800 pixels per second, so the 96-pixel flight lasts
    // 96/1800, about 0.053 s.
    const float handSpeed = 450.0f * 4.0f;
    EXPECT_EQ(seen[0].from.x, from);
    EXPECT_EQ(seen[0].from.y, row);
    EXPECT_FLOAT_EQ(seen[0].velocity.x, handSpeed);
    EXPECT_FLOAT_EQ(seen[0].seconds, (to - from) / handSpeed);
    // The return flight starts where the outbound one ended, at x 432, with the same speed
    // reversed.
    EXPECT_EQ(seen[1].from.x, to);
    EXPECT_FLOAT_EQ(seen[1].velocity.x, -handSpeed);
    for (const Flight& f : seen) {
        EXPECT_EQ(f.sprite, dagger);
        EXPECT_EQ(f.velocity.y, 0.0f);
    }

    // From the backpack: one flight at speed 1.3, the item staying where it lands.
    const drav::Item club = item("Dagger");
    // Queues the backpack throw action directly with the item named club. Its flight must be 450 x
    // 1.3 = 585 pixels per second, and it must have a single flight with no return.
    ann.queueAction(std::make_unique<drav::ThrowItemBattleAction>(ann, club));
    seen = flights();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].from.x, from);
    EXPECT_FLOAT_EQ(seen[0].velocity.x, 450.0f * 1.3f);
    EXPECT_EQ(seen[0].sprite, spriteOf(club));
    EXPECT_TRUE(lyingOn({13, 10}, "Dagger"));
}

// A fire weapon thrown from the hand bursts where it lands, once the throw has played:
// the exploding kind as a Fireball's explosion at the cell's centre, the storm kind as
// a Fire Storm of level 2 on the cell.
TEST_F(BattleActionsTest, ThrownFireWeaponsBurstWhereTheyLand) {
    // The spell-effect hooks are replaced with recorders that turn each call into a string. The
    // original hooks are saved here and restored at the end.
    Fighter& ann = member(0, "Ann", {10, 10});
    fighter("Orc", {13, 10});
    const drav::SpellEffectServices saved = drav::spellEffectServices();
    std::vector<std::string> bursts;
    // The first number in the string is 1 when the spell id is the CRC-32 of "Fireball". The point
    // is truncated to whole pixels.
    drav::spellEffectServices().explosion = [&](Fighter* caster, std::uint32_t spell, drav::vec2 point, std::int32_t level) {
        EXPECT_EQ(caster, nullptr);
        bursts.push_back("explosion " + std::to_string(spell == drav::crc32("Fireball")) + " " +
                         std::to_string(int(point.x)) + "," + std::to_string(int(point.y)) + " " + std::to_string(level));
    };
    drav::spellEffectServices().storm = [&](Fighter* caster, std::uint32_t spell, std::int32_t level, IntVector2 cell) {
        EXPECT_EQ(caster, nullptr);
        bursts.push_back("storm " + std::to_string(spell == drav::crc32("Fire Storm")) + " " + std::to_string(cell.x) +
                         "," + std::to_string(cell.y) + " " + std::to_string(level));
    };
    answerTargetingWith([&] { return at({13, 10}); });
    auto& hand = ann.character->inventory.equipment[drav::kSlotRightHand];
    // For each fire kind, the expected burst as the recorders format it. "432,336" is the centre
    // of cell (13,10) at 32-pixel cells, and the storm gets the cell itself with level 2.
    const struct {
        std::uint32_t base;
        const char* burst;
    } rows[] = {{turnid::kExplodingWeaponBase, "explosion 1 432,336 1"}, {turnid::kStormWeaponBase, "storm 1 13,10 2"}};
    for (const auto& r : rows) {
        bursts.clear();
        hand = item("Dagger");
        // A dagger's base id is overwritten with the fire kind, so only the base id differs
        // between these rows and the plain throw below.
        hand.descriptor.baseId = r.base;
        ann.queueThrowTargeting(0);
        while (auto action = ann.popAction()) {
            action->execute();
            // Checked right after execute and before any event runs, so a burst during execute
            // itself would fail here.
            EXPECT_TRUE(bursts.empty()) << "nothing before the weapon has flown";
            drainEvents();
        }
        EXPECT_EQ(bursts, std::vector<std::string>{r.burst});
    }
    hand = item("Dagger");  // a plain weapon sets nothing off
    bursts.clear();
    ann.queueThrowTargeting(0);
    performActions(ann);
    EXPECT_TRUE(bursts.empty());
    // Restores the saved hooks, so the recorders capturing this test's locals do not outlive it.
    drav::spellEffectServices() = saved;
}

}  // namespace
