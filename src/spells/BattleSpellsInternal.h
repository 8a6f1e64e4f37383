#pragma once
// Layer: rules. What the battle spell sources share among themselves.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Geometry.h"

namespace drav {

class Battle;
class Character;
class Fighter;
struct Spell;

namespace bsp {
const char* text(std::uint32_t id);
// A fighter's name in messages: its display name, form 0, capitalised.
std::string nameOf(const Fighter& f);
// The text used as a format with the fighter's name.
std::string withName(std::uint32_t textId, const Fighter& f);
// The text with its first "%s" replaced by the name.
std::string replaceFirstName(std::uint32_t textId, const std::string& name);
Battle* battle();
Fighter* current();
// Present fighters whose character is in the battle, in the battle's order.
std::vector<Fighter*> fightersInBattle();
// Queues the message that the spell's effect has nothing installed to carry it out.
void effectMissing();
IntVector2 scriptTargetPoint(Fighter& caster, const std::string& spellName);
IntVector2 pixelCentre(IntVector2 cell);
// The spell's target point (see castBattleSpell); (-1, -1) for none.
IntVector2 targetPoint(Fighter& caster, const Spell& spell, Fighter* target, bool scriptAllowed);
// The cells the player's targeting chose, in order; empty when it chose none.
std::vector<IntVector2> playerCells();
}  // namespace bsp

// Magic resistance of the target against the caster's Mind Penetration.
std::int32_t magicResistanceAgainst(const Character& target, const Character* caster);

}  // namespace drav
