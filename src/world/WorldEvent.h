#pragma once
// Things that happen on the map but are handled by a screen: a battle, a
// conversation, a change of level, a level-up, the encounter prompt and the end of
// the game. The code that detects one posts an event on the world-event queue; the
// exploration screen takes one event from the front each world turn.
//
// Events do not hold pointers to creature groups. A group lives in a slot of the
// current level's group list, and that list changes under a waiting event: the group
// may die, its slot may be reused, or a level change queued before the event may
// replace the whole level. So an event names its group by the level, the slot and the
// group's id, and the consumer resolves that against the level it has at that moment
// (resolveGroup); anything that no longer matches is dropped.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace drav {

class Character;

// Which creature group an event is about.
struct CreatureGroupRef {
    std::int32_t levelId = -1;  // the level the group was on when the event was posted
    std::int32_t slot = -1;     // its index in that level's group list
    std::int32_t id = 0;        // the group's own id

    bool empty() const { return slot < 0; }
};

// The group a reference names in a level's group list: the element at the slot, when
// the list belongs to the same level and the element still carries the id; else null.
// Works with any indexable list whose elements (or pointed-to elements) have `id`.
template <class Groups>
auto resolveGroup(Groups& groups, std::int32_t currentLevel, const CreatureGroupRef& ref)
    -> decltype(&*std::addressof(groups[0])) {
    if (ref.empty() || ref.levelId != currentLevel) return nullptr;
    if (static_cast<std::size_t>(ref.slot) >= groups.size()) return nullptr;
    auto* group = std::addressof(groups[static_cast<std::size_t>(ref.slot)]);
    if (static_cast<std::uint32_t>(group->id) != static_cast<std::uint32_t>(ref.id)) return nullptr;
    return group;
}

// How a battle starts; handed to the battle start unchanged.
struct BattleStartParams {
    bool reserved = false;  // false from every poster
    bool arena = false;     // an arena fight
    CreatureGroupRef group;
    std::int32_t lighting = 1;  // 0 the party stands in daylight, else 1
};

enum WorldEventKind : std::int32_t {
    kWorldEventBattle = 0,
    kWorldEventConversation = 1,
    kWorldEventLevelChange = 2,
    kWorldEventLevelUp = 3,
    kWorldEventEncounter = 4,
    kWorldEventGameCleared = 5,
};

struct WorldEvent {
    std::int32_t kind = kWorldEventBattle;
    std::int32_t groupId = 0;  // battle: the id of the group to fight
    BattleStartParams battle;
    CreatureGroupRef conversationGroup;
    std::int32_t conversationFlag = 0;
    std::string message;  // level change: logged after arriving when not empty
    std::int32_t levelId = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    // Level-up: who levelled up. Party members live in the party's fixed slots, so the
    // pointer stays good while the party does (a new party clears the queue).
    Character* character = nullptr;
    CreatureGroupRef encounterGroup;
    bool findStairsUp = false;  // level change: arrive on the first "StairsUp" cell
};

// First in, first out, with two rules against duplicates: one pending battle per
// group and one pending conversation at a time.
class WorldEventQueue {
public:
    using Events = std::deque<WorldEvent>;

    // The queue of the running game, created when absent.
    static WorldEventQueue& instance();
    // Makes the queue the running one and deletes the previous one with its events
    // (null: the next instance() creates a fresh one).
    static void install(std::unique_ptr<WorldEventQueue> queue);

    // Appends the event unless a rule drops it: a conversation while another is
    // queued; a battle for a group id that already has a battle queued.
    void push(const WorldEvent& event);
    // The front event, removed. The queue must not be empty.
    WorldEvent pop();
    void clear() { events_.clear(); }

    bool empty() const { return events_.empty(); }
    std::size_t size() const { return events_.size(); }
    Events::const_iterator begin() const { return events_.begin(); }
    Events::const_iterator end() const { return events_.end(); }
    // Whether an event of the kind waits (enemy groups hold still while a level change
    // is pending).
    bool hasPending(std::int32_t kind) const;

private:
    Events events_;
};

// Posting helpers: each builds a default event, fills its kind's fields and pushes it.
// The group's level is the current level.
void postGroupBattleEvent(std::int32_t groupSlot, std::int32_t groupId, bool reserved, bool arena,
                          std::int32_t lighting);
void postConversationEvent(std::int32_t groupSlot, std::int32_t groupId, std::int32_t flag);
void postLevelChangeEvent(std::int32_t levelId, std::int32_t x, std::int32_t y);
void postEncounterEvent(std::int32_t groupSlot, std::int32_t groupId);

}  // namespace drav
