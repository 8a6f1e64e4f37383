#pragma once
// Layer: rules (rpg, world, battle, spells, bindings). Includes the engine and the
// other rules folders; screens are reached only through services they install.
//
// The battle script functions fighter scripts inspect the battle and act through:
// the bh... helpers with the script utilities, the battle events and field, and the
// targeting and side questions. They work on the battle in progress and find
// fighters by id; an id that names no fighter (or no running battle) is a script
// error naming the function, except where a function answers for it (bhIsDead,
// bhIsAwareOf, bhAreEnemies, bhHasTarget).
#include <cstdint>

#include "script/Lua.h"

namespace drav {
class Battle;
class Fighter;
}  // namespace drav

namespace drav::lua {

// The battle in progress, or std::runtime_error naming the function.
Battle& requireBattle(const char* function);
// The fighter of the battle in progress with the id, or std::runtime_error naming
// the function and the id.
Fighter& requireFighter(std::int32_t id, const char* function);
// The fighter with the id in the battle in progress, or null.
Fighter* findBattleFighter(std::int32_t id);
// Takes n moves from the fighter, not below 0; every move in experimental mode.
void takeMoves(Fighter& fighter, std::int32_t n);

// include, gsGetBattleMessageDelay, gsEnableExperimentalCombatMechanics, strGet and
// the bh... helpers.
void registerBattleHelperBindings(lua_State* L);
// btlAddEvent... and the battle-field functions.
void registerBattleEventBindings(lua_State* L);
// bhGetTarget ... bhHasLineOfSight.
void registerBattleTargetBindings(lua_State* L);
// bhAreEnemies, bhAreOriginallyOnSameSide, bhGetNumberOfAlliesAlive and
// bhGetNumberOfEnemiesAlive.
void registerBattleSideBindings(lua_State* L);

// A friend the fighter sees with less than 95 % of its hit points, the more hurt
// the likelier; 0 for none.
std::int32_t pickRandomInjuredFriend(const Fighter& fighter);
// A friend the fighter sees that bleeds more than 3; 0 for none.
std::int32_t pickRandomBleedingFriend(const Fighter& fighter);

// Installs every battle family of this folder into the registration slots.
void installBattleBindings();

}  // namespace drav::lua
