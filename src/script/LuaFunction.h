#pragma once
// Binding C++ callables as Lua functions.
//
// A bound callable's parameters are read from the Lua arguments in order, with the
// conversions of Value<T> (LuaValue.h); a usertype parameter taken by reference or
// pointer refers to the object inside the userdata. A first parameter of type
// lua_State* receives the calling state and consumes no argument. The result is
// pushed with Value<R> (a std::tuple gives several results, void none).
//
// Failures inside the callable reach the script as Lua errors: a std::exception gives
// its what() text (an Error its Lua message, a CallError its text after the script's
// file and line), a thrown C string itself. An argument of
// the wrong kind gives Lua's usual text, "bad argument #2 to 'bhJump' (IntVector2
// expected, got number)". The Lua error is raised only after every C++ object of the
// call is destroyed.
#include "script/LuaValue.h"

#include <array>
#include <functional>
#include <new>
#include <tuple>

namespace drav::lua {

template <class... F>
struct Overload {
    std::tuple<F...> functions;
};

// Binds several callables under one name, e.g. the two forms of vector * number.
// A call takes the only candidate whose parameter count fits the arguments; when
// several fit, the first whose parameters all match the argument kinds strictly.
template <class... F>
Overload<std::decay_t<F>...> overload(F&&... f) {
    return Overload<std::decay_t<F>...>{{std::forward<F>(f)...}};
}

namespace detail {

// Throws the argument error for argument `arg` of the running C function, with the
// text luaL_argerror would give.
[[noreturn]] void throwArgumentError(lua_State* L, int arg, const char* expected);
// Throws the error of a call that fits no candidate of an overload set.
[[noreturn]] void throwNoOverload(lua_State* L);
// Replaces the stack with the message, ready for lua_error.
void prepareErrorMessage(lua_State* L, const char* message, std::size_t size);
// The same for a CallError's message, with the script's file and line in front.
void prepareCallErrorMessage(lua_State* L, const char* message);

// ---- signatures

template <class R, class... P>
struct Signature {
    using Result = R;
    using Params = std::tuple<P...>;
};

template <class F>
struct SignatureOf : SignatureOf<decltype(&F::operator())> {};
template <class R, class... P>
struct SignatureOf<R (*)(P...)> : Signature<R, P...> {};
template <class R, class... P>
struct SignatureOf<R (*)(P...) noexcept> : Signature<R, P...> {};
template <class R, class... P>
struct SignatureOf<R(P...)> : Signature<R, P...> {};
// operator() of a function object: the object itself is not a parameter.
template <class R, class C, class... P>
struct OperatorSignature : Signature<R, P...> {};
template <class R, class C, class... P>
struct SignatureOf<R (C::*)(P...) const> : OperatorSignature<R, C, P...> {};
template <class R, class C, class... P>
struct SignatureOf<R (C::*)(P...)> : OperatorSignature<R, C, P...> {};
template <class R, class C, class... P>
struct SignatureOf<R (C::*)(P...) const noexcept> : OperatorSignature<R, C, P...> {};
template <class R, class C, class... P>
struct SignatureOf<R (C::*)(P...) noexcept> : OperatorSignature<R, C, P...> {};

// A member function pointer bound as a method takes the object first.
template <class M>
struct MethodSignature;
template <class R, class C, class... P>
struct MethodSignature<R (C::*)(P...)> : Signature<R, C&, P...> {};
template <class R, class C, class... P>
struct MethodSignature<R (C::*)(P...) const> : Signature<R, const C&, P...> {};
template <class R, class C, class... P>
struct MethodSignature<R (C::*)(P...) noexcept> : Signature<R, C&, P...> {};
template <class R, class C, class... P>
struct MethodSignature<R (C::*)(P...) const noexcept> : Signature<R, const C&, P...> {};

template <class F>
using SignatureFor = std::conditional_t<std::is_member_function_pointer_v<F>, MethodSignature<F>, SignatureOf<F>>;

// ---- reading one parameter

template <class P>
struct Arg {
    using Stored = std::decay_t<P>;
    static constexpr bool consumesArgument = true;
    static constexpr bool optional = false;
    static Stored read(lua_State* L, int index) {
        auto v = Value<Stored>::get(L, index);
        if (!v) throwArgumentError(L, index, Value<Stored>::name());
        return std::move(*v);
    }
    static Stored&& pass(Stored& s) { return std::move(s); }
    static bool matches(lua_State* L, int index) { return Value<Stored>::matches(L, index); }
};

template <class T>
struct Arg<std::optional<T>> : Arg<T> {
    using Stored = std::optional<T>;
    static constexpr bool optional = true;
    static Stored read(lua_State* L, int index) {
        auto v = Value<Stored>::get(L, index);
        if (!v) throwArgumentError(L, index, Value<T>::name());
        return std::move(*v);
    }
    static Stored&& pass(Stored& s) { return std::move(s); }
    static bool matches(lua_State* L, int index) { return Value<Stored>::matches(L, index); }
};
template <class T>
struct Arg<const std::optional<T>&> : Arg<std::optional<T>> {};

// A usertype parameter by reference or pointer: the object inside the userdata.
template <IsUsertype T>
struct UsertypeRefArg {
    using Stored = T*;
    static constexpr bool consumesArgument = true;
    static constexpr bool optional = false;
    static Stored read(lua_State* L, int index) {
        T* p = Value<T>::pointer(L, index);
        if (!p) throwArgumentError(L, index, Value<T>::name());
        return p;
    }
    static bool matches(lua_State* L, int index) { return Value<T>::matches(L, index); }
};
template <IsUsertype T>
struct Arg<T&> : UsertypeRefArg<T> {
    static T& pass(T* p) { return *p; }
};
template <IsUsertype T>
struct Arg<const T&> : UsertypeRefArg<T> {
    static const T& pass(T* p) { return *p; }
};
template <IsUsertype T>
struct Arg<T*> : UsertypeRefArg<T> {
    static T* pass(T* p) { return p; }
};
template <IsUsertype T>
struct Arg<const T*> : UsertypeRefArg<T> {
    static const T* pass(T* p) { return p; }
};

// The calling state, not read from the arguments.
template <>
struct Arg<lua_State*> {
    using Stored = lua_State*;
    static constexpr bool consumesArgument = false;
    static constexpr bool optional = false;
    static Stored read(lua_State* L, int) { return L; }
    static lua_State* pass(lua_State* L) { return L; }
    static bool matches(lua_State*, int) { return true; }
};

// Lua argument index of each parameter (parameters that consume none are skipped).
template <class... P>
constexpr auto argumentIndices() {
    std::array<int, sizeof...(P) + 1> out{};
    int next = 1;
    int i = 0;
    ((out[i++] = Arg<P>::consumesArgument ? next++ : 0), ...);
    return out;
}

template <class Params>
struct ParamInfo;
template <class... P>
struct ParamInfo<std::tuple<P...>> {
    static constexpr int maxArgs = (0 + ... + (Arg<P>::consumesArgument ? 1 : 0));
    // Trailing optional parameters may be left out.
    static constexpr int minArgs = [] {
        constexpr bool consumes[] = {Arg<P>::consumesArgument..., false};
        constexpr bool optional[] = {Arg<P>::optional..., false};
        int count = maxArgs;
        for (int i = static_cast<int>(sizeof...(P)) - 1; i >= 0; --i) {
            if (!consumes[i]) continue;
            if (!optional[i]) break;
            --count;
        }
        return count;
    }();
    static bool fits(int n) { return n >= minArgs && n <= maxArgs; }
    static bool matches(lua_State* L) { return matchesAt(L, std::index_sequence_for<P...>{}); }
    template <std::size_t... I>
    static bool matchesAt([[maybe_unused]] lua_State* L, std::index_sequence<I...>) {
        [[maybe_unused]] constexpr auto index = argumentIndices<P...>();
        return (true && ... && (!Arg<P>::consumesArgument || Arg<P>::matches(L, index[I])));
    }
};

// ---- results

template <class R>
int pushResult(lua_State* L, R&& r) {
    using D = std::decay_t<R>;
    if constexpr (requires { std::tuple_size<D>::value; } && !IsUsertype<D>) {
        ensureStack(L, static_cast<int>(std::tuple_size_v<D>));
        std::apply([L](auto&&... v) { (pushValue(L, std::forward<decltype(v)>(v)), ...); }, std::forward<R>(r));
        return static_cast<int>(std::tuple_size_v<D>);
    } else {
        ensureStack(L, 1);
        pushValue(L, std::forward<R>(r));
        return 1;
    }
}

// ---- calling

template <class F, class R, class... P, std::size_t... I>
int invokeWith(lua_State* L, F& f, Signature<R, P...>*, std::index_sequence<I...>) {
    [[maybe_unused]] constexpr auto index = argumentIndices<P...>();
    std::tuple<typename Arg<P>::Stored...> args{Arg<P>::read(L, index[I])...};
    if constexpr (std::is_void_v<R>) {
        std::invoke(f, Arg<P>::pass(std::get<I>(args))...);
        return 0;
    } else {
        return pushResult(L, std::invoke(f, Arg<P>::pass(std::get<I>(args))...));
    }
}

template <class F>
int invoke(lua_State* L, F& f) {
    using S = SignatureFor<F>;
    return invokeWith(L, f, static_cast<S*>(nullptr), std::make_index_sequence<std::tuple_size_v<typename S::Params>>{});
}

template <class... F>
int invoke(lua_State* L, Overload<F...>& set) {
    const int n = lua_gettop(L);
    int fitting = 0;
    std::apply([&](auto&... f) { ((fitting += ParamInfo<typename SignatureFor<std::decay_t<decltype(f)>>::Params>::fits(n)), ...); },
               set.functions);
    int results = -1;
    std::apply(
        [&](auto&... f) {
            auto attempt = [&](auto& candidate) {
                if (results >= 0) return;
                using Info = ParamInfo<typename SignatureFor<std::decay_t<decltype(candidate)>>::Params>;
                if (!Info::fits(n)) return;
                if (fitting > 1 && !Info::matches(L)) return;
                results = invoke(L, candidate);
            };
            (attempt(f), ...);
        },
        set.functions);
    if (results < 0) throwNoOverload(L);
    return results;
}

// The C function behind every bound callable: upvalue 1 holds the callable, upvalue 2
// its name for error texts.
// The callable's work is the game's, not the script's, for the time bound.
template <class F>
int trampoline(lua_State* L) {
    try {
        GameWork work(L);
        F& f = *static_cast<F*>(lua_touserdata(L, lua_upvalueindex(1)));
        return invoke(L, f);
    } catch (const Error& e) {
        prepareErrorMessage(L, e.luaMessage().data(), e.luaMessage().size());
    } catch (const CallError& e) {
        prepareCallErrorMessage(L, e.what());
    } catch (const std::exception& e) {
        prepareErrorMessage(L, e.what(), std::char_traits<char>::length(e.what()));
    } catch (const char* text) {
        prepareErrorMessage(L, text, std::char_traits<char>::length(text));
    }
    // Every C++ object of the call is gone; the message waits on the stack.
    return lua_error(L);
}

template <class F>
int destroyCallable(lua_State* L) {
    static_cast<F*>(lua_touserdata(L, 1))->~F();
    return 0;
}

template <class F>
inline const char callableGcKey = 0;

template <class F>
void pushFunction(lua_State* L, F&& f, const char* name) {
    using D = std::decay_t<F>;
    static_assert(alignof(D) <= alignof(lua_Number) && alignof(D) <= alignof(void*),
                  "Lua userdata memory is only aligned for numbers and pointers");
    ensureStack(L, 4);
    if constexpr (!std::is_trivially_destructible_v<D>) {
        if (lua_rawgetp(L, LUA_REGISTRYINDEX, &callableGcKey<D>) == LUA_TNIL) {
            lua_pop(L, 1);
            lua_createtable(L, 0, 2);
            lua_pushcfunction(L, &destroyCallable<D>);
            lua_setfield(L, -2, "__gc");
            lua_pushboolean(L, 0);
            lua_setfield(L, -2, "__metatable");
            lua_pushvalue(L, -1);
            lua_rawsetp(L, LUA_REGISTRYINDEX, &callableGcKey<D>);
        }
    }
    void* memory = lua_newuserdata(L, sizeof(D));
    new (memory) D(std::forward<F>(f));
    if constexpr (!std::is_trivially_destructible_v<D>) {
        lua_insert(L, -2);
        lua_setmetatable(L, -2);
    }
    lua_pushstring(L, name ? name : "?");
    lua_pushcclosure(L, &trampoline<D>, 2);
}

template <class K>
const char* keyName(const K& key) {
    if constexpr (std::is_convertible_v<const K&, const char*>)
        return key;
    else if constexpr (std::is_same_v<K, std::string>)
        return key.c_str();
    else
        return nullptr;
}

template <class V, class K>
void pushNamedValue(lua_State* L, V&& value, const K& key) {
    if constexpr (BindableFunction<std::decay_t<V>>)
        pushFunction(L, std::forward<V>(value), keyName(key));
    else
        pushValue(L, std::forward<V>(value));
}

}  // namespace detail

// Sets global `name` of the state of L to a value (a callable becomes a function).
template <class V>
void setGlobal(lua_State* L, const char* name, V&& value) {
    detail::StackGuard guard(L);
    detail::ensureStack(L, 3);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushstring(L, name);
    detail::pushNamedValue(L, std::forward<V>(value), name);
    detail::setIndexed(L, -3);
}

// The global table of the state of L.
Table globals(lua_State* L);

}  // namespace drav::lua
