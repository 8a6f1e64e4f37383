#pragma once
// Numbers about a character that the upkeep and damage rules need, computed on
// demand from its record: effective attributes, resistances, armour class, carrying
// capacity, maximum and current hit points and mana, and the food fraction.
//
// These are stand-ins until the character's full derived statistics exist. Each
// counts the character's own record (attributes, skills, effects, properties, race,
// class, level, and the items in its hands where a rule names a base item), but not
// yet the bonuses that equipment gives through the item tables (item armour class,
// resistance, attribute, skill and health bonuses).
#include <cstdint>

namespace drav {

class Character;

// Attribute numbers and resistance kinds.
enum AttributeIndex : int {
    kStrength = 0,
    kConstitution = 1,
    kDexterity = 2,
    kIntelligence = 3,
    kCharisma = 4,
    kWisdom = 5,
    kWillPower = 6,
    kLearning = 7,
};
enum ResistKind : int {
    kResistFire = 0,
    kResistCold = 1,
    kResistMagic = 2,
    kResistShock = 3,
    kResistPoison = 4,
    kResistFear = 5,
};

inline constexpr int kToughnessSkill = 31;

// The effective attribute: the base value with its boosts, halved by sickness and
// weakened by starvation; at least 1.
std::int32_t attribute(const Character& c, int index);
// Percent; at most 100, no lower bound.
std::int32_t resistance(const Character& c, int kind);
std::int32_t armourClass(const Character& c);
// Pounds; at least 1.
std::int32_t carryingCapacity(const Character& c);
// At least 1.
std::int32_t maxHitPoints(const Character& c);
// At least 0.
std::int32_t maxMana(const Character& c);
// The stored fraction of the maximum, rounded; 0 when the fraction is 0.
std::int32_t hitPoints(const Character& c);
std::int32_t mana(const Character& c);
// Adds delta, clamped to 0..maximum, and stores the result as a fraction again.
void changeHitPoints(Character& c, std::int32_t delta);
// As changeHitPoints; a maximum of 0 sets the fraction to 0.
void changeMana(Character& c, std::int32_t delta);
// food / maxFood in 0..1; 1 for a character without a positive maximum (it has no
// hunger to measure).
double foodFraction(const Character& c);
// 1, doubled for every equipped item that lengthens its wearer's spells.
float equipmentSpellDurationMultiplier(const Character& c);

}  // namespace drav
