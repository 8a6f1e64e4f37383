// Field effects on hand-made fields: what may lie where, countdowns, the hazards
// of a turn start, ice, and the blood of a death.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "GridTestSupport.h"
#include "battle/BattleEvents.h"
#include "battle/FieldEffects.h"
#include "core/Config.h"
#include "core/TextUtil.h"
#include "render/Texture.h"
#include "render/TiledTexture.h"

namespace {

using namespace gridtest;
using drav::IntVector2;
namespace id = drav::gridid;

// Fixture for field effects on a hand-made grid: SetUp captures every timed callback the field
// registers, so each test can run a countdown by hand instead of waiting for turns to pass.
class FieldEffectsTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        // Each registration is kept rather than scheduled; calling a kept callback stands for one
        // turn, and it returns false once its effect is gone. Every registration here is expected
        // at initiative 15.
        field().timedCallbacks = [this](std::int32_t initiative, std::function<bool()> callback) {
            EXPECT_EQ(initiative, 15);
            countdowns.push_back(std::move(callback));
        };
    }
    void TearDown() override {
        // The hindering-ground test switches this global flag on; resetting it keeps later tests
        // on the default rules.
        drav::config().experimentalCombatMechanics = false;
        GridTest::TearDown();
    }

    // Counts effects of any kind on the cell by scanning the whole effect list, so a replaced or
    // refused effect shows up as a count of one.
    std::size_t kindCount(IntVector2 c) const {
        std::size_t n = 0;
        for (const auto& e : battle_->field.effects.list) n += e->cell == c;
        return n;
    }
    // Pointers into the battle's queued events, in queue order; they are valid only while the
    // battle still holds those events.
    std::vector<drav::BattleEvent*> events() {
        std::vector<drav::BattleEvent*> out;
        for (const auto& e : battle().state.events) out.push_back(e.get());
        return out;
    }

    // Filled by the timedCallbacks hook. Tests that step a countdown clear it first, so the new
    // effect's callback sits at index 0.
    std::vector<std::function<bool()>> countdowns;
};

TEST_F(FieldEffectsTest, FireWebAndWallReplaceOrRefuseEachOther) {
    const IntVector2 c{10, 10};
    ASSERT_NE(battle().createFieldEffect(c, id::kFireKind, 1, 1.0f), nullptr);
    // Creating a web on a burning cell returns null and leaves no web behind.
    EXPECT_EQ(battle().createFieldEffect(c, id::kWebKind, 1, 1.0f), nullptr);  // a web on fire burns
    EXPECT_EQ(field().fieldEffectOfKind(c, id::kWebKind), nullptr);

    const IntVector2 d{12, 10};
    drav::FieldEffect* web = battle().createFieldEffect(d, id::kWebKind, 2, 1.0f);
    ASSERT_NE(web, nullptr);
    // A level-2 web starts at 60; the level-1 webs in the spider test below stay at 30.
    EXPECT_EQ(web->strength, 60);
    EXPECT_EQ(web->turnsLeft, drav::FieldEffect::kLasting);
    ASSERT_NE(battle().createFieldEffect(d, id::kFireKind, 1, 1.0f), nullptr);
    EXPECT_EQ(field().fieldEffectOfKind(d, id::kWebKind), nullptr);  // fire burns the web

    // A wall clears the cell of everything else and blocks sight and missiles at once.
    ASSERT_NE(battle().createFieldEffect(c, id::kWallKind, 1, 1.0f), nullptr);
    EXPECT_EQ(kindCount(c), 1u);
    // A wall cell has sight class 0; once the wall fades the cell reads 1 again.
    EXPECT_EQ(field().sightClassAt(c), 0);
    EXPECT_TRUE(field().blocksMissiles(c));

    // Webs and fire refuse water (outside the one level that allows it) and blocked cells.
    setBlocks({{20, 20}}, kWater);
    setBlocks({{21, 20}}, kWall);
    // Water refuses fire and a wall block refuses a web, until the current level is the one that
    // allows fire on water.
    EXPECT_EQ(battle().createFieldEffect({20, 20}, id::kFireKind, 1, 1.0f), nullptr);
    EXPECT_EQ(battle().createFieldEffect({21, 20}, id::kWebKind, 1, 1.0f), nullptr);
    drav::currentLevelId = id::kFireOnWaterLevel;
    EXPECT_NE(battle().createFieldEffect({20, 20}, id::kFireKind, 1, 1.0f), nullptr);
}

