// Lua expressions of view files: numbers, colours and theme values.
#include <stdexcept>
#include <string>

#include "script/LuaState.h"
#include "script/ScriptEnvironment.h"
#include "ui/UIComponent.h"

namespace drav {

namespace {

// Compiles and runs "return <expression>" with the environment's table as its
// globals, leaving its first result on the stack (inside the caller's guard).
void evaluate(lua_State* L, const lua::ScriptEnvironment& environment, const std::string& expression) {
    // The chunk's first line binds _ENV to this environment's table in _G.environments, so bare
    // names in the expression resolve there rather than in the global table.
    const std::string chunk =
        "_ENV = _G.environments[" + std::to_string(environment.number()) + "]\nreturn " + expression;
    // Reserves four stack slots before loading and calling.
    lua::detail::ensureStack(L, 4);
    lua::detail::loadText(L, chunk.data(), chunk.size(), chunk.c_str());
    // No arguments and exactly one result: an expression with several values keeps only the first,
    // and one with none leaves nil, which the callers then refuse.
    lua::detail::protectedCall(L, 0, 1);
}

// Reads the type name of the value on top of the stack, so it must be called while the result is
// still there.
[[noreturn]] void wrongType(lua_State* L, const std::string& expression, const char* wanted) {
    throw std::runtime_error("the Lua expression \"" + expression + "\" gives " + luaL_typename(L, -1) + ", not " +
                             wanted);
}

}  // namespace

float evaluateUIExpression(lua::ScriptEnvironment& environment, const std::string& expression) {
    lua_State* L = environment.host()->get();
    lua::detail::StackGuard guard(L);
    evaluate(L, environment, expression);
    int isNumber = 0;
    // lua_tonumberx also accepts a numeric string such as "12".
    const lua_Number value = lua_tonumberx(L, -1, &isNumber);
    if (!isNumber) wrongType(L, expression, "a number");
    return static_cast<float>(value);
}

std::int32_t evaluateUIIntExpression(lua::ScriptEnvironment& environment, const std::string& expression) {
    lua_State* L = environment.host()->get();
    lua::detail::StackGuard guard(L);
    evaluate(L, environment, expression);
    int isNumber = 0;
    // An integer result is converted through truncToInt32, while a float result goes through
    // roundToInt32 below.
    if (lua_isinteger(L, -1)) {
        const lua_Integer value = lua_tointeger(L, -1);
        return truncToInt32(static_cast<double>(value));
    }
    const lua_Number value = lua_tonumberx(L, -1, &isNumber);
    if (!isNumber) wrongType(L, expression, "a number");
    return roundToInt32(value);
}

std::string evaluateUIStringExpression(lua::ScriptEnvironment& environment, const std::string& expression) {
    lua_State* L = environment.host()->get();
    lua::detail::StackGuard guard(L);
    evaluate(L, environment, expression);
    // A number passes this check, and lua_tolstring then turns it into its string form on the
    // stack, inside the guard.
    const int type = lua_type(L, -1);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) wrongType(L, expression, "a string");
    std::size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    // Building from the pointer and the length keeps any embedded zero bytes.
    return std::string(text, length);
}

}  // namespace drav
