#pragma once
// Conversions between C++ values and Lua values, and references to Lua values held
// by C++ (registry references).
//
// Value<T> describes one C++ type:
//   push(L, v)      pushes v;
//   get(L, i)       converts the value at index i, never raising: an empty optional
//                   when the value has the wrong kind;
//   matches(L, i)   the strict kind test used to choose between overloads;
//   name()          the kind's name in error texts ("string", "IntVector2").
// Numbers and booleans are read leniently, the way every binding reads them:
//   - an integer takes a Lua integer as it is, cut to its width; a float rounded to
//     the nearest integer with halves away from zero (NaN or outside the 64-bit range
//     gives 0); a numeric string converted first; anything else 0;
//   - a floating-point value takes a number or numeric string, else 0;
//   - a bool is the value's truthiness.
// Strings (numbers become their Lua text), usertypes, tables and functions are checked.
#include "script/LuaState.h"

#include <cmath>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace drav::lua {

// A C++ type registered as a Lua usertype. Specialise with the Lua name:
//   template <> struct UsertypeName<drav::IntVector2> { static constexpr const char* value = "IntVector2"; };
template <class T>
struct UsertypeName;

template <class T>
concept IsUsertype = requires {
    { UsertypeName<T>::value } -> std::convertible_to<const char*>;
};

template <class T>
struct Value;

namespace detail {

template <class T>
inline const char usertypeKey = 0;

// The type name of a value for error texts: a usertype's name, else Lua's type name.
std::string typeNameAt(lua_State* L, int index);

// Throws Error("<expected> expected, got <actual>").
[[noreturn]] void throwTypeMismatch(lua_State* L, int index, const char* expected);

// The lenient numeric readers described above.
lua_Integer roundToInteger(lua_Number value);
lua_Integer readIntegerSlow(lua_State* L, int index);
inline lua_Integer readInteger(lua_State* L, int index) {
    // Integers, floats with an integral value and strings of integers convert exactly.
    int exact = 0;
    const lua_Integer value = lua_tointegerx(L, index, &exact);
    return exact ? value : readIntegerSlow(L, index);
}
lua_Number readNumber(lua_State* L, int index);

// Pushes the metatable registered for a usertype key; throws Error when the type is not
// registered on this state.
void pushUsertypeMetatable(lua_State* L, const void* key, const char* name);
// True when the value at index is a full userdata whose metatable is the one of key.
bool hasUsertypeMetatable(lua_State* L, int index, const void* key);

template <class T>
void pushValue(lua_State* L, T&& value) {
    Value<std::decay_t<T>>::push(L, std::forward<T>(value));
}

}  // namespace detail

// ---------------------------------------------------------------------------
// References

// A registry reference to one Lua value. Copies reference the same value; the value
// stays alive while a reference exists. A reference that outlives its state is inert:
// using it throws Error, destroying it does nothing.
class Ref {
public:
    Ref() = default;
    // References the value at index of L (nil and none give an empty reference).
    Ref(lua_State* L, int index);
    Ref(const Ref& other);
    Ref(Ref&& other) noexcept;
    Ref& operator=(const Ref& other);
    Ref& operator=(Ref&& other) noexcept;
    ~Ref();

    // Pushes the value (nil for an empty reference) onto L, a thread of the same state.
    void push(lua_State* L) const;
    // The state the value lives in; null for a reference made empty by default.
    lua_State* state() const { return L_; }
    // True while the state is open.
    bool alive() const { return L_ && !alive_.expired(); }

protected:
    // The value's own state, after checking that the reference is not empty, that the
    // state is still open and that it has room for `slots` + 1 more values.
    lua_State* checkedState(int slots = 0) const;
    // Pushes the value onto L without checks (nil for an empty reference).
    void pushUnchecked(lua_State* L) const;

private:
    void release() noexcept;

    lua_State* L_ = nullptr;
    int ref_ = LUA_NOREF;
    std::weak_ptr<const void> alive_;
};

// Any Lua value.
class Object : public Ref {
public:
    using Ref::Ref;

    int type() const;  // LUA_TNIL, LUA_TNUMBER, ...
    bool isNil() const { return type() == LUA_TNIL; }
    // The strict kind test of Value<T>::matches.
    template <class T>
    bool is() const;
    // The value converted to T; throws Error when it has the wrong kind.
    template <class T>
    T as() const;
    // The value converted to T, empty when it has the wrong kind.
    template <class T>
    std::optional<T> tryAs() const;
};