TEST_F(FieldEffectsTest, AWallGoesOnAFighterOnlyWhenItIsImmaterial) {
    fighter("orc", {5, 5});
    EXPECT_EQ(battle().createFieldEffect({5, 5}, id::kWallKind, 1, 1.0f), nullptr);
    drav::Fighter& ghost = fighter("ghost", {6, 5});
    ghost.character->addSpecialPower(id::kPowerImmaterial);
    EXPECT_NE(battle().createFieldEffect({6, 5}, id::kWallKind, 1, 1.0f), nullptr);
}

TEST_F(FieldEffectsTest, AWallCountsDownAndFadesInItsLastTurn) {
    // A wall's duration is random (6 to 14 here), so twenty walls on separate cells cover several
    // lengths.
    for (int attempt = 0; attempt < 20; ++attempt) {
        countdowns.clear();
        const IntVector2 c{2 + attempt, 30};
        drav::FieldEffect* wall = battle().createFieldEffect(c, id::kWallKind, 2, 1.0f);
        ASSERT_NE(wall, nullptr);
        const std::int32_t turns = wall->turnsLeft;
        EXPECT_GE(turns, 6);
        EXPECT_LE(turns, 14);
        ASSERT_EQ(countdowns.size(), 1u);
        int picks = 0;
        bool stays = true;
        // Before each call the colour's alpha must be 160 in the wall's last turn and 255
        // otherwise. The loop stops when the countdown returns false: a 9-turn wall takes 9 calls,
        // the ninth removing it.
        while (stays) {
            drav::FieldEffect* now = field().fieldEffectOfKind(c, id::kWallKind);
            ASSERT_NE(now, nullptr);
            drav::Color32 colour = 0xFFFFFFFFu;
            now->colourFunction(colour, *now);
            EXPECT_EQ(colour >> 24, now->turnsLeft <= 1 ? 160u : 255u);
            stays = countdowns[0]();
            ++picks;
        }
        EXPECT_EQ(picks, turns);
        EXPECT_EQ(field().fieldEffectOfKind(c, id::kWallKind), nullptr);
        EXPECT_EQ(field().sightClassAt(c), 1);  // passability recomputed
        // A kept callback whose effect is already gone returns false, so the field can drop it.
        EXPECT_FALSE(countdowns[0]());  // a callback whose effect is gone drops out
    }
}

TEST_F(FieldEffectsTest, PoisonCloudsKeepTheLongerDuration) {
    drav::FieldEffect* cloud = battle().createFieldEffect({8, 8}, id::kPoisonCloudKind, 1, 1.0f);
    ASSERT_NE(cloud, nullptr);
    EXPECT_GE(cloud->turnsLeft, 10);
    EXPECT_LE(cloud->turnsLeft, 19);
    // Raising the first cloud to 500 turns makes the second create call return that same cloud
    // still at 500: the longer duration wins and no second cloud is added.
    cloud->turnsLeft = 500;
    EXPECT_EQ(battle().createFieldEffect({8, 8}, id::kPoisonCloudKind, 3, 1.0f)->turnsLeft, 500);
    EXPECT_EQ(kindCount({8, 8}), 1u);
    // A cloud costs four times as much to cross.
    drav::Fighter& f = fighter("walker", {1, 1});
    // Stepping into the cloud cell costs 4, four times a plain step.
    EXPECT_EQ(f.makeStepCostFunction({50, 50}, false)({8, 8}), 4.0f);
}

TEST_F(FieldEffectsTest, FireOnLavaBurnsOncePerTurn) {
    setBlocks({{15, 15}}, kLava);
    ASSERT_NE(battle().createFieldEffect({15, 15}, id::kFireKind, 1, 1.0f), nullptr);
    drav::Fighter& f = fighter("imp", {15, 15});
    f.resolveCellEffectAtTurnStart();
    auto queued = events();
    // Standing in fire over lava at turn start queues exactly two events: the fire damage (10 to
    // 15), then a death check with cause 2.
    ASSERT_EQ(queued.size(), 2u);
    auto* burn = dynamic_cast<drav::ApplyDamageBattleEvent*>(queued[0]);
    ASSERT_NE(burn, nullptr);
    EXPECT_EQ(burn->targetId, f.id);
    EXPECT_GE(burn->damage[drav::DamageKind::Fire], 10.0);
    EXPECT_LE(burn->damage[drav::DamageKind::Fire], 15.0);
    auto* check = dynamic_cast<drav::CheckDeathBattleEvent*>(queued[1]);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->cause, 2);
    // A second resolve in the same turn queues nothing more, so the burn happens once per turn.
    f.resolveCellEffectAtTurnStart();
    EXPECT_EQ(events().size(), 2u);

    // A flyer over lava without fire is not burnt.
    setBlocks({{16, 15}}, kLava);
    drav::Fighter& bat = fighter("bat", {16, 15});
    bat.character->addSpecialPower(id::kPowerFlying);
    bat.resolveCellEffectAtTurnStart();
    EXPECT_EQ(events().size(), 2u);
}

