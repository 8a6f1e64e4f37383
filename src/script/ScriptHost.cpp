#include "script/ScriptHost.h"

#include "core/Random.h"

#include "core/Crc32.h"
#include "core/Datapack.h"
#include "script/BoundedLibrary.h"
#include "script/ScriptIds.h"

#include <array>
#include <cstdio>
#include <vector>
#include <atomic>
#include <random>
#include <stdexcept>

namespace drav::lua {

namespace {

std::array<std::atomic<Registrar>, static_cast<std::size_t>(Family::Count)>& familySlots() {
    static std::array<std::atomic<Registrar>, static_cast<std::size_t>(Family::Count)> slots{};
    return slots;
}

struct InterfaceSlot {
    std::uint32_t nameId;
    std::atomic<Registrar> registrar;
};

std::array<InterfaceSlot, 4>& interfaceSlots() {
    static std::array<InterfaceSlot, 4> slots{{{kPartyCharacterInterface, nullptr},
                                               {kPoisonResistanceInterface, nullptr},
                                               {kItemNameColoringInterface, nullptr},
                                               {kNpcAlignmentInterface, nullptr}}};
    return slots;
}

InterfaceSlot* findInterface(std::uint32_t nameId) {
    for (auto& slot : interfaceSlots())
        if (slot.nameId == nameId) return &slot;
    return nullptr;
}

int openLibraries(lua_State* L) {
    luaL_requiref(L, "_G", luaopen_base, 1);
    luaL_requiref(L, LUA_STRLIBNAME, luaopen_string, 1);
    luaL_requiref(L, LUA_MATHLIBNAME, luaopen_math, 1);
    luaL_requiref(L, LUA_TABLIBNAME, luaopen_table, 1);
    luaL_requiref(L, LUA_LOADLIBNAME, luaopen_package, 1);
    lua_settop(L, 0);
    installBoundedLibrary(L);
    return 0;
}

// Scripts reach no file but the packs' and never native code: package.loadlib goes,
// and of the searchers only the preloaded modules stay (the pack searcher is put in
// after them); the paths and searchpath, which probe the disk, go too.
const char kRemoveNativeLoading[] =
    "package.loadlib = nil\n"
    "package.searchpath = nil\n"
    "for i = #package.searchers, 2, -1 do package.searchers[i] = nil end\n"
    "package.path = ''\n"
    "package.cpath = ''\n";

// Precompiled chunks are refused everywhere: Lua 5.3 does not verify bytecode, and a
// crafted chunk can corrupt memory. load reads text only (installBoundedLibrary);
// loadfile and dofile read text files of the packs, never the disk.

// The pack entry named by argument 1 compiled as text (where mode, load's, allows
// it), with the value at envIndex as its _ENV when envIndex is not 0; nil and a
// message naming the file when it cannot be.
int loadPackFile(lua_State* L, int envIndex, const char* mode) {
    if (lua_type(L, 1) != LUA_TSTRING) {
        lua_pushnil(L);
        lua_pushliteral(L, "loadfile reads only script files of the game's packs, by name");
        return 2;
    }
    const std::string name = lua_tostring(L, 1);
    std::vector<std::uint8_t> bytes;
    char failure[256] = "";
    try {
        if (auto pack = gamePack()) bytes = pack->readBytes(name);
    } catch (const std::exception& e) {
        std::snprintf(failure, sizeof failure, "%s", e.what());
    }
    if (failure[0] || bytes.empty()) {
        lua_pushnil(L);
        lua_pushfstring(L, "cannot open %s: %s", name.c_str(), failure[0] ? failure : "no such file in the game's packs");
        return 2;
    }
    const std::string chunkName = "@" + name;
    const int status =
        loadBoundedText(L, reinterpret_cast<const char*>(bytes.data()), bytes.size(), chunkName.c_str(), mode);
    return loadAnswer(L, status, envIndex);
}

// loadfile(file [, mode [, env]])
int baseLoadfile(lua_State* L) {
    const char* mode = luaL_optstring(L, 2, nullptr);
    return loadPackFile(L, lua_gettop(L) >= 3 ? 3 : 0, mode);
}

// dofile(file): runs the file and gives its results; a file that cannot be loaded is
// an error at the caller's line.
int baseDofile(lua_State* L) {
    lua_settop(L, 1);
    if (loadPackFile(L, 0, nullptr) != 1) {
        luaL_where(L, 1);
        lua_insert(L, -2);
        lua_concat(L, 2);
        return lua_error(L);
    }
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 1;
}

// package.searchers entry 2: modules are pack entries named exactly by the module name.
Object loaderCustom(lua_State* L, const std::string& name) {
    std::vector<std::uint8_t> bytes;
    if (auto pack = gamePack()) bytes = pack->readBytes(name);
    detail::ensureStack(L, 1);
    if (bytes.empty()) {
        lua_pushfstring(L, "\n\tno file '%s'", name.c_str());
    } else {
        const std::string chunkName = "@" + name;
        const int status =
            loadBoundedText(L, reinterpret_cast<const char*>(bytes.data()), bytes.size(), chunkName.c_str());
        if (status != LUA_OK) {
            std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
            lua_pop(L, 1);
            throw std::runtime_error("error loading module '" + name + "':\n\t" + message);
        }
    }
    Object result(L, -1);
    lua_pop(L, 1);
    return result;
}

void loadInterface(lua_State* L, const std::string& name) {
    const std::uint32_t id = crc32Update(0, name);
    const InterfaceSlot* slot = findInterface(id);
    const Registrar registrar = slot ? slot->registrar.load() : nullptr;
    // A script asking for functions the game does not have would otherwise fail
    // later, at a call of a nil value far from the cause.
    if (!registrar) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08X", id);
        throw std::runtime_error("loadInterface: the game has no script interface named '" + name + "' (id " + hex +
                                 ")");
    }
    Table g = globals(L);
    if (g.rawGet("Interfaces").isNil()) g.rawSet("Interfaces", newTable(L));
    Table interfaces = g.rawGet<Table>("Interfaces");
    if (interfaces.get<bool>(name)) return;
    interfaces.set(name, true);
    registrar(L);
}

}  // namespace

