#include "bindings/GameBindings.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "bindings/LevelBindings.h"
#include "bindings/PartyBindings.h"
#include "bindings/UtilityBindings.h"
#include "core/Crc32.h"
#include "rpg/NpcDatabase.h"
#include "script/ScriptHost.h"
#include "script/ScriptIds.h"

namespace drav::lua {

namespace {

std::string hexId(std::uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", id);
    return text;
}

void loadInterfaceStrictly(lua_State* L, const std::string& name) {
    const std::uint32_t id = crc32Update(0, name);
    const Registrar registrar = interfaceRegistrar(id);
    // A script asking for functions the game does not have would otherwise fail
    // later, at a call of a nil value far from the cause.
    if (!registrar)
        throw std::runtime_error("loadInterface: the game has no script interface named '" + name + "' (id " +
                                 hexId(id) + ")");
    Table g = globals(L);
    if (g.rawGet("Interfaces").isNil()) g.rawSet("Interfaces", newTable(L));
    Table interfaces = g.rawGet<Table>("Interfaces");
    if (interfaces.get<bool>(name)) return;
    interfaces.set(name, true);
    registrar(L);
}

// The quest family is the last slot before the level family; the strict
// loadInterface replaces the host's plain one there.
void registerQuestsAndInterfaces(lua_State* L) {
    registerQuestBindings(L);
    registerStrictLoadInterface(L);
}

}  // namespace

void registerStrictLoadInterface(lua_State* L) { setGlobal(L, "loadInterface", &loadInterfaceStrictly); }

void installGameBindings() {
    installPartyBindings();
    installNpcDatabaseInterface();
    setFamilyRegistrar(Family::SpriteType, &registerSpriteType);
    setFamilyRegistrar(Family::BattleHelper, &registerScriptUtilities);
    setFamilyRegistrar(Family::Math, &registerMathBindings);
    setFamilyRegistrar(Family::Quest, &registerQuestsAndInterfaces);
    setFamilyRegistrar(Family::Level, &registerLevelBindings);
    setFamilyRegistrar(Family::Sound, &registerSoundBindings);
    setFamilyRegistrar(Family::Graphics, &registerGraphicsBindings);
}

void uninstallGameBindings() {
    for (Family f : {Family::SpriteType, Family::ItemTypes, Family::BattleHelper, Family::Math, Family::Quest,
                     Family::Level, Family::Party, Family::Sound, Family::Graphics})
        setFamilyRegistrar(f, nullptr);
    for (std::uint32_t id : {kPartyCharacterInterface, kPoisonResistanceInterface, kItemNameColoringInterface,
                             kNpcAlignmentInterface})
        setInterfaceRegistrar(id, nullptr);
}

}  // namespace drav::lua
