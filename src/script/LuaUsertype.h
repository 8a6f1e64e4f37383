#pragma once
// Registering a C++ value type as a Lua usertype:
//
//   Usertype<drav::Rect>(L)
//       .constructors<drav::Rect()>()
//       .field("x", &drav::Rect::x)
//       .method("contains", &drav::Rect::contains);
//
// gives a global class table `Rect` with `new`, and userdata values whose fields read
// and write through __index / __newindex. Unknown keys read as nil; writing one is an
// error. __eq is added when the type has operator==, __gc when it has a destructor
// that does something. The real metatable is hidden from scripts (__metatable), so a
// script cannot call __gc by hand or change the type's behaviour.
//
// Field values are copies: for a field that is itself a usertype, `item.position.x = 1`
// changes a temporary copy; write `item.position = IntVector2.new(1, y)` instead.
#include "script/LuaFunction.h"

namespace drav::lua {

namespace detail {

// __index: methods first, then property getters; unknown keys give nil.
int usertypeIndex(lua_State* L);
// __newindex: property setters; unknown keys are an error.
int usertypeNewIndex(lua_State* L);

template <class T>
int usertypeEqual(lua_State* L) {
    T* a = Value<T>::pointer(L, 1);
    T* b = Value<T>::pointer(L, 2);
    lua_pushboolean(L, a && b && *a == *b);
    return 1;
}

template <class T>
int usertypeDestroy(lua_State* L) {
    // Only reachable through the hidden metatable, so the value is a T.
    static_cast<T*>(lua_touserdata(L, 1))->~T();
    return 0;
}

template <class Sig>
struct Constructor;
template <class T, class... A>
struct Constructor<T(A...)> {
    static T make(A... args) { return T(std::forward<A>(args)...); }
};

}  // namespace detail

template <IsUsertype T>
class Usertype {
public:
    explicit Usertype(lua_State* L) {
        const char* name = UsertypeName<T>::value;
        detail::StackGuard guard(L);
        detail::ensureStack(L, 6);

        metatable_ = newTable(L);
        methods_ = newTable(L);
        getters_ = newTable(L);
        setters_ = newTable(L);
        classTable_ = newTable(L);

        metatable_.rawSet("__name", name);
        metatable_.rawSet("__metatable", name);

        metatable_.push(L);
        methods_.push(L);
        getters_.push(L);
        lua_pushcclosure(L, &detail::usertypeIndex, 2);
        lua_setfield(L, -2, "__index");
        setters_.push(L);
        lua_pushstring(L, name);
        lua_pushcclosure(L, &detail::usertypeNewIndex, 2);
        lua_setfield(L, -2, "__newindex");
        if constexpr (!std::is_trivially_destructible_v<T>) {
            lua_pushcfunction(L, &detail::usertypeDestroy<T>);
            lua_setfield(L, -2, "__gc");
        }
        if constexpr (std::equality_comparable<T>) {
            lua_pushcfunction(L, &detail::usertypeEqual<T>);
            lua_setfield(L, -2, "__eq");
        }
        lua_rawsetp(L, LUA_REGISTRYINDEX, &detail::usertypeKey<T>);

        setGlobal(L, name, classTable_);
    }

    // `new` on the class table, one form per signature T(A...), chosen by the arguments.
    template <class... Sig>
    Usertype& constructors() {
        if constexpr (sizeof...(Sig) == 1)
            classTable_.rawSet("new", (&detail::Constructor<Sig>::make, ...));
        else
            classTable_.rawSet("new", overload(&detail::Constructor<Sig>::make...));
        return *this;
    }

    // A read-write field backed by a data member.
    template <class M>
    Usertype& field(const char* name, M T::*member) {
        getters_.rawSet(name, [member](const T& self) -> M { return self.*member; });
        setters_.rawSet(name, [member](T& self, M value) { self.*member = std::move(value); });
        return *this;
    }

    // A read-write field with its own accessors: getter(const T&) and setter(T&, V).
    template <class G, class S>
    Usertype& property(const char* name, G getter, S setter) {
        getters_.rawSet(name, std::move(getter));
        setters_.rawSet(name, std::move(setter));
        return *this;
    }

    template <class G>
    Usertype& readOnly(const char* name, G getter) {
        getters_.rawSet(name, std::move(getter));
        return *this;
    }

    // A method, called from Lua as value:name(...); a member function pointer or a
    // callable taking the object (T& or const T&) first.
    template <class F>
    Usertype& method(const char* name, F f) {
        methods_.rawSet(name, std::move(f));
        return *this;
    }

    // A metamethod such as "__tostring", "__add" or "__mul" (use overload() for
    // several operand forms).
    template <class F>
    Usertype& meta(const char* event, F f) {
        metatable_.rawSet(event, std::move(f));
        return *this;
    }

    // A function on the class table besides `new`.
    template <class F>
    Usertype& staticFunction(const char* name, F f) {
        classTable_.rawSet(name, std::move(f));
        return *this;
    }

private:
    Table metatable_;
    Table methods_;
    Table getters_;
    Table setters_;
    Table classTable_;
};

}  // namespace drav::lua
