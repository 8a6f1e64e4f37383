#include "script/ScriptHost.h"

#include "core/Random.h"

#include "core/Crc32.h"
#include "core/Datapack.h"
#include "script/ScriptIds.h"

#include <array>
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
    return 0;
}

// Native code must never be loaded from a script: package.loadlib goes, and so do the
// two C searchers (entries 3 and 4 of a fresh package.searchers).
const char kRemoveNativeLoading[] =
    "package.loadlib = nil\n"
    "package.searchers[4] = nil\n"
    "package.searchers[3] = nil\n"
    "package.cpath = ''\n";

// Precompiled chunks are refused everywhere: Lua 5.3 does not verify bytecode, and a
// crafted chunk can corrupt memory. load, loadfile and dofile read text only.
const char kTextOnlyLoading[] =
    "do\n"
    "  local rawload, rawloadfile, select, assert = load, loadfile, select, assert\n"
    "  load = function(chunk, name, mode, ...)\n"
    "    if select('#', ...) > 0 then return rawload(chunk, name, 't', ...) end\n"
    "    return rawload(chunk, name, 't')\n"
    "  end\n"
    "  loadfile = function(file, mode, ...)\n"
    "    if select('#', ...) > 0 then return rawloadfile(file, 't', ...) end\n"
    "    return rawloadfile(file, 't')\n"
    "  end\n"
    "  dofile = function(file)\n"
    "    local chunk = assert(rawloadfile(file, 't'))\n"
    "    return chunk()\n"
    "  end\n"
    "end\n";

// package.searchers entry 2: modules are pack entries named exactly by the module name.
Object loaderCustom(lua_State* L, const std::string& name) {
    std::vector<std::uint8_t> bytes;
    if (auto pack = gamePack()) bytes = pack->readBytes(name);
    detail::ensureStack(L, 1);
    if (bytes.empty()) {
        lua_pushfstring(L, "\n\tno file '%s'", name.c_str());
    } else {
        const std::string chunkName = "@" + name;
        const int status = luaL_loadbufferx(L, reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                                            chunkName.c_str(), "t");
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
    Table g = globals(L);
    Object existing = g.get("Interfaces");
    if (existing.isNil()) g.set("Interfaces", newTable(L));
    Table interfaces = g.get<Table>("Interfaces");
    if (interfaces.get<bool>(name)) return;
    interfaces.set(name, true);
    if (InterfaceSlot* slot = findInterface(crc32Update(0, name))) {
        if (Registrar registrar = slot->registrar.load()) registrar(L);
    }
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
    state.run(kTextOnlyLoading);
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
