#pragma once
// The level, block and world functions of scripts: a level's cells and blocks, its
// creature groups, items on the ground and custom data; the party's cell and level;
// messages; level changes, questions, guards, shops and the end of the game.
#include "script/Lua.h"

namespace drav::lua {

// Registers the lev..., blkBlockHasTag and wdUpdateShopItems functions.
void registerLevelBindings(lua_State* L);

}  // namespace drav::lua
