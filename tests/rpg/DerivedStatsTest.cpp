// A character's derived statistics, formula by formula: tables of characters made
// from the sample races and classes, with and without sample items and effects.
// Unless a row says otherwise the character is a plain Human Fighter with every
// attribute 8 (28 on the skill scale) and every skill 0.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "CharacterStatsSupport.h"

namespace {

using namespace drav;
using statstest::StatsTest;

using Prep = std::function<void(Character&)>;

// Sets or replaces effect id on the character with the given strength (default 1) and its other
// two fields 0. The rows pass strength 0 to show that such an entry counts as absent.
void effect(Character& c, std::uint32_t id, std::int16_t strength = 1) { c.effects[id] = EffectState{strength, 0, 0}; }

// Indices into the sample race and class tables; they are not contiguous, and rows may rely only
// on the ones named here.
constexpr std::int32_t kHuman = 0, kElf = 2, kGolem = 3, kHalfling = 4, kLizardman = 6;
constexpr std::int32_t kFighter = 0, kMage = 1, kPriest = 2, kThief = 3, kRanger = 5, kShaman = 9;

// ---------------------------------------------------------------------------------
// Attributes

struct AttributeCase {
    // One attribute row: a label printed on failure, a setup applied to a fresh plain() character,
    // the attribute index to read and the value expected. The visibility rows reuse this shape,
    // with the index unused and the expected value read as a delta.
    const char* what;
    Prep setup;
    std::int32_t index;
    std::int32_t expected;
};

// The rows' numbers, starting from 8: a strength boost adds 1 and an agility boost 2 to Dexterity.
// The Heartwood amulet adds 2 to Strength and Charisma, and only when equipped. The +3 ring of
// strength adds 5 (bonus 2 plus goodness 3), so ring, plain ring and amulet give 8+5+2+2 = 17.
// Sickness halves with truncation (9 to 4). Half of the 151200 starvation span halves with
// rounding up (9 to 5). The full span or more, and out-of-range indices, read the floor 1.
TEST_F(StatsTest, Attributes) {
    const std::vector<AttributeCase> cases = {
        {"no items", [](Character&) {}, kStrength, 8},
        {"strength boost", [](Character& c) { effect(c, kStrengthBoostEffect); }, kStrength, 9},
        {"strength boost leaves Dexterity", [](Character& c) { effect(c, kStrengthBoostEffect); }, kDexterity, 8},
        {"agility boost", [](Character& c) { effect(c, kAgilityBoostEffect); }, kDexterity, 10},
        {"a boost of strength 0 is absent", [](Character& c) { effect(c, kAgilityBoostEffect, 0); }, kDexterity, 8},
        {"base item bonus", [](Character& c) { equip(c, kSlotAmulet, "Heartwood amulet"); }, kStrength, 10},
        {"base item bonus in the backpack counts not",
         [](Character& c) { c.inventory.backpack.push_back(item("Heartwood amulet")); }, kStrength, 8},
        {"Charisma 0 counts as 1 before the items",
         [](Character& c) {
             c.attributes[kCharisma] = 0;
             equip(c, kSlotAmulet, "Heartwood amulet");
         },
         kCharisma, 3},
        {"negative Charisma reads 1", [](Character& c) { c.attributes[kCharisma] = -4; }, kCharisma, 1},
        {"post-attribute adds its bonus and the goodness",
         [](Character& c) { equip(c, kSlotRightRing, "+3 Gold ring of strength"); }, kStrength, 13},
        {"post-attribute adds nothing to other attributes",
         [](Character& c) { equip(c, kSlotRightRing, "+3 Gold ring of strength"); }, kDexterity, 8},
        {"two items add up",
         [](Character& c) {
             equip(c, kSlotRightRing, "+3 Gold ring of strength");
             equip(c, kSlotLeftRing, "Gold ring of strength");
             equip(c, kSlotAmulet, "Heartwood amulet");
         },
         kStrength, 17},
        {"sickness halves, cutting",
         [](Character& c) {
             c.attributes[kStrength] = 9;
             effect(c, kSickCondition);
         },
         kStrength, 4},
        {"half starved halves", [](Character& c) { c.setVariableDouble(kStarvationProperty, 75600); },
         kStrength, 4},
        {"half starved rounds half up",
         [](Character& c) {
             c.attributes[kStrength] = 9;
             c.setVariableDouble(kStarvationProperty, 75600);
         },
         kStrength, 5},
        {"starving to the end leaves 1", [](Character& c) { c.setVariableDouble(kStarvationProperty, 151200); },
         kStrength, 1},
        {"beyond the end as well", [](Character& c) { c.setVariableDouble(kStarvationProperty, 1e9); },
         kWisdom, 1},
        {"less than a second counts not", [](Character& c) { c.setVariableDouble(kStarvationProperty, 0.9); },
         kStrength, 8},
        {"sick and starving",
         [](Character& c) {
             c.attributes[kStrength] = 9;
             effect(c, kSickCondition);
             c.setVariableDouble(kStarvationProperty, 75600);
         },
         kStrength, 2},
        {"index 8 has only the floor", [](Character& c) { equip(c, kSlotAmulet, "Heartwood amulet"); }, 8, 1},
        {"negative index has only the floor", [](Character&) {}, -1, 1},
    };
    // Each row starts from a new plain() character, so no setup leaks into the next row.
    for (const auto& t : cases) {
        Character c = plain();
        t.setup(c);
        EXPECT_EQ(c.attribute(t.index), t.expected) << t.what;
    }
}

// ---------------------------------------------------------------------------------
// Skills

struct SkillCase {
    // One skill row: a label, a setup, the skill number and the expected skillValue.
    const char* what;
    Prep setup;
    std::int32_t skill;
    std::int32_t expected;
};

TEST_F(StatsTest, Skills) {
    // Builds a setup that only sets combatTactic.
    auto tactic = [](int t) { return [t](Character& c) { c.combatTactic = t; }; };
    auto withEffect = [](std::uint32_t id, std::int16_t strength = 1) {
        return [id, strength](Character& c) { effect(c, id, strength); };
    };
    // Builds a setup that writes a raw skill value, fractions included.
    auto raw = [](int skill, double v) { return [skill, v](Character& c) { c.skills[skill] = v; }; };
    // From the base 28: a raw 12.9 adds 12. Tactic -10 adds 30 and tactic 10 takes 30 on Sword,
    // Dagger and MartialArts only, and Heroism adds 50 on Sword and Dodge. Confusion takes 50 from
    // Swimming once, however many confusing effects there are. Evasion 0.5 adds 40 to Dodge and
    // Stealth, and Mind sight adds 100. The Magic boosts add 75, 35 or 15 with only the largest
    // counting, and a strength-2 Prayer +75 effect is skipped in favour of the next boost.
    const std::vector<SkillCase> cases = {
        {"attributes alone", [](Character&) {}, kSkillSword, 28},
        {"a fraction of a raw skill is cut", raw(kSkillSword, 12.9), kSkillSword, 40},
        {"aggressive tactic", tactic(-10), kSkillSword, 58},
        {"defensive tactic", tactic(10), kSkillSword, -2},
        {"tactic on Dagger", tactic(-10), kSkillDagger, 58},
        {"tactic on MartialArts", tactic(10), kSkillMartialArts, -2},
        {"no tactic on Bow", tactic(-10), kSkillBow, 28},
        {"no tactic on Throwing", tactic(-10), kSkillThrowing, 28},
        {"Heroism on Sword", withEffect(kHeroismEffect), kSkillSword, 78},
        {"no Heroism on Dagger", withEffect(kHeroismEffect), kSkillDagger, 28},
        {"Heroism on Dodge", withEffect(kHeroismEffect), kSkillDodge, 78},
        {"no Heroism on Stealth", withEffect(kHeroismEffect), kSkillStealth, 28},
        {"no Heroism on Lockpicks", withEffect(kHeroismEffect), kSkillLockpicks, 28},
        {"confused swimmer", withEffect(kConfusedCondition), kSkillSwimming, -22},
        {"confused twice swims once worse",
         [](Character& c) {
             // Two different confusing effects; the row expects the same -50 as one.
             effect(c, kConfusedCondition);
             effect(c, kConfuseMonsterEffect);
         },
         kSkillSwimming, -22},
        {"evasion on Dodge", [](Character& c) { c.setVariableDouble(kEvasionProperty, 0.5); }, kSkillDodge, 68},
        {"evasion on Stealth", [](Character& c) { c.setVariableDouble(kEvasionProperty, 0.5); }, kSkillStealth,
         68},
        {"Music", [](Character& c) { c.attributes[kWisdom] = 10; }, kSkillMusic, 31},
        {"Trading", [](Character& c) { c.attributes[kCharisma] = 9; }, kSkillTrading, 30},
        {"Mind sight", withEffect(kMindSightEffect), kSkillMindPenetration, 128},
        {"Magic +75", withEffect(kMagicBoostEffects[0]), kSkillMagic, 103},
        {"Magic +35", withEffect(kMagicBoostEffects[1]), kSkillMagic, 63},
        {"Magic +15", withEffect(kMagicBoostEffects[2]), kSkillMagic, 43},
        {"only the largest Magic boost",
         [](Character& c) {
             effect(c, kMagicBoostEffects[0]);
             effect(c, kMagicBoostEffects[1]);
         },
         kSkillMagic, 103},
        {"Anti-magic above 100",
         [](Character& c) {
             // A raw 100 gives a skill of 128; Anti-magic raises it to 135, while at 28 it changes
             // nothing.
             c.skills[kSkillMagic] = 100;
             effect(c, kAntiMagicEffect);
         },
         kSkillMagic, 135},
        {"Anti-magic at 100 or less", withEffect(kAntiMagicEffect), kSkillMagic, 28},
        {"Prayer +75 at strength 1", withEffect(kPrayerBoostEffects[0]), kSkillPrayer, 103},
        {"Prayer +75 not at strength 2", withEffect(kPrayerBoostEffects[0], 2), kSkillPrayer, 28},
        {"strength 2 falls through to +35",
         [](Character& c) {
             effect(c, kPrayerBoostEffects[0], 2);
             effect(c, kPrayerBoostEffects[1]);
         },
         kSkillPrayer, 63},
        {"Prayer +15", withEffect(kPrayerBoostEffects[2]), kSkillPrayer, 43},
        {"Bless leaves 100",
         [](Character& c) {
             // Raw 72 gives exactly 100, which Bless leaves alone. Raw 82 gives 110, which Bless
             // lifts to 111, but the same 110 on Dodge stays 110 because Bless touches weapon
             // skills only.
             c.skills[kSkillSword] = 72;
             effect(c, kBlessEffect);
         },
         kSkillSword, 100},
        {"Bless above 100",
         [](Character& c) {
             c.skills[kSkillSword] = 82;
             effect(c, kBlessEffect);
         },
         kSkillSword, 111},
        {"Bless only on weapon skills",
         [](Character& c) {
             c.skills[kSkillDodge] = 82;
             effect(c, kBlessEffect);
         },
         kSkillDodge, 110},
        {"weapon mastery", [](Character& c) { equip(c, kSlotRightHand, "+2 Long sword of accuracy"); },
         kSkillSword, 43},
        {"weapon mastery on every weapon skill",
         [](Character& c) { equip(c, kSlotRightHand, "+2 Long sword of accuracy"); }, kSkillBow, 43},
        {"weapon mastery not on Dodge",
         [](Character& c) { equip(c, kSlotRightHand, "+2 Long sword of accuracy"); }, kSkillDodge, 28},
        {"Bless before mastery",
         [](Character& c) {
             // Order of steps: Bless first turns 110 into 111, then weapon mastery adds its 15,
             // giving 126.
             c.skills[kSkillSword] = 82;
             effect(c, kBlessEffect);
             equip(c, kSlotRightHand, "+2 Long sword of accuracy");
         },
         kSkillSword, 126},
        {"runed sword in any slot", [](Character& c) { equip(c, kSlotBody, "Runed sword MNJkJjOc"); }, kSkillStaff,
         53},
        {"runed sword not on Two Weapon Combat", [](Character& c) { equip(c, kSlotRightHand, "Runed sword MNJkJjOc"); },
         kSkillTwoWeaponCombat, 28},
        {"base skill bonus", [](Character& c) { equip(c, kSlotBody, "Robe"); }, kSkillMagic, 30},
        {"post-attribute skill bonus with goodness",
         [](Character& c) { equip(c, kSlotLeftRing, "+3 Gold ring of the magi"); }, kSkillMagic, 64},
        {"post-attribute skill bonus with negative goodness",
         [](Character& c) { equip(c, kSlotLeftRing, "-2 Gold ring of the magi"); }, kSkillMagic, 29},
        {"Enfeebled", withEffect(kEnfeebledEffect), kSkillSword, 12},
        {"Enfeebled after the items",
         [](Character& c) {
             equip(c, kSlotLeftRing, "+3 Gold ring of the magi");
             effect(c, kEnfeebledEffect);
         },
         kSkillMagic, 36},
        {"Enfeebled cuts toward zero",
         [](Character& c) {
             // Tactic 10 gives 28 - 30 = -2 before Enfeebled, and the result reads 0 rather than a
             // negative value.
             c.combatTactic = 10;
             effect(c, kEnfeebledEffect);
         },
         kSkillSword, 0},
        {"unnamed skill", raw(1, 50), 1, 0},
        {"the extra mana slot is no skill", raw(kSkillExtraMana, 50), kSkillExtraMana, 0},
        {"the preferred hand is no skill", raw(kSkillPreferredHand, 1), kSkillPreferredHand, 0},
        {"skill beyond the table", [](Character&) {}, 200, 0},
        {"negative skill number", [](Character&) {}, -1, 0},
    };
    // Each row again uses a fresh plain() character.
    for (const auto& t : cases) {
        Character c = plain();
        t.setup(c);
        EXPECT_EQ(c.skillValue(t.skill), t.expected) << t.what;
    }
}

TEST_F(StatsTest, ClassSkillBonusesFromTheTablesCount) {
    // fromTables builds a character from the race and class tables. Taking the class's Sword bonus
    // out of the raw skill must lower the computed skill by exactly that bonus, so the bonus
    // reaches skillValue one for one.
    const Character fighter = fromTables(kHuman, kFighter);
    Character same = fighter;
    same.skills[kSkillSword] -= classes().at(kFighter).skillBonuses.at(kSkillSword);
    EXPECT_EQ(fighter.skillValue(kSkillSword) - same.skillValue(kSkillSword),
              classes().at(kFighter).skillBonuses.at(kSkillSword));
}

// ---------------------------------------------------------------------------------
// Resistances

struct ResistCase {
    // One resistance row: the race whose base values apply, a setup, the resistance kind and the
    // expected change over that race's base.
    const char* what;
    std::int32_t race;
    Prep setup;
    std::int32_t kind;
    std::int32_t delta;  // over the race's base resistance of the kind
};

TEST_F(StatsTest, Resistances) {
    // Shields add 40, each to its own kind. Will power above 10 adds its excess to Magic (14 gives
    // 4), and a Lawgiver held in either hand by a Lawful character adds 66. Constitution adds
    // itself to Poison and counts three times above 20, so 25 gives 20 + 15 = 35. Poison hardiness
    // adds 50 per unit (0.5 gives 25, -0.3 takes 15), and Holy Shield adds 20 against fear.
    const std::vector<ResistCase> cases = {
        {"race base alone", kHuman, [](Character&) {}, kResistFire, 0},
        {"resist bonus of the record", kHuman, [](Character& c) { c.resistBonus[kResistFire] = -30; }, kResistFire,
         -30},
        {"Fire Shield", kHuman, [](Character& c) { effect(c, kFireShieldEffect); }, kResistFire, 40},
        {"Fire Shield is no cold shield", kHuman, [](Character& c) { effect(c, kFireShieldEffect); }, kResistCold, 0},
        {"Cold Shield", kHuman, [](Character& c) { effect(c, kColdShieldEffect); }, kResistCold, 40},
        {"Shock Shield", kHuman, [](Character& c) { effect(c, kShockShieldEffect); }, kResistShock, 40},
        {"will power 8 gives no magic resistance", kHuman, [](Character&) {}, kResistMagic, 0},
        {"will power above 10", kHuman, [](Character& c) { c.attributes[kWillPower] = 14; }, kResistMagic, 4},
        {"Lawgiver in the right hand of the Lawful", kHuman,
         [](Character& c) {
             c.alignment = kAlignmentLawful;
             equip(c, kSlotRightHand, "Lawgiver NIoOLHkf");
         },
         kResistMagic, 66},
        {"Lawgiver in the left hand of the Lawful", kHuman,
         [](Character& c) {
             c.alignment = kAlignmentLawful;
             equip(c, kSlotLeftHand, "Lawgiver NIoOLHkf");
         },
         kResistMagic, 66},
        {"Lawgiver worn elsewhere", kHuman,
         [](Character& c) {
             c.alignment = kAlignmentLawful;
             equip(c, kSlotBody, "Lawgiver NIoOLHkf");
         },
         kResistMagic, 0},
        {"Lawgiver in the hand of the Neutral", kHuman, [](Character& c) { equip(c, kSlotRightHand, "Lawgiver NIoOLHkf"); },
         kResistMagic, 0},
        {"Constitution", kHuman, [](Character&) {}, kResistPoison, 8},
        {"Constitution above 20 counts thrice above 20", kHuman, [](Character& c) { c.attributes[kConstitution] = 25; },
         kResistPoison, 35},
        {"poison hardiness", kHuman, [](Character& c) { c.setVariableDouble(kPoisonHardinessProperty, 0.5); },
         kResistPoison, 33},
        {"negative poison hardiness", kHuman,
         [](Character& c) { c.setVariableDouble(kPoisonHardinessProperty, -0.3); }, kResistPoison, -7},
        {"will power and level against fear", kHuman, [](Character&) {}, kResistFear, 29},
        {"no fear bonus for weak will", kHuman, [](Character& c) { c.attributes[kWillPower] = 1; }, kResistFear, 2},
        {"level counts up to 30", kHuman, [](Character& c) { c.level = 40; }, kResistFear, 87},
        {"Holy Shield against fear", kHuman, [](Character& c) { effect(c, kHolyShieldEffect); }, kResistFear, 49},
        {"base item", kHuman, [](Character& c) { equip(c, kSlotCloak, "Fur cloak"); }, kResistCold, 10},
        {"post-attribute", kHuman, [](Character& c) { equip(c, kSlotBody, "Leather armour of fire resistance"); },
         kResistFire, 15},
        {"post-attribute for all kinds", kHuman, [](Character& c) { equip(c, kSlotLeftRing, "Gold ring of protection"); },
         kResistShock, 5},
        {"material", kHuman, [](Character& c) { equip(c, kSlotBody, "Dragonhide leather armour"); }, kResistFire, 10},
        {"no lower bound", kLizardman, [](Character& c) { c.resistBonus[kResistCold] = -50; }, kResistCold, -50},
    };
    // The race varies per row, so the base resistances come from the sample table rather than from
    // fixed numbers.
    for (const auto& t : cases) {
        Character c = plain(t.race);
        t.setup(c);
        // The expectation is the race base plus the delta, so edits to the sample race values do
        // not break rows that only test a bonus.
        EXPECT_EQ(c.resistance(t.kind, races()), races().race(t.race).resists[t.kind] + t.delta) << t.what;
    }
}

TEST_F(StatsTest, ResistancesStopAt100AndUnknownKindsAre0) {
    // The Golem's base of at least 92 plus 8 from Constitution reaches 100 and stops there; the
    // ASSERT stops the test if the sample data no longer gives that premise.
    Character golem = plain(kGolem);
    ASSERT_GE(races().race(kGolem).resists[kResistPoison], 92) << "the sample Golem no longer shrugs off poison";
    EXPECT_EQ(golem.resistance(kResistPoison, races()), 100);

    Character lawful = plain();
    lawful.alignment = kAlignmentLawful;
    equip(lawful, kSlotRightHand, "Lawgiver NIoOLHkf");
    equip(lawful, kSlotLeftHand, "Lawgiver NIoOLHkf");
    // Two Lawgivers add 2 × 66 = 132, more than the cap of 100 allows.
    EXPECT_EQ(lawful.resistance(kResistMagic, races()), std::min(100, races().race(kHuman).resists[kResistMagic] + 132));

    Character fearless = plain();
    effect(fearless, kFearlessnessEffect);
    EXPECT_EQ(fearless.resistance(kResistFear, races()), 100);

    // Kind numbers outside the known kinds read 0 rather than failing.
    EXPECT_EQ(plain().resistance(6, races()), 0);
    EXPECT_EQ(plain().resistance(-1, races()), 0);
}

// ---------------------------------------------------------------------------------
// Visibility, armour class, defensive bonus

TEST_F(StatsTest, VisibilityRadius) {
    // Visibility rows over an Elf: the index field is unused and the expected value is the change
    // over the race's radius. A property of 2.9 adds 2 and -1.5 takes 1, so it is truncated toward
    // zero. The Heartwood amulet adds 1, the Helm of sight 2, and its +1 goodness one more.
    const std::vector<AttributeCase> cases = {
        {"race alone", [](Character&) {}, 0, 0},
        {"property cut", [](Character& c) { c.setVariableDouble(kVisibilityRadiusBonusProperty, 2.9); }, 0, 2},
        {"negative property cut toward zero",
         [](Character& c) { c.setVariableDouble(kVisibilityRadiusBonusProperty, -1.5); }, 0, -1},
        {"base item", [](Character& c) { equip(c, kSlotAmulet, "Heartwood amulet"); }, 0, 1},
        {"post-attribute", [](Character& c) { equip(c, kSlotHead, "Helm of sight"); }, 0, 2},
        {"post-attribute with goodness", [](Character& c) { equip(c, kSlotHead, "+1 Helm of sight"); }, 0, 3},
    };
    for (const auto& t : cases) {
        Character c = plain(kElf);
        t.setup(c);
        EXPECT_EQ(c.visibilityRadius(races()), races().race(kElf).visibilityRadius + t.expected) << t.what;
    }
}

struct StatCase {
    // One row for a single-number statistic: a label, the race, a setup and the exact expected
    // value.
    const char* what;
    std::int32_t race;
    Prep setup;
    std::int32_t expected;
};

TEST_F(StatsTest, ArmourClass) {
    // Plate armour gives 10. A cloak adds its goodness even at AC 0, while a ring adds nothing. A
    // shield counts in either hand, but armour held in a hand and a weapon do not. A broken
    // Leather armour gives -1, and the full suit is the sum of its six pieces.
    const std::vector<StatCase> cases = {
        {"nothing", kHuman, [](Character&) {}, 0},
        {"a Lizardman's scales", kLizardman, [](Character&) {}, 2},
        {"scales and property summed before cutting", kLizardman,
         [](Character& c) { c.setVariableDouble(kArmourClassBonusProperty, 1.6); }, 3},
        {"negative property cut toward zero", kHuman,
         [](Character& c) { c.setVariableDouble(kArmourClassBonusProperty, -0.5); }, 0},
        {"body armour", kHuman, [](Character& c) { equip(c, kSlotBody, "Plate armour"); }, 10},
        {"a cloak of AC 0 still takes its goodness", kHuman, [](Character& c) { equip(c, kSlotCloak, "+2 Cloak"); }, 2},
        {"a ring does not", kHuman, [](Character& c) { equip(c, kSlotLeftRing, "+2 Brass ring"); }, 0},
        {"shield in the left hand", kHuman, [](Character& c) { equip(c, kSlotLeftHand, "Kite shield"); }, 3},
        {"shield in the right hand", kHuman, [](Character& c) { equip(c, kSlotRightHand, "Kite shield"); }, 3},
        {"armour held in a hand counts not", kHuman, [](Character& c) { equip(c, kSlotLeftHand, "Plate armour"); }, 0},
        {"a weapon counts not", kHuman, [](Character& c) { equip(c, kSlotRightHand, "+3 Long sword"); }, 0},
        {"broken armour", kHuman,
         [](Character& c) {
             equip(c, kSlotBody, "Leather armour");
             // Marks the equipped item broken in place.
             c.inventory.equipment[kSlotBody].setStatus(kStatusBroken, true);
         },
         -1},
        {"a full suit", kHuman,
         [](Character& c) {
             equip(c, kSlotHead, "Helm");
             equip(c, kSlotCloak, "Travelling cloak");
             equip(c, kSlotBody, "Chain mail");
             equip(c, kSlotLeftHand, "Buckler");
             equip(c, kSlotGauntlets, "Gauntlets");
             equip(c, kSlotBoots, "Boots");
         },
         2 + 1 + 6 + 1 + 2 + 1},
        {"Holy Shield and Magic Armour", kHuman,
         [](Character& c) {
             effect(c, kHolyShieldEffect);
             effect(c, kMagicArmourEffect);
             equip(c, kSlotBody, "Leather armour");
         },
         18},
    };
    for (const auto& t : cases) {
        Character c = plain(t.race);
        t.setup(c);
        EXPECT_EQ(c.armourClass(), t.expected) << t.what;
    }
}

TEST_F(StatsTest, DefensiveBonus) {
    // A setup with a tactic, a raw Sword skill and a Long sword in the right hand.
    auto swordsman = [](int tactic, double swordSkill) {
        return [tactic, swordSkill](Character& c) {
            c.combatTactic = tactic;
            c.skills[kSkillSword] = swordSkill;
            equip(c, kSlotRightHand, "Long sword");
        };
    };
    // Dexterity 8 gives 2.
    const std::vector<StatCase> cases = {
        {"Dexterity alone", kHuman, [](Character&) {}, 2},
        {"property cut", kHuman, [](Character& c) { c.setVariableDouble(kDefensiveBonusProperty, 2.7); }, 4},
        {"cloak", kHuman, [](Character& c) { equip(c, kSlotCloak, "Cloak"); }, 3},
        {"heavy armour", kHuman, [](Character& c) { equip(c, kSlotBody, "Plate armour"); }, -3},
        {"aggressive tactic", kHuman, [](Character& c) { c.combatTactic = -4; }, -2},
        {"an archer keeps no tactic", kHuman,
         [](Character& c) {
             c.combatTactic = -4;
             equip(c, kSlotRightHand, "Short bow");
         },
         2},
        {"defensive tactic trades skill above 103 only", kHuman, swordsman(10, 84), 5},
        {"defensive tactic trades no more than the tactic", kHuman, swordsman(2, 84), 4},
        {"defensive tactic with plenty of skill", kHuman, swordsman(10, 500), 12},
        {"defensive tactic with too little skill", kHuman, swordsman(10, 77), 2},
        {"a defensive archer trades nothing", kHuman,
         [](Character& c) {
             c.combatTactic = 10;
             c.skills[kSkillBow] = 500;
             equip(c, kSlotRightHand, "Short bow");
         },
         2},
        {"defensive with a shield alone: mean weapon skill 0", kHuman,
         [](Character& c) {
             c.combatTactic = 10;
             c.skills[kSkillMartialArts] = 500;
             equip(c, kSlotLeftHand, "Buckler");
         },
         4},
        {"defensive with two weapons trades on the mean", kHuman,
         [](Character& c) {
             c.combatTactic = 10;
             c.skills[kSkillSword] = 100;
             c.skills[kSkillDagger] = 68;
             equip(c, kSlotRightHand, "Long sword");
             equip(c, kSlotLeftHand, "Dagger");
         },
         2 + 3},
        {"Anesthesia", kHuman, [](Character& c) { effect(c, kAnesthesiaEffect); }, -3},
        {"Great Anesthesia", kHuman, [](Character& c) { effect(c, kGreatAnesthesiaEffect); }, -8},
        {"Roots", kHuman, [](Character& c) { effect(c, kRootsEffect); }, -18},
        {"Rage", kHuman, [](Character& c) { effect(c, kRageEffect); }, -23},
        {"Tiredness", kHuman, [](Character& c) { effect(c, kTirednessEffect); }, -3},
        {"a Golem", kGolem, [](Character&) {}, -28},
        {"Dodge above 100", kHuman, [](Character& c) { c.skills[kSkillDodge] = 122; }, 7},
        {"Dodge above 200", kHuman, [](Character& c) { c.skills[kSkillDodge] = 222; }, 2 + 10 + 3},
        {"shield skill with a shield", kHuman,
         [](Character& c) {
             c.skills[kSkillShield] = 122;
             equip(c, kSlotLeftHand, "Buckler");
         },
         2 + 2 + 5},
        {"shield skill with two shields", kHuman,
         [](Character& c) {
             c.skills[kSkillShield] = 122;
             equip(c, kSlotLeftHand, "Buckler");
             equip(c, kSlotRightHand, "Buckler");
         },
         2 + 4 + 10},
        {"no shield skill for a broken shield", kHuman,
         [](Character& c) {
             c.skills[kSkillShield] = 122;
             equip(c, kSlotLeftHand, "Buckler");
             c.inventory.equipment[kSlotLeftHand].setStatus(kStatusBroken, true);
         },
         2 - 1},
    };
    for (const auto& t : cases) {
        Character c = plain(t.race);
        t.setup(c);
        // Copies the tactic so the second check can prove defensiveBonus does not change the
        // character's stored tactic.
        const std::int32_t tactic = c.combatTactic;
        EXPECT_EQ(c.defensiveBonus(), t.expected) << t.what;
        EXPECT_EQ(c.combatTactic, tactic) << t.what;
    }
}

// A tactic at the int32 maximum with a mean of 528 still returns, and the gain stops at 10.
TEST_F(StatsTest, ADamagedTacticStillEnds) {
    Character c = plain();
    c.combatTactic = std::numeric_limits<std::int32_t>::max();
    c.skills[kSkillBow] = 500;
    equip(c, kSlotLeftHand, "Short bow");  // the mean weapon skill ignores the tactic
    EXPECT_EQ(c.defensiveBonus(), 2 + 10);
}

// ---------------------------------------------------------------------------------
// Carrying

TEST_F(StatsTest, CarryingCapacity) {
    // Human attributes give 76. A body weight of 70 adds 15 and a Golem adds 200. A property of
    // 10.7 adds 10, the +1 Boots of carrying add 150, and Strength and Constitution of 1 read the
    // floor 1.
    const std::vector<StatCase> cases = {
        {"attributes alone", kHuman, [](Character&) {}, 76},
        {"a tenth of the body weight in pounds", kHuman, [](Character& c) { c.weight = 70; }, 76 + 15},
        {"a Golem", kGolem, [](Character&) {}, 276},
        {"property", kHuman, [](Character& c) { c.setVariableDouble(kCarryingCapacityBonusProperty, 10.7); }, 86},
        {"post-attribute", kHuman, [](Character& c) { equip(c, kSlotBoots, "+1 Boots of carrying"); },
         76 + 150},
        {"at least 1", kHuman,
         [](Character& c) {
             c.attributes[kStrength] = 1;
             c.attributes[kConstitution] = 1;
         },
         1},
    };
    for (const auto& t : cases) {
        Character c = plain(t.race);
        t.setup(c);
        EXPECT_EQ(c.carryingCapacity(), t.expected) << t.what;
    }
}

TEST_F(StatsTest, AddItemSetsTheEncumbranceBits) {
    // Both bits start set beside the party flag, so the checks show that addItem clears stale bits
    // and leaves the other flags.
    Character c = plain();  // capacity 76
    const Item plate = item("Plate armour");
    ASSERT_FLOAT_EQ(plate.weight(), 40.0f);
    const std::uint32_t both = kCharacterBurdened | kCharacterOverloaded;
    c.flags = both | kCharacterIsPartyMember;
    EXPECT_TRUE(c.addItem(plate));
    EXPECT_EQ(c.flags, kCharacterIsPartyMember) << "40 of 76 pounds";
    EXPECT_TRUE(c.addItem(plate));
    // 80 pounds is above the capacity of 76, so the character is burdened.
    EXPECT_EQ(c.flags & both, kCharacterBurdened) << "80 of 76 pounds";
    EXPECT_TRUE(c.addItem(plate));
    // Above one and a half loads (114) the overloaded bit replaces the burdened bit rather than
    // joining it.
    EXPECT_EQ(c.flags & both, kCharacterOverloaded) << "120 of 76 pounds, above 114";
    EXPECT_EQ(c.inventory.backpack.size(), 3u);

    // Equipped weight counts as well, and a lighter load clears the bits again.
    c.inventory.backpack.clear();
    // With the backpack emptied, 40 equipped pounds count toward the load. updateEncumbrance
    // recomputes the bits from it, and the result clears the overloaded bit.
    equip(c, kSlotBody, "Plate armour");
    c.updateEncumbrance();
    EXPECT_EQ(c.flags & both, 0u);
}

TEST_F(StatsTest, ALoadRightAtABoundStaysOnTheLighterSide) {
    Character c = plain();
    // A capacity property of 4 turns 76 into exactly 80, so two and three plates land exactly on
    // the two bounds.
    c.setVariableDouble(kCarryingCapacityBonusProperty, 4.0);
    ASSERT_EQ(c.carryingCapacity(), 80);
    const Item plate = item("Plate armour");  // 40 pounds
    const std::uint32_t both = kCharacterBurdened | kCharacterOverloaded;

    c.addItem(plate);
    c.addItem(plate);
    // Reaching the capacity exactly does not set burdened; only a load above it does.
    EXPECT_EQ(c.flags & both, 0u) << "80 of 80 pounds is no burden yet";
    c.addItem(plate);
    // Likewise 120 = 1.5 × 80 stays burdened and is not overloaded.
    EXPECT_EQ(c.flags & both, kCharacterBurdened) << "120 pounds, exactly one and a half loads, is not overloaded";
}

// ---------------------------------------------------------------------------------
// Hit points and mana

TEST_F(StatsTest, MaxHitPoints) {
    const std::int32_t perLevel = classes().at(kFighter).hitPointsPerLevel;
    // Constitution 8 gives 10, Toughness 28 another 9.33: 19 before the class.
    const std::int32_t base = 19 + perLevel;
    struct Case {
        const char* what;
        Prep setup;
        std::int32_t expected;
    };
    // Toughness raw 30 gives a skill of 58, a third of which is 19.33, so the base becomes 29. The
    // property rounds half away from zero (2.5 adds 3, -2.5 takes 3), and the ring of health adds
    // 15. The amulet adds 10 and then multiplies by 1.5 with truncation. The Lawful Lawgivers add
    // the same 132 as for magic resistance. Anesthesia scales by 5/4, Great Anesthesia by 3/2 and
    // frenzy by 2, and the Leaden anklet drags the result to the floor 1.
    const std::vector<Case> cases = {
        {"attributes and class", [](Character&) {}, base},
        {"level", [](Character& c) { c.level = 5; }, 19 + 5 * perLevel},
        {"Toughness", [](Character& c) { c.skills[kSkillToughness] = 30; }, 29 + perLevel},
        {"property rounded", [](Character& c) { c.setVariableDouble(kMaxHitPointBonusProperty, 2.5); }, base + 3},
        {"negative property rounded", [](Character& c) { c.setVariableDouble(kMaxHitPointBonusProperty, -2.5); },
         base - 3},
        {"post-attribute", [](Character& c) { equip(c, kSlotLeftRing, "+1 Gold ring of health"); }, base + 15},
        {"base bonus and factor", [](Character& c) { equip(c, kSlotAmulet, "Heartwood amulet"); },
         (base + 10) * 3 / 2},
        {"Lawgiver in both hands of the Lawful",
         [](Character& c) {
             c.alignment = kAlignmentLawful;
             equip(c, kSlotRightHand, "Lawgiver NIoOLHkf");
             equip(c, kSlotLeftHand, "Lawgiver NIoOLHkf");
         },
         base + 132},
        {"Anesthesia", [](Character& c) { effect(c, kAnesthesiaEffect); }, (5 * base) / 4},
        {"Great Anesthesia", [](Character& c) { effect(c, kGreatAnesthesiaEffect); }, (3 * base) / 2},
        {"frenzy", [](Character& c) { effect(c, kFrenzyEffect); }, 2 * base},
        {"at least 1", [](Character& c) { equip(c, kSlotBoots, "Leaden anklet"); }, 1},
        {"a class the table lacks gains nothing per level", [](Character& c) { c.characterClass = 42; }, 19},
    };
    for (const auto& t : cases) {
        Character c = plain(kHuman, kFighter);
        t.setup(c);
        EXPECT_EQ(c.maxHitPoints(classes()), t.expected) << t.what;
    }
}

TEST_F(StatsTest, MaxMana) {
    struct Case {
        const char* what;
        std::int32_t characterClass;
        Prep setup;
        std::int32_t expected;
    };
    auto mage = [](Character& c) { c.skills[kSkillMagic] = 100; };  // Magic 128: 32 + 4 - 25 = 11
    // Rows over the 11 that Magic 128 gives: at level 3, Mage and Priest add 12, Shaman 9, Ranger
    // 6 and Thief nothing. Will power 20 adds 5, extra mana 7.9 adds 7, the amulet 8 and the +2
    // ring of mana 20. A growth of 4 raises the total to 24, a growth below 0 is ignored, and
    // growth on a character without mana keeps the maximum at 0.
    const std::vector<Case> cases = {
        {"no magic at all", kMage, [](Character&) {}, 0},
        {"Magic above Prayer", kFighter, mage, 11},
        {"Prayer with Wisdom", kFighter,
         [](Character& c) {
             c.skills[kSkillPrayer] = 100;
             c.attributes[kWisdom] = 15;
         },
         21},
        {"Mage level", kMage, [&](Character& c) { mage(c); c.level = 3; }, 11 + 12},
        {"Priest level", kPriest, [&](Character& c) { mage(c); c.level = 3; }, 11 + 12},
        {"Shaman level", kShaman, [&](Character& c) { mage(c); c.level = 3; }, 11 + 9},
        {"Ranger level", kRanger, [&](Character& c) { mage(c); c.level = 3; }, 11 + 6},
        {"Thief level", kThief, [&](Character& c) { mage(c); c.level = 3; }, 11},
        {"will power above 15", kFighter, [&](Character& c) { mage(c); c.attributes[kWillPower] = 20; }, 16},
        {"extra mana points cut", kFighter, [&](Character& c) { mage(c); c.skills[kSkillExtraMana] = 7.9; }, 18},
        {"base item", kFighter, [&](Character& c) { mage(c); equip(c, kSlotAmulet, "Heartwood amulet"); }, 19},
        {"post-attribute", kFighter, [&](Character& c) { mage(c); equip(c, kSlotLeftRing, "+2 Gold ring of mana jlMHjmIC"); },
         31},
        {"growth", kFighter, [&](Character& c) { mage(c); c.setVariableDouble(kManaGrowthProperty, 4); }, 24},
        {"no growth below 0", kFighter, [&](Character& c) { mage(c); c.setVariableDouble(kManaGrowthProperty, -1); }, 11},
        {"growth of a deficit stays 0", kFighter, [](Character& c) { c.setVariableDouble(kManaGrowthProperty, 4); },
         0},
    };
    for (const auto& t : cases) {
        Character c = plain(kHuman, t.characterClass);
        t.setup(c);
        EXPECT_EQ(c.maxMana(), t.expected) << t.what;
    }
}

TEST_F(StatsTest, CurrentHitPointsAreAFractionOfTheMaximum) {
    Character c = plain(kHuman, kFighter);
    // A new character starts at full hit points, so the current value equals the maximum.
    const std::int32_t max = c.maxHitPoints(classes());
    EXPECT_EQ(c.hitPoints(classes()), max);

    c.changeHitPoints(-10, classes());
    EXPECT_EQ(c.hitPoints(classes()), max - 10);
    // Current hit points are stored as a fraction out of 65535, truncated: (max - 10) * 65535 /
    // max.
    EXPECT_EQ(c.hitPointFraction, (max - 10) * 65535 / max);

    // Changes clamp the fraction to 0 through 65535 rather than overflowing.
    c.changeHitPoints(1000, classes());
    EXPECT_EQ(c.hitPointFraction, 65535);
    c.changeHitPoints(-1000, classes());
    EXPECT_EQ(c.hitPointFraction, 0);
    EXPECT_EQ(c.hitPoints(classes()), 0);

    // The fraction stays when the maximum changes, so the value scales with it.
    c.hitPointFraction = 32768;
    const std::int32_t before = c.hitPoints(classes());
    equip(c, kSlotAmulet, "Heartwood amulet");
    const std::int32_t biggerMax = c.maxHitPoints(classes());
    EXPECT_GT(biggerMax, max);
    // The stored fraction 32768 stays put, so the current value rounds 32768/65535 of the new,
    // larger maximum.
    EXPECT_EQ(c.hitPoints(classes()), static_cast<std::int32_t>(std::round(32768.0 / 65535.0 * biggerMax)));
    EXPECT_GT(c.hitPoints(classes()), before);

    // Fraction 0 reads 0 whatever the maximum; a tiny fraction rounds to 0 as well.
    c.hitPointFraction = 0;
    // Frenzy doubles the maximum, yet a fraction of 0 still reads 0, and a fraction of 1 rounds
    // down to 0.
    effect(c, kFrenzyEffect);
    EXPECT_EQ(c.hitPoints(classes()), 0);
    c.hitPointFraction = 1;
    EXPECT_EQ(c.hitPoints(classes()), 0);
}

TEST_F(StatsTest, CurrentMana) {
    Character c = plain(kHuman, kMage);
    // With Magic at its base the mage's maximum is 0, and adding mana cannot raise the fraction
    // above 0.
    EXPECT_EQ(c.maxMana(), 0);
    c.changeMana(5);
    EXPECT_EQ(c.manaFraction, 0) << "a maximum of 0 leaves the fraction 0";
    EXPECT_EQ(c.mana(), 0);

    c.skills[kSkillMagic] = 100;  // maximum 15
    c.manaFraction = 65535;
    EXPECT_EQ(c.mana(), 15);
    c.changeMana(-5);
    EXPECT_EQ(c.mana(), 10);
    // Mana uses the same fraction scheme: 10 of 15 is stored as 10 * 65535 / 15.
    EXPECT_EQ(c.manaFraction, 10 * 65535 / 15);
    // Spending more than there is clamps at 0.
    c.changeMana(-50);
    EXPECT_EQ(c.mana(), 0);
}

// ---------------------------------------------------------------------------------
// Weapons

TEST_F(StatsTest, WeaponKindsPickTheirSkills) {
    Character c = plain();
    // Raw skill n is set to 1000 × n, so each reading shows which skill slot a weapon kind used.
    for (int n = 0; n < kSkillSlotCount; ++n) c.skills[n] = 1000 * n;
    const std::vector<std::pair<std::int32_t, std::int32_t>> kindToSkill = {
        {kWeaponSword, kSkillSword},       {kWeaponAxe, kSkillAxe},       {kWeapon2hSword, kSkill2hSword},
        {kWeapon2hAxe, kSkill2hAxe},       {kWeaponMace, kSkillMace},     {kWeaponBow, kSkillBow},
        {kWeaponCrossbow, kSkillCrossbow}, {kWeaponStaff, kSkillStaff},   {kWeaponPolearm, kSkillPolearm},
        {kWeaponDagger, kSkillDagger},     {kWeaponBlowpipe, kSkillBlowpipe},
    };
    for (const auto& [kind, skill] : kindToSkill) {
        EXPECT_EQ(c.weaponSkillValue(kind), c.skillValue(skill)) << "kind " << kind;
        // skillValue adds the attribute part on top of the raw value, hence GE rather than EQ.
        EXPECT_GE(c.weaponSkillValue(kind), 1000 * skill) << "kind " << kind;
    }
    // No weapon, and kind numbers outside the list, read 0.
    EXPECT_EQ(c.weaponSkillValue(kWeaponNone), 0);
    EXPECT_EQ(c.weaponSkillValue(12), 0);
    EXPECT_EQ(c.weaponSkillValue(-1), 0);
}

TEST_F(StatsTest, HandAndMeanWeaponSkills) {
    struct Case {
        const char* what;
        Prep setup;
        std::int32_t right, left, mean;
    };
    auto skilled = [](Character& c) {
        c.skills[kSkillSword] = 72;        // 100
        c.skills[kSkillBow] = 22;          // 50
        c.skills[kSkillMartialArts] = 12;  // 40
    };
    // Empty hands both read MartialArts (40). A lone bow in the left hand leaves the right hand
    // reading 100. A hand holding only a shield reads MartialArts, but a shield adds nothing to
    // the mean, so it is 0. A negative hand skill (-72) is left out of the mean, which then stays
    // 100.
    const std::vector<Case> cases = {
        {"fists", [&](Character& c) { skilled(c); }, 40, 40, 40},
        {"sword in the right hand",
         [&](Character& c) {
             skilled(c);
             equip(c, kSlotRightHand, "Long sword");
         },
         100, 100, 100},
        {"sword and bow",
         [&](Character& c) {
             skilled(c);
             equip(c, kSlotRightHand, "Long sword");
             equip(c, kSlotLeftHand, "Short bow");
         },
         100, 50, 75},
        {"bow in the left hand alone",
         [&](Character& c) {
             skilled(c);
             equip(c, kSlotLeftHand, "Short bow");
         },
         100, 50, 50},
        {"only a shield in the left hand",
         [&](Character& c) {
             skilled(c);
             equip(c, kSlotLeftHand, "Buckler");
         },
         40, 40, 0},
        {"a negative skill is left out of the mean",
         [&](Character& c) {
             skilled(c);
             c.skills[kSkillDagger] = -100;
             equip(c, kSlotRightHand, "Long sword");
             equip(c, kSlotLeftHand, "Dagger");
         },
         100, -72, 100},
    };
    for (const auto& t : cases) {
        Character c = plain();
        t.setup(c);
        EXPECT_EQ(c.handWeaponSkill(0), t.right) << t.what;
        EXPECT_EQ(c.wieldedWeaponSkill(0), t.right) << t.what;
        // The left hand is checked only when it holds something or the right hand is empty, so no
        // row pins the left reading when a lone weapon sits in the right hand.
        if (!c.inventory.equipment[kSlotLeftHand].empty() || c.inventory.equipment[kSlotRightHand].empty()) {
            EXPECT_EQ(c.handWeaponSkill(1), t.left) << t.what;
            EXPECT_EQ(c.wieldedWeaponSkill(1), t.left) << t.what;
        }
        EXPECT_EQ(c.meanWeaponSkill(), t.mean) << t.what;
    }
}

TEST_F(StatsTest, WieldedWeaponAndAmmunition) {
    struct Case {
        const char* right;
        const char* left;
        std::int32_t kind;
        bool two, ranged;
        std::int32_t ammunition;
    };
    // A ranged weapon in the right hand reports its own ammunition counter. A bow held only in the
    // left hand is the wielded kind but counts as neither ranged nor supplied. A sword with a
    // dagger is two weapons of kind Sword. A Buckler in the right hand passes the wielded kind to
    // the left-hand Dagger without counting as a second weapon.
    const std::vector<Case> cases = {
        {"", "", kWeaponNone, false, false, 0},
        {"Short bow", "", kWeaponBow, false, true, 20},
        {"Crossbow", "", kWeaponCrossbow, false, true, 30},
        {"Blowpipe", "", kWeaponBlowpipe, false, true, 40},
        {"Long sword", "Dagger", kWeaponSword, true, false, 0},
        {"", "Short bow", kWeaponBow, false, false, 0},
        {"Buckler", "Dagger", kWeaponDagger, false, false, 0},
        {"Buckler", "", kWeaponNone, false, false, 0},
    };
    for (const auto& t : cases) {
        Character c = plain();
        // Distinct counts let each row show which ammunition counter was read.
        c.inventory.arrows = 20;
        c.inventory.bolts = 30;
        c.inventory.darts = 40;
        if (*t.right) equip(c, kSlotRightHand, t.right);
        if (*t.left) equip(c, kSlotLeftHand, t.left);
        const std::string what = std::string(t.right) + " / " + t.left;
        EXPECT_EQ(c.wieldedWeaponKind(), t.kind) << what;
        EXPECT_EQ(c.wieldsTwoWeapons(), t.two) << what;
        EXPECT_EQ(c.wieldsRangedWeapon(), t.ranged) << what;
        EXPECT_EQ(c.ammunitionForWieldedWeapon(), t.ammunition) << what;
        EXPECT_EQ(c.wieldedWeapon() != nullptr, t.kind != kWeaponNone) << what;
    }

    // The generic placeholder never counts as a weapon, whatever its descriptor says.
    Character c = plain();
    Item fake = item("Long sword");
    // Only the base id changes; the item keeps the sword's other data.
    fake.descriptor.baseId = kGenericPlaceholderBase;
    c.inventory.equipment[kSlotRightHand] = fake;
    EXPECT_EQ(c.wieldedWeapon(), nullptr);
}

// ---------------------------------------------------------------------------------
// Experience and food

TEST_F(StatsTest, ExperienceToNextLevel) {
    struct Case {
        std::int32_t level;
        std::int64_t experience;
        std::int32_t expected;
    };
    // Level 2 with no experience needs 3515 and level 1 needs 1568. The result falls to 0 at or
    // beyond the threshold, and levels of 0 or less also read 0. A level of 300, or an int64
    // minimum of experience, saturates at the int32 maximum rather than wrapping.
    const std::vector<Case> cases = {
        {2, 0, 3515},
        {1, 0, 1568},
        {2, 3514, 1},
        {2, 3515, 0},
        {2, 100000, 0},
        {0, 0, 0},
        {-3, 0, 0},
        {300, 0, std::numeric_limits<std::int32_t>::max()},
        {1, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int32_t>::max()},
    };
    for (const auto& t : cases) {
        Character c = plain();
        c.level = t.level;
        c.experience = t.experience;
        EXPECT_EQ(c.experienceToNextLevel(), t.expected) << "level " << t.level << ", experience " << t.experience;
    }
}

TEST_F(StatsTest, FoodFraction) {
    struct Case {
        double food, maxFood, expected;
    };
    // The fraction is clamped to 0 through 1. A maximum of 0 or less reads as full, as does a NaN
    // maximum, while a NaN food value reads as empty.
    const std::vector<Case> cases = {
        {50, 100, 0.5}, {150, 100, 1.0}, {-5, 100, 0.0}, {0, 0, 1.0}, {10, -20, 1.0}, {std::nan(""), 100, 0.0},
        {50, std::nan(""), 1.0},
    };
    for (const auto& t : cases) {
        Character c = plain();
        c.food = t.food;
        c.maxFood = t.maxFood;
        EXPECT_DOUBLE_EQ(c.foodFraction(), t.expected) << t.food << " of " << t.maxFood;
    }
}

// ---------------------------------------------------------------------------------
// Every race and class of the sample world

TEST_F(StatsTest, EveryRaceAndClassOfTheTablesGivesSaneNumbers) {
    // Crosses every race index with every class in the sample table and asks only for bounds each
    // derived value must keep, not exact numbers.
    for (std::int32_t race = 0; race < kRaceCount; ++race) {
        for (const auto& [characterClass, def] : classes().classes) {
            Character c = fromTables(race, characterClass);
            // The race's expected weight is used so the carrying capacity includes a realistic
            // body-weight part.
            c.weight = races().race(race).weightExpectedValue;
            const std::string what = "race " + std::to_string(race) + ", class " + std::to_string(characterClass);
            for (int i = 0; i < kAttributeCount; ++i) EXPECT_GE(c.attribute(i), 1) << what;
            for (int k = 0; k < kResistKindCount; ++k) EXPECT_LE(c.resistance(k, races()), 100) << what;
            EXPECT_GE(c.carryingCapacity(), 1) << what;
            EXPECT_GE(c.maxHitPoints(classes()), 1) << what;
            EXPECT_GE(c.maxMana(), 0) << what;
            EXPECT_GE(c.quickness(races()), 1) << what;
            EXPECT_GE(c.battleMovePoints(races()), 1) << what;
            EXPECT_GE(c.attackDamage(0, false), 1) << what;
            // Losing one point must read exactly maximum - 1 for every race and class, so the
            // 65535-step fraction scheme is checked against each real maximum.
            c.changeHitPoints(-1, classes());
            EXPECT_EQ(c.hitPoints(classes()), c.maxHitPoints(classes()) - 1) << what;
        }
    }
}

}  // namespace
