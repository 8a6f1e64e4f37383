/*
 * Helps the script bindings find what they work on and report what goes wrong. A script
 * environment is tied to a level through the globals table "environments", and that ties failures
 * and the active level to a script. Lookups of the level, the party and its members throw
 * std::runtime_error naming the calling function. Growth of saved properties, effects and backpack
 * items is refused once scripts have filled their share, and a file-wide counter stops scripts
 * that pile up requests waiting for the game. A DeferredScriptCall remembers the script that made
 * it, and Restore makes that script active for the call and puts the previous one back.
 */
#include "bindings/BindingSupport.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>
#include <stdexcept>

#include "bindings/ScriptServices.h"
#include "core/Crc32.h"
#include "core/MessageLog.h"
#include "core/TextUtil.h"
#include "core/Vocabulary.h"
#include "rpg/Character.h"
#include "rpg/Inventory.h"
#include "rpg/Party.h"
#include "rpg/SaveRecords.h"
#include "script/ScriptEnvironment.h"
#include "spells/SpellDatabase.h"
#include "world/Level.h"
#include "world/World.h"

namespace drav::lua {

namespace {

// The level pointer stored in environment `number`, when that environment exists and
// holds a level that still exists.
Level* levelOfEnvironment(lua_State* L, lua_Integer number) {
    // Numbers of 0 or below name no environment, so the stack is not touched.
    if (number <= 0) return nullptr;
    // The early returns below leave their pushed values on the stack for this guard.
    detail::StackGuard guard(L);
    detail::ensureStack(L, 4);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushliteral(L, "environments");
    // The path is globals.environments[number]._LevelPointer, read with raw gets so no metamethod
    // runs; any step of the wrong type gives null.
    if (lua_rawget(L, -2) != LUA_TTABLE) return nullptr;
    if (lua_rawgeti(L, -1, number) != LUA_TTABLE) return nullptr;
    lua_pushliteral(L, "_LevelPointer");
    if (lua_rawget(L, -2) != LUA_TLIGHTUSERDATA) return nullptr;
    auto* level = static_cast<Level*>(lua_touserdata(L, -1));
    // The stored pointer can outlive its level, so it is handed out only while Level::exists still
    // knows it.
    return Level::exists(level) ? level : nullptr;
}

void writeActiveScript(lua_State* L, lua_Integer number) { State::from(L).setActiveScript(L, number); }

}  // namespace

ScriptScreenServices& scriptScreenServices() {
    static ScriptScreenServices services;
    return services;
}

lua_Integer activeScriptNumber(lua_State* L) { return State::from(L).activeScript(L); }

std::string scriptName(lua_State* L, lua_Integer number) {
    if (Level* level = levelOfEnvironment(L, number); level && level->script)
        return level->script->path();
    // Used when the environment has no level or its level has no script, for example "script 7".
    return "script " + std::to_string(number);
}

Level* activeLevel(lua_State* L) {
    // The environment's own level comes first; otherwise the world's current level, which may
    // itself be null.
    if (Level* own = levelOfEnvironment(L, activeScriptNumber(L))) return own;
    return hasWorld() ? getWorld().level.get() : nullptr;
}

Level& requireActiveLevel(lua_State* L, const char* function) {
    if (Level* level = activeLevel(L)) return *level;
    throw std::runtime_error(std::string(function) + ": there is no level to work on");
}

Level& requireWorldLevel(const char* function) {
    if (hasWorld())
        if (Level* level = getWorld().level.get()) return *level;
    throw std::runtime_error(std::string(function) + ": the party is on no level");
}

PartyData& requireParty(const char* function) {
    if (!hasParty()) throw std::runtime_error(std::string(function) + ": there is no party");
    return getParty();
}

Character& partyMember(std::int32_t slot, const char* function) {
    // The slot is checked before the party, so slot 8 is reported as "8 is not a party slot (0 to
    // 7)" even when there is no party.
    if (slot < 0 || slot >= kPartySlotCount)
        throw std::runtime_error(std::string(function) + ": " + std::to_string(slot) +
                                 " is not a party slot (0 to 7)");
    return requireParty(function).member(slot);
}

void reportScriptFailure(const std::string& script, std::string_view error) {
    const std::string message = cutForReading(error);  // from the view: only the cut is copied
    std::fprintf(stderr, "Script %s failed: %s\n", script.c_str(), message.c_str());
    // The whole cut message goes to stderr, but only its first line goes to the log: "bad\nstack"
    // is logged as "bad".
    const std::string firstLine = message.substr(0, message.find('\n'));
    MessageLog::instance().add("(Script " + script + " failed: " + firstLine + ")", false, false);
}

namespace {
std::size_t gWaitingRequests = 0;  // main thread only, as the screens that hold them
}  // namespace

// Every copy of one WaitingRequest shares a single Counted, so the count drops only when the last
// copy goes.
WaitingRequest::Counted::Counted() { ++gWaitingRequests; }
WaitingRequest::Counted::~Counted() { --gWaitingRequests; }
WaitingRequest::WaitingRequest() : counted_(std::make_shared<const Counted>()) {}
std::size_t WaitingRequest::count() { return gWaitingRequests; }

void stopAsRunaway(lua_State* L, const std::string& what) {
    const std::string where = scriptLocation(L);
    throw std::runtime_error(what + "; the script was stopped as a runaway in " +
                             (where.empty() ? std::string("a script") : where));
}

void checkWaitingRequests(lua_State* L, const char* function, std::size_t waiting) {
    // Refuses once the count reaches the limit, so at most kMaxWaitingRequests requests are ever
    // let wait.
    if (waiting < kMaxWaitingRequests) return;
    stopAsRunaway(L, std::string(function) + ": " + std::to_string(waiting) +
                         " requests already wait for the game (at most " + std::to_string(kMaxWaitingRequests) + ")");
}

void refuseGrowth(const char* function, const std::string& why) { throw CallError(std::string(function) + ": " + why); }

void checkRoomForNewEntry(std::size_t count, std::size_t most, const char* function, const std::string& holder,
                          const char* entries, const std::string& entry, std::size_t keptForTheGame) {
    // The min keeps the subtraction from wrapping. With most 100 and 10 kept, bound is 90 and a
    // 91st entry is refused at count 90. With 200 kept, bound is 0 and every new entry is refused.
    const std::size_t bound = most - std::min(keptForTheGame, most);
    if (count < bound) return;
    // Worded to hold also for a record that is already past what scripts may fill
    // (the game's own entries, or a file made so).
    const std::string why = keptForTheGame == 0
                                ? ", the most a save can keep; "
                                : ", and scripts may fill only " + std::to_string(bound) + " of the " +
                                      std::to_string(most) + " a save can keep: the rest is left for the game's own; ";
    refuseGrowth(function, holder + " " + std::to_string(count) + " " + entries + why + entry + " is not added");
}

void checkPropertyRoom(const Character& member, std::uint32_t property, const char* function,
                       const std::string& entry) {
    // Setting a property the member already has adds no entry, so it needs no room.
    if (member.properties.count(property)) return;
    checkRoomForNewEntry(member.properties.size(), kMaxSavedEntries, function, member.name + " has", "properties",
                         entry.empty() ? "the new property " + std::to_string(property) : entry,
                         kPropertiesKeptForTheGame);
}

void checkEffectRoom(const Character& member, std::uint32_t effect, const char* function) {
    if (member.effects.count(effect)) return;
    checkRoomForNewEntry(member.effects.size(), kMaxSavedEntries, function, member.name + " has", "effects",
                         "the new effect " + std::to_string(effect), kEffectsKeptForTheGame);
}

std::size_t savedBackpackItems(const Inventory& inventory) {
    return static_cast<std::size_t>(
        std::count_if(inventory.backpack.begin(), inventory.backpack.end(), [](const Item& item) { return !item.empty(); }));
}

void checkBackpackRoom(const Character& member, const char* function) {
    constexpr auto most = static_cast<std::size_t>(kMaxSavedBackpackItems);
    // Fewer entries than a script may fill hold fewer items: no need to count them.
    if (member.inventory.backpack.size() < most - kBackpackItemsKeptForTheGame) return;
    checkRoomForNewEntry(savedBackpackItems(member.inventory), most, function,
                         "the backpack of " + member.name + " holds", "items", "the new item",
                         kBackpackItemsKeptForTheGame);
}

namespace {
bool inTable(std::span<const VocabEntry> table, const std::string& name) {
    for (const VocabEntry& e : table)
        if (e.name == name) return true;
    return false;
}
}  // namespace

bool isSkillName(const std::string& name) { return inTable(skillTable(), name); }
bool isSpecialPowerName(const std::string& name) { return inTable(specialPowerTable(), name); }
// Spells are looked up by the CRC-32 of the name, started from 0.
bool isSpellName(const std::string& name) { return SpellDatabase::instance().contains(crc32Update(0, name)); }

void reportUnknownName(lua_State* L, const char* function, const char* kind, const std::string& name,
                       const std::string& consequence) {
    const std::string where = scriptLocation(L);
    // A fighter's script asks every turn: one report for each place is enough.
    static std::mutex mutex;
    static std::set<std::string> reported;
    {
        std::lock_guard lock(mutex);
        // A report is made once for each place, function and name. After more than 1000 keys
        // nothing more is reported, so the set stops growing.
        if (reported.size() > 1000 || !reported.insert(where + '\n' + function + '\n' + name).second) return;
    }
    const std::string text = std::string(function) + ": no " + kind + " is named '" + name + "'; " + consequence;
    std::fprintf(stderr, "Script error in %s: %s\n", where.empty() ? "a script" : where.c_str(), text.c_str());
    MessageLog::instance().add("(Script error in " + (where.empty() ? std::string("a script") : where) + ": " + text +
                                   ")",
                               false, false);
}

DeferredScriptCall::DeferredScriptCall(lua_State* L, Function function)
    : function_(std::move(function)), number_(activeScriptNumber(L)), script_(scriptName(L, number_)) {}

DeferredScriptCall::Restore::Restore(const DeferredScriptCall& call) {
    // A function whose host has closed fails in the call itself.
    if (!call.function_.alive()) return;
    lua_State* L = call.function_.state();
    previous_ = activeScriptNumber(L);
    writeActiveScript(L, call.number_);
    L_ = L;
}

DeferredScriptCall::Restore::~Restore() {
    if (!L_) return;
    // A destructor must not throw, so a failure to restore is only printed.
    try {
        writeActiveScript(L_, previous_);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
}

}  // namespace drav::lua
