#pragma once
// Creature groups on the map: each game turn every group of the current level may
// wake, fall asleep, let the level script steer it, walk to a target, hunt or
// follow the party, start a battle or a conversation next to it, or wander. On the
// overland the party meets groups made up on the spot by the level script (random
// encounters); such a group lives outside the level's group slots, in one record
// that the encounter prompt and the battle find through resolveWorldGroup.
#include <cstdint>
#include <memory>

#include "core/Geometry.h"

namespace drav {

class CreatureGroup;
class Level;
struct CreatureGroupRef;
namespace lua {
class Table;
}

// The slot number world events use for the encounter group (one past the level's
// group slots).
inline constexpr std::int32_t kEncounterGroupSlot = 100;

// The slot number world events use for the arena's opponent group.
inline constexpr std::int32_t kArenaGroupSlot = 101;

// The one encounter group of the process, replaced by every generated encounter.
CreatureGroup& encounterGroup();
// The arena's opponent group of the current fight (null before the first), replaced
// by every arena fight; like the encounter group it has no slot on the level.
std::unique_ptr<CreatureGroup>& arenaGroup();
// The group an event names, on the current level (the encounter or arena group for
// their slots); null when it is gone, freed, or the event was posted on another level.
CreatureGroup* resolveWorldGroup(const CreatureGroupRef& ref);
// The slot the group has on the current level, kEncounterGroupSlot for the encounter
// group, kArenaGroupSlot for the arena's, or -1.
std::int32_t worldGroupSlot(const CreatureGroup& group);

// 0 when the party's cell is lit by day, else 1.
std::int32_t getPartyDarkness();

// One path step of the group toward the target (1024 nodes at most); false when no
// path was found. Groups that may pass doors open a closed door on the way instead
// of stepping.
bool moveGroupAlongPath(Level& level, CreatureGroup& group, IntVector2 target);
// The cost of a cell for that search.
float groupStepCost(const Level& level, const CreatureGroup& group, IntVector2 target, IntVector2 cell);
// A step toward the group's move-to target; on arrival the flag is cleared and the
// level script hears of it.
void moveGroupToTarget(Level& level, CreatureGroup& group);
// One wandering step in a random free direction.
void wanderGroup(Level& level, CreatureGroup& group);
// A random step to one of the neighbours the group may enter.
void randomGroupStep(Level& level, CreatureGroup& group);

// The encounter draw's threshold out of 150 for a block.
std::int32_t encounterThreshold(double probability, std::int32_t blockTag);
// Replaces the encounter group with one built from the level script's table, next
// to the party. Returns false (the group left empty) when the table names no member.
bool buildEncounterGroup(const lua::Table& table);

}  // namespace drav
