// Spells in a small seeded battle: a mage of the party, a friend beside it and a foe
// four cells away on an open floor. Each spell is resolved through the dispatcher
// and its events are played to the end; the tests look at hit points, effects,
// cells, field effects, blocks and the messages shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "battle/BattleActions.h"
#include "battle/BattleEvents.h"
#include "battle/BattleGrid.h"
#include "battle/BattleGridIds.h"
#include "battle/BattleVision.h"
#include "battle/SpecialAbilities.h"
#include "battle/TurnTestSupport.h"
#include "spells/EffectQueueSupport.h"
#include "core/Crc32.h"
#include "core/Random.h"
#include "render/Texture.h"
#include "rpg/DerivedStats.h"
#include "spells/BattleSpellIds.h"
#include "spells/BattleSpells.h"
#include "spells/BattleSpellsInternal.h"
#include "spells/SpellCasting.h"
#include "spells/SpellDatabase.h"
#include "spells/SpellIds.h"
#include "world/BlockDefinitions.h"

using namespace drav;

namespace {

// A short form for the crc32 of a spell, effect or power name. Because it is constexpr it also
// works where a constant is needed.
constexpr std::uint32_t S(const char* name) { return crc32(name); }

class BattleSpellsTest : public effecttest::SpellBattleTest {
protected:
    void SetUp() override {
        SpellBattleTest::SetUp();
        // The casting services are saved before installBattleSpellServices replaces them, and
        // TearDown puts them back so other tests see the originals.
        savedCasting_ = spellCastingServices();
        installBattleSpellServices();
        // The mage is on (10, 10) with its friend just west of it on (9, 10) and the foe four
        // cells east on (14, 10). Several tests rely on these cells.
        mage = &member(0, "Mage", {10, 10});
        friendOne = &member(1, "Friend", {9, 10});
        foe = &fighter("Foe", {14, 10});
        for (Fighter* f : {mage, friendOne, foe}) {
            // Attributes of 20 at level 10, with hit points then refilled to the maximum they
            // give, form the baseline that the damage and heal ranges are measured from.
            f->character->attributes.fill(20);
            f->character->level = 10;
            setHitPoints(*f->character, maxHitPoints(*f->character));
        }
        battle().activeFighter = mage;
        // The effect is added before the vision updates so that the mage sees every fighter before
        // the first cast.
        mage->character->addEffect(S("Aural Perception"), 1, -1);  // sees everybody
        for (Fighter* f : {mage, friendOne, foe}) f->vision->update(battle());
        std::srand(11);
    }
    void TearDown() override {
        spellCastingServices() = savedCasting_;
        SpellBattleTest::TearDown();
    }

    // Plays every queued event, collecting each message line shown.
    void drain() {
        std::string last = battle().message;
        for (int i = 0; i < 20000 && !battle().state.idle(); ++i) {
            battle().state.runEvents(0.05f);
            // A line is recorded when it changes to a non-empty message. A message repeated back
            // to back is recorded once, and a cleared message is not recorded at all.
            if (battle().message != last && !battle().message.empty()) messages.push_back(battle().message);
            last = battle().message;
        }
        // An ASSERT in this helper ends only drain, not the calling test; the failure is still
        // reported.
        ASSERT_TRUE(battle().state.idle());
    }

    void cast(const char* spell, std::int32_t level, std::vector<IntVector2> cells, Fighter* target = nullptr,
              Fighter* caster = nullptr) {
        // The chosen cells are set on the battle before casting, and cell spells read their
        // targets from them. The caster defaults to the mage.
        battle().setTargetCells(cells);
        castBattleSpell(caster ? caster : mage, S(spell), target, level);
        drain();
    }

    bool shown(const std::string& text) const {
        return std::find(messages.begin(), messages.end(), text) != messages.end();
    }

    static std::int32_t hp(const Fighter* f) { return hitPoints(*f->character); }
    // Hit points lost, counted from the maximum, which is why setups refill hit points before
    // casting.
    static std::int32_t lost(const Fighter* f) { return maxHitPoints(*f->character) - hp(f); }

