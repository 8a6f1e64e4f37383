#pragma once
// The library functions whose single call can do unbounded work replaced by our own
// that count it against the bound of the running call.
//
// The instruction hook sees only Lua instructions: one call of string.find with a
// pattern such as ".-.-.-b" on a few thousand characters backtracks for hours inside C
// and never lets the hook run. Our matcher (Lua 5.3's pattern language, same results
// and errors) charges its work to the call's bound as it goes: each step of the
// matcher, the sets it reads, the replacement texts it goes through, the captures
// and bytes it builds. A runaway stops with the same error as a looping script.
// string.rep, table.move and table.sort answer as Lua's own (same results and errors,
// reported at the script's line) with their work charged too: table.move loops over
// its range even where no element exists, table.sort does n log n comparisons in one
// call, and string.rep is charged by the bytes it builds (Lua's own loops 2^62 times
// for an empty text; ours fills its result by doubling).
#include <lua.hpp>

#include <cstdint>

namespace drav::lua {

// Replaces string.find, string.match, string.gmatch, string.gsub, string.rep,
// table.move and table.sort of the state (the string and table libraries must be
// open). The string metatable's __index is the string table, so s:find(...) gets the
// bounded version too.
void installBoundedLibrary(lua_State* L);

}  // namespace drav::lua
