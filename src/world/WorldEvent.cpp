/*
 * Keeps the running game's world-event queue in a lazily created static slot and posts events onto
 * it. Each post helper fills a default event of one kind, names its group by the current level,
 * slot and id, and pushes it through instance(). push applies the duplicate rules before
 * appending, and pop hands out the front event. install replaces the slot, so a new queue discards
 * every pending event.
 */
#include "world/WorldEvent.h"

#include <stdexcept>

#include "world/World.h"

namespace drav {

namespace {
// A function-local static exists from its first use, so instance() and install() can run before
// any other static is set up.
std::unique_ptr<WorldEventQueue>& queueSlot() {
    static std::unique_ptr<WorldEventQueue> queue;
    return queue;
}

// Stamps the level that is current when the event is posted, so resolveGroup drops the reference
// once that level has been replaced.
CreatureGroupRef groupOnCurrentLevel(std::int32_t slot, std::int32_t id) {
    return CreatureGroupRef{currentLevelId, slot, id};
}
}  // namespace

WorldEventQueue& WorldEventQueue::instance() {
    auto& slot = queueSlot();
    // The slot is null at start and after install(nullptr); either way a fresh empty queue is made
    // here.
    if (!slot) slot = std::make_unique<WorldEventQueue>();
    return *slot;
}

void WorldEventQueue::install(std::unique_ptr<WorldEventQueue> queue) { queueSlot() = std::move(queue); }

void WorldEventQueue::push(const WorldEvent& event) {
    for (const WorldEvent& queued : events_) {
        // Any queued conversation blocks a new one, whatever its group or flag.
        if (event.kind == kWorldEventConversation && queued.kind == kWorldEventConversation) return;
        // With a battle for group id 7 queued, a second battle for id 7 is dropped even if its
        // slot or arena flag differ.
        if (event.kind == kWorldEventBattle && queued.kind == kWorldEventBattle && queued.groupId == event.groupId)
            return;
    }
    events_.push_back(event);
}

WorldEvent WorldEventQueue::pop() {
    if (events_.empty()) throw std::logic_error("The world-event queue is empty.");
    // The front is moved out before pop_front destroys it.
    WorldEvent front = std::move(events_.front());
    events_.pop_front();
    return front;
}

bool WorldEventQueue::hasPending(std::int32_t kind) const {
    for (const WorldEvent& e : events_)
        if (e.kind == kind) return true;
    return false;
}

void postGroupBattleEvent(std::int32_t groupSlot, std::int32_t groupId, bool reserved, bool arena,
                          std::int32_t lighting) {
    WorldEvent e;
    e.kind = kWorldEventBattle;
    e.groupId = groupId;
    e.battle.reserved = reserved;
    e.battle.arena = arena;
    // The id is also stored in e.groupId, which is the field push compares for duplicate battles.
    e.battle.group = groupOnCurrentLevel(groupSlot, groupId);
    e.battle.lighting = lighting;
    WorldEventQueue::instance().push(e);
}

void postConversationEvent(std::int32_t groupSlot, std::int32_t groupId, std::int32_t flag) {
    WorldEvent e;
    e.kind = kWorldEventConversation;
    e.conversationGroup = groupOnCurrentLevel(groupSlot, groupId);
    e.conversationFlag = flag;
    WorldEventQueue::instance().push(e);
}

void postLevelChangeEvent(std::int32_t levelId, std::int32_t x, std::int32_t y) {
    WorldEvent e;
    e.kind = kWorldEventLevelChange;
    e.levelId = levelId;
    e.x = x;
    e.y = y;
    WorldEventQueue::instance().push(e);
}

void postEncounterEvent(std::int32_t groupSlot, std::int32_t groupId) {
    WorldEvent e;
    e.kind = kWorldEventEncounter;
    e.encounterGroup = groupOnCurrentLevel(groupSlot, groupId);
    WorldEventQueue::instance().push(e);
}

}  // namespace drav