    Fighter* mage = nullptr;
    Fighter* friendOne = nullptr;
    Fighter* foe = nullptr;
    std::vector<std::string> messages;

private:
    SpellCastingServices savedCasting_;
};

// ---- damage -----------------------------------------------------------------------

TEST_F(BattleSpellsTest, DamageSpellsDealTheirRangePerLevel) {
    struct Row {
        const char* spell;
        std::int32_t level;
        std::int32_t low, high;  // hit points the foe loses
        bool givenTarget;
    };
    const Row rows[] = {
        {"Firebolt", 1, 35, 59, true},           {"Cold Dart", 2, 18, 28, false},
        {"Boulder", 1, 40, 119, true},           {"Cause Serious Wound", 1, 30, 54, true},
        {"Cause Minor Wound", 2, 16, 34, false}, {"Blood Boil", 1, 200, 299, false},
        {"Apocalypse", 1, 40, 239, false},       {"Frozen Legs", 1, 5, 19, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.spell);
        // The foe stays on (11, 10) for every later row, since nothing below moves it back.
        foe->x = 11;  // next to the mage: a missile's distance miss is 1 in 100
        setHitPoints(*foe->character, maxHitPoints(*foe->character));
        // The fraction is set before the attribute fill, and hit points are refilled again after
        // it because the fill raises the maximum.
        foe->character->hitPointFraction = 65535;
        // Big enough to survive every roll.
        foe->character->attributes.fill(250);
        setHitPoints(*foe->character, maxHitPoints(*foe->character));
        ASSERT_GT(hp(foe), 300);
        // Strong bodies resist magic: this one never does.
        foe->character->resistBonus[bspellid::kMagicResistance] = -1000;
        // Reseeding before each row gives every spell the same rolls, so its range does not depend
        // on the rows before it.
        std::srand(3);
        // Rows with givenTarget pass the foe directly; the others find it only through the cell.
        cast(r.spell, r.level, {foe->cell()}, r.givenTarget ? foe : nullptr);
        EXPECT_GE(lost(foe), r.low);
        EXPECT_LE(lost(foe), r.high);
    }
}

TEST_F(BattleSpellsTest, TurnUndeadHurtsOnlyTheUndeadAndNotTheImmune) {
    // The foe is not yet undead, so the first cast costs it nothing.
    cast("Turn Undead", 1, {}, foe);
    EXPECT_EQ(lost(foe), 0);

    foe->character->race = bspellid::kUndeadRace;
    cast("Turn Undead", 1, {}, foe);
    EXPECT_GE(lost(foe), 35);
    EXPECT_LE(lost(foe), 49);

    // Hit points are refilled so the immune case starts from zero lost.
    setHitPoints(*foe->character, maxHitPoints(*foe->character));
    foe->character->addSpecialPower(bspellid::kPowerImmuneToTurnUndead);
    messages.clear();
    cast("Turn Undead", 1, {}, foe);
    EXPECT_EQ(lost(foe), 0);
    EXPECT_TRUE(shown(bsp::withName(bspellid::kTurnUndeadImmuneText, *foe)));
}

TEST_F(BattleSpellsTest, DeathKillsTheLivingButNotTheUndead) {
    foe->character->race = bspellid::kUndeadRace;
    // Finger Of Death on an undead foe neither hurts it nor marks it dead.
    cast("Finger Of Death", 1, {foe->cell()});
    EXPECT_EQ(lost(foe), 0);
    EXPECT_EQ(foe->character->deadOrAbsent, 0);

    // Giving the foe the friend's race makes it a living target for Death.
    foe->character->race = friendOne->character->race;
    cast("Death", 1, {foe->cell()});
    EXPECT_NE(foe->character->deadOrAbsent, 0);
}

TEST_F(BattleSpellsTest, DrainLifeHealsByNoMoreThanTheTargetHad) {
    setHitPoints(*mage->character, 10);
    setHitPoints(*foe->character, 7);
    cast("Drain Life", 1, {foe->cell()});
    // The mage gains exactly the 7 points the foe had: 10 + 7 = 17.
    EXPECT_EQ(hp(mage), 17);
    EXPECT_NE(foe->character->deadOrAbsent, 0);  // from the target point: a death check follows
}

TEST_F(BattleSpellsTest, AMissileAtADistantFoeMissesNowAndThen) {
    // 20 cells: a clear line still misses about one cast in five.
    foe->x = 30;
    // Attributes of 200 keep the foe alive over 200 hits; hit points are refilled before each cast
    // so a miss shows as 0 lost.
    foe->character->attributes.fill(200);
    int misses = 0;
    for (int i = 0; i < 200; ++i) {
        setHitPoints(*foe->character, maxHitPoints(*foe->character));
        cast("Fire Dart", 1, {foe->cell()});
        if (lost(foe) == 0) ++misses;
    }
    // 20 to 65 misses in 200 casts is 10% to 32.5%, a band around one cast in five.
    EXPECT_GT(misses, 20);
    EXPECT_LT(misses, 65);
}

TEST_F(BattleSpellsTest, AMissileStoppedByAWallHitsNobody) {
    // (12, 10) lies on the line from the mage on (10, 10) to the foe on (14, 10).
    setBlocks({{12, 10}}, gridtest::kWall);
    cast("Firebolt", 1, {foe->cell()});
    EXPECT_EQ(lost(foe), 0);
}

// ---- hostile effects --------------------------------------------------------------

TEST_F(BattleSpellsTest, HostileSpellsLeaveTheirEffects) {
    struct Row {
        const char* spell;
        std::function<bool(const Fighter&)> landed;
    };
    const Row rows[] = {
        {"Confuse Monster",
         [](const Fighter& f) {
             // at throws if the effect is missing; gtest reports the exception as a failure of the
             // test.
             const EffectState& e = f.character->effects.at(S("Confuse Monster"));
             return e.strength == 1 && e.seconds >= 20 && e.seconds <= 50;
         }},
        {"Slow Monster", [](const Fighter& f) { return f.character->hasEffect(S("Slow Monster")); }},
        {"Anti-magic", [](const Fighter& f) { return f.character->effects.at(S("Anti-magic")).seconds == 600; }},
        {"Charm", [](const Fighter& f) { return f.side == kSideAlly && f.character->hasEffect(S("Charm")); }},
        {"Reality Ripple", [](const Fighter& f) { return f.present == 0 && f.character->hasEffect(S("Reality Ripple")); }},
        {"Blink", [](const Fighter& f) { return f.cell() != IntVector2{14, 10}; }},
        {"Mass Haemophilia", [](const Fighter& f) { return f.bleeding >= 8; }},
        {"Weakness", [](const Fighter& f) { return f.character->hasEffect(S("Weakness")); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.spell);
        // The foe's side, cell, presence, bleeding and effects are restored each row, undoing
        // Charm, Reality Ripple and Blink from the row before.
        foe->present = 1;
        foe->side = kSideEnemy;
        foe->x = 14;
        foe->y = 10;
        foe->bleeding = 0;
        foe->character->effects.clear();
        bool ok = false;
        // Mass Haemophilia passes a fighter by one time in four: a few casts.
        for (int i = 0; i < 8 && !ok; ++i) {
            cast(r.spell, 1, {foe->cell()});
            ok = r.landed(*foe);
        }
        EXPECT_TRUE(ok);
    }
}

TEST_F(BattleSpellsTest, FullResistanceRepelsEverySpellAndIsLearnt) {
    // A bonus of 200 pushes the foe's magic resistance to at least 100, which the ASSERT below
    // confirms.
    foe->character->resistBonus[bspellid::kMagicResistance] = 200;
    ASSERT_GE(foe->character->resistance(bspellid::kMagicResistance), 100);
    const std::string resisted = bsp::replaceFirstName(bspellid::kResistsText, bsp::nameOf(*foe));
    const int expected[3] = {25, 43, 57};
    for (int i = 0; i < 3; ++i) {
        // Each call returns false because the spell was resisted. Each resisted spell also raises
        // what the mage knows of the foe's resistance: 25, then 43, then 57.
        EXPECT_FALSE(applySpellToFighter(foe, kSideParty, S("Slow Monster"), false, 1, false));
        EXPECT_EQ(mage->ai.knownResistances[foe->id][bspellid::kMagicResistance], expected[i]);
    }
    // The resisted message appears only once the queued events have played.
    drain();
    EXPECT_TRUE(shown(resisted));
    EXPECT_FALSE(foe->character->hasEffect(S("Slow Monster")));
    // The same side never resists.
    EXPECT_TRUE(applySpellToFighter(foe, kSideEnemy, S("Slow Monster"), false, 1, false));
}

TEST_F(BattleSpellsTest, MindPenetrationSquaresTheResistanceAt270) {
    // The bonus is set to 50 minus the current resistance, so the total comes out at exactly 50.
    foe->character->resistBonus[bspellid::kMagicResistance] = 50 - foe->character->resistance(bspellid::kMagicResistance);
    ASSERT_EQ(foe->character->resistance(bspellid::kMagicResistance), 50);
    Character caster;
    // A caster with no Mind Penetration leaves the 50 unchanged.
    EXPECT_EQ(magicResistanceAgainst(*foe->character, &caster), 50);
    caster.skills[kSkillMindPenetration] = 270;
    // The skill's value is read back instead of assuming the 270 that was set.
    const std::int32_t s = caster.skillValue(kSkillMindPenetration);
    ASSERT_GT(s, 100);
    // Resistance 50 is 0.5 raised to the power (s − 100) / 170 + 1. If s is 270 that power is 2,
    // so 100 × 0.25 = 25, truncated.
    const double expected = std::trunc(100.0 * std::pow(0.5, (s - 100) / 170.0 + 1.0));
    EXPECT_EQ(magicResistanceAgainst(*foe->character, &caster), static_cast<std::int32_t>(expected));
}

TEST_F(BattleSpellsTest, AFoeThatCannotBeConfusedTeachesTheImmunity) {
    foe->character->addSpecialPower(bspellid::kPowerCanNotGetConfused);
    // The call returns true because the spell was not resisted, even though it leaves no effect.
    EXPECT_TRUE(applySpellToFighter(foe, kSideParty, S("Confuse Monster"), false, 1, false));
    drain();
    EXPECT_FALSE(foe->character->hasEffect(S("Confuse Monster")));
    // The caster's AI records the immunity for this foe and this spell.
    EXPECT_TRUE(mage->ai.knownImmunities[foe->id].count(S("Confuse Monster")));
    EXPECT_TRUE(shown(getStringTable().get(spellid::kNoEffectText)));
}

// ---- friendly effects ---------------------------------------------------------------

TEST_F(BattleSpellsTest, HealsAndBlessingsLandOnTheFighterAtTheCell) {
    setHitPoints(*friendOne->character, 5);
    // Level 2 restores 30 to 38 points to a friend that had 5.
    cast("Heal Minor Wounds", 2, {friendOne->cell()});
    EXPECT_GE(hp(friendOne), 5 + 30);
    EXPECT_LE(hp(friendOne), 5 + 38);

    cast("Haste", 1, {}, friendOne);
    EXPECT_TRUE(friendOne->character->hasEffect(S("Haste")));

    // An empty cell: nothing.
    cast("Haste", 1, {{20, 20}});
    EXPECT_FALSE(mage->character->hasEffect(S("Haste")));
}

TEST_F(BattleSpellsTest, MassCureCuresOnlyTheCastersSide) {
    for (Fighter* f : {friendOne, foe}) {
        f->bleeding = 9;
        f->character->addEffect(S("Sleep"), 1, 100);
        f->character->addEffect(spellid::kConfusionEffect, 1, 100);
    }
    // The foe gets the same bleeding, sleep and confusion as the friend, so that only sides
    // separate the results.
    cast("Mass Cure", 1, {});
    EXPECT_EQ(friendOne->bleeding, 0);
    EXPECT_FALSE(friendOne->character->hasEffect(S("Sleep")));
    EXPECT_FALSE(friendOne->character->hasEffect(spellid::kConfusionEffect));
    EXPECT_EQ(foe->bleeding, 9);
    EXPECT_TRUE(foe->character->hasEffect(S("Sleep")));
}

TEST_F(BattleSpellsTest, MassDispelNamesOnlyTheFightersThatLostSomething) {
    // Clearing the mage's effects, which include Aural Perception from SetUp, leaves it nothing to
    // lose. That makes the missing named message for the mage meaningful.
    mage->character->effects.clear();
    friendOne->character->addEffect(S("Haste"), 1, 100);
    foe->character->addEffect(S("Haste"), 1, 100);
    cast("Mass Dispel", 1, {});
    EXPECT_FALSE(friendOne->character->hasEffect(S("Haste")));
    // The foe keeps its haste, so the dispel touches only the caster's side.
    EXPECT_TRUE(foe->character->hasEffect(S("Haste")));
    EXPECT_TRUE(shown(bsp::withName(spellid::kDispelledText, *friendOne)));
    EXPECT_FALSE(shown(bsp::withName(spellid::kDispelledText, *mage)));
}

// ---- the field ----------------------------------------------------------------------

TEST_F(BattleSpellsTest, FieldSpellsFillTheChosenCellsByTheirChance) {
    struct Row {
        const char* spell;
        std::uint32_t kind;
        int low, high;  // of 100 cells
    };
    const Row rows[] = {
        {"Create Fire", gridid::kFireKind, 100, 100},
        {"Create Wall", gridid::kWallKind, 100, 100},
        {"Create Web", gridid::kWebKind, 60, 88},
        {"Poison Cloud", gridid::kPoisonCloudKind, 80, 98},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.spell);
        std::vector<IntVector2> cells;
        // The 100 cells run from (20, 20) to (29, 29).
        for (int x = 20; x < 30; ++x)
            for (int y = 20; y < 30; ++y) cells.push_back({x, y});
        for (IntVector2 c : cells)
            while (FieldEffect* e = field().fieldEffectAt(c)) field().removeFieldEffect(e->id);
        cast(r.spell, 1, cells);
        int laid = 0;
        for (IntVector2 c : cells)
            if (FieldEffect* e = field().fieldEffectOfKind(c, r.kind)) {
                ++laid;
                EXPECT_EQ(e->alpha, 255);  // faded in
            }
        // Fire and walls fill all 100 cells; webs land on 60 to 88 and poison clouds on 80 to 98.
        EXPECT_GE(laid, r.low);
        EXPECT_LE(laid, r.high);
    }
}

TEST_F(BattleSpellsTest, LandToMudAtTheCornerChangesOnlyLandInsideTheField) {
    // The table is static so it stays alive while the field points to it. Id 1 is land, id 14 is
    // water and id 431 has neither flag.
    static const BlockDefinitions table(R"({"SortingLayers": {}, "Blocks": [
        {"Id": 1, "CanSeeOver": true, "IsLand": true},
        {"Id": 14, "CanSeeOver": true, "Water": true},
        {"Id": 431, "CanSeeOver": true}]})",
                                        "mud-test-blocks.json", nullptr, nullptr);
    field().setBlockTable(&table);
    field().setBlock({1, 1}, gridtest::kWater);
    // Cast at the corner, the spell reaches only the nine cells with x and y from 0 to 2. The
    // water cell at (1, 1) is left alone, which leaves 8 cells of mud.
    cast("Land To Mud", 1, {{0, 0}});
    int mud = 0;
    for (IntVector2 c : field().rect)
        if (field().blockAt(c) == bspellid::kMudBlock) {
            ++mud;
            EXPECT_LE(c.x, 2);
            EXPECT_LE(c.y, 2);
        }
    EXPECT_EQ(mud, 8);
    EXPECT_EQ(field().blockAt({1, 1}), gridtest::kWater);
    // The shared block table is put back so that later tests see their usual blocks.
    field().setBlockTable(&gridtest::blockTable());
}

