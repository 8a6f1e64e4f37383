// Blows and shots: where the attacker stands, the to-hit value and its chance, the
// damage scaling, knockback, experience, criticals, poison, and whole attacks run
// through the event queue.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "GridTestSupport.h"
#include "battle/AttackIds.h"
#include "battle/BattleEvents.h"
#include "battle/HitResolution.h"
#include "core/Config.h"
#include "core/TextUtil.h"
#include "rpg/DerivedStats.h"
#include "rpg/NpcDatabase.h"

using namespace drav;

namespace {

class AttackTest : public gridtest::GridTest {
protected:
    // A copy of a creature of the sample world on a cell.
    Fighter& creature(const std::string& entity, IntVector2 cell, std::int32_t side = kSideEnemy) {
        const Character* tmpl = getNpcDatabase().definition(entity);
        EXPECT_NE(tmpl, nullptr) << entity;
        auto c = std::make_unique<Character>(*tmpl);
        c->name = entity;
        c->text1 = "the " + entity;
        c->text2 = "a " + entity;
        Fighter& f = addFighter(*c, cell);
        f.side = f.originalSide = side;
        f.aiControlled = side == kSideParty ? 0 : 1;
        characters_.push_back(std::move(c));
        return f;
    }

    void runAll() {
        for (int i = 0; i < 100000 && !battle().state.runEvents(10.0f); ++i) {
        }
        ASSERT_TRUE(battle().state.idle());
    }