TEST_F(FieldEffectsTest, HinderingGroundCostsAMoveUnlessFlying) {
    setBlocks({{3, 3}, {4, 3}}, kSwamp);
    drav::Fighter& wader = fighter("wader", {3, 3});
    drav::Fighter& bird = fighter("bird", {4, 3});
    bird.character->addSpecialPower(id::kPowerFlying);
    // Four moves each: the swamp takes one from the wader and none from the flyer.
    wader.turn.movesLeft = bird.turn.movesLeft = 4;
    wader.resolveCellEffectAtTurnStart();
    bird.resolveCellEffectAtTurnStart();
    EXPECT_EQ(wader.turn.movesLeft, 3);
    EXPECT_EQ(bird.turn.movesLeft, 4);
    drav::config().experimentalCombatMechanics = true;
    wader.resolveCellEffectAtTurnStart();
    // With experimental mechanics on, the same ground takes every remaining move, 3 to 0.
    EXPECT_EQ(wader.turn.movesLeft, 0);
}

TEST_F(FieldEffectsTest, WebsNeverHoldSpidersGhostsSwimmersOrWideCreatures) {
    struct Case {
        const char* name;
        std::function<void(drav::Fighter&)> setUp;
    };
    const Case cases[] = {
        {"spider", [](drav::Fighter& f) { f.character->addSpecialPower(id::kPowerSpider); }},
        {"ghost", [](drav::Fighter& f) { f.character->addSpecialPower(id::kPowerImmaterial); }},
        {"eel", [](drav::Fighter& f) { f.character->addSpecialPower(id::kPowerSwimming); }},
        {"ogre", [](drav::Fighter& f) { f.character->size = 2; }},
    };
    // Each case gets its own web three cells apart, so fighters from earlier cases stay clear of
    // it.
    std::int32_t x = 5;
    for (const Case& c : cases) {
        const IntVector2 at{x, 40};
        x += 3;
        drav::FieldEffect* web = battle().createFieldEffect(at, id::kWebKind, 1, 1.0f);
        ASSERT_NE(web, nullptr);
        drav::Fighter& f = fighter(c.name, at);
        c.setUp(f);
        f.turn.movesLeft = 5;
        f.resolveCellEffectAtTurnStart();
        // A level-1 web keeps its 30 strength and no events are queued: the web neither held nor
        // was pulled by this fighter.
        EXPECT_EQ(web->strength, 30) << c.name;
        EXPECT_TRUE(events().empty()) << c.name;
    }
}

TEST_F(FieldEffectsTest, AWeakWebTearsAndIsGone) {
    drav::FieldEffect* web = battle().createFieldEffect({5, 5}, id::kWebKind, 1, 1.0f);
    ASSERT_NE(web, nullptr);
    // Strength 0 makes the tear certain rather than a roll.
    web->strength = 0;  // any pull tears it
    drav::Fighter& f = fighter("troll", {5, 5});
    f.turn.movesLeft = 5;
    f.resolveCellEffectAtTurnStart();
    EXPECT_EQ(field().fieldEffectOfKind({5, 5}, id::kWebKind), nullptr);
    // The view goes to the troll, then the message is shown.
    ASSERT_GE(events().size(), 2u);
    auto* centre = dynamic_cast<drav::CenterViewToFighterBattleEvent*>(events()[0]);
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->fighterId, f.id);
    auto* message = dynamic_cast<drav::MessageBattleEvent*>(events()[1]);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text, drav::formatString(text(id::kWebTornText), std::string("troll")));
}

TEST_F(FieldEffectsTest, WithoutDexterityEveryStepOnIceSlips) {
    setBlocks({{10, 20}, {11, 20}, {12, 20}}, kIce);
    drav::Fighter& f = fighter("skater", {10, 20});
    f.character->attributes[id::kDexterity] = 0;
    for (int i = 0; i < 20; ++i) {
        f.turn.movesLeft = 10;
        // With dexterity 0 the slip happens on every one of twenty tries; each ice cell ahead
        // costs 2 moves, so three cells cost 6 and 10 leaves 4.
        f.slipOnIce(6);
        EXPECT_EQ(f.turn.movesLeft, 4);  // three ice cells ahead: 2 x 3 moves
    }
    f.character->addSpecialPower(id::kPowerFlying);
    f.turn.movesLeft = 10;
    f.slipOnIce(6);
    // A flyer never slips: all 10 moves stay.
    EXPECT_EQ(f.turn.movesLeft, 10);
}