TEST_F(BattleSpellsTest, CreateIceAndWaterChangeTwoCellsInThreeAndNeverWater) {
    int changed = 0, eligible = 0;
    for (int i = 0; i < 12; ++i) {
        // Twelve centres four cells apart, four across and three down from (20, 20), so no two of
        // the 3 × 3 patches overlap.
        const IntVector2 centre{20 + (i % 4) * 4, 20 + (i / 4) * 4};
        setBlocks({centre}, gridtest::kWater);
        // The casts alternate by parity: Create Water on even i and Create Ice on odd i.
        cast(i % 2 ? "Create Ice" : "Create Water", 1, {centre});
        // Both spells keep the water centre water; Create Ice does not freeze it.
        EXPECT_EQ(field().blockAt(centre), gridtest::kWater);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                if (dx == 0 && dy == 0) continue;
                ++eligible;
                const std::int32_t b = field().blockAt({centre.x + dx, centre.y + dy});
                if (b != gridtest::kFloor) ++changed;
                EXPECT_TRUE(b == gridtest::kFloor || b == (i % 2 ? bspellid::kIceBlock : bspellid::kWaterBlock));
            }
    }
    // 12 patches of 8 neighbours give 96 eligible cells. More than 48 and fewer than 80 must
    // change, a band around two in three.
    EXPECT_GT(changed, eligible / 2);
    EXPECT_LT(changed, eligible * 5 / 6);
    // The corner: cells outside the field are skipped.
    cast("Create Ice", 1, {{0, 0}});
}