    // Seeds the C library generator so that its first draw modulo n is r.
    static void seedFirstDraw(int n, int r) {
        for (unsigned seed = 1; seed < 100000; ++seed) {
            std::srand(seed);
            if (std::rand() % n == r) {
                std::srand(seed);
                return;
            }
        }
        FAIL() << "no seed gives " << r;
    }
};

// ---- where the attacker stands ----------------------------------------------------------

TEST_F(AttackTest, PositionClassFollowsTheDefendersFacing) {
    Fighter& d = fighter("Target", {10, 10});
    Fighter& a = fighter("Attacker", {0, 0}, kSideParty);
    struct Case {
        std::int32_t facing;
        IntVector2 at;
        std::int32_t expected;
    };
    // Facing north (8): behind is south; the rear diagonals south-west and
    // south-east; the sides west and east; the three northern cells are in front.
    // Facing north-east (9): behind is south-west, its ring neighbours west and
    // south; at right angles north-west and south-east.
    const Case cases[] = {
        {8, {10, 11}, 1}, {8, {9, 11}, 2},  {8, {11, 11}, 2}, {8, {9, 10}, 3},  {8, {11, 10}, 3},
        {8, {10, 9}, 0},  {8, {9, 9}, 0},   {8, {11, 9}, 0},  {8, {10, 12}, 0},  // not adjacent
        {9, {9, 11}, 1},  {9, {9, 10}, 2},  {9, {10, 11}, 2}, {9, {9, 9}, 3},   {9, {11, 11}, 3},
        {9, {11, 9}, 0},  {5, {10, 11}, 0},  // facing nowhere
    };
    for (const Case& c : cases) {
        d.facing = c.facing;
        a.setPosition(c.at);
        EXPECT_EQ(attackPositionClass(a, d), c.expected) << "facing " << c.facing << " at " << c.at.x << "," << c.at.y;
    }
}

// ---- the to-hit value ----------------------------------------------------------------------

TEST(ToHitValue, StepsInOrder) {
    HitTerms plain;
    HitTerms dual;
    dual.dualWield = true;
    dual.twoWeaponSkill = 90;
    HitTerms backstab;
    backstab.positionClass = 1;
    backstab.backstabbing = 130;
    HitTerms rear;
    rear.positionClass = 2;
    rear.backstabbing = 112;
    HitTerms side;
    side.positionClass = 3;
    HitTerms skilled;
    skilled.skillQuarter = 10;
    skilled.handBonus = 25;
    struct Case {
        const HitTerms* terms;
        std::int32_t roll, draw, expected;
    };
    const Case cases[] = {
        {&plain, 65, 0, 80},      // 65 + 15: just hits
        {&plain, 64, 0, 79},      // one less: a miss
        {&dual, 65, 0, 37},       // trunc((90 - 100) x 0.25 + (80 - 40)) = trunc(37.5)
        {&backstab, 25, 0, 90},   // 40 + 40 = 80, then trunc(80 + 30 / 3)
        {&rear, 25, 0, 67},       // 40 + 25 = 65, then trunc(65 + 12 / 5) = 67
        {&side, 25, 0, 55},       // 40 + 15
        {&skilled, 25, 29, 84},   // 40 + 25, then (10 + 29) / 2 = 19
    };
    for (const Case& c : cases) EXPECT_EQ(toHitValue(*c.terms, c.roll, c.draw), c.expected) << c.roll;
}

TEST(ToHitValue, ChanceCountsTheOpenEndedRoll) {
    HitTerms plain;
    // Rolls 65..100 hit: 36 of 101 first draws (further draws only add).
    EXPECT_NEAR(hitChance(plain), 36.0 / 101.0, 1e-9);
    HitTerms aimed;
    aimed.modifier = -160;  // an aimed blow at the head needs t + 15 - 160 >= 80
    // 225 or more: a first draw of 96..100 (5/101) whose second brings the sum to 225.
    // Only 96+ then 96+ then anything reaches it: 96..100 twice is at most 200, so a
    // third draw of 25..100 (with the sums) is needed: small but not zero.
    EXPECT_GT(hitChance(aimed), 0.0);
    EXPECT_LT(hitChance(aimed), 0.003);
    HitTerms skilled;
    skilled.skillQuarter = 2;  // draws 0..5: adds (2 + v) / 2 = 1, 1, 2, 2, 3, 3
    // Needs roll >= 64, 64, 63, 63, 62, 62: (37 + 37 + 38 + 38 + 39 + 39) / 6 of 101.
    EXPECT_NEAR(hitChance(skilled), 38.0 / 101.0, 1e-9);
}

// Pairs from the sample world: the terms a blow gets before its two draws.
TEST_F(AttackTest, HitTermsOfSamplePairs) {
    // A Fighter of the party (Human) with a short sword against a Giant Rat.
    Fighter& hero = fighter("Hero", {10, 10}, kSideParty);
    Character& h = *hero.character;
    h.race = 0;
    h.characterClass = 0;
    h.skills[kSkillSword] = 60;
    h.skills[kSkillPreferredHand] = 0;
    h.inventory.equipment[kSlotRightHand] = Item("Short sword");
    Fighter& rat = creature("Giant Rat", {10, 9});
    rat.facing = 8;  // looking away from the hero, who stands south of it: behind

    const HitTerms t = computeHitTerms(rat, hero, 0, false);
    EXPECT_FALSE(t.ranged);
    EXPECT_EQ(t.positionClass, 1);
    EXPECT_EQ(t.handBonus, 0);  // the sword is in the preferred hand
    EXPECT_EQ(t.skillQuarter, h.handWeaponSkill(0) / 4);
    // The rat's defensive bonus is what its Dexterity and Dodge give; twice that is
    // taken off.
    EXPECT_EQ(t.modifier, -2 * rat.character->defensiveBonus());

    // The same hero with a short bow at the rat 3 cells away: +30 and x1.275; at the
    // bow's range of 8 cells: -10 and x0.7.
    h.inventory.equipment[kSlotRightHand] = Item("Short bow");
    rat.setPosition({10, 7});
    HitTerms near = computeHitTerms(rat, hero, 0, false);
    EXPECT_TRUE(near.ranged);
    EXPECT_EQ(near.positionClass, 0);
    EXPECT_EQ(near.rangeAdd, 30);
    EXPECT_FLOAT_EQ(near.rangeFactor, 1.275f);
    rat.setPosition({10, 2});
    HitTerms far = computeHitTerms(rat, hero, 0, false);
    EXPECT_EQ(far.rangeAdd, -10);
    EXPECT_FLOAT_EQ(far.rangeFactor, 0.7f);
    // A crossbow uses the other curve: +40 near, x1.4.
    h.inventory.equipment[kSlotRightHand] = Item("Crossbow");
    rat.setPosition({10, 8});
    HitTerms bolt = computeHitTerms(rat, hero, 0, false);
    EXPECT_EQ(bolt.rangeAdd, 40);
    EXPECT_FLOAT_EQ(bolt.rangeFactor, 1.4f);
}

TEST_F(AttackTest, HelplessAndHiddenDefendersShiftTheValue) {
    Fighter& a = fighter("Attacker", {5, 5}, kSideParty);
    Fighter& d = fighter("Defender", {6, 5});
    const std::int32_t base = computeHitTerms(d, a, 0, false).modifier;
    struct Case {
        std::uint32_t defenderEffect;
        std::uint32_t attackerEffect;
        std::int32_t delta;
    };
    const Case cases[] = {
        {crc32("Paralysis"), 0, 80},        {attackid::kStunEffect, 0, 80}, {crc32("Confuse Monster"), 0, 20},
        {attackid::kPanicEffect, 0, 10},    {crc32("Invisibility"), 0, -50},
        {0, crc32("Blindness"), -70},       {0, kBlurVisionEffect, -30},
    };
    for (const Case& c : cases) {
        if (c.defenderEffect) d.character->addEffect(c.defenderEffect, 1, 100);
        if (c.attackerEffect) a.character->addEffect(c.attackerEffect, 1, 100);
        EXPECT_EQ(computeHitTerms(d, a, 0, false).modifier - base, c.delta) << std::hex << c.defenderEffect << c.attackerEffect;
        d.character->effects.clear();
        a.character->effects.clear();
    }
    setBlocks({{5, 5}}, gridtest::kIce);
    EXPECT_EQ(computeHitTerms(d, a, 0, false).modifier - base, -30);
}

// ---- damage ---------------------------------------------------------------------------------

TEST(ScaleDamage, TermsApplyInOrder) {
    DamageTerms backstab;
    backstab.position = 1.6;
    backstab.backstabAdd = 7.5;  // Backstabbing 130: (130 - 100) x 0.25
    DamageTerms stumble;
    stumble.post = 0.3;
    DamageTerms slaying;
    slaying.pre = 4.0;  // two slaying doublings
    DamageTerms lucky;
    lucky.luckyStrikeItem = true;
    DamageTerms immune;
    immune.zeroed = true;
    struct Case {
        const DamageTerms* terms;
        double x;
        bool quadruple, doubled;
        double expected;
    };
    const Case cases[] = {
        {&backstab, 10, false, false, 24},  // 10 x 1.6 + 7.5 = 23.5, rounded
        {&stumble, 20, false, false, 6},
        {&stumble, 20, false, true, 12},   // a roll above 95 doubles
        {&slaying, 5, false, false, 20},
        {&lucky, 5, true, false, 20},
        {&lucky, 5, false, false, 5},
        {&immune, 50, false, true, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(scaleDamage(c.x, *c.terms, c.quadruple, c.doubled), c.expected) << c.x;
}

TEST_F(AttackTest, DamageTermsOfSamplePairs) {
    // A Skeleton (Undead) struck with a silver sword: the material doubles.
    Fighter& hero = fighter("Hero", {10, 10}, kSideParty);
    Character& h = *hero.character;
    Item silver("Short sword");
    silver.descriptor.material = kUndeadBaneMaterial;
    h.inventory.equipment[kSlotRightHand] = silver;
    Fighter& skeleton = creature("Skeleton", {10, 9});
    skeleton.facing = 2;  // facing the hero: a front blow
    const HitTerms t = computeHitTerms(skeleton, hero, 0, false);
    DamageTerms d = computeDamageTerms(skeleton, hero, 0, false, t);
    EXPECT_EQ(d.slayings, 1);
    EXPECT_DOUBLE_EQ(d.pre, 2.0);
    EXPECT_DOUBLE_EQ(d.position, 1.0);

    // With a slaying pre-attribute too it is four times, each with its message.
    silver.descriptor.preAttribute = attackid::kSlayingPreAttributes[0];
    h.inventory.equipment[kSlotRightHand] = silver;
    d = computeDamageTerms(skeleton, hero, 0, false, t);
    EXPECT_EQ(d.slayings, 2);
    EXPECT_DOUBLE_EQ(d.pre, 4.0);

    // A wounded attacker (below a half) hits at 0.8, below a quarter at 0.65.
    h.inventory.equipment[kSlotRightHand] = Item("Short sword");
    const std::int32_t maxHp = h.maxHitPoints();
    setHitPoints(h, maxHp / 2 - 1);
    EXPECT_DOUBLE_EQ(computeDamageTerms(skeleton, hero, 0, false, t).post, 0.8);
    setHitPoints(h, maxHp / 4 - 1);
    EXPECT_DOUBLE_EQ(computeDamageTerms(skeleton, hero, 0, false, t).post, 0.65);
    // Exactly a half or a quarter left is not yet below it.
    h.setVariableDouble(kMaxHitPointBonusProperty, 100 - maxHp % 4);
    const std::int32_t roundHp = h.maxHitPoints();
    ASSERT_EQ(roundHp % 4, 0);
    setHitPoints(h, roundHp / 2);
    EXPECT_DOUBLE_EQ(computeDamageTerms(skeleton, hero, 0, false, t).post, 1.0);
    setHitPoints(h, roundHp / 4);
    EXPECT_DOUBLE_EQ(computeDamageTerms(skeleton, hero, 0, false, t).post, 0.8);
    h.setVariableDouble(kMaxHitPointBonusProperty, 0);
    setHitPoints(h, maxHp);

    // Only enchanted weapons harm it: a +0 sword does nothing, a +1 one does.
    skeleton.character->addSpecialPower(attackid::kPowerOnlyEnchantedHarms);
    EXPECT_TRUE(computeDamageTerms(skeleton, hero, 0, false, t).zeroed);
    Item plusOne("Short sword");
    plusOne.descriptor.bonus = 1;
    h.inventory.equipment[kSlotRightHand] = plusOne;
    EXPECT_FALSE(computeDamageTerms(skeleton, hero, 0, false, t).zeroed);
    // Bare hands only with the power of enchanted weaponless blows.
    h.inventory.equipment[kSlotRightHand] = Item();
    EXPECT_TRUE(computeDamageTerms(skeleton, hero, 0, false, t).zeroed);
    h.addSpecialPower(attackid::kPowerEnchantedWeaponless);
    EXPECT_FALSE(computeDamageTerms(skeleton, hero, 0, false, t).zeroed);
}

// Where the blow lands from and where it was aimed scale the damage: x1.6 from behind
// (plus a quarter of the Backstabbing above 100), x1.4 from a rear diagonal (plus a
// sixth of it), x1.2 from the side; an aimed blow x1.66, x1.5, x1.3 or x1.2 by the
// location. A defender that neglects aimed hits takes none of these.
TEST_F(AttackTest, DamageTermsOfPositionAndAim) {
    Fighter& hero = fighter("Hero", {10, 10}, kSideParty);
    Fighter& orc = fighter("Orc", {10, 9});
    setHitPoints(*hero.character, hero.character->maxHitPoints());  // no wound factor
    struct Case {
        std::int32_t positionClass, backstabbing, aim;
        bool neglectsAimed;
        double position, backstabAdd, post;
        bool backstabBonus;
    };
    const Case cases[] = {
        {0, 200, 0, false, 1.0, 0.0, 1.0, false},     // in front: no position term
        {1, 100, 0, false, 1.6, 0.0, 1.0, false},     // behind; Backstabbing not above 100
        {1, 140, 0, false, 1.6, 10.0, 1.0, true},     // (140 - 100) x 0.25
        {2, 100, 0, false, 1.4, 0.0, 1.0, false},     // a rear diagonal
        {2, 112, 0, false, 1.4, 2.0, 1.0, true},      // (112 - 100) / 6
        {3, 200, 0, false, 1.2, 0.0, 1.0, false},     // the side: no Backstabbing term
        {0, 0, 1, false, 1.0, 0.0, 1.66, false},      // the aimed locations
        {0, 0, 2, false, 1.0, 0.0, 1.5, false},
        {0, 0, 3, false, 1.0, 0.0, 1.3, false},
        {0, 0, 4, false, 1.0, 0.0, 1.2, false},
        {1, 140, 1, false, 1.6, 10.0, 1.66, true},    // both together
        {1, 140, 1, true, 1.0, 0.0, 1.0, false},      // Neglect Aimed Hits: none of them
        {2, 112, 3, true, 1.0, 0.0, 1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.positionClass << ", Backstabbing " << c.backstabbing
                                        << ", aim " << c.aim << (c.neglectsAimed ? ", neglected" : ""));
        orc.character->specialPowers = 0;
        if (c.neglectsAimed) orc.character->addSpecialPower(attackid::kPowerNeglectAimedHits);
        hero.aimedLocation = c.aim;
        HitTerms t;
        t.positionClass = c.positionClass;
        t.backstabbing = c.backstabbing;
        const DamageTerms d = computeDamageTerms(orc, hero, 0, false, t);
        EXPECT_DOUBLE_EQ(d.position, c.position);
        EXPECT_DOUBLE_EQ(d.backstabAdd, c.backstabAdd);
        EXPECT_DOUBLE_EQ(d.post, c.post);
        EXPECT_EQ(d.backstabBonus, c.backstabBonus);
    }
}

// ---- knockback -------------------------------------------------------------------------------

TEST_F(AttackTest, KnockbackStrength) {
    Fighter& a = fighter("Ogre", {5, 5}, kSideParty);
    Fighter& d = fighter("Goblin", {6, 5});
    const Item sword("Broadsword");
    const std::int32_t kb = sword.knockback();
    ASSERT_GT(kb, 0);
    const auto setUp = [&](std::int32_t physical, std::int32_t aKg, std::int32_t dKg) {
        a.character->weight = aKg;
        d.character->weight = dKg;
        d.character->setVariableDouble(kLastPhysicalDamageProperty, physical);
        a.character->setProperty(attackid::kSwingIndexProperty, 0);
        a.character->setProperty(attackid::kSwingCountProperty, 1);
    };
    const std::int32_t m = d.character->maxHitPoints();
    ASSERT_GE(m, 10);
    // More than half the maximum: k = 1, plus the sword's own knockback.
    setUp(m / 2 + 1, 80, 80);
    EXPECT_EQ(knockbackCells(a, d, &sword, false, false), 1 + kb);
    // A third: k = 0 + the sword's.
    setUp(m / 3 + 1, 80, 80);
    EXPECT_EQ(knockbackCells(a, d, &sword, false, false), kb);
    // Exactly half is not more than half.
    setUp(m / 2, 80, 80);
    EXPECT_EQ(knockbackCells(a, d, &sword, false, false), kb);
    // A heavier, stronger attacker: more than 1000 pounds more (+1) and Very Hi Force (+2).
    setUp(m / 2 + 1, 600, 80);
    a.character->addSpecialPower(attackid::kPowerVeryHiForce);
    EXPECT_EQ(knockbackCells(a, d, &sword, false, false), 4 + kb);
    a.character->specialPowers = 0;
    // Bare hands take one off: 1 - 1.
    setUp(m / 2 + 1, 80, 80);
    EXPECT_EQ(knockbackCells(a, d, nullptr, false, false), 0);
    // Below a fifth nothing moves whatever else.
    setUp(m / 5 - 1, 80, 80);
    EXPECT_EQ(knockbackCells(a, d, &sword, false, false), 0);
    // A defender more than 500 pounds heavier: k = -3, kept at 0, + the sword's.
    setUp(m / 2 + 1, 80, 400);
    EXPECT_EQ(knockbackCells(a, d, &sword, false, false), kb);
    // Over 2000 pounds (907 kg and more) never moves.
    setUp(m / 2 + 1, 2000, 910);
    EXPECT_EQ(knockbackCells(a, d, &sword, false, false), 0);
    // Rooted, immovable, two cells wide, thrown, dual wield: none.
    setUp(m / 2 + 1, 80, 80);
    d.character->addEffect(kRootsEffect, 1, 100);
    EXPECT_EQ(knockbackCells(a, d, &sword, false, false), 0);
    d.character->effects.clear();
    d.character->size = 2;
    EXPECT_EQ(knockbackCells(a, d, &sword, false, false), 0);
    d.character->size = 0;
    EXPECT_EQ(knockbackCells(a, d, &sword, true, false), 0);
    EXPECT_EQ(knockbackCells(a, d, &sword, false, true), 0);
    // The first of two swings pushes only a defender it killed.
    a.character->setProperty(attackid::kSwingCountProperty, 2);
    EXPECT_EQ(knockbackCells(a, d, &sword, false, false), 0);
    d.character->hitPointFraction = 0;
    EXPECT_EQ(knockbackCells(a, d, &sword, false, false), 1 + kb);
}

// ---- experience --------------------------------------------------------------------------------

TEST_F(AttackTest, ExperienceOncePerTurn) {
    Fighter& a = fighter("Hero", {5, 5}, kSideParty);
    Fighter& d = fighter("Rat", {6, 5});
    // 35 physical damage: 35 / 10 + 20 = 23, plus a draw below 15.
    d.character->setVariableDouble(kLastPhysicalDamageProperty, 35.0);
    EXPECT_EQ(combatExperienceBase(35.0), 23);
    const std::int64_t gained = awardCombatExperience(a, d);
    EXPECT_GE(gained, 23);
    EXPECT_LE(gained, 37);
    EXPECT_EQ(a.character->experience, gained);
    EXPECT_EQ(awardCombatExperience(a, d), 0);  // the turn's experience is used up
    a.flags &= ~FighterFlag::EarnedExperience;   // a new turn
    EXPECT_GT(awardCombatExperience(a, d), 0);
}

TEST_F(AttackTest, LeastExperiencedMemberAndLuckyBootsEarnMore) {
    PartyData& party = getParty();
    for (int slot = 0; slot < 8; ++slot) party.member(slot).experience = 5000;
    party.member(0).name = "Old hand";
    party.member(1).name = "Novice";
    party.member(1).experience = 10;
    Fighter& novice = addFighter(party.member(1), {5, 5});
    novice.side = kSideParty;
    Fighter& d = fighter("Rat", {6, 5});
    d.character->setVariableDouble(kLastPhysicalDamageProperty, 35.0);
    // 23 + a draw below 15, and 23 more for the least experienced member.
    std::int64_t gained = awardCombatExperience(novice, d);
    EXPECT_GE(gained, 46);
    EXPECT_LE(gained, 60);
    Fighter& veteran = addFighter(party.member(0), {4, 5});
    veteran.side = kSideParty;
    // The sample world has no such boots yet: an item of that base id stands in.
    Item boots;
    boots.descriptor.baseId = attackid::kLuckyBootsBase;
    veteran.character->inventory.equipment[kSlotBoots] = boots;
    // 23 + draw, boots: 23 / 4 = 5 + a draw below 3.
    gained = awardCombatExperience(veteran, d);
    EXPECT_GE(gained, 28);
    EXPECT_LE(gained, 44);
}

// ---- whole attacks through the event queue --------------------------------------------------------

TEST_F(AttackTest, StumbledBlowAlwaysHitsAndEarnsExperience) {
    Fighter& a = fighter("Hero", {5, 5}, kSideParty);
    Fighter& d = fighter("Rat", {6, 5});
    a.character->attributes[kStrength] = 18;
    a.turn.movesLeft = 10;
    setHitPoints(*d.character, d.character->maxHitPoints());
    const std::int32_t before = d.currentHitPoints();
    for (int i = 0; i < 20; ++i) {
        a.character->setVariableDouble(attackid::kMissMarkProperty, 1.0);
        a.flags &= ~FighterFlag::EarnedExperience;
        a.aimedLocation = 1;  // would miss but for the stumble
        battle().attack(d, a, 0, false, false, true);
        runAll();
        EXPECT_EQ(a.character->propertyValue(attackid::kMissMarkProperty), 0.0);
        if (!d.inBattle()) break;
        setHitPoints(*d.character, before);
    }
    EXPECT_GT(a.character->experience, 0);
    EXPECT_EQ(a.turn.initiativeDelay % 10000, 0);
    EXPECT_GE(a.turn.initiativeDelay, 10000);
}

TEST_F(AttackTest, ElementalHitsAddBurningForFireAndIceAndShockForLightning) {
    // A bare-handed attacker with one elemental power at a time; the blow's damage
    // is read off its ApplyDamage event before it runs.
    struct Case {
        const char* what;
        std::int32_t power;  // -1 none
        double burningAtLeast, burningAtMost, shockAtLeast;
    };
    const Case cases[] = {
        {"none", -1, 0, 0, 0},
        {"FireHit1", attackid::kPowerFireHit1, 45, 69, 0},
        {"IceHit1", attackid::kPowerIceHit1, 45, 69, 0},
        {"IceHit2", attackid::kPowerIceHit2, 200, 399, 0},
        {"ShockHit1", attackid::kPowerShockHit1, 0, 0, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fighter& a = fighter("Hero", {5, 5}, kSideParty);
        Fighter& d = fighter("Rat", {6, 5});
        if (c.power >= 0) a.character->addSpecialPower(c.power);
        battle().attack(d, a, 0, false, false, true);
        const ApplyDamageBattleEvent* blow = nullptr;
        for (const auto& e : battle().state.events)
            if (auto* hit = dynamic_cast<const ApplyDamageBattleEvent*>(e.get()); hit && hit->targetId == d.id) blow = hit;
        ASSERT_NE(blow, nullptr);
        EXPECT_GE(blow->damage[DamageKind::Fire], c.burningAtLeast);
        EXPECT_LE(blow->damage[DamageKind::Fire], c.burningAtMost);
        EXPECT_EQ(blow->damage[DamageKind::Cold], 0.0) << "the ice of a hit is resisted as fire";
        EXPECT_GE(blow->damage[DamageKind::Shock], c.shockAtLeast);
        battle().state.events.clear();
        battle().fighters.erase(a.id);
        battle().fighters.erase(d.id);
    }
}

TEST_F(AttackTest, AimedBlowAtTheHeadUsuallyMissesAndSaysSo) {
    Fighter& a = fighter("Hero", {5, 5}, kSideParty);
    Fighter& d = fighter("Rat", {6, 5});
    a.aimedLocation = 1;
    battle().attack(d, a, 0, false, false, false);
    // The aimed location is used up, and the miss says who missed whom.
    EXPECT_EQ(a.aimedLocation, 0);
    runAll();
    EXPECT_EQ(a.character->propertyValue(attackid::kMissMarkProperty), 1.0);
    EXPECT_EQ(battle().message,
              formatStringTwoArgs(getStringTable().get(attackid::kMissText), a.displayName(0, true, false),
                                  d.displayName(1, false, false)));
    EXPECT_EQ(a.character->experience, 0);  // a miss earns nothing
    EXPECT_EQ(a.flags & FighterFlag::EarnedExperience, 0u);
}

TEST_F(AttackTest, UnharmedTextWhenTheBlowDealsNothing) {
    Fighter& a = fighter("Hero", {5, 5}, kSideParty);
    Fighter& d = creature("Skeleton", {6, 5});
    d.character->addSpecialPower(attackid::kPowerOnlyEnchantedHarms);
    const std::int32_t hp = d.currentHitPoints();
    battle().attack(d, a, 0, false, false, true);
    runAll();
    EXPECT_EQ(d.currentHitPoints(), hp);
    EXPECT_EQ(battle().message, formatString(getStringTable().get(drav::kUnharmedText), d.displayName(0, false, false)));
}

TEST_F(AttackTest, SpecialAttackGoesToTheScriptAlone) {
    Fighter& a = fighter("Hero", {5, 5}, kSideParty);
    Fighter& d = fighter("Rat", {6, 5});
    a.character->setProperty(attackid::kSpecialAttackProperty, 1);
    a.turn.movesLeft = 9;
    battle().attack(d, a, 0, false, false, true);
    // Without a script nothing but the turn towards the target is queued.
    EXPECT_EQ(a.turn.movesLeft, 9);
    ASSERT_EQ(battle().state.events.size(), 1u);
    EXPECT_NE(dynamic_cast<UpdateFighterFacingBattleEvent*>(battle().state.events.front().get()), nullptr);
}

// ---- criticals and poison ----------------------------------------------------------------------------

TEST_F(AttackTest, CriticalEffectsByDraw) {
    Fighter& d = fighter("Defender", {6, 5});
    struct Case {
        int draw;
        std::int32_t weaponKind;
        bool stunned, confused, bleeds;
    };
    const Case cases[] = {
        {1, kWeaponSword, false, false, true},  {4, kWeaponSword, true, false, false},
        {8, kWeaponMace, false, true, false},   {4, kWeaponBlowpipe, false, false, false},
        {8, kWeaponBow, false, false, false},   {2, kWeaponBlowpipe, false, false, true},
        {15, kWeaponSword, false, false, false},
    };
    for (const Case& c : cases) {
        d.character->effects.clear();
        d.bleeding = 0;
        seedFirstDraw(20, c.draw);
        battle().criticalHit(d, c.weaponKind);
        runAll();
        EXPECT_EQ(d.character->hasEffect(attackid::kStunEffect), c.stunned) << c.draw << " kind " << c.weaponKind;
        EXPECT_EQ(d.character->hasEffect(attackid::kConfusionEffect), c.confused) << c.draw;
        EXPECT_EQ(d.bleeding > 0, c.bleeds) << c.draw;
        if (c.bleeds) {
            // A sword cuts deeper (3..8) than other weapons (2..4).
            EXPECT_LE(d.bleeding, c.weaponKind == kWeaponSword ? 8 : 4);
            EXPECT_GE(d.bleeding, c.weaponKind == kWeaponSword ? 3 : 2);
        }
    }
}

TEST_F(AttackTest, CriticalToTheVitalsDealsMagicDamageUnlessThereAreNone) {
    Fighter& d = fighter("Defender", {6, 5});
    d.character->attributes[kConstitution] = 30;
    setHitPoints(*d.character, d.character->maxHitPoints());
    const std::int32_t hp = d.currentHitPoints();
    seedFirstDraw(20, 0);
    battle().criticalHit(d, kWeaponSword);
    runAll();
    EXPECT_LT(d.currentHitPoints(), hp);
    EXPECT_TRUE(battle().state.damageResults.empty());

    Fighter& golem = fighter("Golem", {7, 5});
    golem.character->addSpecialPower(attackid::kPowerNoVitalOrgans);
    const std::int32_t golemHp = golem.currentHitPoints();
    seedFirstDraw(20, 0);
    battle().criticalHit(golem, kWeaponSword);
    runAll();
    EXPECT_EQ(golem.currentHitPoints(), golemHp);
}

TEST_F(AttackTest, PoisonNeverWeakensAStrongerPoison) {
    Fighter& d = fighter("Defender", {6, 5});
    d.character->race = 12;  // just a race without poison immunity
    d.character->addEffect(kPoisonEffect, 7, 100);
    battle().poisonFighter(3, d, true);
    runAll();
    EXPECT_EQ(d.character->effectStrength(kPoisonEffect), 7);
    EXPECT_EQ(battle().message, formatString(getStringTable().get(attackid::kPoisonedText), d.displayName(0, true, false)));
}

// ---- shots ---------------------------------------------------------------------------------------------

TEST_F(AttackTest, ShotCostsByWeaponAndPower) {
    Fighter& archer = fighter("Archer", {5, 5});
    Fighter& target = fighter("Target", {9, 5}, kSideParty);
    archer.ai.targetId = target.id;
    // A wall takes the arrows, so that only the shot itself is paid for (a blow that
    // lands costs a fighter with Attack Twice more).
    setBlocks({{7, 5}}, gridtest::kWall);
    struct Case {
        const char* weapon;
        bool attackTwice;
        std::int32_t delay;
    };
    const Case cases[] = {{"Crossbow", true, 6000}, {"Crossbow", false, 12000}, {"Short bow", true, 5000},
                          {"Short bow", false, 10000}};
    for (const Case& c : cases) {
        Character& ch = *archer.character;
        ch.specialPowers = 0;
        if (c.attackTwice) ch.addSpecialPower(attackid::kPowerAttackTwice);
        ch.inventory.equipment[kSlotRightHand] = Item(c.weapon);
        ch.inventory.arrows = ch.inventory.bolts = 5;
        archer.turn.initiativeDelay = 0;
        archer.turn.movesLeft = 10;
        archer.fireRangedWeapon();
        EXPECT_EQ(archer.turn.initiativeDelay, c.delay) << c.weapon;
        EXPECT_EQ(archer.turn.movesLeft, c.attackTwice ? 9 : 0) << c.weapon;
        EXPECT_EQ(std::string(c.weapon) == "Crossbow" ? ch.inventory.bolts : ch.inventory.arrows, 4);
        runAll();
    }
}

TEST_F(AttackTest, ArrowStopsAtAWallSilently) {
    Fighter& archer = fighter("Archer", {5, 5});
    Fighter& target = fighter("Target", {9, 5}, kSideParty);
    archer.ai.targetId = target.id;
    archer.character->inventory.equipment[kSlotRightHand] = Item("Short bow");
    archer.character->inventory.arrows = 3;
    setBlocks({{7, 5}}, gridtest::kWall);
    const std::int32_t hp = target.currentHitPoints();
    archer.fireRangedWeapon();
    runAll();
    EXPECT_EQ(archer.character->inventory.arrows, 2);
    EXPECT_EQ(archer.lastShotTarget, 0);
    EXPECT_EQ(target.currentHitPoints(), hp);
    EXPECT_EQ(battle().message, "");
}

TEST_F(AttackTest, PlayerShotCancelledByTheTargeting) {
    Fighter& archer = fighter("Archer", {5, 5}, kSideParty);
    archer.character->inventory.equipment[kSlotRightHand] = Item("Short bow");
    archer.character->inventory.arrows = 3;
    battle().state.chosenCells = {{-1, -1}};
    archer.fireRangedWeapon();
    EXPECT_EQ(archer.character->inventory.arrows, 3);
    EXPECT_EQ(archer.turn.initiativeDelay, 0);
}

TEST_F(AttackTest, ShotIntoAnEmptyCellSaysSo) {
    Fighter& archer = fighter("Archer", {5, 5}, kSideParty);
    archer.character->inventory.equipment[kSlotRightHand] = Item("Short bow");
    archer.character->inventory.arrows = 3;
    battle().state.chosenCells = {{9, 5}};
    archer.fireRangedWeapon();
    runAll();
    EXPECT_EQ(battle().message,
              formatString(getStringTable().get(attackid::kShotHitsNothingText), archer.displayName(0, true, false)));
}

// ---- melee driver ---------------------------------------------------------------------------------------

TEST_F(AttackTest, DualWieldLeftHandOnlyAfterARightHandHit) {
    Fighter& a = fighter("Twin blades", {5, 5}, kSideParty);
    Fighter& d = fighter("Target", {6, 5});
    a.character->inventory.equipment[kSlotRightHand] = Item("Dagger");
    a.character->inventory.equipment[kSlotLeftHand] = Item("Dagger");
    a.character->skills[kSkillDagger] = 300;
    a.turn.movesLeft = 10;
    // The aim at the head (-160) spoils only the right hand's blow: it is used up
    // by it. The left hand would hit, but waits for a right-hand hit.
    a.aimedLocation = 1;
    const std::int32_t hp = d.currentHitPoints();
    battle().meleeAttack(a, d);
    EXPECT_EQ(a.turn.initiativeDelay, 10000);  // the left hand costs nothing more
    runAll();
    EXPECT_EQ(a.character->propertyValue(attackid::kMissMarkProperty), 1.0);
    EXPECT_EQ(d.currentHitPoints(), hp);
    EXPECT_EQ(a.character->experience, 0);
}

TEST_F(AttackTest, DoubleStrikeSwingsTwiceOnlyAboveTheThreshold) {
    Fighter& a = fighter("Striker", {5, 5}, kSideParty);
    Fighter& d = fighter("Target", {6, 5});
    d.character->attributes[kConstitution] = 60;
    struct Case {
        double skill;
        std::int32_t swings;
    };
    // Double Strike 100 gives s = 0: never twice. At 100100 the chance is all but 1.
    for (const Case c : {Case{100, 1}, Case{100100, 2}}) {
        a.character->skills[kSkillDoubleStrike] = c.skill;
        setHitPoints(*d.character, d.character->maxHitPoints());
        battle().meleeAttack(a, d);
        runAll();
        EXPECT_EQ(a.character->getProperty(attackid::kSwingCountProperty), c.swings) << c.skill;
    }
}

}  // namespace
