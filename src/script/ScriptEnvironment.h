#pragma once
// One script file loaded into a host. The file runs with a global table of its own,
// entry N of the host's global `environments`, whose reads of undefined names fall
// back to the host's globals; N comes from one program-wide counter starting at 1 and
// is never reused. Before the file runs and before every call into it, the host's
// global _ACTIVE_SCRIPT is set to N so that bindings can find the calling script.
//
// The file's text is preceded by a prologue on its own first line, and the chunk is
// named "@" followed by the file's path: Lua's messages read "Scripts/X.lua:12: ...",
// with the file's own line numbers.
#include "script/CoreTypes.h"
#include "script/Lua.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace drav::lua {

class ScriptEnvironment {
public:
    // Loads the pack file at path (a missing file gives an environment with nothing of
    // its own). Throws Error ("lua: error: " + Lua message) when the file fails to
    // compile or run; the environment's number is then used up and its table removed.
    ScriptEnvironment(const std::string& path, StatePtr host);
    // Removes the environment table and runs a full collection of the host.
    ~ScriptEnvironment();
    ScriptEnvironment(const ScriptEnvironment&) = delete;
    ScriptEnvironment& operator=(const ScriptEnvironment&) = delete;

    std::uint32_t number() const { return number_; }
    bool loaded() const { return loaded_; }
    const std::string& path() const { return path_; }
    const StatePtr& host() const { return host_; }

    // Sets the host's _ACTIVE_SCRIPT to this environment's number.
    void activate();
    // The environment table.
    Table environment() const;
    // The script's own value of name, else the global of that name, else nil.
    Object get(const std::string& name) const;
    // True when get(name) is a Lua function; does not activate.
    bool hasFunction(const std::string& name) const;

    // Calls the function of that name with the arguments and converts its first result
    // to R (void: results dropped; bool: truthiness, false for none; Table and Object:
    // a reference to whatever came back). Activates first; a call made while another
    // script call is running gives the caller's _ACTIVE_SCRIPT back when it returns.
    // A Lua error (including calling a name that holds no function) throws Error.
    template <class R = void, class... A>
    R call(std::string_view name, A&&... args);

    // The typed calls the game's hooks use.
    bool callBoolWithIntBool(const std::string& name, std::int32_t a, bool b);
    void callVoidWithIntUnsigned(const std::string& name, std::int32_t a, std::uint32_t b);
    bool callBoolWithTwoIntsUnsigned(const std::string& name, std::int32_t a, std::int32_t b, std::uint32_t c);
    void callVoidWithTwoIntsUnsigned(const std::string& name, std::int32_t a, std::int32_t b, std::uint32_t c);
    void callVoidWithPositionString(const std::string& name, const IntVector2& position, const std::string& text);
    bool callBoolWithPosition(const std::string& name, const IntVector2& position);
    void callVoidWithPosition(const std::string& name, const IntVector2& position);
    bool callBoolWithIntPositionString(const std::string& name, std::int32_t a, const IntVector2& position,
                                       const std::string& text);
    void callVoidWithIntDouble(const std::string& name, std::int32_t a, double b);
    Table callTableWithIntPosition(const std::string& name, std::int32_t a, const IntVector2& position);
    Object callObjectWithPosition(const std::string& name, const IntVector2& position);

private:
    // Sets _ACTIVE_SCRIPT for one call and gives the caller's value back afterwards when
    // the call is nested in another.
    class Activation {
    public:
        explicit Activation(ScriptEnvironment& environment);
        ~Activation();
        Activation(const Activation&) = delete;
        Activation& operator=(const Activation&) = delete;

    private:
        State& state_;
        bool nested_;
        lua_Integer previous_ = 0;
    };

    // Pushes the environment table and, above it, its value of name (looked up the
    // way scripts see it, falling back to the globals).
    void pushEnvironmentValue(lua_State* L, const std::string& name) const;
    // Pushes the message handler (at index handler, the next free slot) and the
    // function; returns handler.
    int prepareCall(lua_State* L, int handler, std::string_view name) const;
    void finishCall(lua_State* L, int handler, int nargs, int nresults, std::string_view name) const;
    std::string describe(const std::string& what) const;

    StatePtr host_;
    bool loaded_ = false;
    std::uint32_t number_ = 0;
    std::string path_;
    int environmentRef_ = LUA_NOREF;  // registry reference to the environment table
};

// A field of a table a script returned, read with the table's metamethods.
// tableGetInt: an integer cut to 32 bits, a float or numeric string rounded to the
// nearest integer with halves away from zero, anything else 0.
std::int32_t tableGetInt(const Table& table, const char* field);
// tableGetBool: nil and false give false, every other value true.
bool tableGetBool(const Table& table, const char* field);

// ---------------------------------------------------------------------------

template <class R, class... A>
R ScriptEnvironment::call(std::string_view name, A&&... args) {
    lua_State* L = host_->get();
    detail::StackGuard guard(L);
    detail::ensureStack(L, static_cast<int>(sizeof...(A)) + 6);
    Activation activation(*this);
    const int handler = prepareCall(L, guard.top() + 1, name);
    (detail::pushValue(L, std::forward<A>(args)), ...);
    finishCall(L, handler, static_cast<int>(sizeof...(A)), std::is_void_v<R> ? 0 : 1, name);
    if constexpr (std::is_same_v<R, bool>) {
        return lua_toboolean(L, -1) != 0;
    } else if constexpr (!std::is_void_v<R>) {
        try {
            return detail::toCpp<R>(L, -1);
        } catch (const Error& e) {
            throw e.withContext(describe("while converting the result of '" + std::string(name) + "' in script"));
        }
    }
}

}  // namespace drav::lua
