/*
 * Holds the out-of-line helpers behind the Lua value bindings: lenient number reading, usertype
 * metatable lookup through registry keys, error texts for bad values and arguments, and the
 * lifecycle of Ref registry references. A Ref pairs a registry slot with a weak token of its host.
 * Each live copy takes its own slot, and a move hands the slot over and leaves the source at
 * LUA_NOREF. Release skips luaL_unref once the token has expired. Accessors call checkedState,
 * then push the value inside a detail::StackGuard scope.
 */
#include "script/LuaValue.h"

#include <cstring>

namespace drav::lua {

namespace detail {

std::string typeNameAt(lua_State* L, int index) {
    // luaL_getmetafield pushes the field only when it exists, so stack room is checked first; a
    // usertype's __name such as "IntVector2" wins over Lua's own type name.
    if (lua_checkstack(L, 1) && luaL_getmetafield(L, index, "__name") == LUA_TSTRING) {
        std::string name = lua_tostring(L, -1);
        lua_pop(L, 1);
        return name;
    }
    // luaL_typename reports light userdata simply as "userdata"; this keeps it apart from full
    // userdata.
    if (lua_type(L, index) == LUA_TLIGHTUSERDATA) return "light userdata";
    return luaL_typename(L, index);
}

void throwTypeMismatch(lua_State* L, int index, const char* expected) {
    throw Error(std::string(expected) + " expected, got " + typeNameAt(L, index));
}

lua_Integer roundToInteger(lua_Number value) {
    // [-2^63, 2^63) is the range of lua_Integer; NaN fails both tests.
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0)) return 0;
    // std::round rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3; the range test
    // above keeps the cast defined.
    return static_cast<lua_Integer>(std::round(value));
}

lua_Integer readIntegerSlow(lua_State* L, int index) {
    switch (lua_type(L, index)) {
        case LUA_TNUMBER:
            if (lua_isinteger(L, index)) return lua_tointeger(L, index);
            return roundToInteger(lua_tonumber(L, index));
        case LUA_TSTRING: {
            // A stack that cannot grow makes the string read as 0 instead of raising.
            if (!lua_checkstack(L, 1)) return 0;
            // When the text is not a numeral, lua_stringtonumber returns 0 and pushes nothing, so
            // there is nothing to pop; "2.5" pushes the float 2.5, which rounds to 3.
            if (lua_stringtonumber(L, lua_tostring(L, index)) == 0) return 0;
            const lua_Integer result = lua_isinteger(L, -1) ? lua_tointeger(L, -1) : roundToInteger(lua_tonumber(L, -1));
            lua_pop(L, 1);
            return result;
        }
        default:
            return 0;
    }
}

lua_Number readNumber(lua_State* L, int index) {
    const int t = lua_type(L, index);
    if (t == LUA_TNUMBER || t == LUA_TSTRING) return lua_tonumber(L, index);  // 0 for a non-numeric string
    return 0;
}

void pushUsertypeMetatable(lua_State* L, const void* key, const char* name) {
    // lua_rawgetp always pushes, giving nil for an unregistered key, so the failure path pops it;
    // on success the metatable stays on top for the caller.
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, key) != LUA_TTABLE) {
        lua_pop(L, 1);
        throw Error(std::string("the type ") + name + " is not registered in this script host");
    }
}

bool hasUsertypeMetatable(lua_State* L, int index, const void* key) {
    // Two slots are needed, one for the value's metatable and one for the registered metatable.
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_checkstack(L, 2)) return false;
    if (!lua_getmetatable(L, index)) return false;
    lua_rawgetp(L, LUA_REGISTRYINDEX, key);
    // The comparison is by identity, so only the exact registered table matches.
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same;
}

void throwArgumentError(lua_State* L, int arg, const char* expected) {
    std::string detail = std::string(expected) + " expected, got " + typeNameAt(L, arg);
    lua_Debug ar;
    const char* name = nullptr;
    bool method = false;
    // Level 0 is the running C function, and "n" asks Lua for the name it was called by.
    if (lua_getstack(L, 0, &ar) && lua_getinfo(L, "n", &ar)) {
        name = ar.name;
        method = ar.namewhat && std::strcmp(ar.namewhat, "method") == 0;
    }
    // The fallback is the closure's second upvalue.
    if (!name) name = lua_tostring(L, lua_upvalueindex(2));
    if (!name) name = "?";
    if (method) {
        // For obj:m(x), self is C argument 1, but the script counts x as #1, so the number shifts
        // down by one; argument 1 becomes a bad-self message.
        --arg;
        if (arg == 0) throw std::runtime_error("calling '" + std::string(name) + "' on bad self (" + detail + ")");
    }
    throw std::runtime_error("bad argument #" + std::to_string(arg) + " to '" + name + "' (" + detail + ")");
}

