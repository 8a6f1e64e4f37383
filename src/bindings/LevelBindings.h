#pragma once
// The level, block and world functions of scripts: a level's cells and blocks, its
// creature groups, items on the ground and custom data; the party's cell and level;
// messages; level changes, questions, guards, shops and the end of the game.
#include <cstdint>

#include "core/Geometry.h"
#include "script/Lua.h"

namespace drav::lua {

// levGotoLevel(levelId, cell): the party goes to that cell of that level
// (drav::goToLevel). The script that asks belongs to the level being left, so the
// change is not made while it runs: it is pushed as a world action, which the world
// runs right after the command that called the script (the exploration screen's
// turn). A level change that fails is reported on the message line and the party
// stays. Without a world the call does nothing.
// One change at most waits: a later request made before it is carried out takes its
// place, so the party ends where the last request sends it, as if each had been made
// at once (a script asking thousands of times leaves one change behind, not thousands).
void requestGoToLevel(std::int32_t levelId, IntVector2 cell);

// Registers the lev..., blkBlockHasTag and wdUpdateShopItems functions.
void registerLevelBindings(lua_State* L);

// Makes the level bindings part of every script host created from now on.
void installLevelBindings();

}  // namespace drav::lua
