// The numbers battles and spells ask of a character: quickness, move points, attack
// damage, spell cost, chance and factors, the poison roll and hallucination. Unless
// a row says otherwise the character is a plain Human Fighter with every attribute 8
// and every skill 0, right-handed and unhurt.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CharacterStatsSupport.h"
#include "core/Random.h"
#include "rpg/CombatNumbers.h"
#include "spells/SpellDatabase.h"
#include "spells/SummonBonus.h"

namespace {

using namespace drav;
using statstest::StatsTest;

using Prep = std::function<void(Character&)>;

// An active entry of strength 1 and 0 seconds, overwriting any entry with that id.
void effect(Character& c, std::uint32_t id) { c.effects[id] = EffectState{1, 0, 0}; }

// Race and class indices of the sample data, passed to plain().
constexpr std::int32_t kHuman = 0, kGolem = 3, kHalfling = 4;
constexpr std::int32_t kFighter = 0, kMonk = 7, kShaman = 9;
// Hit point shares on the 0 to 65535 scale of hitPointFraction: 16000 is about 24 % and 30000
// about 46 %, just under a quarter and a half.
constexpr std::uint16_t kBelowQuarter = 16000, kBelowHalf = 30000;

// One row: what it checks, the race, a setup run on a fresh plain character, and the value
// expected.
struct Case {
    const char* what;
    std::int32_t race;
    Prep setup;
    std::int32_t expected;
};

// ---------------------------------------------------------------------------------
// Quickness and move points

TEST_F(StatsTest, Quickness) {
    // 100 + 2 x 8 - 30 = 86.
    const std::vector<Case> cases = {
        {"plain", kHuman, [](Character&) {}, 86},
        {"a Golem with Dexterity 20", kGolem, [](Character& c) { c.attributes[kDexterity] = 20; }, 76},
        {"agility boost", kHuman, [](Character& c) { effect(c, kAgilityBoostEffect); }, 86 + 4 + 25},
        {"overloaded", kHuman, [](Character& c) { c.flags = kCharacterOverloaded; }, 43},
        {"burdened and overloaded", kHuman, [](Character& c) { c.flags = kCharacterOverloaded | kCharacterBurdened; },
         21},
        {"Slow Monster", kHuman, [](Character& c) { effect(c, kSlowMonsterEffect); }, 43},
        {"Haste", kHuman, [](Character& c) { effect(c, kHasteEffect); }, 186},
        {"Haste after slowing", kHuman,
         [](Character& c) {
             // 143 = 86 / 2 + 100: the slowing halves first, then Haste adds the same 100 it adds
             // to the plain 86 (186).
             effect(c, kHasteEffect);
             effect(c, kSlowMonsterEffect);
         },
         143},
        {"frenzy", kHuman, [](Character& c) { effect(c, kFrenzyEffect); }, 172},
        {"Rage", kHuman, [](Character& c) { effect(c, kRageEffect); }, 172},
        {"Tiredness", kHuman, [](Character& c) { effect(c, kTirednessEffect); }, 43},
        {"speed", kHuman, [](Character& c) { c.setVariableDouble(kSpeedProperty, 1); }, 111},
        {"speed rounded", kHuman, [](Character& c) { c.setVariableDouble(kSpeedProperty, 0.5); }, 99},
        {"swiftness", kHuman, [](Character& c) { equip(c, kSlotBoots, "+1 Boots of quickness"); }, 86 + 35},
        {"base item", kHuman, [](Character& c) { equip(c, kSlotAmulet, "Heartwood amulet"); }, 116},
        {"negative base item", kHuman, [](Character& c) { equip(c, kSlotBoots, "Leaden anklet"); }, 66},
        {"below a quarter of the hit points", kHuman, [](Character& c) { c.hitPointFraction = kBelowQuarter; }, 46},
        {"below half", kHuman, [](Character& c) { c.hitPointFraction = kBelowHalf; }, 61},
        {"wounds do not tire the stamina power", kHuman,
         [](Character& c) {
             // On its own this wound gives 46; the power keeps the plain 86.
             c.hitPointFraction = kBelowQuarter;
             c.addSpecialPower(kPowerHpDoesNotAffectStamina);
         },
         86},
        {"at least 1", kGolem,
         [](Character& c) {
             // Everything that lowers quickness at once, on a Golem; the value is held at 1.
             c.attributes[kDexterity] = 1;
             c.flags = kCharacterOverloaded | kCharacterBurdened;
             c.hitPointFraction = kBelowQuarter;
         },
         1},
    };
    // Read together, the rows show halving (43 for overload, Slow or Tiredness, 21 for both
    // burdens with the odd half dropped) and doubling (172 for frenzy or Rage). They also show
    // adding: 100 for Haste and 25 a point of speed, where 0.5 gives 98.5 and comes out as 99.
    for (const auto& t : cases) {
        Character c = plain(t.race);
        t.setup(c);
        EXPECT_EQ(c.quickness(races()), t.expected) << t.what;
    }
}

// Move points follow Dexterity in steps: 3 at 6, 4 at 7 and 8, 5 at 25, 6 at 31. A Halfling keeps
// at most 4 and a Golem 2 at any Dexterity. Effects then halve or double the result, and both
// burdens leave 4 / 4 = 1.
TEST_F(StatsTest, BattleMovePoints) {
    // dex(d) makes a setup that only sets Dexterity to d.
    auto dex = [](int d) { return [d](Character& c) { c.attributes[kDexterity] = d; }; };
    // The item rows reuse the quickness items: the amulet's +30 gives 30 / 25 = 1 point, and the
    // anklet's -20 gives -20 / 25 = 0, cut toward zero. Speed 1.5 lifts 4 to 5.5, which comes out
    // as 6.
    const std::vector<Case> cases = {
        {"Dexterity 8", kHuman, [](Character&) {}, 4},
        {"Dexterity 6", kHuman, dex(6), 3},
        {"Dexterity 7", kHuman, dex(7), 4},
        {"Dexterity 25", kHuman, dex(25), 5},
        {"Dexterity 31", kHuman, dex(31), 6},
        {"a Halfling stays at 4", kHalfling, dex(31), 4},
        {"a clumsy Halfling", kHalfling, dex(6), 3},
        {"a Golem with Dexterity 20", kGolem, dex(20), 2},
        {"a Golem whatever its Dexterity", kGolem, dex(40), 2},
        {"agility boost", kHuman, [](Character& c) { effect(c, kAgilityBoostEffect); }, 5},
        {"burdened and overloaded", kHuman, [](Character& c) { c.flags = kCharacterOverloaded | kCharacterBurdened; },
         1},
        {"Haste", kHuman, [](Character& c) { effect(c, kHasteEffect); }, 8},
        {"Slow Monster", kHuman, [](Character& c) { effect(c, kSlowMonsterEffect); }, 2},
        {"frenzy and Rage", kHuman,
         [](Character& c) {
             // Each doubles: 4 x 2 x 2 = 16.
             effect(c, kFrenzyEffect);
             effect(c, kRageEffect);
         },
         16},
        {"Tiredness", kHuman, [](Character& c) { effect(c, kTirednessEffect); }, 2},
        {"speed rounded", kHuman, [](Character& c) { c.setVariableDouble(kSpeedProperty, 1.5); }, 6},
        {"swiftness", kHuman, [](Character& c) { equip(c, kSlotBoots, "+1 Boots of quickness"); }, 6},
        {"quickness of the base item in whole 25s", kHuman, [](Character& c) { equip(c, kSlotAmulet, "Heartwood amulet"); },
         5},
        {"negative quickness cut toward zero", kHuman, [](Character& c) { equip(c, kSlotBoots, "Leaden anklet"); }, 4},
        {"below a quarter of the hit points", kHuman, [](Character& c) { c.hitPointFraction = kBelowQuarter; }, 2},
        {"below half", kHuman, [](Character& c) { c.hitPointFraction = kBelowHalf; }, 3},
        {"wounds do not tire the stamina power", kHuman,
         [](Character& c) {
             // Without the power this wound halves 4 to 2.
             c.hitPointFraction = kBelowQuarter;
             c.addSpecialPower(kPowerHpDoesNotAffectStamina);
         },
         4},
        {"at least 1", kGolem,
         [](Character& c) {
             // The Golem's 2, cut by both burdens and the wound, is held at 1.
             c.flags = kCharacterOverloaded | kCharacterBurdened;
             c.hitPointFraction = kBelowQuarter;
         },
         1},
    };
    // A fresh character per row, so no row's setup carries over; the row's text names a failure.
    for (const auto& t : cases) {
        Character c = plain(t.race);
        t.setup(c);
        EXPECT_EQ(c.battleMovePoints(races()), t.expected) << t.what;
    }
}

// ---------------------------------------------------------------------------------
// Attack damage

struct DamageCase {
    const char* what;
    Prep setup;
    std::int32_t hand;
    bool thrown;
    std::int32_t expected;
};

// Strength 30: Sword, Axe and Mace skill (2 x 105 + 28) / 3 = 79, Throwing 66.
void strong(Character& c) { c.attributes[kStrength] = 30; }

// Each row sets up a plain character and asks attackDamage for a hand, 0 the right and 1 the left,
// and whether the weapon is thrown; integer division cuts toward zero throughout.
TEST_F(StatsTest, AttackDamage) {
    // An empty name leaves that hand as it is; only the first character is looked at to tell.
    auto holding = [](const char* right, const char* left = "") {
        return [right, left](Character& c) {
            if (*right) equip(c, kSlotRightHand, right);
            if (*left) equip(c, kSlotLeftHand, left);
        };
    };
    // Runs two setups in order, so rows can stack a weapon, a skill and an effect.
    auto both = [](Prep a, Prep b) {
        return [a, b](Character& c) {
            a(c);
            b(c);
        };
    };
    // Sets the preferred hand: the rows use 1 for the left-handed and 2 for the ambidextrous,
    // while the plain character is right-handed.
    auto hand = [](double preferred) { return [preferred](Character& c) { c.skills[kSkillPreferredHand] = preferred; }; };
    auto withEffect = [](std::uint32_t id) { return [id](Character& c) { effect(c, id); }; };
    // Base for the effect rows: Rage doubles it to 78, Tiredness halves it to 19, and confusion or
    // Confuse Monster leaves a third, 13. The two-weapon factor 0.5 gives 19.5, cut to 19.
    const Prep strongSword = both(strong, holding("Long sword"));  // 2 x 30 - 42 + 3 x 8 - 3 = 39
    // 3 + (79 - 100) / 8 + 3 x 5 = 3 - 2 + 15 = 16; Precision lifts it to 20, while Rage and
    // Weakness leave a bow alone.
    const Prep archer = [](Character& c) {
        c.attributes[kDexterity] = 30;  // Bow skill 79; t = 2 x 5 / 3 = 3
        equip(c, kSlotRightHand, "Short bow");
    };

    // In the strong swordsman's 39 the skill term (79 - 100) / 6 = -3.5 becomes -3. The skilled
    // row's 121 adds to those 79: (200 - 100) / 6 = 16, giving 60 - 42 + 24 + 16 = 58. The +2
    // sword counts as w = 10: 60 - 42 + 30 - 3 = 45.
    const std::vector<DamageCase> cases = {
        // Fists: 8 / 3 + 8 / 3.
        {"fists", [](Character&) {}, 0, false, 4},
        {"fists of the weaker hand", [](Character&) {}, 1, false, 3},
        {"fists of an ambidextrous", hand(2), 1, false, 4},
        {"left fist of the left-handed", hand(1), 1, false, 4},
        {"right fist of the left-handed", hand(1), 0, false, 3},
        {"martial arts", [](Character& c) { c.skills[kSkillMartialArts] = 100; }, 0, false, 9},
        {"a Monk's fists",
         [](Character& c) {
             // Class and level alone raise the fists here, with no skill set: 13 against the plain
             // 4.
             c.characterClass = kMonk;
             c.level = 3;
         },
         0, false, 13},
        {"fists beside a shield", holding("", "Buckler"), 0, false, 2},
        {"the shield hand deals nothing", holding("", "Buckler"), 1, false, 0},
        {"a shield in the right hand too", holding("Buckler", "Buckler"), 0, false, 0},
        {"an item that is no weapon fights as a fist", holding("Robe"), 0, false, 4},
        // Melee: max(w, 2 Str - 42 + 3 w + (skill - 100) / 6).
        {"weak swordsman deals the weapon's damage", holding("Long sword"), 0, false, 8},
        {"strong swordsman", strongSword, 0, false, 39},
        {"skilled strong swordsman", both(strongSword, [](Character& c) { c.skills[kSkillSword] = 121; }), 0, false, 58},
        {"enchanted sword", both(strong, holding("+2 Long sword")), 0, false, 45},
        {"sharp sword", both(strong, holding("Sharp long sword")), 0, false, 45},
        // Thrown: max(w, Str + Dex - 42 + 3 w + ((skill + Throwing) / 2 - 100) / 6).
        {"thrown axe", both(strong, holding("Hand axe")), 0, true, 7},
        {"the same axe in melee", both(strong, holding("Hand axe")), 0, false, 33},
        // Ranged: max(w, t + (skill - 100) / 8 + 3 w).
        {"bow", archer, 0, false, 16},
        {"bow with Precision", both(archer, withEffect(kPrecisionEffect)), 0, false, 20},
        {"no Rage for a bow", both(archer, withEffect(kRageEffect)), 0, false, 16},
        {"no Weakness for a bow", both(archer, withEffect(kWeaknessEffect)), 0, false, 16},
        {"a sick archer: halved attributes leave the bow's 5, times 0.6", both(archer, withEffect(kSickCondition)), 0,
         false, 3},
        // Two weapons: Two Weapon Combat 160 halves each blow.
        {"right blow with two weapons",
         both(both(strong, holding("Long sword", "Dagger")), [](Character& c) { c.skills[kSkillTwoWeaponCombat] = 132; }),
         0, false, 19},
        {"left blow with two weapons, weaker hand",
         both(both(strong, holding("Long sword", "Dagger")), [](Character& c) { c.skills[kSkillTwoWeaponCombat] = 132; }),
         1, false, 9},
        {"a throw is no two-weapon blow", both(strong, holding("Long sword", "Dagger")), 1, true, 3},
        // Flat bonuses.
        {"attack damage property", both(holding("Long sword"), [](Character& c) {
             // 3.5 on the sword's 8 makes 11.5, and 11 is kept.
             c.setVariableDouble(kAttackDamageBonusProperty, 3.5);
         }),
         0, false, 11},
        {"gauntlets of might", both(holding("Long sword"), [](Character& c) {
             // The gauntlets add 7: 8 to 15 with a sword, 4 to 11 on fists.
             equip(c, kSlotGauntlets, "+1 Gauntlets of damage");
         }),
         0, false, 15},
        {"gauntlets of might on fists", [](Character& c) { equip(c, kSlotGauntlets, "+1 Gauntlets of damage"); },
         0, false, 11},
        {"runed sword", holding("Runed sword MNJkJjOc"), 0, false, 28},
        {"giant's club", holding("Giant's club iMmKjLij"), 0, false, 46},
        // The weaker hand.
        {"sword in the weaker hand", holding("", "Long sword"), 1, false, 6},
        {"sword in the left hand of the ambidextrous", both(holding("", "Long sword"), hand(2)), 1, false, 8},
        {"sword in the right hand of the left-handed", both(holding("Long sword"), hand(1)), 0, false, 6},
        {"a maul takes both hands", both(holding("Maul"), hand(1)), 0, false, 13},
        {"so does a halberd", both(holding("Halberd"), hand(1)), 0, false, 11},
        {"and a staff", both(holding("Staff"), hand(1)), 0, false, 5},
        {"a mace does not", both(holding("Mace"), hand(1)), 0, false, 5},
        // Effects on the 39 of the strong swordsman.
        {"Giant Strength", both(strongSword, withEffect(kGiantStrengthEffect)), 0, false, 43},
        {"Rage", both(strongSword, withEffect(kRageEffect)), 0, false, 78},
        {"Tiredness", both(strongSword, withEffect(kTirednessEffect)), 0, false, 19},
        {"sick: halved attributes leave the sword's 8, times 0.6", both(strongSword, withEffect(kSickCondition)), 0,
         false, 4},
        {"Weakness", both(strongSword, withEffect(kWeaknessEffect)), 0, false, 27},
        {"Blur Vision", both(strongSword, withEffect(kBlurVisionEffect)), 0, false, 35},
        {"confused", both(strongSword, withEffect(kConfusedCondition)), 0, false, 13},
        {"Confuse Monster", both(strongSword, withEffect(kConfuseMonsterEffect)), 0, false, 13},
        {"at least 1",
         [](Character& c) {
             // Every cut together, and a shield leaves only the right fist; the damage is held at
             // 1.
             effect(c, kSickCondition);
             effect(c, kConfusedCondition);
             effect(c, kTirednessEffect);
             equip(c, kSlotLeftHand, "Buckler");
         },
         0, false, 1},
    };
    // A fresh character per row, with the hand and thrown flag taken from the row.
    for (const auto& t : cases) {
        Character c = plain();
        t.setup(c);
        EXPECT_EQ(c.attackDamage(t.hand, t.thrown), t.expected) << t.what;
    }
}

// The factor starts at 0.3, where every skill of 0 or below stays, and climbs toward 1 without
// reaching it: 160 gives 0.5, 350 gives 0.9.
TEST(TwoWeaponFactor, FromAThirdToAlmostFull) {
    const std::vector<std::pair<std::int32_t, float>> cases = {
        {0, 0.3f}, {80, 0.3f + 0.7f * (0.2f / 1.2f)}, {160, 0.5f}, {350, 0.9f}, {-400, 0.3f}, {-5000, 0.3f},
    };
    for (const auto& [skill, factor] : cases) EXPECT_NEAR(twoWeaponFactor(skill), factor, 1e-5) << skill;
    EXPECT_GT(twoWeaponFactor(100000), 0.99f);
    EXPECT_LT(twoWeaponFactor(100000), 1.0f);
}

// ---------------------------------------------------------------------------------
// Spells

const Spell& spell(const char* name) {
    // Checks that the lookup found the spell of that name, so a renamed sample spell fails here
    // and not in a later, puzzling row.
    const Spell& s = SpellDatabase::instance().findByName(name);
    EXPECT_EQ(s.name, name);
    return s;
}

TEST_F(StatsTest, SpellManaCost) {
    const Spell& summon = spell("Summon Minor Animal");
    const Spell& dart = spell("Fire Dart");
    ASSERT_EQ(summon.kind, SpellKind::Summon);
    Character fighter = plain(kHuman, kFighter);
    Character shaman = plain(kHuman, kShaman);
    EXPECT_EQ(fighter.spellManaCost(summon.id, 3), summon.manaPerLevel * 3);
    // A Shaman pays half for summons, halved after the level multiplies, with integer division.
    EXPECT_EQ(shaman.spellManaCost(summon.id, 3), summon.manaPerLevel * 3 / 2);
    // At level 1 the half is manaPerLevel / 2, an odd cost rounded down.
    EXPECT_EQ(shaman.spellManaCost(summon.id, 1), summon.manaPerLevel / 2);
    // Fire Dart is no summon, so the Shaman pays in full.
    EXPECT_EQ(shaman.spellManaCost(dart.id, 3), dart.manaPerLevel * 3);
    // An id no spell has costs what the table's first spell costs.
    EXPECT_EQ(fighter.spellManaCost(0x12345678u, 2), SpellDatabase::instance().records().front().manaPerLevel * 2);
}

TEST_F(StatsTest, SpellSuccessChance) {
    const Spell& dart = spell("Fire Dart");       // Magic
    const Spell& heal = spell("Heal Minor Wounds");  // Prayer
    const Spell& summon = spell("Summon Minor Animal");  // Prayer, summons
    ASSERT_EQ(dart.school, kSchoolMagic);
    ASSERT_EQ(heal.school, kSchoolPrayer);

    // The skill that gives a numerator of `n` for a spell at level 1: c = n + 100 + hardness.
    auto skillFor = [](const Spell& s, int n) { return n + 100 + s.hardness - 28; };
    struct SpellCase {
        const char* what;
        const Spell* spell;
        std::int32_t level;
        bool brewing, scribing;
        Prep setup;
        float expected;
    };
    // Level 2 at numerator 50 gives 0.24, 26 less than level 1. A numerator of exactly 100 is
    // already certain, and anything outside 0 to 1 is clamped.
    const std::vector<SpellCase> cases = {
        {"half", &dart, 1, false, false, [&](Character& c) { c.skills[kSkillMagic] = skillFor(dart, 50); }, 0.5f},
        {"each level costs 26", &dart, 2, false, false,
         [&](Character& c) { c.skills[kSkillMagic] = skillFor(dart, 50); }, 0.24f},
        {"never below 0", &dart, 1, false, false, [&](Character& c) { c.skills[kSkillMagic] = skillFor(dart, -10); },
         0.0f},
        {"never above 1", &dart, 1, false, false, [&](Character& c) { c.skills[kSkillMagic] = skillFor(dart, 250); },
         1.0f},
        {"certain from exactly 100 above", &dart, 1, false, false,
         [&](Character& c) { c.skills[kSkillMagic] = skillFor(dart, 100); }, 1.0f},
        {"a prayer asks Prayer", &heal, 1, false, false,
         [&](Character& c) {
             // Magic 500 counts for nothing in a prayer; only Prayer, at numerator 30, does.
             c.skills[kSkillMagic] = 500;
             c.skills[kSkillPrayer] = skillFor(heal, 30);
         },
         0.3f},
        {"brewing averages with Alchemy", &dart, 1, true, false,
         [&](Character& c) {
             // Brewing averages Magic and Alchemy: (60 + 20) / 2 = 40, so 0.4.
             c.skills[kSkillMagic] = skillFor(dart, 60);
             c.skills[kSkillAlchemy] = skillFor(dart, 20);
         },
         0.4f},
        {"scribing averages with Scribing", &dart, 1, false, true,
         [&](Character& c) {
             // (60 + 0) / 2 = 30, so 0.3.
             c.skills[kSkillMagic] = skillFor(dart, 60);
             c.skills[kSkillScribing] = skillFor(dart, 0);
         },
         0.3f},
        {"confusion takes 40 %", &dart, 1, false, false,
         [&](Character& c) {
             // With the 28 of skillFor the skill is 300; confusion keeps 60 % of it, 180, and the
             // chance is (180 - 100 - hardness) / 100.
             c.skills[kSkillMagic] = 300 - 28;
             effect(c, kConfusedCondition);
         },
         (180.0f - 100.0f - static_cast<float>(dart.hardness)) / 100.0f},
        {"a Shaman summons more easily", &summon, 1, false, false,
         [&](Character& c) {
             // At numerator 0 a Shaman's summon reaches 0.5, a bonus of 50.
             c.characterClass = kShaman;
             c.skills[kSkillPrayer] = skillFor(summon, 0);
         },
         0.5f},
        {"a summoner's totem in the backpack", &summon, 1, false, false,
         [&](Character& c) {
             // The totem in the backpack gives 30 more.
             c.skills[kSkillPrayer] = skillFor(summon, 0);
             c.inventory.backpack.push_back(item(kSummonersTotemName));
         },
         0.3f},
        {"a Shaman with the totem", &summon, 1, false, false,
         [&](Character& c) {
             // Both bonuses add: 50 + 30 = 80.
             c.characterClass = kShaman;
             c.skills[kSkillPrayer] = skillFor(summon, 0);
             c.inventory.backpack.push_back(item(kSummonersTotemName));
         },
         0.8f},
        {"the totem must be in the backpack", &summon, 1, false, false,
         [&](Character& c) {
             // Held in a hand, the totem gives nothing.
             c.skills[kSkillPrayer] = skillFor(summon, 0);
             equip(c, kSlotLeftHand, kSummonersTotemName);
         },
         0.0f},
        {"the totem helps summons only", &heal, 1, false, false,
         [&](Character& c) {
             // A prayer that summons nothing gets no totem bonus.
             c.skills[kSkillPrayer] = skillFor(heal, 0);
             c.inventory.backpack.push_back(item(kSummonersTotemName));
         },
         0.0f},
    };
    for (const auto& t : cases) {
        Character c = plain();
        t.setup(c);
        EXPECT_NEAR(c.spellSuccessChance(t.spell->id, t.level, t.brewing, t.scribing), t.expected, 1e-6f) << t.what;
    }
    // With no character there is no summon bonus.
    EXPECT_EQ(summonChanceBonus(nullptr, summon.id), 0);
}

TEST_F(StatsTest, SpellFactorsOfTheEquipment) {
    const Spell& fire = spell("Fire Dart");
    const Spell& cold = spell("Cold Dart");
    const Spell& heal = spell("Heal Minor Wounds");
    ASSERT_TRUE(fire.has(SpellFlag::Fire));
    ASSERT_TRUE(cold.has(SpellFlag::Cold));

    Character c = plain();
    // Bare hands leave every spell at 1.
    EXPECT_FLOAT_EQ(c.spellDamageMultiplier(fire.id), 1.0f);
    equip(c, kSlotRightHand, "Ember staff");
    // The staff strengthens fire spells by 1.5 and leaves cold and healing alone.
    EXPECT_FLOAT_EQ(c.spellDamageMultiplier(fire.id), 1.5f);
    EXPECT_FLOAT_EQ(c.spellDamageMultiplier(cold.id), 1.0f);
    EXPECT_FLOAT_EQ(c.spellDamageMultiplier(heal.id), 1.0f);
    // The element's post-attribute: 1.1 + 0.05 g, times the other items' factors.
    equip(c, kSlotLeftRing, "+2 Gold ring of fire mastery");
    EXPECT_FLOAT_EQ(c.spellDamageMultiplier(fire.id), 1.5f * 1.2f);
    EXPECT_FLOAT_EQ(c.spellDamageMultiplier(cold.id), 1.0f);
    equip(c, kSlotRightRing, "Gold ring of ice mastery");
    // A ring with no plus gives 1.1 + 0.05 x 0 = 1.1.
    EXPECT_FLOAT_EQ(c.spellDamageMultiplier(cold.id), 1.1f);
    // Items in the backpack count not.
    c.inventory.backpack.push_back(item("Ember staff"));
    EXPECT_FLOAT_EQ(c.spellDamageMultiplier(fire.id), 1.5f * 1.2f);

    Character d = plain();
    EXPECT_FLOAT_EQ(d.equipmentSpellDurationMultiplier(), 1.0f);
    // Carried in the backpack, the duration ring does nothing.
    d.inventory.backpack.push_back(item("Gold ring of duration"));
    EXPECT_FLOAT_EQ(d.equipmentSpellDurationMultiplier(), 1.0f);
    equip(d, kSlotLeftRing, "Gold ring of duration");
    // Each worn duration item doubles: one gives 2, two give 4.
    EXPECT_FLOAT_EQ(d.equipmentSpellDurationMultiplier(), 2.0f);
    equip(d, kSlotAmulet, "Amulet of duration");
    EXPECT_FLOAT_EQ(d.equipmentSpellDurationMultiplier(), 4.0f);
}

TEST_F(StatsTest, TheElementPostAttributesGoByTheirFixedNumbers) {
    // Each number strengthens its own element's spells only, by 1.1 + 0.05 g, and the
    // sample world's item table has an entry under it (so items can carry it).
    const struct {
        std::uint32_t postAttribute;
        const char* strengthened;
    } cases[] = {{0xFEE61F97u, "Fire Dart"}, {0x4A34AA39u, "Cold Dart"}, {0x08466516u, "Shock Dart"}};
    for (const auto& t : cases) {
        // A +2 ring with only its post-attribute swapped, so the goodness in 1.1 + 0.05 g is the
        // same for each number.
        Item ring = item("+2 Gold ring");
        ring.descriptor.postAttribute = t.postAttribute;
        EXPECT_NE(ItemDatabase::instance().postAttributeOf(ring), nullptr) << t.strengthened;
        Character c = plain();
        c.inventory.equipment[kSlotLeftRing] = ring;
        // goodness() is read from the ring rather than taken to be 2.
        const float expected = 1.1f + 0.05f * float(ring.goodness());
        // Every dart is checked against every ring, so a number that strengthened the wrong
        // element, or two of them, fails.
        for (const char* dart : {"Fire Dart", "Cold Dart", "Shock Dart"})
            EXPECT_FLOAT_EQ(c.spellDamageMultiplier(spell(dart).id), std::string(dart) == t.strengthened ? expected : 1.0f)
                << t.strengthened << " ring, " << dart;
    }
}

// ---------------------------------------------------------------------------------
// Poison and hallucination

class PoisonTest : public StatsTest {
protected:
    void SetUp() override {
        StatsTest::SetUp();
        // The fixed seed makes the counts of resisted rolls repeat from run to run.
        setSharedRandom(&rng);
    }
    void TearDown() override {
        // Cleared before the fixture, and the rng it owns, go away.
        setSharedRandom(nullptr);
        StatsTest::TearDown();
    }
    // How many of n rolls the character resists.
    int resisted(const Character& c, float chance, int n = 1000) {
        int count = 0;
        // Counts the rolls that resistsPoison reports as resisted.
        for (int i = 0; i < n; ++i) count += c.resistsPoison(chance, races()) ? 1 : 0;
        return count;
    }
    // A Human whose poison resistance is exactly `percent`.
    Character withResistance(int percent) {
        Character c = plain();
        c.resistBonus[kResistPoison] = 0;
        // Resistance without any bonus is measured first; the bonus then makes up the difference,
        // and the check below confirms it adds straight on.
        c.resistBonus[kResistPoison] = percent - c.resistance(kResistPoison, races());
        EXPECT_EQ(c.resistance(kResistPoison, races()), percent);
        return c;
    }
    Random rng{12345};
};

TEST_F(PoisonTest, ResistanceScalesTheChance) {
    // The chance is scaled by 1 - resistance / 100, and a roll that misses it counts as resisted.
    // At 0 % against chance 1 none of the 1000 rolls is resisted, and at 100 % all are. Chance 0
    // is resisted every time.
    EXPECT_EQ(resisted(withResistance(0), 1.0f), 0);
    EXPECT_EQ(resisted(withResistance(100), 1.0f), 1000);
    EXPECT_EQ(resisted(withResistance(0), 0.0f), 1000);
    // -100 % doubles the chance, 0.5 x 2 = 1, so none of the rolls is resisted.
    EXPECT_EQ(resisted(withResistance(-100), 0.5f), 0) << "twice the chance, at most certain";
    // 50 % leaves chance 0.5; this seed puts the count between 420 and 580 of 1000.
    const int half = resisted(withResistance(50), 1.0f);
    EXPECT_GT(half, 420);
    EXPECT_LT(half, 580);
    EXPECT_EQ(resisted(plain(kGolem), 1.0f), 1000) << "the sample Golem resists poison fully";
}

TEST_F(StatsTest, Hallucination) {
    // Each effect alone decides the answer: hallucination, frenzy and fearlessness make the
    // character hallucinate, while confusion and Rage do not.
    const std::vector<std::pair<std::uint32_t, bool>> cases = {
        {kHallucinationEffect, true}, {kFrenzyEffect, true},  {kFearlessnessEffect, true},
        {kConfusedCondition, false},  {kRageEffect, false},
    };
    // A plain character with no effects does not hallucinate.
    EXPECT_FALSE(plain().isHallucinating());
    for (const auto& [id, expected] : cases) {
        Character c = plain();
        effect(c, id);
        EXPECT_EQ(c.isHallucinating(), expected) << std::hex << id;
    }
}

}  // namespace