TEST_F(FieldEffectsTest, ASlipSlidesOverTheIceUntilAWallOrAFighterStopsIt) {
    // Each row: ice from x = 10 to 12, floor beyond, the skater on (10, y) stepping
    // east. The slide runs over as many cells as there is ice from its cell on.
    struct Case {
        const char* what;
        std::int32_t y;
        bool wallAt12, fighterAt12, levitating;
        std::int32_t endX, movesLeft;
    };
    // Trace of the costs: open ice charges 3 cells (10 to 4) and ends on floor at 13; a wall on 12
    // leaves two ice cells (10 to 6) and stops at 11; a bystander on 12 still charges 3 cells but
    // the slide halts at 11.
    const Case cases[] = {
        {"open ice: off the far edge", 20, false, false, false, 13, 4},
        {"a wall where the ice ends", 24, true, false, false, 11, 6},
        {"a fighter on the last ice cell", 28, false, true, false, 11, 4},
        {"levitating: no slip", 32, false, false, true, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case uses its own row so walls and fighters from earlier cases stay out of its
        // path.
        setBlocks({{10, c.y}, {11, c.y}, {12, c.y}}, kIce);
        if (c.wallAt12) setBlocks({{12, c.y}}, kWall);
        if (c.fighterAt12) fighter("bystander", {12, c.y});
        drav::Fighter& f = fighter("skater", {10, c.y});
        f.character->attributes[id::kDexterity] = 0;
        if (c.levitating) f.character->addEffect(id::kLevitationEffect, 1, -1);
        f.turn.movesLeft = 10;
        // The tile count before the slip tells whether the slide painted any new wall-blood tiles.
        const int bloodTiles = field().effects.wallBlood->tilesMade();
        f.slipOnIce(6);
        EXPECT_EQ(f.turn.movesLeft, c.movesLeft);
        if (!c.levitating) {
            // The view goes to the skater before the slip is told and the slide runs.
            ASSERT_GE(events().size(), 2u);
            auto* centre = dynamic_cast<drav::CenterViewToFighterBattleEvent*>(events()[0]);
            ASSERT_NE(centre, nullptr);
            EXPECT_EQ(centre->fighterId, f.id);
            auto* message = dynamic_cast<drav::MessageBattleEvent*>(events()[1]);
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(message->text, drav::formatString(text(id::kSlipsOnIceText), std::string("skater")));
        }
        // The slide itself moves through queued events, so they are run in 0.05-second steps until
        // idle before the cell is checked.
        for (int i = 0; i < 1000 && !battle().state.idle(); ++i) battle().state.runEvents(0.05f);
        ASSERT_TRUE(battle().state.idle());
        EXPECT_EQ(f.cell(), (IntVector2{c.endX, c.y}));
        // Sliding into the wall splashes the skater's blood on it.
        EXPECT_EQ(field().effects.wallBlood->tilesMade() > bloodTiles, c.wallAt12);
    }
}

TEST_F(FieldEffectsTest, BloodSplashedOnAWallLandsOnBlockedCellsOnly) {
    // A wall column at x = 20 beside open floor; a fighter pushed into (20, 20).
    setBlocks({{20, 18}, {20, 19}, {20, 20}, {20, 21}, {20, 22}}, kWall);
    drav::Fighter& f = fighter("ogre", {19, 20});
    f.character->bloodColor = 0xFFB01010u;
    f.splashBloodOnWall({20, 20});
    drav::TiledTexture& layer = *field().effects.wallBlood;
    int onWall = 0, elsewhere = 0;
    // Scans the cells 17 to 23 around the wall: cells are 32 pixels wide and the blood layer is
    // tiled in 64-pixel tiles, so a pixel's tile is px / 64 and its place in the tile px % 64.
    for (int py = 17 * 32; py < 24 * 32; ++py)
        for (int px = 17 * 32; px < 24 * 32; ++px) {
            const drav::Texture* tile = layer.tile(px / 64, py / 64);
            if (!tile || (tile->pixel(px % 64, py % 64) >> 24) == 0) continue;
            (px / 32 == 20 ? onWall : elsewhere) += 1;
        }
    // 240 paints, some on a pixel already painted, all on the wall cells.
    EXPECT_GE(onWall, 100);
    EXPECT_LE(onWall, 240);
    EXPECT_EQ(elsewhere, 0);

    // A creature that does not bleed leaves nothing.
    drav::Fighter& golem = fighter("golem", {19, 30});
    golem.character->addSpecialPower(id::kPowerDoesNotBleed);
    setBlocks({{20, 30}}, kWall);
    const int tiles = layer.tilesMade();
    golem.splashBloodOnWall({20, 30});
    // A creature with the does-not-bleed power makes no new tiles.
    EXPECT_EQ(layer.tilesMade(), tiles);
}

TEST_F(FieldEffectsTest, ADeathStrewsPiecesOfTheFighterUnlessItHasNoGore) {
    // Blood red, the picture blue: the blue pixels on the floor are the gore.
    struct Case {
        const char* what;
        std::int32_t power;  // -1 none
        bool blood, gore;
    };
    const Case cases[] = {
        {"blood and gore", -1, true, true},
        {"does not bleed: gore only", id::kPowerDoesNotBleed, false, true},
        {"no gore: blood only", id::kPowerNoGore, true, false},
    };
    std::int32_t x = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x += 8;
        drav::Fighter& f = fighter("victim", {x, 20});
        f.character->bloodColor = 0xFFC00000u;
        if (c.power >= 0) f.character->addSpecialPower(c.power);
        // A solid blue 32x32 picture makes gore pixels exactly that colour, apart from the red
        // blood.
        f.image = std::make_unique<drav::Texture>(32, 32);
        f.image->clearTo(0xFF2040F0u);
        f.spillBlood();
        int blue = 0, red = 0, outside = 0;
        const drav::TiledTexture& floor = *field().effects.floorBlood;
        for (int py = 18 * 32; py < 23 * 32; ++py)
            for (int px = (x - 2) * 32; px < (x + 3) * 32; ++px) {
                const drav::Texture* tile = floor.tile(px / 64, py / 64);
                const drav::Color32 p = tile ? tile->pixel(px % 64, py % 64) : 0;
                if ((p >> 24) == 0) continue;
                if (p == 0xFF2040F0u) {
                    ++blue;
                    // Pieces lie in the lower part of the victim's cell.
                    outside += px < x * 32 || px >= x * 32 + 32 || py < 20 * 32 + 10 || py >= 20 * 32 + 32;
                } else {
                    // Blood is counted where red is more than twice blue, allowing for shades from
                    // blending.
                    red += ((p >> 16) & 0xFF) > 2 * (p & 0xFF);
                }
            }
        // Up to 25 pieces of 36 pixels, 900 in all; more than 300 blue pixels counts as gore
        // despite overlap.
        EXPECT_EQ(blue > 300, c.gore) << blue;  // 25 pieces of 36 pixels, many overlapping
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(red > 0, c.blood);
    }
}

