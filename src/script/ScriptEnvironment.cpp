#include "script/ScriptEnvironment.h"

#include "core/Datapack.h"

#include <atomic>
#include <cstdio>
#include <stdexcept>

namespace drav::lua {

namespace {

// Program-wide, shared by every host; numbers are never reused.
std::atomic<std::uint32_t> nextEnvironmentNumber{1};

// environments[n] = nil, when `environments` is still a table.
void removeEnvironmentTable(lua_State* L, std::uint32_t n) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushliteral(L, "environments");
    if (lua_rawget(L, -2) == LUA_TTABLE) {
        lua_pushnil(L);
        lua_rawseti(L, -2, static_cast<lua_Integer>(n));
    }
    lua_pop(L, 2);
}

// Runs before the file's text, on its first line, so that Lua's line numbers are
// the file's own: the environment table, its fallback to the globals, the active
// script's number, and the file's _ENV.
std::string prologue(std::uint32_t number) {
    const std::string n = std::to_string(number);
    return "environments[" + n + "]" + "= {}; " +                                  //
           "setmetatable(" + "environments[" + n + "]" + ", {__index = _G}); " +  //
           "_ACTIVE_SCRIPT = " + n + "; " +                                         //
           "_ENV = _G." + "environments[" + n + "]" + "; ";
}

}  // namespace

ScriptEnvironment::Activation::Activation(ScriptEnvironment& environment)
    : state_(*environment.host_), nested_(state_.scriptCallDepth > 0) {
    lua_State* L = state_.get();
    if (nested_) previous_ = state_.activeScript(L);
    state_.setActiveScript(L, environment.number_);
    ++state_.scriptCallDepth;
}

ScriptEnvironment::Activation::~Activation() {
    --state_.scriptCallDepth;
    // A nested call gives the running script its own number back, so that bindings it
    // calls afterwards still find it.
    if (!nested_) return;
    try {
        state_.setActiveScript(state_.get(), previous_);
    } catch (const std::exception& e) {
        // Only a stack that cannot grow gets here; the caller's own error matters more.
        std::fprintf(stderr, "%s\n", e.what());
    }
}

ScriptEnvironment::ScriptEnvironment(const std::string& path, StatePtr host)
    : host_(std::move(host)), number_(nextEnvironmentNumber.fetch_add(1)), path_(path) {
    if (!host_) throw std::invalid_argument("script '" + path + "' has no script host to load into");
    host_->nameScript(number_, path_);
    std::string text;
    if (auto pack = gamePack()) text = pack->readText(path);
    const std::string chunk = prologue(number_) + text;

    lua_State* L = host_->get();
    detail::StackGuard guard(L);
    detail::ensureStack(L, 4);
    try {
        Activation activation(*this);
        lua_pushcfunction(L, &detail::messageHandler);
        // Named by its file, so that Lua's messages and tracebacks show the file's
        // name and its own line numbers.
        const std::string chunkName = "@" + path_;
        detail::loadText(L, chunk.data(), chunk.size(), chunkName.c_str());
        detail::protectedCallAt(L, guard.top() + 1, 0, 0);
    } catch (const Error& e) {
        // Do not leave a half-built environment behind in the host.
        lua_settop(L, guard.top());
        removeEnvironmentTable(L, number_);
        host_->forgetScript(number_);
        throw e.withContext(describe("while loading script"));
    }

    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushliteral(L, "environments");
    if (lua_rawget(L, -2) == LUA_TTABLE) lua_rawgeti(L, -1, static_cast<lua_Integer>(number_));
    environmentRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
    loaded_ = true;
}

