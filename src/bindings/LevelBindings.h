#pragma once
// The level bindings: what scripts may do with the level the party is on. For now
// the one function the sample world's level scripts need, levGotoLevel; the rest of
// the family joins it as their parts of the game arrive.
#include <cstdint>

#include "core/Geometry.h"

struct lua_State;

namespace drav::lua {

// levGotoLevel(levelId, cell): the party goes to that cell of that level
// (drav::goToLevel). The script that asks belongs to the level being left, so the
// change is not made while it runs: it is pushed as a world action, which the world
// runs right after the command that called the script (the exploration screen's
// turn). A level change that fails is reported on the message line and the party
// stays. Without a world the call does nothing.
void requestGoToLevel(std::int32_t levelId, IntVector2 cell);

void registerLevelBindings(lua_State* L);

// Makes the level bindings part of every script host created from now on.
void installLevelBindings();

}  // namespace drav::lua
