#pragma once
// What a fresh party member starts with: the tables behind Character::giveStartingKit
// (NewCharacter.cpp). The kit itself is rolled from the character's race and class;
// these are the parts written in code rather than in the class and race tables.
#include <array>
#include <cstdint>
#include <string_view>

#include "core/Crc32.h"
#include "rpg/RpgIds.h"

namespace drav {

// The skills a new character rolls, in the order they are rolled (one normal draw
// each). Skill 15, the preferred hand, and the unnamed numbers keep their values.
inline constexpr std::array<std::int32_t, 34> kRolledSkills{38, 37, 36, 35, 34, 13, 14, 19, 6,  20, 17, 18,
                                                            21, 22, 23, 24, 25, 26, 27, 28, 30, 29, 31, 32,
                                                            33, 0,  10, 11, 2,  3,  8,  16, 39, 40};

// The weapon skills in the order ties between them are settled (the first wins).
inline constexpr std::array<std::int32_t, 11> kStartingWeaponSkills{6, 19, 20, 21, 23, 22, 24, 25, 26, 27, 39};


// The name of the weapon a new character whose best weapon skill is `skill` starts
// with; empty for a skill that is no weapon skill.
std::string_view startingWeaponName(std::int32_t skill, bool golem);

// Items a new character is given by name.
inline constexpr const char* kMageWeaponName = "Cudgel";
inline constexpr const char* kArrowsName = "Arrows";
inline constexpr const char* kBoltsName = "Bolts";
inline constexpr const char* kBandageName = "Bandage";
inline constexpr std::int32_t kStartingAmmunition = 20;

}  // namespace drav
