#pragma once
// The value types every script host knows: IntVector2, vec2 (with VEC2_ZERO and
// VEC2_ONE), Color and Rect.
#include "core/Geometry.h"
#include "script/LuaValue.h"

#include <string>

namespace drav::lua {

template <>
struct UsertypeName<IntVector2> {
    static constexpr const char* value = "IntVector2";
};
template <>
struct UsertypeName<Vector2<float>> {
    static constexpr const char* value = "vec2";
};
template <>
struct UsertypeName<Color> {
    static constexpr const char* value = "Color";
};
template <>
struct UsertypeName<Rect> {
    static constexpr const char* value = "Rect";
};

// A cell as text: "(x,y)" with no blanks.
std::string cellText(const IntVector2& cell);

// Registers the four types and the two vector constants on the state of L.
void registerCoreTypes(lua_State* L);

}  // namespace drav::lua