TEST_F(BattleSpellsTest, RootsAndImprisonHoldTheirTarget) {
    cast("Roots", 1, {foe->cell()});
    EXPECT_TRUE(foe->character->hasEffect(S("Roots")));

    // A foe of size 1 gets no cage.
    foe->character->size = 1;
    cast("Imprison", 2, {foe->cell()});
    EXPECT_EQ(field().fieldEffectOfKind(foe->cell(), gridid::kImprisonKind), nullptr);
    foe->character->size = 0;
    cast("Imprison", 2, {foe->cell()});
    const FieldEffect* cage = field().fieldEffectOfKind(foe->cell(), gridid::kImprisonKind);
    ASSERT_NE(cage, nullptr);
    // At level 2 the cage lasts 30 turns.
    EXPECT_EQ(cage->turnsLeft, 30);
}

// ---- movement -----------------------------------------------------------------------

TEST_F(BattleSpellsTest, MovementSpellsMoveTheirFighters) {
    cast("Self-Teleportation", 1, {{20, 20}});
    EXPECT_EQ(mage->cell(), (IntVector2{20, 20}));
    // Onto an occupied cell: nothing.
    cast("Self-Teleportation", 1, {foe->cell()});
    EXPECT_EQ(mage->cell(), (IntVector2{20, 20}));

    // Teleportation takes the friend's cell first, and the stubbed second choice sends the friend
    // to (30, 30).
    answerTargetingWith([] { return TargetingResult{{{30, 30}}}; });
    cast("Teleportation", 1, {friendOne->cell()});
    EXPECT_EQ(friendOne->cell(), (IntVector2{30, 30}));

    const IntVector2 a = friendOne->cell(), b = foe->cell();
    answerTargetingWith([b] { return TargetingResult{{b}}; });
    // Transfer picks the friend's cell and then the foe's cell, and the two swap.
    cast("Transfer", 1, {a});
    EXPECT_EQ(friendOne->cell(), b);
    EXPECT_EQ(foe->cell(), a);

    // A cancelled second choice casts nothing.
    answerTargetingWith([] { return cancelledTargeting(); });
    cast("Transfer", 1, {foe->cell()});
    // The foe is still on a, where the swap above put it.
    EXPECT_EQ(foe->cell(), a);
}