// A reference used as a table. Reads and writes use the value's metamethods; an error
// in one of them, or indexing a value that cannot be indexed, throws Error.
class Table : public Object {
public:
    using Object::Object;

    template <class T = Object, class K>
    T get(const K& key) const;
    template <class K, class V>
    void set(const K& key, V&& value) const;
    template <class T = Object, class K>
    T rawGet(const K& key) const;
    template <class K, class V>
    void rawSet(const K& key, V&& value) const;
    // The raw length (#t without __len).
    std::size_t length() const;
    // Calls f(Object key, Object value) for every raw entry, in next() order.
    template <class F>
    void forEach(F&& f) const;
};

// A reference used as a function. call<R>(args...) runs it in protected mode.
class Function : public Object {
public:
    using Object::Object;

    template <class R = void, class... A>
    R call(A&&... args) const;
};

// A new empty table on the state of L.
Table newTable(lua_State* L);

// ---------------------------------------------------------------------------
// Callables (defined in LuaFunction.h)

// Several callables bound as one Lua function; a call picks the first whose parameters
// fit the arguments (see LuaFunction.h).
template <class... F>
struct Overload;

template <class F>
struct IsOverload : std::false_type {};
template <class... F>
struct IsOverload<Overload<F...>> : std::true_type {};

// Function pointers, member function pointers (called with the object first), lambdas
// and other function objects with one non-template operator(), and overload sets.
template <class F>
concept BindableFunction = !IsUsertype<F> && (std::is_function_v<std::remove_pointer_t<F>> ||
                                              std::is_member_function_pointer_v<F> ||
                                              requires { &F::operator(); } || IsOverload<F>::value);

namespace detail {
// Pushes f as a Lua C closure; name is used in argument error texts when Lua cannot
// tell how the function was called.
template <class F>
void pushFunction(lua_State* L, F&& f, const char* name);
// Pushes a value; a callable stored under a string key is named after the key.
template <class V, class K>
void pushNamedValue(lua_State* L, V&& value, const K& key);
}  // namespace detail

// ---------------------------------------------------------------------------
// Value traits

template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct Value<T> {
    static void push(lua_State* L, T v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); }
    static std::optional<T> get(lua_State* L, int i) { return static_cast<T>(detail::readInteger(L, i)); }
    static bool matches(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER; }
    static const char* name() { return "number"; }
};

template <class T>
    requires std::is_enum_v<T>
struct Value<T> {
    using U = std::underlying_type_t<T>;
    static void push(lua_State* L, T v) { lua_pushinteger(L, static_cast<lua_Integer>(static_cast<U>(v))); }
    static std::optional<T> get(lua_State* L, int i) { return static_cast<T>(static_cast<U>(detail::readInteger(L, i))); }
    static bool matches(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER; }
    static const char* name() { return "number"; }
};

template <class T>
    requires std::is_floating_point_v<T>
struct Value<T> {
    static void push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
    static std::optional<T> get(lua_State* L, int i) { return static_cast<T>(detail::readNumber(L, i)); }
    static bool matches(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER; }
    static const char* name() { return "number"; }
};

template <>
struct Value<bool> {
    static void push(lua_State* L, bool v) { lua_pushboolean(L, v ? 1 : 0); }
    static std::optional<bool> get(lua_State* L, int i) { return lua_toboolean(L, i) != 0; }
    static bool matches(lua_State* L, int i) { return lua_type(L, i) == LUA_TBOOLEAN; }
    static const char* name() { return "boolean"; }
};

