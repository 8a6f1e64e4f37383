#pragma once
// The numbers battles and spells ask of a character (the Character members defined in
// CombatNumbers.cpp: quickness, move points, attack damage, spell cost and chance,
// spell factors of the equipment, the poison roll). The ids they recognise are with
// the derived statistics' ids in DerivedStats.h.
#include <cstdint>

namespace drav {

// The factor on the damage of each blow of a character fighting with two weapons:
// 0.3 at Two Weapon Combat 0, 0.5 at 160, approaching 1.0 as the skill grows. A
// skill below 0 counts as 0.
float twoWeaponFactor(std::int32_t twoWeaponSkill);

}  // namespace drav
