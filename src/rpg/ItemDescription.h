#pragma once
// The helpers of Item::describe that other screens share: the display names of skills
// and the description of a spell.
#include <cstdint>
#include <string>

namespace drav {

struct Spell;

// The display name of a skill: the string table's text under the key "SKILL_<id>"
// when it has one, else the skill's data name (empty for a number without a name).
std::string skillName(std::int32_t skill);

// What a spell does: its fixed description (through the string table's translation)
// when it has one, else what the spell says of itself at level 1, else nothing.
std::string spellDescription(const Spell& spell);

}  // namespace drav