TEST_F(BattleSpellsTest, MassBlinkMovesEveryFighter) {
    const IntVector2 before[3] = {mage->cell(), friendOne->cell(), foe->cell()};
    // Only the mage and the friend are checked for moving; all three must end on cells that
    // isCellFree accepts.
    cast("Mass Blink", 1, {});
    EXPECT_NE(mage->cell(), before[0]);
    EXPECT_NE(friendOne->cell(), before[1]);
    for (Fighter* f : {mage, friendOne, foe}) EXPECT_TRUE(battle().isCellFree(f->cell(), false));
}

TEST_F(BattleSpellsTest, GateTravelTakesOnlyAComputerCasterAway) {
    // Cast by the player's mage, Gate Travel leaves it in the battle.
    cast("Gate Travel", 1, {});
    EXPECT_EQ(mage->character->deadOrAbsent, 0);
    // Gate Travel takes a computer-controlled caster off the field and sets its moves left to
    // zero.
    foe->turn.movesLeft = 600;
    cast("Gate Travel", 1, {}, nullptr, foe);
    EXPECT_EQ(foe->character->deadOrAbsent, 1);
    EXPECT_EQ(foe->turn.movesLeft, 0);
}

// ---- summons and food -----------------------------------------------------------------

TEST_F(BattleSpellsTest, NecromancyRaisesCorpsesByLevelAndBallLightningJoinsTheCaster) {
    // Two hundred corpses of creature type 17 lie on (40, 40).
    for (int i = 0; i < 200; ++i) field().corpses.push_back({{40, 40}, 17});
    const std::size_t before = battle().fighters.size();
    cast("Necromancy", 3, {});
    const std::size_t risen = battle().fighters.size() - before;
    // At level 3 about 0.875 of the corpses rise, 175 of 200 on average.
    EXPECT_GT(risen, 160u);  // 0.875 of them
    // Each risen corpse is removed from the field, so the corpses left plus the risen always make
    // 200.
    EXPECT_EQ(field().corpses.size() + risen, 200u);
    for (const auto& [id, f] : battle().fighters)
        if (id > foe->id) {
            EXPECT_EQ(f->creatureType, 17);
            EXPECT_EQ(f->side, kSideAlly);
        }

    cast("Ball Lightning", 2, {{20, 21}});
    Fighter* ball = battle().fighterAt({20, 21});
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->creatureType, bspellid::kBallLightningType);
    EXPECT_EQ(ball->side, kSideAlly);
    EXPECT_EQ(ball->character->getProperty(bspellid::kBallLevelProperty), 2);
    // The ball records its level and its caster's id in its properties.
    EXPECT_EQ(ball->character->getProperty(bspellid::kProxyKillerVariable), mage->id);
}