void setFamilyRegistrar(Family family, Registrar registrar) {
    familySlots().at(static_cast<std::size_t>(family)).store(registrar);
}

Registrar familyRegistrar(Family family) { return familySlots().at(static_cast<std::size_t>(family)).load(); }

void setInterfaceRegistrar(std::uint32_t nameId, Registrar registrar) {
    InterfaceSlot* slot = findInterface(nameId);
    if (!slot) throw std::invalid_argument("no on-demand script interface has the id " + std::to_string(nameId));
    slot->registrar.store(registrar);
}

Registrar interfaceRegistrar(std::uint32_t nameId) {
    InterfaceSlot* slot = findInterface(nameId);
    return slot ? slot->registrar.load() : nullptr;
}

std::int32_t rollN100() { return sharedRandom().rollOpenEndedPercent(true); }

void initState(State& state) {
    lua_State* L = state.get();
    {
        detail::StackGuard guard(L);
        detail::ensureStack(L, 2);
        lua_pushcfunction(L, &openLibraries);
        detail::protectedCall(L, 0, 0);
    }
    state.run(kRemoveNativeLoading);
    {
        detail::StackGuard guard(L);
        detail::ensureStack(L, 1);
        lua_pushcfunction(L, &baseLoadfile);
        lua_setglobal(L, "loadfile");
        lua_pushcfunction(L, &baseDofile);
        lua_setglobal(L, "dofile");
    }
    setGlobal(L, "loader_Custom", &loaderCustom);
    state.run("table.insert(package.searchers, 2, loader_Custom)");
    state.run("environments = {}\n_ACTIVE_SCRIPT = 0\n");
    registerBindings(state);
}

void registerBindings(State& state) {
    lua_State* L = state.get();
    registerCoreTypes(L);
    if (Registrar r = familyRegistrar(Family::SpriteType)) r(L);
    if (Registrar r = familyRegistrar(Family::ItemTypes)) r(L);
    setGlobal(L, "CRC32", [](const std::string& text) -> std::uint32_t { return crc32Update(0, text); });
    setGlobal(L, "loadInterface", &loadInterface);
    setGlobal(L, "N100", &rollN100);
    for (int f = static_cast<int>(Family::BattleTarget); f < static_cast<int>(Family::Count); ++f)
        if (Registrar r = familyRegistrar(static_cast<Family>(f))) r(L);
}

StatePtr newHost() {
    auto state = std::make_shared<State>();
    initState(*state);
    return state;
}

}  // namespace drav::lua
