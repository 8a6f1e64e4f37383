#include "script/LuaUsertype.h"

namespace drav::lua::detail {

// These run as plain C functions with no C++ objects alive, so raising a Lua error
// directly is safe.

int usertypeIndex(lua_State* L) {
    lua_settop(L, 2);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;  // a method
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(2)) == LUA_TNIL) return 1;  // unknown: nil
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    return 1;
}

int usertypeNewIndex(lua_State* L) {
    lua_settop(L, 3);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TNIL) {
        const char* key = luaL_tolstring(L, 2, nullptr);
        return luaL_error(L, "%s has no field '%s'", lua_tostring(L, lua_upvalueindex(2)), key);
    }
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 3);
    lua_call(L, 2, 0);
    return 0;
}

}  // namespace drav::lua::detail
