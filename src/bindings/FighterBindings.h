#pragma once
// Layer: rules (rpg, world, battle, spells, bindings). Includes the engine and the
// other rules folders; screens are reached only through services they install.
//
// Script functions about one fighter: its ranged weapon, its character, fleeing and
// its backpack; and the sprite-animation effect of the battle's own script state.
#include "script/Lua.h"

namespace drav::lua {

void registerRangedWeaponBindings(lua_State* L);
void registerFighterCharacterBindings(lua_State* L);
void registerFleeBindings(lua_State* L);
void registerFighterItemBindings(lua_State* L);
// Defines the global `name` in the state as the function that plays a sprite
// animation on a battle cell.
void bindSpriteAnimationFx(lua_State* L, const char* name);

}  // namespace drav::lua