TEST_F(BattleSpellsTest, CreateFoodFillsTheBackpack) {
    mage->character->inventory.backpack.clear();
    cast("Create Food", 2, {});
    const auto& pack = mage->character->inventory.backpack;
    EXPECT_GE(pack.size(), 3u);
    // Level 2 gives 3 to 13 items, each a food ration or a loaf of bread.
    EXPECT_LE(pack.size(), 13u);
    const std::uint32_t ration = Item(std::string("Food ration")).descriptor.baseId;
    const std::uint32_t loaf = Item(std::string("Loaf of bread")).descriptor.baseId;
    ASSERT_NE(ration, loaf);
    for (const Item& item : pack) EXPECT_TRUE(item.descriptor.baseId == ration || item.descriptor.baseId == loaf);
}

// ---- effects of the visual-effect kit -------------------------------------------------

TEST_F(BattleSpellsTest, SpellsOfTheEffectKitGoThroughItsServices) {
    // This fixture installs no ball effects, so Fireball finds no service and shows the
    // missing-effect text.
    cast("Fireball", 1, {foe->cell()});
    EXPECT_TRUE(shown(getStringTable().get(bspellid::kEffectMissingText)));

    IntVector2 at{-1, -1};
    // The stub records the cell it was called with.
    spellEffectServices().ball = [&](Fighter&, IntVector2 cell, std::uint32_t, std::int32_t) { at = cell; };
    cast("Fireball", 1, {foe->cell()});
    EXPECT_EQ(at, foe->cell());
    // No target: nothing.
    at = {-1, -1};
    // With no target cells the service is never called.
    cast("Fireball", 1, {});
    EXPECT_EQ(at.x, -1);
}

// ---- casting in battle ----------------------------------------------------------------

TEST_F(BattleSpellsTest, CastingSpendsManaAndTheActionAndIsNoticed) {
    Character& c = *mage->character;
    c.knownSpells.insert(S("Slow Monster"));
    // A magic skill of 300 with full mana makes the cast succeed and be paid for.
    c.skills[kSkillMagic] = 300;
    c.manaFraction = 65535;
    const std::int32_t manaBefore = c.mana();
    ASSERT_GT(manaBefore, 0);
    mage->turn.movesLeft = 5;
    // The foe gets Aural Perception so it can see the cast and note the mage as a caster.
    foe->character->addEffect(S("Aural Perception"), 1, -1);
    castSpell(&c, S("Slow Monster"), 1, false);
    EXPECT_LT(c.mana(), manaBefore);
    EXPECT_EQ(mage->turn.movesLeft, 4);
    // The cast takes one of the 5 moves and sets the initiative delay to 10000.
    EXPECT_EQ(mage->turn.initiativeDelay, 10000);
    EXPECT_TRUE(foe->ai.knownCasters.count(mage->id));
    EXPECT_GT(c.experience, 0);
    // A spell that picks a cell asks the player through a targeting action.
    ASSERT_FALSE(mage->turn.actions.empty());
}

TEST_F(BattleSpellsTest, AHarderCastTeachesMore) {
    struct Row {
        float chance;
        std::int64_t least;  // a draw below 5 comes on top
    };
    // Experience grows as the chance falls: about 18 at chance 1, 30 at 0.5 and 43 at 0, each with
    // up to 4 more.
    for (const Row& r : {Row{1.0f, 18}, Row{0.5f, 30}, Row{0.0f, 43}}) {
        SCOPED_TRACE(r.chance);
        Character c;  // no party member, so no bonus for the least experienced
        gainCastingPractice(c, r.chance);
        EXPECT_GE(c.experience, r.least);
        EXPECT_LE(c.experience, r.least + 4);
    }
}