void throwNoOverload(lua_State* L) {
    const char* name = lua_tostring(L, lua_upvalueindex(2));
    std::string kinds;
    // Each argument's type is listed, for example "no form of 'f' takes (number, string)".
    for (int i = 1; i <= lua_gettop(L); ++i) {
        if (i > 1) kinds += ", ";
        kinds += typeNameAt(L, i);
    }
    throw std::runtime_error("no form of '" + std::string(name ? name : "?") + "' takes (" + kinds + ")");
}

void prepareErrorMessage(lua_State* L, const char* message, std::size_t size) {
    // The stack is emptied so the message is the only value left on it.
    lua_settop(L, 0);
    lua_pushlstring(L, message, size);
}

void prepareCallErrorMessage(lua_State* L, const char* message) {
    const std::string text = scriptPosition(L) + message;
    prepareErrorMessage(L, text.data(), text.size());
}

}  // namespace detail

// ---------------------------------------------------------------------------

Ref::Ref(lua_State* L, int index) {
    State& state = State::from(L);
    L_ = state.get();
    alive_ = state.aliveToken();
    detail::ensureStack(L, 1);
    lua_pushvalue(L, index);
    // luaL_ref pops the copy; for nil it returns LUA_REFNIL, a negative value, so an empty
    // reference never owns a slot.
    ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

Ref::Ref(const Ref& other) : L_(other.L_), alive_(other.alive_) {
    // A live source gets a fresh slot so that each Ref unrefs only its own.
    if (other.ref_ >= 0 && other.alive()) {
        detail::ensureStack(L_, 1);
        lua_rawgeti(L_, LUA_REGISTRYINDEX, other.ref_);
        ref_ = luaL_ref(L_, LUA_REGISTRYINDEX);
    } else {
        // A closed host's slot number is dropped to LUA_NOREF, while negative markers such as
        // LUA_REFNIL are kept.
        ref_ = other.ref_ >= 0 ? LUA_NOREF : other.ref_;
    }
}

Ref::Ref(Ref&& other) noexcept : L_(other.L_), ref_(other.ref_), alive_(std::move(other.alive_)) {
    other.L_ = nullptr;
    other.ref_ = LUA_NOREF;
}

Ref& Ref::operator=(const Ref& other) {
    if (this != &other) {
        // Copying first and then moving leaves *this unchanged if the copy throws.
        Ref copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Ref& Ref::operator=(Ref&& other) noexcept {
    if (this != &other) {
        release();
        L_ = other.L_;
        ref_ = other.ref_;
        alive_ = std::move(other.alive_);
        other.L_ = nullptr;
        other.ref_ = LUA_NOREF;
    }
    return *this;
}

Ref::~Ref() { release(); }

void Ref::release() noexcept {
    // Once the host is closed its registry no longer exists, so luaL_unref is skipped.
    if (L_ && ref_ >= 0 && !alive_.expired()) luaL_unref(L_, LUA_REGISTRYINDEX, ref_);
    ref_ = LUA_NOREF;
}

lua_State* Ref::checkedState(int slots) const {
    if (!L_) throw Error("attempt to use an empty Lua reference");
    if (alive_.expired()) throw Error("attempt to use a value of a closed script host");
    // The extra slot is for the referenced value itself.
    detail::ensureStack(L_, slots + 1);
    return L_;
}

void Ref::pushUnchecked(lua_State* L) const {
    if (ref_ >= 0)
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    else
        lua_pushnil(L);
}

void Ref::push(lua_State* L) const {
    if (!L_) {
        lua_pushnil(L);
        return;
    }
    if (alive_.expired()) throw Error("attempt to use a value of a closed script host");
    // A Ref from another host would read the wrong registry.
    if (State::from(L).get() != L_) throw Error("attempt to move a value between script hosts");
    pushUnchecked(L);
}

int Object::type() const {
    // An empty reference or a closed host reports nil instead of throwing.
    if (!alive()) return LUA_TNIL;
    lua_State* L = checkedState();
    detail::StackGuard guard(L);
    pushUnchecked(L);
    return lua_type(L, -1);
}

Table newTable(lua_State* L) {
    detail::StackGuard guard(L);
    detail::ensureStack(L, 1);
    lua_newtable(L);
    // Table(L, -1) takes its own registry reference before the guard removes the new table.
    return Table(L, -1);
}

Table globals(lua_State* L) {
    detail::StackGuard guard(L);
    detail::ensureStack(L, 1);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    return Table(L, -1);
}

std::size_t Table::length() const {
    lua_State* L = checkedState();
    detail::StackGuard guard(L);
    pushUnchecked(L);
    return lua_rawlen(L, -1);
}

}  // namespace drav::lua
