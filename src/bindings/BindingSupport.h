#pragma once
// What the binding families share: the level, party and members a script call works
// on, and script functions kept for a later call (the answer to a question).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "script/LuaValue.h"

namespace drav {
class Level;
class PartyData;
class Character;
class Inventory;
}  // namespace drav

namespace drav::lua {

// The level a call works on: the calling level script's own level (the level stored
// in its environment), else the world's current level; null when there is neither.
Level* activeLevel(lua_State* L);
// The same, or std::runtime_error naming the function when there is no level.
Level& requireActiveLevel(lua_State* L, const char* function);
// The world's current level, or std::runtime_error naming the function.
Level& requireWorldLevel(const char* function);
// The running game's party, or std::runtime_error naming the function.
PartyData& requireParty(const char* function);
// The party member in a slot 0 to 7; std::runtime_error for another slot.
Character& partyMember(std::int32_t slot, const char* function);

// The number of the script environment running now (0 outside every script).
lua_Integer activeScriptNumber(lua_State* L);
// A name for the script of an environment: its file for a level script, else its
// number.
std::string scriptName(lua_State* L, lua_Integer number);

// Reports a script that failed in a call the game made later (an answer to a
// question): the message on standard error (cut to a readable length), its first line
// in the message log.
// The game goes on.
void reportScriptFailure(const std::string& script, std::string_view message);

// Reports a name a script passed that names nothing of its kind (a misspelt spell,
// skill or power), with the script and line that passed it: the whole text on standard
// error and a line in the message log, once for each place and name. The calling
// binding then answers with its fallback and the script goes on. consequence says what
// the call does instead ("it counts as skill 21").
void reportUnknownName(lua_State* L, const char* function, const char* kind, const std::string& name,
                       const std::string& consequence);

// Refuses a call that would grow a record the game saves (the party, a member, a
// level, the world) past what the record's reader takes back: a game grown so could
// never be saved again, and the player cannot undo what a script did. The script
// error says the function and why, after the script's file and line (a CallError);
// the caller has changed nothing yet.
[[noreturn]] void refuseGrowth(const char* function, const std::string& why);
// The same for a new entry of a map or set that holds `count` entries, once it holds
// `most` (the limit of its reader): "<function>: <holder> <count> <entries>, the most
// a save can keep; <entry> is not added". An entry already there is not growth: the
// caller asks only for new ones.
// With `keptForTheGame`, a script's entries stop that many short of `most`, and the
// error says so: "<function>: <holder> <count> <entries>, and scripts may fill only
// <most - kept> of the <most> a save can keep: the rest is left for the game's own;
// <entry> is not added".
void checkRoomForNewEntry(std::size_t count, std::size_t most, const char* function, const std::string& holder,
                          const char* entries, const std::string& entry, std::size_t keptForTheGame = 0);

// Room that a script's growth leaves below a saved limit for the entries the game
// itself adds to the same record later, unasked and unchecked: a script may fill a
// record up to its bound (its refusals caught by pcall), and the game's own next
// entry (a step's facing flag, the marks of a blow, a pick-up) would otherwise go past
// what a save keeps and every later save would be refused. Each is what the game
// itself can add to the record, rounded up.
//
// The party's quest data: the game keeps six keys of its own there (the facing flag,
// the hunt counter, the story's day counter, the days with hirelings, the climate,
// whose key is also the new game's cleared flag, and the repairer's slot), and an
// arena counts a win under the key its script named only once the fight is over.
inline constexpr std::size_t kQuestDataKeptForTheGame = 16;
// A member's properties: the game sets 42 distinct ids of its own on a member (the
// marks of a blow, the upkeep's accumulators, age and starvation, the battle's turn,
// height, swing and hit marks, the marks spells leave, the last spell, a mercenary's
// wage and payday, the arena's mark, ...). Pick-pocketing's tallies are not among
// them: it makes a key for each level, target, skill and time, unbounded, so no
// reserve could hold them.
inline constexpr std::size_t kPropertiesKeptForTheGame = 64;
// A member's effects: each of the spell table's 140 records may leave its effect, and
// the code adds some forty more by their own ids (potions, foods, blows, poison,
// disease, powers); equipment grants spells again. Every one is bounded, so this
// covers all of them at once.
inline constexpr std::size_t kEffectsKeptForTheGame = 256;
// A member's backpack: the game adds items without end (every pick-up adds one), so
// no reserve covers them all; this one is room for a good many steps of play: a
// pick-up or a purchase adds one, taking off all equipment ten, unloading the quiver
// three, a food spell one for each level. Past it the player can still drop items and
// save again, which is not so for quest data, properties or effects.
inline constexpr std::size_t kBackpackItemsKeptForTheGame = 100;

// The same for a new property or effect id of the member, once it holds all a script
// may add (`entry` names the property in the error, "the new property <id>" when
// empty).
void checkPropertyRoom(const Character& member, std::uint32_t property, const char* function,
                       const std::string& entry = {});
void checkEffectRoom(const Character& member, std::uint32_t effect, const char* function);
// The items a backpack's record holds: its empty entries are not saved.
std::size_t savedBackpackItems(const Inventory& inventory);
// Refuses one more item for the member's backpack once it holds all a script may
// put there.
void checkBackpackRoom(const Character& member, const char* function);

// The checks behind it: whether a name is in the skill, special power or spell table.
bool isSkillName(const std::string& name);
bool isSpecialPowerName(const std::string& name);
bool isSpellName(const std::string& name);

// The most requests that scripts may leave waiting for the game: world events (battles,
// conversations, level changes, the end of the game), and screens and questions that
// wait for the player. No real script comes near it; a script in a loop that asks
// again and again would otherwise leave the game minutes of work, or thousands of
// screens, after its call returned within its time.
inline constexpr std::size_t kMaxWaitingRequests = 2000;

// Stops the calling script as a runaway: an error saying what it did too often (`what`,
// which starts with the function's name), then the script and its line.
[[noreturn]] void stopAsRunaway(lua_State* L, const std::string& what);

// Stops the calling script as a runaway, with an error naming the function, the
// script and its line, when `waiting` requests of the kind the function adds wait
// already. Nothing is added then, so what waits never passes the bound.
void checkWaitingRequests(lua_State* L, const char* function, std::size_t waiting);

// A script's request held by a screen until the player answers (a question, an item
// choice): the callback handed to the screen carries one, copies share it, and it
// counts as waiting until the last copy is gone.
class WaitingRequest {
public:
    WaitingRequest();
    // How many requests wait now.
    static std::size_t count();

private:
    struct Counted {
        Counted();
        ~Counted();
        Counted(const Counted&) = delete;
        Counted& operator=(const Counted&) = delete;
    };
    std::shared_ptr<const Counted> counted_;
};

// A script function kept until the game calls it back. The call runs as the script
// that handed the function over (bindings it calls find that script's level); a
// failure is reported and answers nothing.
class DeferredScriptCall {
public:
    DeferredScriptCall(lua_State* L, Function function);

    template <class... A>
    std::optional<Object> operator()(A&&... args) const {
        Restore restore(*this);
        try {
            return function_.call<Object>(std::forward<A>(args)...);
        } catch (const std::exception& e) {
            reportScriptFailure(script_, e.what());
            return std::nullopt;
        }
    }

private:
    // Sets _ACTIVE_SCRIPT for the call and gives the old value back afterwards.
    class Restore {
    public:
        explicit Restore(const DeferredScriptCall& call);
        ~Restore();
        Restore(const Restore&) = delete;
        Restore& operator=(const Restore&) = delete;

    private:
        lua_State* L_ = nullptr;
        lua_Integer previous_ = 0;
    };

    Function function_;
    lua_Integer number_ = 0;
    std::string script_;
};

}  // namespace drav::lua
