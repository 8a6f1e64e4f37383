#pragma once
// Layer: rules (rpg, world, battle, spells, bindings). Includes the engine and the
// other rules folders; screens are reached only through services they install.
//
// The party, item and shop bindings: the script view of an item (the usertype
// `Item`), the functions scripts use to make random items, and the item tools
// interface. The rest of the family's functions join these as their parts of the game
// arrive.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Geometry.h"
#include "script/CoreTypes.h"
#include "script/LuaValue.h"

namespace drav {
class Item;
class GeneratedUniqueItems;
class PartyData;
struct Damage;
}  // namespace drav

namespace drav::lua {

// An item as scripts see it: a copy, so changing it changes no item. Turn it back into
// an item with toItem(), which reads the two names and the tag.
struct LuaItemWrapper {
    std::uint32_t baseItemTypeId = 0;  // CRC-32 of the base item's name
    IntVector2 position;               // a map cell that goes with the item; (0, 0) for none
    std::string fullName;              // the identified name
    std::string visibleName;           // the name the player sees
    std::int32_t tag = 0;              // container id, wand charges, ... (16 bits widened)

    LuaItemWrapper() = default;
    // The view of an item: a container item shows its container's name, an
    // identified item its full name, any other its unidentified name.
    LuaItemWrapper(const Item& item, IntVector2 cell);

    // The item the names and the tag describe (texts that name nothing give the
    // fallback item). Throws std::runtime_error for a tag outside -32768..32767.
    Item toItem() const;
};

template <>
struct UsertypeName<LuaItemWrapper> {
    static constexpr const char* value = "Item";
};
template <>
struct UsertypeName<Damage> {
    static constexpr const char* value = "Damage";
};

// Names scripts load the two party interfaces by: loadInterface("<name>").
inline constexpr const char* kPartyCharacterInterfaceName = "PartyCharacters_lnLkkKJg";
inline constexpr const char* kPoisonResistanceInterfaceName = "PoisonResistance_NHjMKIlN";

// Key of the party's quest data under which the number of random items made by
// scripts is counted; it seeds the next one.
inline constexpr std::int32_t kScriptRandomItemCounterKey = static_cast<std::int32_t>(0xF9E1BF5Fu);

// What the party bindings need of the party. The party record implements it and
// installs itself with setScriptParty while a game runs; until the party exists, tests
// and tools install their own.
class ScriptParty {
public:
    virtual ~ScriptParty() = default;
    // The party's random seed, fixed when the party was made.
    virtual std::uint32_t randomSeed() const = 0;
    // The quest data under a key; 0 when the key is absent.
    virtual std::int32_t questData(std::int32_t key) const = 0;
    virtual void setQuestData(std::int32_t key, std::int32_t value) = 0;
    // Whether the quest data has the key, and how many keys it has.
    virtual bool hasQuestData(std::int32_t key) const = 0;
    virtual std::size_t questDataCount() const = 0;
    // The party has learnt what items of this kind are.
    virtual bool isItemKindKnown(const Item& item) const = 0;
};

void setScriptParty(ScriptParty* party);

// Refuses (refuseGrowth) a new key for the party's quest data once it holds all a
// script may add: the most its saved record keeps, less the room kept for the game's
// own flags (kQuestDataKeptForTheGame); a key already there may always be set.
void checkQuestDataRoom(const ScriptParty& party, std::int32_t key, const char* function);

// The running game's party (drav::getParty) as item scripts see it.
ScriptParty& gameScriptParty();
ScriptParty* scriptParty();

// itmCreateRandomItem(options): a random item for a script. Options "forceUnique",
// "canBeUnique" (both false when absent), "canBeCursed" (true when absent),
// "minGoodness", "maxGoodness" (integers, nil reads 0) and "desiredItemTypes" (item
// type name -> weight). The n-th item scripts make in a game is always the same item:
// it is drawn from a generator seeded with n XOR the party's seed, and n is kept in the
// party's quest data. Throws std::runtime_error without a party, and for options of the
// wrong shape or a definition no item fits.
LuaItemWrapper createRandomItemForScript(const Table* options);

// The member a script's service serves: the active member when alive, else the first
// living member, else slot 0.
int serviceMemberSlot(const PartyData& party);

// Gives the item to the party: to the active member when alive, else into the backpack
// of the first living active member (slot 0 when all are dead). Throws
// std::runtime_error without a party, and refuses the item (checkBackpackRoom, naming
// the script function) when that backpack holds all a script may put there.
void giveItemToParty(const Item& item, const char* function);

// The usertypes `Item` and `Damage` (its five amounts scripts see: shocking, burning,
// impaling, cutting, bashing).
void registerItemTypes(lua_State* L);
// The always-registered functions of the family: pty..., itmCreateRandomItem and
// shopIdentifyItems.
void registerPartyBindings(lua_State* L);
// The party character interface, loaded on request: ptyGetCharacterName,
// ptyGetCharacterEffect, ptySetCharacterEffect, ptyGetCharacterSkill and
// ptyGetCharacterAttribute.
void registerPartyCharacterInterface(lua_State* L);
// The poison resistance interface, loaded on request: cetAttemptPoisonResistance.
void registerPoisonResistanceInterface(lua_State* L);
// The item tools interface, loaded on request: itmtlGetItemNameWithColorCoding.
void registerItemToolInterface(lua_State* L);

// Puts the registrars above into the script host's slots; call once at start-up
// before the first script host is made.
void installPartyBindings();

}  // namespace drav::lua
