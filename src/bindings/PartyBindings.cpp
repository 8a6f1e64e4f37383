/*
 * Binds the party, its members and items to Lua. registerPartyBindings and registerItemTypes give
 * every script the pty... functions, itmCreateRandomItem and the Item and Damage usertypes. The
 * character, poison-resistance and item-tool interfaces are registered only when a script loads
 * them, and installPartyBindings puts all five registrars in place. Most functions reach the
 * running party through requireParty or partyMember, which raise a script error naming the
 * function. Random items instead go through the installed ScriptParty, whose quest data keeps the
 * count that seeds each draw. Items cross to Lua as LuaItemWrapper copies and come back through
 * toItem, which checks the tag.
 */
#include "bindings/PartyBindings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <atomic>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "battle/Damage.h"
#include "bindings/BindingSupport.h"
#include "bindings/ScriptServices.h"
#include "core/Crc32.h"
#include "core/MessageLog.h"
#include "core/Random.h"
#include "core/StringTable.h"
#include "core/Vocabulary.h"
#include "rpg/Character.h"
#include "rpg/Item.h"
#include "rpg/Party.h"
#include "rpg/ItemDatabase.h"
#include "rpg/ItemGenerator.h"
#include "rpg/SaveRecords.h"
#include "script/LuaUsertype.h"
#include "script/ScriptEnvironment.h"
#include "script/ScriptHost.h"
#include "script/ScriptIds.h"
#include "world/ConversationService.h"

