#include "bindings/PartyBindings.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/Random.h"
#include "rpg/Item.h"
#include "rpg/Party.h"
#include "rpg/ItemDatabase.h"
#include "rpg/ItemGenerator.h"
#include "script/LuaUsertype.h"
#include "script/ScriptEnvironment.h"
#include "script/ScriptHost.h"
#include "script/ScriptIds.h"

namespace drav::lua {

namespace {

std::atomic<ScriptParty*>& installedParty() {
    static std::atomic<ScriptParty*> party{nullptr};
    return party;
}

std::int16_t checkedTag(std::int32_t tag) {
    if (tag < -32768 || tag > 32767)
        throw std::runtime_error("an item's tag must lie within -32768 to 32767, not " + std::to_string(tag));
    return static_cast<std::int16_t>(tag);
}

// An option read as a truth value: nil gives the default.
bool optionFlag(const Table& options, const char* key, bool absent) {
    const Object v = options.get(key);
    return v.isNil() ? absent : tableGetBool(options, key);
}

// "desiredItemTypes": item type name -> weight. Lua walks a table in an order that
// changes from one script host to the next, so the types are put in the order of
// their numbers: the same options then always draw the same item.
void readDesiredTypes(const Table& options, ItemGenerationDef& def) {
    const Object value = options.get("desiredItemTypes");
    if (value.isNil()) return;
    if (value.type() != LUA_TTABLE)
        throw std::runtime_error("itmCreateRandomItem: \"desiredItemTypes\" must be a table of item type names and weights");
    std::vector<std::pair<std::int32_t, double>> entries;
    value.as<Table>().forEach([&](Object key, Object weight) {
        if (key.type() != LUA_TSTRING || weight.type() != LUA_TNUMBER)
            throw std::runtime_error(
                "itmCreateRandomItem: \"desiredItemTypes\" must map item type names to weights");
        entries.emplace_back(itemTypeByName(key.as<std::string>()), weight.as<double>());
    });
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [type, weight] : entries) {
        def.itemTypes.push_back(type);
        def.itemTypeWeights.push_back(weight);
    }
}

}  // namespace

LuaItemWrapper::LuaItemWrapper(const Item& item, IntVector2 cell)
    : baseItemTypeId(item.descriptor.baseId), position(cell), fullName(item.identifiedName), tag(item.tag) {
    if (item.isContainer()) {
        const auto& services = itemServices();
        const std::string* name = services.containerName ? services.containerName(item.tag) : nullptr;
        visibleName = name ? *name : std::string();
    } else {
        visibleName = item.identified ? item.identifiedName : item.unidentifiedName;
    }
}

Item LuaItemWrapper::toItem() const { return Item(fullName, visibleName, checkedTag(tag)); }

void setScriptParty(ScriptParty* party) { installedParty().store(party, std::memory_order_release); }

ScriptParty* scriptParty() { return installedParty().load(std::memory_order_acquire); }

namespace {
class GameScriptParty : public ScriptParty {
public:
    std::uint32_t randomSeed() const override { return getParty().seed; }
    std::int32_t questData(std::int32_t key) const override { return getParty().flag(key); }
    void setQuestData(std::int32_t key, std::int32_t value) override { getParty().setFlag(key, value); }
    bool isItemKindKnown(const Item& item) const override { return getParty().isItemKindKnown(item); }
};
}  // namespace

ScriptParty& gameScriptParty() {
    static GameScriptParty party;
    return party;
}

LuaItemWrapper createRandomItemForScript(const Table* options) {
    ScriptParty* party = scriptParty();
    if (!party) throw std::runtime_error("itmCreateRandomItem: there is no party to make an item for");

    ItemGenerationDef def;
    def.canBeCursed = true;
    if (options) {
        def.forceUnique = optionFlag(*options, "forceUnique", false);
        def.canBeUnique = optionFlag(*options, "canBeUnique", false);
        def.canBeCursed = optionFlag(*options, "canBeCursed", true);
        def.maxGoodness = tableGetInt(*options, "maxGoodness");
        def.minGoodness = tableGetInt(*options, "minGoodness");
        readDesiredTypes(*options, def);
    }

    // The n-th item of a game comes from a generator seeded with n XOR the party's
    // seed, so it is the same item after loading a save.
    const std::int32_t count = party->questData(kScriptRandomItemCounterKey);
    party->setQuestData(kScriptRandomItemCounterKey,
                        static_cast<std::int32_t>(static_cast<std::uint32_t>(count) + 1u));
    Random random(static_cast<std::uint32_t>(count) ^ party->randomSeed());
    def.rng = &random;

    Item item = ItemGenerator().generate(def);
    if (!item.empty() && party->isItemKindKnown(item)) item.identified = true;
    return LuaItemWrapper(item, IntVector2(0, 0));
}

void registerItemTypes(lua_State* L) {
    Usertype<LuaItemWrapper>(L)
        .constructors<LuaItemWrapper()>()
        .field("baseItemTypeId", &LuaItemWrapper::baseItemTypeId)
        .field("position", &LuaItemWrapper::position)
        .field("fullName", &LuaItemWrapper::fullName)
        .field("visibleName", &LuaItemWrapper::visibleName)
        .field("tag", &LuaItemWrapper::tag);
}

void registerPartyBindings(lua_State* L) {
    setGlobal(L, "itmCreateRandomItem", [](std::optional<Table> options) {
        return createRandomItemForScript(options ? &*options : nullptr);
    });
}

void registerItemToolInterface(lua_State* L) {
    setGlobal(L, "itmtlGetItemNameWithColorCoding", [](const LuaItemWrapper& view) {
        Item item;
        item.setFromText(view.fullName, view.visibleName, checkedTag(view.tag));
        return item.nameWithColorCoding();
    });
}

void installPartyBindings() {
    setFamilyRegistrar(Family::ItemTypes, &registerItemTypes);
    setFamilyRegistrar(Family::Party, &registerPartyBindings);
    setInterfaceRegistrar(kItemNameColoringInterface, &registerItemToolInterface);
}

}  // namespace drav::lua
