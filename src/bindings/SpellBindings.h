#pragma once
// The battle spell family of the fighter scripts: mana and spell knowledge of a
// fighter, a spell's difficulty and cost, the chance of a cast, casting the spell the
// fighter's own script chooses, a spell from one fighter at another, and an
// explosion on a battle cell. Fighters are named by their ids in the current battle.
#include "script/Lua.h"

namespace drav::lua {

// bhGetMP, bhSetManaMultiplier, bhKnowsSpell, bhGetSpellHardness, bhGetRequiredMana,
// bhGetSpellCastSuccessProbability, bhCastSpell, bhSpellAttack, bhExplosion.
void registerBattleSpellBindings(lua_State* L);

}  // namespace drav::lua