template <>
struct Value<std::string> {
    static void push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
    static std::optional<std::string> get(lua_State* L, int i) {
        const int t = lua_type(L, i);
        if (t != LUA_TSTRING && t != LUA_TNUMBER) return std::nullopt;
        std::size_t size = 0;
        const char* s = lua_tolstring(L, i, &size);  // a number becomes its Lua text in place
        return std::string(s, size);
    }
    static bool matches(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
    static const char* name() { return "string"; }
};

// Push only: literals and C strings handed to Lua.
template <>
struct Value<const char*> {
    static void push(lua_State* L, const char* v) {
        if (v)
            lua_pushstring(L, v);
        else
            lua_pushnil(L);
    }
};
template <>
struct Value<char*> : Value<const char*> {};

template <class T>
struct Value<std::optional<T>> {
    static void push(lua_State* L, const std::optional<T>& v) {
        if (v)
            Value<T>::push(L, *v);
        else
            lua_pushnil(L);
    }
    static std::optional<std::optional<T>> get(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return std::optional<T>{};
        auto inner = Value<T>::get(L, i);
        if (!inner) return std::nullopt;
        return std::optional<T>(std::move(*inner));
    }
    static bool matches(lua_State* L, int i) { return lua_isnoneornil(L, i) || Value<T>::matches(L, i); }
    static const char* name() { return Value<T>::name(); }
};

// Arrays: a table with the keys 1..n.
template <class T>
struct Value<std::vector<T>> {
    static void push(lua_State* L, const std::vector<T>& v) {
        detail::ensureStack(L, 2);
        lua_createtable(L, static_cast<int>(v.size()), 0);
        lua_Integer k = 1;
        for (const auto& e : v) {
            Value<T>::push(L, e);
            lua_rawseti(L, -2, k++);
        }
    }
    static std::optional<std::vector<T>> get(lua_State* L, int i) {
        if (lua_type(L, i) != LUA_TTABLE) return std::nullopt;
        detail::ensureStack(L, 1);
        i = lua_absindex(L, i);
        std::vector<T> out;
        const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, i));
        out.reserve(static_cast<std::size_t>(n));
        for (lua_Integer k = 1; k <= n; ++k) {
            lua_rawgeti(L, i, k);
            auto e = Value<T>::get(L, -1);
            lua_pop(L, 1);
            if (!e) return std::nullopt;
            out.push_back(std::move(*e));
        }
        return out;
    }
    static bool matches(lua_State* L, int i) { return lua_type(L, i) == LUA_TTABLE; }
    static const char* name() { return "table"; }
};

template <>
struct Value<Object> {
    static void push(lua_State* L, const Object& v) { v.push(L); }
    static std::optional<Object> get(lua_State* L, int i) { return Object(L, i); }
    static bool matches(lua_State*, int) { return true; }
    static const char* name() { return "value"; }
};

template <>
struct Value<Table> {
    static void push(lua_State* L, const Table& v) { v.push(L); }
    static std::optional<Table> get(lua_State* L, int i) {
        if (lua_type(L, i) != LUA_TTABLE) return std::nullopt;
        return Table(L, i);
    }
    static bool matches(lua_State* L, int i) { return lua_type(L, i) == LUA_TTABLE; }
    static const char* name() { return "table"; }
};

template <>
struct Value<Function> {
    static void push(lua_State* L, const Function& v) { v.push(L); }
    static std::optional<Function> get(lua_State* L, int i) {
        if (lua_type(L, i) != LUA_TFUNCTION) return std::nullopt;
        return Function(L, i);
    }
    static bool matches(lua_State* L, int i) { return lua_type(L, i) == LUA_TFUNCTION; }
    static const char* name() { return "function"; }
};

// A usertype value travels as a full userdata holding a copy of the C++ value.
template <IsUsertype T>
struct Value<T> {
    static_assert(alignof(T) <= alignof(lua_Number) && alignof(T) <= alignof(void*),
                  "Lua userdata memory is only aligned for numbers and pointers");

    template <class U>
    static void push(lua_State* L, U&& v) {
        detail::ensureStack(L, 2);
        detail::pushUsertypeMetatable(L, &detail::usertypeKey<T>, UsertypeName<T>::value);
        void* memory = lua_newuserdata(L, sizeof(T));
        new (memory) T(std::forward<U>(v));
        lua_insert(L, -2);
        lua_setmetatable(L, -2);
    }
    // The C++ value inside the userdata at index, or null when it is not a T.
    static T* pointer(lua_State* L, int i) {
        if (!detail::hasUsertypeMetatable(L, i, &detail::usertypeKey<T>)) return nullptr;
        return static_cast<T*>(lua_touserdata(L, i));
    }
    static std::optional<T> get(lua_State* L, int i) {
        if (T* p = pointer(L, i)) return *p;
        return std::nullopt;
    }
    static bool matches(lua_State* L, int i) { return pointer(L, i) != nullptr; }
    static const char* name() { return UsertypeName<T>::value; }
};

