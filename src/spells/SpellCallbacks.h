#pragma once
// What each spell does to one character, what it says when it lands, what happens
// when its effect ends, and how it describes itself: the callbacks of the spell
// records. They are plain functions; an apply callback that must tell its message
// callback what happened leaves a value in the target's property map.
#include <cstdint>
#include <string>
#include <vector>

namespace drav {

class Character;
struct Spell;

// Fills the callbacks of the spells of a freshly filled table (by name).
void installSpellCallbacks(std::vector<Spell>& spells);

// The name messages use for a character: its fighter's shown name while a battle
// runs and it fights, else its own name.
std::string spellTargetName(const Character& character);

// Removes the spell effects Dispel and Mass Dispel can take (spells of the table
// with the Dispellable flag, neither worn nor permanent) from the target. Only the
// ids of Dispel and Mass Dispel do anything. True when something was removed.
bool dispelCharacter(Character* target, std::uint32_t spellId);


}  // namespace drav
