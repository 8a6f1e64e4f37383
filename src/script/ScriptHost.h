#pragma once
// Script hosts: the Lua states the game's subsystems run their scripts in. Every host
// is prepared the same way by initState: the base, string, math, table and package
// libraries, the data-pack module searcher, the core value types, CRC32,
// loadInterface, N100 and every binding family.
#include "script/CoreTypes.h"
#include "script/Lua.h"

#include <cstdint>

namespace drav::lua {

// Installs a group of globals (functions, types) into one host's state.
using Registrar = void (*)(lua_State* L);

// The registration slots, in the order registerBindings fills them: the value types
// owned by other subsystems first, then the binding families. A slot without a
// registrar is skipped. Set the slots at start-up, before the first host is created.
enum class Family : int {
    SpriteType,  // SpriteDef
    ItemTypes,   // Item, then Damage
    // after CRC32, loadInterface and N100:
    BattleTarget,
    BattleSpell,
    BattleHelper,
    Flee,
    Math,
    RangedWeapon,
    FighterCharacter,
    FighterItem,
    BattleSide,
    BattleEvent,
    Quest,
    Level,
    Party,
    Sound,
    Graphics,
    Count
};

void setFamilyRegistrar(Family family, Registrar registrar);
Registrar familyRegistrar(Family family);

// The registrars of the four on-demand interfaces (ids in ScriptIds.h), run by
// loadInterface(name) once per host for the interface whose id is the name's CRC-32; a
// name that selects no interface with a registrar is a script error naming it.
// Throws std::invalid_argument for an id that is not one of the four.
void setInterfaceRegistrar(std::uint32_t nameId, Registrar registrar);
Registrar interfaceRegistrar(std::uint32_t nameId);

// Prepares a freshly created state (the owner calls it once, before loading scripts).
void initState(State& state);
// The registration step of initState: value types, CRC32, loadInterface, N100 and the
// binding families.
void registerBindings(State& state);
// A new prepared host.
StatePtr newHost();

// The value of the script function N100: an open-ended percentile roll with rerolls.
std::int32_t rollN100();

}  // namespace drav::lua
