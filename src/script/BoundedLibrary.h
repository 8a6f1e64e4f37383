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
// The other library functions whose work grows with their texts, tables or argument
// lists are charged by it around Lua's own: string.byte, char, format, lower,
// upper, reverse, sub, pack, packsize, unpack and dump, table.pack and unpack,
// math.max and min, select, print, tonumber, collectgarbage and require (one step a
// searcher); table.insert, remove and concat are ours, charged per element.
// load is ours too: text only (where its mode allows text), each reader call and each
// byte charged, and the compiler's work on gotos and labels, which grows with the
// square of their number.
// xpcall runs its message handler after the error has unwound, with the bound in
// force, and setmetatable refuses a finalizer (__gc) for a script's table: Lua runs
// both with the instruction hook off.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>

namespace drav::lua {

// Replaces string.find, string.match, string.gmatch, string.gsub, string.rep,
// table.move and table.sort of the state (the string and table libraries must be
// open). The string metatable's __index is the string table, so s:find(...) gets the
// bounded version too.
void installBoundedLibrary(lua_State* L);

// Compiles a text chunk (never precompiled bytecode) as load does, charged to the
// running call's bound (or to a bound of its own outside every call), and pushes it;
// returns Lua's status, with the message pushed on failure, as luaL_loadbufferx.
// mode is load's ("t", "bt", ...; nullptr for any): text loads where the mode lets
// it, and is refused as Lua refuses it where not.
int loadBoundedText(lua_State* L, const char* text, std::size_t size, const char* chunkName,
                    const char* mode = "t");

// What load answers for a chunk compiled with the given status: the function (its
// first upvalue set to the value at envIndex, unless 0), or nil and the message; a
// stopped call stays stopped. Returns the number of results.
int loadAnswer(lua_State* L, int status, int envIndex);

}  // namespace drav::lua
