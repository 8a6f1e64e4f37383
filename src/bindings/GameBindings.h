#pragma once
// Puts every binding family of the game into the script host's registration slots, so
// that every script host made afterwards has all of them.
#include "script/Lua.h"

namespace drav::lua {

// Call once at start-up, before the first script host is made.
void installGameBindings();
// Empties the slots installGameBindings filled (tests put the process back).
void uninstallGameBindings();

// loadInterface(name) as the game's scripts see it: loads the interface whose id is
// the CRC-32 of the name, once per host; a name that selects no interface with
// functions is an error naming it.
void registerStrictLoadInterface(lua_State* L);

}  // namespace drav::lua