namespace drav::lua {

namespace {

// Built on first use, so installing a party works even during another file's static
// initialisation. Release on store and acquire on load let a thread that reads the pointer see the
// party as it was when installed.
std::atomic<ScriptParty*>& installedParty() {
    static std::atomic<ScriptParty*> party{nullptr};
    return party;
}

// The tag is kept in 16 bits, so 40000 throws rather than wrapping to a negative tag.
std::int16_t checkedTag(std::int32_t tag) {
    if (tag < -32768 || tag > 32767)
        throw std::runtime_error("an item's tag must lie within -32768 to 32767, not " + std::to_string(tag));
    return static_cast<std::int16_t>(tag);
}

// An option read as a truth value: nil gives the default.
bool optionFlag(const Table& options, const char* key, bool absent) {
    // Nil falls back to `absent`; any other value is read by tableGetBool.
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
    // stable_sort keeps Lua's order only between names that give the same type number.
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
    // A container's shown name comes from the container service by its tag; with no service, or no
    // name for the tag, it is empty.
    if (item.isContainer()) {
        const auto& services = itemServices();
        const std::string* name = services.containerName ? services.containerName(item.tag) : nullptr;
        visibleName = name ? *name : std::string();
    } else {
        visibleName = item.identified ? item.identifiedName : item.unidentifiedName;
    }
}

// Only the two names and the tag travel back; baseItemTypeId and position are not read.
Item LuaItemWrapper::toItem() const { return Item(fullName, visibleName, checkedTag(tag)); }

void setScriptParty(ScriptParty* party) { installedParty().store(party, std::memory_order_release); }

ScriptParty* scriptParty() { return installedParty().load(std::memory_order_acquire); }

namespace {
class GameScriptParty : public ScriptParty {
public:
    // Each call goes to getParty() afresh, so the object answers for whichever party is current
    // rather than one captured when it was made.
    std::uint32_t randomSeed() const override { return getParty().seed; }
    std::int32_t questData(std::int32_t key) const override { return getParty().flag(key); }
    void setQuestData(std::int32_t key, std::int32_t value) override { getParty().setFlag(key, value); }
    // Counted apart from questData, which answers 0 both for an absent key and for one set to 0.
    bool hasQuestData(std::int32_t key) const override { return getParty().questData.count(key) != 0; }
    std::size_t questDataCount() const override { return getParty().questData.size(); }
    bool isItemKindKnown(const Item& item) const override { return getParty().isItemKindKnown(item); }
};
}  // namespace

void checkQuestDataRoom(const ScriptParty& party, std::int32_t key, const char* function) {
    // Setting a key already held never grows the record, so it is let through even when the record
    // is full.
    if (party.hasQuestData(key)) return;
    checkRoomForNewEntry(party.questDataCount(), kMaxSavedEntries, function, "the party's quest data holds", "entries",
                         "the new key " + std::to_string(key), kQuestDataKeptForTheGame);
}

ScriptParty& gameScriptParty() {
    static GameScriptParty party;
    return party;
}

LuaItemWrapper createRandomItemForScript(const Table* options) {
    ScriptParty* party = scriptParty();
    if (!party) throw std::runtime_error("itmCreateRandomItem: there is no party to make an item for");

    // Cursed items are allowed by default, whether or not options are given.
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
    checkQuestDataRoom(*party, kScriptRandomItemCounterKey, "itmCreateRandomItem");
    // The room check comes before the count is touched, so a full quest-data record refuses the
    // call with nothing changed. The count is read before it is raised: the first item of a game
    // uses n = 0 and leaves 1 stored.
    const std::int32_t count = party->questData(kScriptRandomItemCounterKey);
    // Raised as unsigned, so 2147483647 wraps to -2147483648 instead of overflowing a signed int;
    // the seed below takes the same bits back as unsigned.
    party->setQuestData(kScriptRandomItemCounterKey,
                        static_cast<std::int32_t>(static_cast<std::uint32_t>(count) + 1u));
    // The generator lives on this stack frame and def.rng points at it, so it is used only within
    // generate below.
    Random random(static_cast<std::uint32_t>(count) ^ party->randomSeed());
    def.rng = &random;

    Item item = ItemGenerator().generate(def);
    // An empty result stays unidentified. An item whose kind the party knows is marked identified,
    // so the view shows its full name.
    if (!item.empty() && party->isItemKindKnown(item)) item.identified = true;
    // Position (0, 0) is the view's value for no cell.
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

    // Makes a getter and setter pair bound to one damage kind, so each of the five names below
    // reads and writes its own amount of the Damage.
    const auto amount = [](DamageKind kind) {
        return std::make_pair([kind](const Damage& d) { return d[kind]; },
                              [kind](Damage& d, double value) { d[kind] = value; });
    };
    Usertype<Damage> damage(L);
    damage.constructors<Damage()>();
    for (const auto& [name, kind] : {std::pair{"shocking", DamageKind::Shock}, std::pair{"burning", DamageKind::Fire},
                                     std::pair{"impaling", DamageKind::Impaling},
                                     std::pair{"cutting", DamageKind::Cutting},
                                     std::pair{"bashing", DamageKind::Bashing}}) {
        auto [get, set] = amount(kind);
        damage.property(name, get, set);
    }
}

namespace {

// Effects that healing by a script takes away besides poison.
constexpr std::uint32_t kHealingClearsEffect = 0x8DC7E1D6u;
// Prompt of the choice of a member to bring back to life.
constexpr std::uint32_t kResurrectWhomText = 0x7A28A642u;
// Why a character died when a script's damage killed it.
constexpr std::int32_t kScriptDeathCause = 12;

// More than any quest of ours pays by far; a larger figure is a typo in the data.
constexpr std::int64_t kMostQuestExperience = 1000000;

bool isDead(const Character& c) { return c.deadOrAbsent != 0; }

void registerPartyState(lua_State* L) {
    setGlobal(L, "ptyGetMaxLevel", [] {
        PartyData& party = requireParty("ptyGetMaxLevel");
        // Starts at 1, so a party without members still answers 1; dead members count too.
        std::int32_t level = 1;
        for (int slot = 0; slot < party.membersEnd(); ++slot) level = std::max(level, party.member(slot).level);
        return level;
    });
    setGlobal(L, "ptyGetPlayerCharactersAlive", [] {
        PartyData& party = requireParty("ptyGetPlayerCharactersAlive");
        // Slot numbers, not names, of the members whose deadOrAbsent is 0.
        std::vector<std::int32_t> slots;
        for (int slot = 0; slot < party.membersEnd(); ++slot)
            if (!isDead(party.member(slot))) slots.push_back(slot);
        return slots;
    });
    // A quest's reward: every living member gains the amount (a level-up follows on the
    // next turn, as after a fight). Pack data is not trusted with a negative or absurd
    // amount.
    setGlobal(L, "ptyAddExperience", [](std::int64_t amount) {
        if (amount < 0 || amount > kMostQuestExperience)
            throw std::runtime_error("ptyAddExperience: the amount must be 0 to " + std::to_string(kMostQuestExperience) +
                                     ", not " + std::to_string(amount));
        PartyData& party = requireParty("ptyAddExperience");
        bool anyone = false;
        for (int slot = 0; slot < party.membersEnd(); ++slot) {
            Character& c = party.member(slot);
            // An amount of zero skips everyone, so anyone stays false and no message is posted.
            if (isDead(c) || amount == 0) continue;
            // Saturates instead of overflowing: with experience at INT64_MAX - 5 and an amount of
            // 10, the member ends at INT64_MAX.
            c.experience = c.experience > std::numeric_limits<std::int64_t>::max() - amount
                               ? std::numeric_limits<std::int64_t>::max()
                               : c.experience + amount;
            anyone = true;
        }
        // Each member gets the whole amount, unlike a fight's total that its blows share.
        // Queued with the level's own texts, so it follows the words of the deed.
        if (anyone)
            MessageLog::instance().add("Every member of the party gains " + std::to_string(amount) + " experience.", false,
                                       false);
    });
    setGlobal(L, "ptyGetMoney", [] { return requireParty("ptyGetMoney").money; });
    setGlobal(L, "ptySetMoney", [](std::int32_t money) { requireParty("ptySetMoney").money = money; });
    setGlobal(L, "ptyGetTimeStamp", [] { return requireParty("ptyGetTimeStamp").time; });
    // Whole hours since the time's start, wrapped to a day: a time of 90000 seconds is hour 25,
    // read as 1.
    setGlobal(L, "ptyGetHour", [] { return static_cast<std::int32_t>(requireParty("ptyGetHour").time / 3600u % 24u); });
    setGlobal(L, "ptyGetRandomSeed", [] { return requireParty("ptyGetRandomSeed").seed; });
    // A quest name the save could not keep (a text past its length, a new name past its
    // count) is refused: the game could never be saved again.
    setGlobal(L, "ptyAddQuest", [](const std::string& name) {
        std::set<std::string>& quests = requireParty("ptyAddQuest").members->questNames;
        // A name already held returns first, so repeating a quest is never refused, even when the
        // set or the name is at its limit.
        if (quests.count(name)) return;
        if (name.size() > kMaxSavedStringLength)
            refuseGrowth("ptyAddQuest", "the quest name is " + std::to_string(name.size()) + " bytes long, more than the " +
                                            std::to_string(kMaxSavedStringLength) + " a save can keep; it is not added");
        checkRoomForNewEntry(quests.size(), kMaxSavedEntries, "ptyAddQuest", "the party has", "quests", "the new quest");
        quests.insert(name);
    });
    // Removing a name that is not there does nothing.
    setGlobal(L, "ptyRemoveQuest", [](const std::string& name) { requireParty("ptyRemoveQuest").members->questNames.erase(name); });
}

void registerPartyHealth(lua_State* L) {
    setGlobal(L, "ptyReceiveHealing", [] {
        PartyData& party = requireParty("ptyReceiveHealing");
        for (int slot = 0; slot < party.membersEnd(); ++slot) {
            Character& c = party.member(slot);
            if (isDead(c)) continue;
            const std::int64_t maximum = c.maxHitPoints();
            // A member without hit points to have keeps its (empty) record.
            if (maximum > 0) {
                // Hit points live as a 16-bit fraction of the maximum. The fraction becomes
                // points, 10000 are added and capped at the maximum, and the result goes back into
                // a fraction. With a maximum of 50000 and a fraction of 0, current is 0, healed is
                // 10000 and the new fraction is 10000 * 65535 / 50000 = 13107. A maximum of 200
                // heals to 65535 from any fraction.
                const std::int64_t current =
                    c.hitPointFraction == 0 ? 0 : std::llround(c.hitPointFraction / 65535.0 * static_cast<double>(maximum));
                const std::int64_t healed = std::clamp<std::int64_t>(current + 10000, 0, maximum);
                c.hitPointFraction = static_cast<std::uint16_t>(healed * 65535 / maximum);
            }
            // Effects are cleared even for a member without hit points; only dead members are
            // skipped.
            c.removeEffect(kHealingClearsEffect);
            c.removeEffect(crc32("Poison"));
        }
    });
    setGlobal(L, "ptyResurrect", [](std::optional<Object>) {
        // Called only for its check that a party exists; the argument is ignored.
        requireParty("ptyResurrect");
        auto& ask = scriptScreenServices().askChooseMember;
        if (!ask) throw std::runtime_error("ptyResurrect: there is no screen to choose a member on");
        const char* prompt = getStringTable().get(kResurrectWhomText);
        // The cancelable member list offers only dead slots whose name is not the empty-slot name.
        ask(true, prompt ? prompt : "", [](unsigned slot) {
                return hasParty() && slot < kPartySlotCount && isDead(getParty().member(static_cast<int>(slot))) &&
                       getParty().member(static_cast<int>(slot)).name != kEmptySlotName;
            },
            [](bool chosen, unsigned slot) {
                // The answer comes later, from the screen, so the party and the member are checked
                // again before the member is brought back.
                if (!chosen || !hasParty() || slot >= kPartySlotCount) return;
                Character& c = getParty().member(static_cast<int>(slot));
                if (!isDead(c)) return;
                c.resurrect();
                MessageLog::instance().add(c.name + " is resurrected.", false, false);
            });
    });
    setGlobal(L, "ptyHasCharacterSpecialPower", [](lua_State* S, std::int32_t slot, const std::string& power) {
        const Character& c = partyMember(slot, "ptyHasCharacterSpecialPower");
        // An unknown name is reported, and the call goes on with whatever specialPowerByName gives
        // for it.
        if (!isSpecialPowerName(power))
            reportUnknownName(S, "ptyHasCharacterSpecialPower", "special power", power, "power 0 is asked for");
        return c.hasSpecialPower(specialPowerByName(power));
    });
    setGlobal(L, "ptyIsCharacterAffectedBy", [](std::int32_t slot, const std::string& effect) {
        return partyMember(slot, "ptyIsCharacterAffectedBy").effectStrength(crc32OfString(effect)) != 0;
    });
    setGlobal(L, "ptySetCharacterProperty", [](std::int32_t slot, std::uint32_t id, double value) {
        Character& c = partyMember(slot, "ptySetCharacterProperty");
        // The room check runs before the write, so a refused new property leaves the character as
        // it was.
        checkPropertyRoom(c, id, "ptySetCharacterProperty");
        c.setVariableDouble(id, value);
    });
    setGlobal(L, "ptyAttemptPoisonResist", [](std::int32_t slot, float chance) {
        return partyMember(slot, "ptyAttemptPoisonResist").resistsPoison(chance);
    });
    setGlobal(L, "ptyApplyDamage", [](std::int32_t slot, const Damage& damage) {
        // Damage from a script has no attacker.
        return partyMember(slot, "ptyApplyDamage").takeDamage(nullptr, damage);
    });
    setGlobal(L, "ptyCheckDeath", [](std::int32_t slot, std::optional<Object>) {
        Character& c = partyMember(slot, "ptyCheckDeath");
        // A member already dead is not killed again and answers false; otherwise the answer is
        // die's, with the script's cause of death.
        if (isDead(c)) return false;
        return c.die(kScriptDeathCause);
    });
}

void registerPartyItems(lua_State* L) {
    setGlobal(L, "ptyHasUniqueItem", [](std::uint32_t baseId) {
        // Only whether findItem found an item of that base id is returned.
        return requireParty("ptyHasUniqueItem").findItem(baseId) != nullptr;
    });
    setGlobal(L, "ptyConsumeUniqueItem", [](std::uint32_t baseId) {
        // Clears the one item findItem returns; nothing happens when none is found.
        if (Item* item = requireParty("ptyConsumeUniqueItem").findItem(baseId)) item->clear();
    });
    setGlobal(L, "ptyCountUniqueItems", [](std::uint32_t baseId) {
        PartyData& party = requireParty("ptyCountUniqueItems");
        std::int32_t count = 0;
        // Counts over every member's backpack, dead members included; each non-empty item of the
        // base id counts once.
        for (int slot = 0; slot < party.membersEnd(); ++slot)
            for (const Item& item : party.member(slot).inventory.backpack)
                if (!item.empty() && item.descriptor.baseId == baseId) ++count;
        return count;
    });
    setGlobal(L, "ptyAddToInventory", [](const std::string& fullName, const std::string& visibleName, std::int32_t tag) {
        LuaItemWrapper view;
        view.fullName = fullName;
        view.visibleName = visibleName;
        view.tag = tag;
        // toItem checks the tag first, so an out-of-range tag throws before anything is given.
        const Item item = view.toItem();
        giveItemToParty(item, "ptyAddToInventory");
        // The script gets back a view of the item it asked for, with no cell.
        return LuaItemWrapper(item, IntVector2(0, 0));
    });
    setGlobal(L, "ptyAddItemToInventory",
              [](const LuaItemWrapper& view) { giveItemToParty(view.toItem(), "ptyAddItemToInventory"); });
    setGlobal(L, "itmCreateRandomItem", [](std::optional<Table> options) {
        // An absent options table becomes a null pointer, which createRandomItemForScript reads as
        // no options.
        return createRandomItemForScript(options ? &*options : nullptr);
    });
    // A speaker's identification service: the member's backpack, asking for the
    // item to identify (the same as a conversation that ends in the service's code).
    // Play goes on where it was; the argument is not read.
    setGlobal(L, "shopIdentifyItems", [](std::optional<Object>) {
        PartyData& party = requireParty("shopIdentifyItems");
        openInventoryForService(party.member(serviceMemberSlot(party)), serviceListKindOf(kTalkIdentify));
    });
}

}  // namespace

int serviceMemberSlot(const PartyData& party) {
    const int active = party.members->activeMember;
    // An out-of-range active slot is never indexed. With every member dead, slot 0 is served
    // anyway.
    if (active >= 0 && active < kPartySlotCount && !isDead(party.member(active))) return active;
    for (int slot = 0; slot < party.membersEnd(); ++slot)
        if (!isDead(party.member(slot))) return slot;
    return 0;
}

void giveItemToParty(const Item& item, const char* function) {
    PartyData& party = requireParty(function);
    const int active = party.members->activeMember;
    // A living active member takes the item through addItem.
    if (active >= 0 && active < kPartySlotCount && !isDead(party.member(active))) {
        // An empty item needs no room, so it goes on unchecked.
        if (!item.empty()) checkBackpackRoom(party.member(active), function);
        party.member(active).addItem(item);
        return;
    }
    // Otherwise the item goes straight into the backpack of the member serviceMemberSlot picks,
    // and the encumbrance is recomputed after it.
    const int receiver = serviceMemberSlot(party);
    Character& c = party.member(receiver);
    if (!item.empty()) checkBackpackRoom(c, function);
    c.inventory.addToBackpack(item);
    c.updateEncumbrance();
}

void registerPartyBindings(lua_State* L) {
    // All three groups are registered together in every script host.
    registerPartyState(L);
    registerPartyHealth(L);
    registerPartyItems(L);
}

void registerPartyCharacterInterface(lua_State* L) {
    setGlobal(L, "ptyGetCharacterName", [](std::int32_t slot) { return partyMember(slot, "ptyGetCharacterName").name; });
    setGlobal(L, "ptyGetCharacterEffect", [](std::int32_t slot, std::uint32_t id) {
        return static_cast<std::int32_t>(partyMember(slot, "ptyGetCharacterEffect").effectStrength(id));
    });
    setGlobal(L, "ptySetCharacterEffect", [](std::int32_t slot, std::uint32_t id, std::int32_t strength, std::int32_t seconds) {
        Character& c = partyMember(slot, "ptySetCharacterEffect");
        checkEffectRoom(c, id, "ptySetCharacterEffect");
        // Strength is clamped to 16 bits: 40000 is stored as 32767 and -40000 as -32768.
        c.addEffect(id, static_cast<std::int16_t>(std::clamp<std::int32_t>(strength, -32768, 32767)), seconds);
    });
    setGlobal(L, "ptyGetCharacterSkill", [](lua_State* S, std::int32_t slot, const std::string& skill) {
        const Character& c = partyMember(slot, "ptyGetCharacterSkill");
        // An unknown skill name is reported, and the call goes on with whatever skillByName gives.
        if (!isSkillName(skill)) reportUnknownName(S, "ptyGetCharacterSkill", "skill", skill, "it counts as skill 21");
        return static_cast<double>(c.skillValue(skillByName(skill)));
    });
    setGlobal(L, "ptyGetCharacterAttribute", [](std::int32_t slot, std::int32_t index) {
        // Indices run 0 to kAttributeCount - 1; any other throws before the member is looked up.
        if (index < 0 || index >= kAttributeCount)
            throw std::runtime_error("ptyGetCharacterAttribute: " + std::to_string(index) +
                                     " is not an attribute (0 to " + std::to_string(kAttributeCount - 1) + ")");
        return partyMember(slot, "ptyGetCharacterAttribute").attribute(index);
    });
}

void registerPoisonResistanceInterface(lua_State* L) {
    // A character table names a party member when "isPC" is true; anyone else cannot
    // be rolled for here and does not resist.
    setGlobal(L, "cetAttemptPoisonResistance", [](const Table& who, float chance) {
        // Only a party member is rolled for; its slot is read from "index".
        if (!tableGetBool(who, "isPC")) return false;
        return partyMember(tableGetInt(who, "index"), "cetAttemptPoisonResistance").resistsPoison(chance);
    });
}

void registerItemToolInterface(lua_State* L) {
    setGlobal(L, "itmtlGetItemNameWithColorCoding", [](const LuaItemWrapper& view) {
        Item item;
        // The tag is range-checked before the item is built; only the two names and the tag are
        // read.
        item.setFromText(view.fullName, view.visibleName, checkedTag(view.tag));
        return item.nameWithColorCoding();
    });
}

void installPartyBindings() {
    // Families are registered in every host; the three interfaces only when a script loads them by
    // name.
    setFamilyRegistrar(Family::ItemTypes, &registerItemTypes);
    setFamilyRegistrar(Family::Party, &registerPartyBindings);
    setInterfaceRegistrar(kPartyCharacterInterface, &registerPartyCharacterInterface);
    setInterfaceRegistrar(kPoisonResistanceInterface, &registerPoisonResistanceInterface);
    setInterfaceRegistrar(kItemNameColoringInterface, &registerItemToolInterface);
}

}  // namespace drav::lua