TEST_F(BattleSpellsTest, FailedCastsBringMishapsByTheChance) {
    struct Row {
        float chance;
        bool mishapPossible;
    };
    // A failure at chance 0 always brings confusion or stun; at 0.85 it never does. The effects
    // are cleared each time so every failure is counted on its own.
    for (const Row& r : {Row{0.0f, true}, Row{0.85f, false}}) {
        int mishaps = 0;
        for (int i = 0; i < 20; ++i) {
            mage->character->effects.clear();
            spellFailed(mage->character, r.chance);
            drain();
            if (mage->character->hasEffect(spellid::kConfusionEffect) ||
                mage->character->hasEffect(spellid::kStunnedEffect))
                ++mishaps;
        }
        // The message prints the chance of a failing row.
        EXPECT_EQ(mishaps, r.mishapPossible ? 20 : 0) << r.chance;
    }
    // Immune to both: no mishap even at chance 0.
    mage->character->addSpecialPower(bspellid::kPowerCanNotStun);
    mage->character->addSpecialPower(bspellid::kPowerCanNotGetConfused);
    mage->character->effects.clear();
    // Ten failures at chance 0 with both powers give no mishap.
    for (int i = 0; i < 10; ++i) spellFailed(mage->character, 0.0f);
    drain();
    EXPECT_FALSE(mage->character->hasEffect(spellid::kConfusionEffect));
    EXPECT_FALSE(mage->character->hasEffect(spellid::kStunnedEffect));
}

TEST_F(BattleSpellsTest, EffectTimeStartsOrExtendsWithStrengthOne) {
    Character c;
    // A new effect starts with the 20 seconds given.
    spl::addEffectTime(c, S("Sleep"), 20);
    EXPECT_EQ(c.effects[S("Sleep")].seconds, 20);
    c.effects[S("Sleep")].strength = 5;
    // Adding time to an existing effect adds the seconds (20 + 20 = 40) and resets its strength
    // from 5 to 1.
    spl::addEffectTime(c, S("Sleep"), 20);
    EXPECT_EQ(c.effects[S("Sleep")].seconds, 40);
    EXPECT_EQ(c.effects[S("Sleep")].strength, 1);
    c.effects[S("Sleep")].seconds = -1;
    // An effect at −1 seconds is replaced by the 7 given, not added to.
    spl::addEffectTime(c, S("Sleep"), 7);
    EXPECT_EQ(c.effects[S("Sleep")].seconds, 7);
}

}  // namespace

namespace {

TEST_F(BattleSpellsTest, ADividingCreatureSplitsIntoTwoHalvesAfterItsSlide) {
    setHitPoints(*foe->character, 7);
    foe->character->addEffect(S("Haste"), 1, 50);
    // A 32 × 32 sprite gives the half a picture to copy, which is checked below.
    foe->character->defaultSprite = foe->character->activeSprite = SpriteDef{1, 0, 0, 32, 32};
    const std::size_t before = battle().fighters.size();
    // Divide only queues events; the split happens when they play.
    Divide(*foe);
    // Nothing happens before the events run.
    EXPECT_EQ(battle().fighters.size(), before);
    drain();
    ASSERT_EQ(battle().fighters.size(), before + 1);
    Fighter* half = battle().fighterAt({13, 10});  // the left neighbour comes first
    ASSERT_NE(half, nullptr);
    ASSERT_NE(half, foe);
    // The 7 hit points are split so that each half ends with 4.
    EXPECT_EQ(hp(foe), 4);
    EXPECT_EQ(hp(half), 4);
    EXPECT_EQ(half->side, foe->side);
    EXPECT_EQ(half->present, 1);
    // The half takes the foe's haste along with its side.
    EXPECT_TRUE(half->character->hasEffect(S("Haste")));
    EXPECT_TRUE(shown(bsp::withName(bspellid::kDivideText, *foe)));
    // The split is not damage, so no damage results are left behind.
    EXPECT_TRUE(battle().state.damageResults.empty());

    // The half joins the field as any creature does: with its pictures and its size.
    ASSERT_NE(half->image, nullptr);
    EXPECT_EQ(half->image->width(), 32);
    ASSERT_NE(half->animationImage, nullptr);

    // Hemmed in on all four sides: nothing.
    setBlocks({{20, 21}, {22, 21}, {21, 20}, {21, 22}}, gridtest::kWall);
    // The foe moves to (21, 21), walled in on all four sides, and Divide finds no free neighbour
    // cell.
    foe->x = 21;
    foe->y = 21;
    Divide(*foe);
    drain();
    EXPECT_EQ(battle().fighters.size(), before + 1);
    EXPECT_TRUE(battle().state.damageResults.empty());
}

TEST_F(BattleSpellsTest, TheHalfOfAWideCreatureCoversTwoCells) {
    // A 64 x 32 figure on (14, 10) and (15, 10): the cell on its left walled up and
    // the one on its right its own, the half goes to the cell above.
    foe->character->size = 3;
    // The 64 × 32 sprite, together with fitToCharacter, makes the foe two cells wide on (14, 10)
    // and (15, 10).
    foe->character->defaultSprite = foe->character->activeSprite = SpriteDef{1, 0, 0, 64, 32};
    foe->fitToCharacter();
    setHitPoints(*foe->character, 7);
    setBlocks({{13, 10}}, gridtest::kWall);
    Divide(*foe);
    drain();
    Fighter* half = battle().fighterAt({14, 9});
    ASSERT_NE(half, nullptr);
    ASSERT_NE(half, foe);
    EXPECT_EQ(half->width, 2);
    EXPECT_EQ(half->height, 1);
    // The half's second cell is (15, 9), beside its first.
    EXPECT_EQ(battle().fighterAt({15, 9}), half);
    ASSERT_NE(half->image, nullptr);
    EXPECT_EQ(half->image->width(), 64);
}

}  // namespace

