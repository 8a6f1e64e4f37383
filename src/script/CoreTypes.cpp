#include "script/CoreTypes.h"

#include <type_traits>
#include <utility>

#include "script/LuaUsertype.h"

namespace drav::lua {

std::string cellText(const IntVector2& cell) {
    std::string text = "(";
    text += std::to_string(cell.x);
    text += ',';
    text += std::to_string(cell.y);
    text += ')';
    return text;
}

namespace {

// `new` of a small value type made of N numbers, for the call with exactly N
// numbers: effect curves build a vec2 or Color for every particle every frame, and
// the general overload dispatch costs more than the value itself. Any other call
// goes to the general constructor (upvalue 1), so the results and errors are the
// same; upvalue 2 is the type's metatable. Only the raw API here: a Lua error must
// not pass C++ objects that need destroying.
template <class T, std::size_t... I>
T fromNumbers(lua_State* L, std::index_sequence<I...>) {
    return T(static_cast<float>(lua_tonumber(L, int(I) + 1))...);
}

template <class T, int N>
int newFromNumbers(lua_State* L) {
    bool numbers = lua_gettop(L) == N;
    for (int i = 1; numbers && i <= N; ++i) numbers = lua_type(L, i) == LUA_TNUMBER;
    if (numbers) {
        const T value = fromNumbers<T>(L, std::make_index_sequence<N>{});
        new (lua_newuserdata(L, sizeof(T))) T(value);
        lua_pushvalue(L, lua_upvalueindex(2));
        lua_setmetatable(L, -2);
        return 1;
    }
    const int count = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, count, LUA_MULTRET);
    return lua_gettop(L);
}

// Puts the fast `new` in front of the general one of the class table `name`.
template <class T, int N>
void speedUpNew(lua_State* L, const char* name) {
    static_assert(std::is_trivially_destructible_v<T>, "a type with a destructor needs its __gc path");
    detail::ensureStack(L, 4);
    lua_getglobal(L, name);
    lua_pushliteral(L, "new");
    lua_rawget(L, -2);
    detail::pushUsertypeMetatable(L, &detail::usertypeKey<T>, UsertypeName<T>::value);
    lua_pushcclosure(L, &newFromNumbers<T, N>, 2);
    lua_pushliteral(L, "new");
    lua_insert(L, -2);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

}  // namespace

void registerCoreTypes(lua_State* L) {
    Usertype<IntVector2>(L)
        .constructors<IntVector2(), IntVector2(std::int32_t, std::int32_t)>()
        .field("x", &IntVector2::x)
        .field("y", &IntVector2::y)
        .meta("__tostring", &cellText)
        .meta("__add", [](const IntVector2& a, const IntVector2& b) { return a + b; })
        .meta("__sub", [](const IntVector2& a, const IntVector2& b) { return a - b; });

    Usertype<vec2> vector(L);
    vector.constructors<vec2(), vec2(float, float)>().field("x", &vec2::x).field("y", &vec2::y);
    setGlobal(L, "VEC2_ZERO", vec2(0.0f, 0.0f));
    setGlobal(L, "VEC2_ONE", vec2(1.0f, 1.0f));
    vector.meta("__add", [](const vec2& a, const vec2& b) { return a + b; })
        .meta("__mul", overload([](const vec2& v, float s) { return v * s; },
                                [](float s, const vec2& v) { return s * v; }));

    Usertype<Color>(L)
        .constructors<Color(), Color(float, float, float, float)>()
        .field("r", &Color::r)
        .field("g", &Color::g)
        .field("b", &Color::b)
        .field("a", &Color::a);
    speedUpNew<vec2, 2>(L, "vec2");
    speedUpNew<Color, 4>(L, "Color");

    Usertype<Rect>(L)
        .constructors<Rect()>()
        .field("x", &Rect::x)
        .field("y", &Rect::y)
        .field("w", &Rect::w)
        .field("h", &Rect::h)
        .method("contains", &Rect::contains);
}

}  // namespace drav::lua
