#pragma once
// The library functions whose single call can do unbounded work replaced by our own
// that count it against the instruction bound of the running call.
//
// The instruction hook sees only Lua instructions: one call of string.find with a
// pattern such as ".-.-.-b" on a few thousand characters backtracks for hours inside C
// and never lets the hook run. Our matcher (Lua 5.3's pattern language, same results
// and errors) charges each step to the call's bound and stops a runaway with the same
// error as a looping script. string.rep of an empty text and table.move loop without
// allocating, and table.sort does n log n comparisons in one call: they are charged
// too.
#include <lua.hpp>

#include <cstdint>

namespace drav::lua {

// Replaces string.find, string.match, string.gmatch, string.gsub, string.rep,
// table.move and table.sort of the state (the string and table libraries must be
// open). The string metatable's __index is the string table, so s:find(...) gets the
// bounded version too.
void installBoundedLibrary(lua_State* L);

}  // namespace drav::lua