namespace {

TEST_F(BattleSpellsTest, APlayersSpellLandsWhereTheTargetingChose) {
    Character& c = *mage->character;
    c.skills[kSkillMagic] = 300;
    // A magic skill of 300, full mana and no magic resistance leave the targeting choice as the
    // only difference between the two rows.
    foe->character->resistBonus[bspellid::kMagicResistance] = -1000;
    struct Row {
        bool cancel;
        bool slowed;
    };
    for (const Row& r : {Row{true, false}, Row{false, true}}) {
        foe->character->effects.clear();
        c.manaFraction = 65535;
        const std::int32_t mana = c.mana();
        const IntVector2 at = foe->cell();
        // The stub answers with the foe's cell, or cancels, when the queued targeting action runs.
        answerTargetingWith([r, at] { return r.cancel ? cancelledTargeting() : TargetingResult{{at}}; });
        castSpell(&c, S("Slow Monster"), 1, false);
        EXPECT_LT(c.mana(), mana);  // spent either way
        // The cast leaves a targeting action on the mage. Executing it asks the stub for the
        // target, and drain plays what follows.
        std::unique_ptr<BattleAction> action = mage->popAction();
        ASSERT_NE(action, nullptr);
        action->execute();
        drain();
        // A cancelled target leaves the foe unslowed, even though the mana was spent.
        EXPECT_EQ(foe->character->hasEffect(S("Slow Monster")), r.slowed) << r.cancel;
    }
}

}  // namespace

namespace {

// A player's spell aimed at a cell is cast before its target is asked for: the mana,
// the action and the roll come first, so a cast that fails asks for no target at all,
// and a cancelled choice (above) keeps what was spent.
TEST_F(BattleSpellsTest, ACellSpellThatFailsAsksForNoTarget) {
    Character& c = *mage->character;
    c.skills[kSkillMagic] = 0;  // chance 0: only a roll of 0 succeeds
    ASSERT_EQ(c.spellSuccessChance(S("Slow Monster"), 1, false, false), 0.0f);
    c.manaFraction = 65535;
    const std::int32_t mana = c.mana();
    mage->turn.movesLeft = 5;
    // Searches for the first seed whose first rand() % 100 is not 0, then reseeds with it so the
    // cast's roll repeats that nonzero draw and fails.
    for (unsigned seed = 1;; ++seed) {
        std::srand(seed);
        if (std::rand() % 100 != 0) {
            std::srand(seed);
            break;
        }
    }
    answerTargetingWith([] { return TargetingResult{{{14, 10}}}; });
    castSpell(&c, S("Slow Monster"), 1, false);
    EXPECT_LT(c.mana(), mana);
    // The move is spent even though the cast fails.
    EXPECT_EQ(mage->turn.movesLeft, 4);
    EXPECT_EQ(mage->popAction(), nullptr);  // no target asked for
    drain();
    EXPECT_TRUE(shown(bsp::withName(spellid::kSpellFailedText, *mage)));
    EXPECT_FALSE(foe->character->hasEffect(S("Slow Monster")));
}

TEST_F(BattleSpellsTest, AScrollIsUsedOnlyWhenItsTargetIsChosen) {
    for (const bool cancel : {true, false}) {
        const IntVector2 at = foe->cell();
        answerTargetingWith([cancel, at] { return cancel ? cancelledTargeting() : TargetingResult{{at}}; });
        int answers = 0;
        bool carried = false;
        // The callback reports whether the spell was carried out, which is what decides whether
        // the scroll is used.
        performSpell(mage->character, S("Slow Monster"), 1, false, false, [&](bool cast) {
            ++answers;
            carried = cast;
        });
        EXPECT_EQ(answers, 0);  // not before the player chose
        std::unique_ptr<BattleAction> action = mage->popAction();
        ASSERT_NE(action, nullptr);
        // Only when the targeting action runs does the callback answer: with false after a cancel
        // and with true after a chosen target.
        action->execute();
        drain();
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(carried, !cancel);
    }
}

}  // namespace