ScriptEnvironment::~ScriptEnvironment() {
    try {
        lua_State* L = host_->get();
        luaL_unref(L, LUA_REGISTRYINDEX, environmentRef_);  // must not keep the table alive
        if (lua_checkstack(L, 3)) removeEnvironmentTable(L, number_);
        host_->forgetScript(number_);
        host_->collectGarbage();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
}

std::string ScriptEnvironment::describe(const std::string& what) const {
    return what + " '" + path_ + "' (environment " + std::to_string(number_) + ")";
}

void ScriptEnvironment::activate() {
    host_->setActiveScript(host_->get(), number_);
}

Table ScriptEnvironment::environment() const {
    lua_State* L = host_->get();
    detail::StackGuard guard(L);
    detail::ensureStack(L, 1);
    lua_rawgeti(L, LUA_REGISTRYINDEX, environmentRef_);
    return Table(L, -1);
}

void ScriptEnvironment::pushEnvironmentValue(lua_State* L, const std::string& name) const {
    detail::ensureStack(L, 2);
    lua_rawgeti(L, LUA_REGISTRYINDEX, environmentRef_);
    lua_pushlstring(L, name.data(), name.size());
    detail::getIndexed(L, -2);
}

Object ScriptEnvironment::get(const std::string& name) const {
    lua_State* L = host_->get();
    detail::StackGuard guard(L);
    pushEnvironmentValue(L, name);
    return Object(L, -1);
}

bool ScriptEnvironment::hasFunction(const std::string& name) const {
    lua_State* L = host_->get();
    detail::StackGuard guard(L);
    pushEnvironmentValue(L, name);
    return lua_type(L, -1) == LUA_TFUNCTION;
}

int ScriptEnvironment::prepareCall(lua_State* L, int handler, std::string_view name) const {
    lua_pushcfunction(L, &detail::messageHandler);
    // The environment table stays between the handler and the function; the caller's
    // stack guard removes it with the results.
    // A hook the script defines itself is found without consulting the fallback.
    if (lua_rawgeti(L, LUA_REGISTRYINDEX, environmentRef_) == LUA_TTABLE) {
        host_->pushName(L, name);
        if (lua_rawget(L, -2) != LUA_TNIL) return handler;
        lua_pop(L, 1);
    }
    host_->pushName(L, name);
    try {
        detail::getIndexed(L, -2);
    } catch (const Error& e) {
        throw e.withContext(describe("while calling '" + std::string(name) + "' in script"));
    }
    return handler;
}

void ScriptEnvironment::finishCall(lua_State* L, int handler, int nargs, int nresults, std::string_view name) const {
    // The name the function is called by, for the error of a runaway; the caller's
    // comes back when a nested call returns.
    struct Entered {
        State& state;
        std::string_view previous;
        Entered(State& s, std::string_view n) : state(s), previous(s.enteredFunction) { state.enteredFunction = n; }
        ~Entered() { state.enteredFunction = previous; }
    } entered(*host_, name);
    try {
        detail::protectedCallAt(L, handler, nargs, nresults);
    } catch (const Error& e) {
        throw e.withContext(describe("while calling '" + std::string(name) + "' in script"));
    }
}

bool ScriptEnvironment::callBoolWithIntBool(const std::string& name, std::int32_t a, bool b) {
    return call<bool>(name, a, b);
}
void ScriptEnvironment::callVoidWithIntUnsigned(const std::string& name, std::int32_t a, std::uint32_t b) {
    call<void>(name, a, b);
}
bool ScriptEnvironment::callBoolWithTwoIntsUnsigned(const std::string& name, std::int32_t a, std::int32_t b,
                                                    std::uint32_t c) {
    return call<bool>(name, a, b, c);
}
void ScriptEnvironment::callVoidWithTwoIntsUnsigned(const std::string& name, std::int32_t a, std::int32_t b,
                                                    std::uint32_t c) {
    call<void>(name, a, b, c);
}
void ScriptEnvironment::callVoidWithPositionString(const std::string& name, const IntVector2& position,
                                                   const std::string& text) {
    call<void>(name, position, text);
}
bool ScriptEnvironment::callBoolWithPosition(const std::string& name, const IntVector2& position) {
    return call<bool>(name, position);
}
void ScriptEnvironment::callVoidWithPosition(const std::string& name, const IntVector2& position) {
    call<void>(name, position);
}
bool ScriptEnvironment::callBoolWithIntPositionString(const std::string& name, std::int32_t a,
                                                      const IntVector2& position, const std::string& text) {
    return call<bool>(name, a, position, text);
}
void ScriptEnvironment::callVoidWithIntDouble(const std::string& name, std::int32_t a, double b) {
    call<void>(name, a, b);
}
Table ScriptEnvironment::callTableWithIntPosition(const std::string& name, std::int32_t a,
                                                  const IntVector2& position) {
    return call<Table>(name, a, position);
}
Object ScriptEnvironment::callObjectWithPosition(const std::string& name, const IntVector2& position) {
    return call<Object>(name, position);
}

std::int32_t tableGetInt(const Table& table, const char* field) { return table.get<std::int32_t>(field); }

bool tableGetBool(const Table& table, const char* field) { return table.get<bool>(field); }

}  // namespace drav::lua