TEST_F(FieldEffectsTest, ADeathLeavesACorpseAndBloodOnTheFloor) {
    drav::Fighter& f = fighter("boar", {20, 20});
    // The corpse image property, 44, is expected on the corpse record.
    f.character->setProperty(id::kCorpseImageProperty, 44);
    f.character->hitPointFraction = 0;
    // With hit points at zero, die(1) returns true and the fighter leaves the battle.
    ASSERT_TRUE(f.character->die(1));
    EXPECT_FALSE(f.inBattle());
    ASSERT_EQ(field().corpses.size(), 1u);
    EXPECT_EQ(field().corpses[0].cell, (IntVector2{20, 20}));
    EXPECT_EQ(field().corpses[0].image, 44);
    EXPECT_GT(field().effects.floorBlood->tilesMade(), 0);

    // Swimmers leave no corpse; creatures that do not bleed leave no blood.
    drav::Fighter& eel = fighter("eel", {30, 30});
    eel.character->addSpecialPower(id::kPowerSwimming);
    eel.character->addSpecialPower(id::kPowerDoesNotBleed);
    const int tiles = field().effects.floorBlood->tilesMade();
    eel.character->hitPointFraction = 0;
    ASSERT_TRUE(eel.character->die(1));
    // The swimmer adds no corpse and, not bleeding, no blood tiles.
    EXPECT_EQ(field().corpses.size(), 1u);
    EXPECT_EQ(field().effects.floorBlood->tilesMade(), tiles);
}

}  // namespace
