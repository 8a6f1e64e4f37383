#include "script/CoreTypes.h"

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

    Usertype<Rect>(L)
        .constructors<Rect()>()
        .field("x", &Rect::x)
        .field("y", &Rect::y)
        .field("w", &Rect::w)
        .field("h", &Rect::h)
        .method("contains", &Rect::contains);
}

}  // namespace drav::lua