// Push only: a C++ callable becomes a Lua function.
template <BindableFunction F>
struct Value<F> {
    template <class U>
    static void push(lua_State* L, U&& f) {
        detail::pushFunction(L, std::forward<U>(f), nullptr);
    }
};

namespace detail {

// The value at index as T for C++ code (results, table fields). Table, Function and
// Object references are taken whatever the value is (operations on the wrong kind fail
// later); other kinds throw Error when they do not convert.
template <class T>
T toCpp(lua_State* L, int index) {
    if constexpr (std::is_same_v<T, Object> || std::is_same_v<T, Table> || std::is_same_v<T, Function>) {
        return T(L, index);
    } else {
        auto v = Value<T>::get(L, index);
        if (!v) throwTypeMismatch(L, index, Value<T>::name());
        return std::move(*v);
    }
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Reference operations (templates)

template <class T>
bool Object::is() const {
    lua_State* L = checkedState();
    detail::StackGuard guard(L);
    pushUnchecked(L);
    return Value<T>::matches(L, -1);
}

template <class T>
T Object::as() const {
    lua_State* L = checkedState();
    detail::StackGuard guard(L);
    pushUnchecked(L);
    return detail::toCpp<T>(L, -1);
}

template <class T>
std::optional<T> Object::tryAs() const {
    if (!alive()) return std::nullopt;
    lua_State* L = checkedState();
    detail::StackGuard guard(L);
    pushUnchecked(L);
    return Value<T>::get(L, -1);
}

template <class T, class K>
T Table::get(const K& key) const {
    lua_State* L = checkedState(2);
    detail::StackGuard guard(L);
    pushUnchecked(L);
    detail::pushValue(L, key);
    detail::getIndexed(L, -2);
    return detail::toCpp<T>(L, -1);
}

template <class T, class K>
T Table::rawGet(const K& key) const {
    lua_State* L = checkedState(2);
    detail::StackGuard guard(L);
    pushUnchecked(L);
    if (lua_type(L, -1) != LUA_TTABLE) detail::throwTypeMismatch(L, -1, "table");
    detail::pushValue(L, key);
    lua_rawget(L, -2);
    return detail::toCpp<T>(L, -1);
}

template <class K, class V>
void Table::set(const K& key, V&& value) const {
    lua_State* L = checkedState(3);
    detail::StackGuard guard(L);
    pushUnchecked(L);
    detail::pushValue(L, key);
    detail::pushNamedValue(L, std::forward<V>(value), key);
    detail::setIndexed(L, -3);
}

template <class K, class V>
void Table::rawSet(const K& key, V&& value) const {
    lua_State* L = checkedState(3);
    detail::StackGuard guard(L);
    pushUnchecked(L);
    if (lua_type(L, -1) != LUA_TTABLE) detail::throwTypeMismatch(L, -1, "table");
    detail::pushValue(L, key);
    detail::pushNamedValue(L, std::forward<V>(value), key);
    lua_rawset(L, -3);
}

template <class F>
void Table::forEach(F&& f) const {
    lua_State* L = checkedState(3);
    detail::StackGuard guard(L);
    pushUnchecked(L);
    if (lua_type(L, -1) != LUA_TTABLE) detail::throwTypeMismatch(L, -1, "table");
    const int t = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, t)) {
        Object value(L, -1);
        Object key(L, -2);
        lua_pop(L, 1);
        f(std::move(key), std::move(value));
    }
}

template <class R, class... A>
R Function::call(A&&... args) const {
    lua_State* L = checkedState(static_cast<int>(sizeof...(A)) + 2);
    detail::StackGuard guard(L);
    lua_pushcfunction(L, &detail::messageHandler);
    pushUnchecked(L);
    (detail::pushValue(L, std::forward<A>(args)), ...);
    detail::protectedCallAt(L, guard.top() + 1, static_cast<int>(sizeof...(A)), std::is_void_v<R> ? 0 : 1);
    if constexpr (!std::is_void_v<R>) return detail::toCpp<R>(L, -1);
}

}  // namespace drav::lua

// The function binding completes the callable values declared above.
#include "script/LuaFunction.h"
