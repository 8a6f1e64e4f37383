// The cost of our Lua layer against the same calls written with the raw C API, in the
// same run:
//  - C++ to Lua: a hook called by name in a script environment (activation, lookup in
//    the environment, two integer arguments, protected call with the traceback
//    handler, an integer result), and a call through a function reference;
//  - Lua to C++: a bound function of two integers called from a Lua loop.
#include <benchmark/benchmark.h>

#include "core/Datapack.h"
#include "core/PackWriter.h"
#include "script/ScriptEnvironment.h"
#include "script/ScriptHost.h"

#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

using namespace drav;
using namespace drav::lua;

constexpr int kLoopCalls = 1000;

struct Fixture {
    StatePtr host;
    std::unique_ptr<ScriptEnvironment> env;
    int environmentRef = LUA_NOREF;
    int functionRef = LUA_NOREF;

    Fixture() {
        PackWriter writer;
        writer.add("Scripts/bench.lua",
                   "function add(a, b) return a + b end\n"
                   "function loopLayer(n) local s = 0 for i = 1, n do s = addLayer(i, 2) end return s end\n"
                   "function loopRaw(n) local s = 0 for i = 1, n do s = addRaw(i, 2) end return s end\n"
                   "function loopEmpty(n) local s = 0 for i = 1, n do s = i end return s end\n");
        const auto path = std::filesystem::temp_directory_path() / ("drav_bench_script_" + std::to_string(getpid()) + ".dat");
        writer.writeTo(path.string());
        setGamePack(std::make_shared<Datapack>(std::vector<std::string>{path.string()}));
        std::filesystem::remove(path);

        host = newHost();
        lua_State* L = host->get();
        setGlobal(L, "addLayer", [](std::int32_t a, std::int32_t b) { return a + b; });
        lua_pushcfunction(L, [](lua_State* S) -> int {
            lua_pushinteger(S, luaL_checkinteger(S, 1) + luaL_checkinteger(S, 2));
            return 1;
        });
        lua_setglobal(L, "addRaw");
        env = std::make_unique<ScriptEnvironment>("Scripts/bench.lua", host);

        env->environment().push(L);
        environmentRef = luaL_ref(L, LUA_REGISTRYINDEX);
        env->get("add").push(L);
        functionRef = luaL_ref(L, LUA_REGISTRYINDEX);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

int rawHandler(lua_State* L) {
    luaL_traceback(L, L, lua_tostring(L, 1), 1);
    return 1;
}

// ---- C++ to Lua, by name in an environment

void CallByName_Layer(benchmark::State& state) {
    ScriptEnvironment& env = *fixture().env;
    std::int32_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(env.call<std::int32_t>("add", ++i, 2));
}
BENCHMARK(CallByName_Layer);

void CallByName_Raw(benchmark::State& state) {
    Fixture& f = fixture();
    lua_State* L = f.host->get();
    const std::uint32_t n = f.env->number();
    std::int32_t i = 0;
    for (auto _ : state) {
        lua_pushinteger(L, n);
        lua_setglobal(L, "_ACTIVE_SCRIPT");
        lua_pushcfunction(L, &rawHandler);
        lua_rawgeti(L, LUA_REGISTRYINDEX, f.environmentRef);
        lua_getfield(L, -1, "add");
        lua_remove(L, -2);
        lua_pushinteger(L, ++i);
        lua_pushinteger(L, 2);
        if (lua_pcall(L, 2, 1, -4) != LUA_OK) state.SkipWithError(lua_tostring(L, -1));
        benchmark::DoNotOptimize(static_cast<std::int32_t>(lua_tointeger(L, -1)));
        lua_pop(L, 2);
    }
}
BENCHMARK(CallByName_Raw);

// ---- C++ to Lua, through a function reference

void CallRef_Layer(benchmark::State& state) {
    Function add = fixture().env->get("add").as<Function>();
    std::int32_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(add.call<std::int32_t>(++i, 2));
}
BENCHMARK(CallRef_Layer);

void CallRef_Raw(benchmark::State& state) {
    Fixture& f = fixture();
    lua_State* L = f.host->get();
    std::int32_t i = 0;
    for (auto _ : state) {
        lua_pushcfunction(L, &rawHandler);
        lua_rawgeti(L, LUA_REGISTRYINDEX, f.functionRef);
        lua_pushinteger(L, ++i);
        lua_pushinteger(L, 2);
        if (lua_pcall(L, 2, 1, -4) != LUA_OK) state.SkipWithError(lua_tostring(L, -1));
        benchmark::DoNotOptimize(static_cast<std::int32_t>(lua_tointeger(L, -1)));
        lua_pop(L, 2);
    }
}
BENCHMARK(CallRef_Raw);

// ---- Lua to C++: kLoopCalls calls per iteration from a Lua loop

void LuaToCpp(benchmark::State& state, const char* loop) {
    ScriptEnvironment& env = *fixture().env;
    for (auto _ : state) benchmark::DoNotOptimize(env.call<std::int32_t>(loop, kLoopCalls));
    state.SetItemsProcessed(state.iterations() * kLoopCalls);
}
BENCHMARK_CAPTURE(LuaToCpp, Layer, "loopLayer");
BENCHMARK_CAPTURE(LuaToCpp, Raw, "loopRaw");
BENCHMARK_CAPTURE(LuaToCpp, LoopOnly, "loopEmpty");

}  // namespace
