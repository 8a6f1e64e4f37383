/*
 * Moves the current level's creature groups one turn at a time and builds the random-encounter
 * group. On each tick, tickEnemyGroups visits every used group in turn. A group wakes or falls
 * asleep by the game hour, becomes aware when in view, and may hand its turn to the level script's
 * enemyGroupTick. Otherwise it walks to its move-to target, paths toward the party, or wanders,
 * and it posts battle or conversation events when it stands next to the party. randomEncounter
 * draws against the threshold of the party's block and, on a hit, asks the script for a table that
 * buildEncounterGroup turns into the single encounter group. Groups outside the level's slots are
 * addressed by fixed slot numbers, so events can find them again later.
 */
#include "world/EnemyGroups.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/PathFinder.h"
#include "rpg/CreatureType.h"
#include "rpg/Party.h"
#include "script/ScriptEnvironment.h"
#include "world/BlockDefinitions.h"
#include "world/Level.h"
#include "world/LevelInfos.h"
#include "world/PartyStep.h"
#include "world/World.h"
#include "world/WorldEvent.h"
#include "world/WorldIds.h"

namespace drav {

namespace {

// The eight neighbours in the order the group rules walk them: north first, then
// clockwise.
constexpr IntVector2 kNeighbours[8] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

// Random picks of an encounter draw creature types below this.
constexpr std::int32_t kEncounterTypeRange = 525;
// A random pick gives up after this many draws and takes the first type that may be
// met (a table where every type is barred has none: the pick is dropped).
constexpr int kEncounterTypeDraws = 10000;

// A type a random pick may choose: one the creature file describes (a name and a
// template, so the prompt can name it and the battle can draw it) that is not barred
// from encounters. Type 0 marks a free group slot and is never met. The numbers the
// file leaves out keep empty records; met, they gave "a group of ." and invisible,
// nameless foes.
bool mayBeMetAtRandom(std::int32_t type) {
    // isCreatureType is checked before creatureTypes is indexed, so random picks from 0 to 524
    // never read past the table.
    if (type <= 0 || !isCreatureType(type)) return false;
    const CreatureType& t = creatureTypes[std::size_t(type)];
    return t.cannotEncounter == 0 && t.name[0] != '\0' && t.entityId != 0;
}

std::int64_t squaredDistanceToParty(const CreatureGroup& g) {
    // Both differences are widened to 64 bits before squaring; e.g. a group at (3,4) with the
    // party at (0,0) gives 25.
    const std::int64_t dx = std::int64_t(g.x) - partyCell.x;
    const std::int64_t dy = std::int64_t(g.y) - partyCell.y;
    return dx * dx + dy * dy;
}

const CreatureType* typeOf(std::int32_t type) {
    return isCreatureType(type) ? &creatureTypes[std::size_t(type)] : nullptr;
}

bool hasConversation(const CreatureGroup& g) {
    const CreatureType* t = typeOf(g.representativeType);
    return t && !t->conversation.empty();
}

const LevelInfo* currentInfo() {
    // With a negative current level id there is no level info to look up.
    if (currentLevelId < 0) return nullptr;
    return getLevelInfos().find(std::uint32_t(currentLevelId));
}

bool scriptHas(const Level& level, const char* hook) { return level.script && level.script->hasFunction(hook); }

// Level scripts are data: a hook that fails is reported with the script's name and
// the turn goes on as if the hook had not been there.
template <class R, class... A>
R callHook(Level& level, const char* hook, R fallback, A&&... args) {
    try {
        // if constexpr picks the call form at compile time: void hooks are called for their
        // effect, and the others return the script's value as R.
        if constexpr (std::is_void_v<R>) level.script->call(hook, std::forward<A>(args)...);
        else return level.script->call<R>(hook, std::forward<A>(args)...);
    } catch (const std::exception& e) {
        std::cerr << "Level script " << level.scriptName << ": " << hook << " failed: " << e.what() << '\n';
    }
    // For non-void R this is reached only after an exception, and the fallback becomes the hook's
    // result.
    if constexpr (!std::is_void_v<R>) return fallback;
}

void moveGroup(CreatureGroup& g, IntVector2 cell) {
    g.x = cell.x;
    g.y = cell.y;
}

// Whether a group may take a step onto the cell: it may enter it, and the party is
// not standing there.
bool mayStepOnto(const Level& level, const CreatureGroup& g, IntVector2 cell) {
    // The party's cell is excluded even when the level would let the group enter it, so random and
    // wandering steps never land on the party.
    return !(cell == partyCell) && level.canGroupEnter(g, cell);
}

// Cells that particular townspeople never step onto on their own, so that they stay
// inside their houses. The sample world has no such townspeople yet.
struct GuardCell {
    IntVector2 cell;
    std::int32_t creatureType;
};
constexpr GuardCell kGuardCells[] = {{{-1, -1}, -1}};

bool isGuardCell(std::int32_t type, IntVector2 cell) {
    for (const GuardCell& g : kGuardCells)
        if (g.creatureType == type && g.cell == cell) return true;
    // Besides the table, two creature types have fixed cell rules of their own: one applies on any
    // level, the other on a single level.
    if (type == 388 && cell.y > 14) return true;
    if (type == 99 && currentLevelId == 64 && cell.y == 11 && (cell.x == 30 || cell.x == 31)) return true;
    return false;
}

void postBattle(const Level& level, const CreatureGroup& g) {
    const std::int32_t slot = worldGroupSlot(g);
    (void)level;
    // A group with no slot posts nothing; the battle event carries the party's darkness at the
    // moment it is posted.
    if (slot >= 0) postGroupBattleEvent(slot, std::int32_t(g.id), false, false, getPartyDarkness());
}

void postConversation(const CreatureGroup& g) {
    const std::int32_t slot = worldGroupSlot(g);
    if (slot >= 0) postConversationEvent(slot, std::int32_t(g.id), 1);
}

}  // namespace

CreatureGroup& encounterGroup() {
    static CreatureGroup group;
    return group;
}

std::unique_ptr<CreatureGroup>& arenaGroup() {
    // Stays null until an arena fight installs a group.
    static std::unique_ptr<CreatureGroup> group;
    return group;
}

std::int32_t worldGroupSlot(const CreatureGroup& group) {
    // Matching is by address: the encounter and arena records are checked before the level's
    // slots, so they get their fixed slot numbers.
    if (&group == &encounterGroup()) return kEncounterGroupSlot;
    if (&group == arenaGroup().get()) return kArenaGroupSlot;
    if (!hasWorld() || !getWorld().level) return -1;
    const auto& groups = getWorld().level->data.groups;
    // A linear search by address, so only the group object stored in the level's vector matches,
    // not a copy of it.
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (&groups[i] == &group) return std::int32_t(i);
    return -1;
}

CreatureGroup* resolveWorldGroup(const CreatureGroupRef& ref) {
    // A reference posted on another level never resolves, even when a slot with that number exists
    // here.
    if (ref.empty() || ref.levelId != currentLevelId || !hasWorld() || !getWorld().level) return nullptr;
    CreatureGroup* g = nullptr;
    if (ref.slot == kEncounterGroupSlot) {
        g = &encounterGroup();
        // The id check rejects an event whose encounter has since been replaced in the single
        // record.
        if (std::int32_t(g->id) != ref.id) return nullptr;
    } else if (ref.slot == kArenaGroupSlot) {
        // The opponent's group names no representative type; its one member is what
        // makes it a group to fight.
        g = arenaGroup().get();
        return g && std::int32_t(g->id) == ref.id && g->memberCount > 0 ? g : nullptr;
    } else {
        g = resolveGroup(getWorld().level->data.groups, currentLevelId, ref);
    }
    return g && g->used() ? g : nullptr;
}

std::int32_t getPartyDarkness() { return isPartyInDaylight() ? 0 : 1; }

float groupStepCost(const Level& level, const CreatureGroup& g, IntVector2 target, IntVector2 cell) {
    // A wandering group gets the float maximum for the party's cell. The target cell costs 1 even
    // when the level would bar entry, so a search toward the party can still end on its cell.
    if (g.hostility == kGroupWandering && cell == partyCell) return std::numeric_limits<float>::max();
    if (cell == target) return 1.0f;
    if (!level.contains(cell)) return PathFinder::kImpassable;
    // Closed doors cost the same as open ground so that paths run through them; moveGroupAlongPath
    // then deals with the door.
    if (getBlockDefinitions().at(level.blockAt(cell)).tag == kTagClosedDoor) return 1.0f;
    if (level.canGroupEnter(g, cell)) return 1.0f;
    return PathFinder::kImpassable;
}

bool moveGroupAlongPath(Level& level, CreatureGroup& g, IntVector2 target) {
    PathFinder finder([&](const IntVector2& c) { return groupStepCost(level, g, target, c); });
    PathFinder::Path path;
    // The search is capped at 1024 nodes; an empty path also counts as no step, and the caller
    // falls back to its own random move.
    if (!finder.findPath(g.cell(), target, path, 1024) || path.cells.empty()) return false;
    // The step taken is the cell at the back of path.cells.
    const IntVector2 next = path.cells.back();
    const std::int32_t block = level.blockAt(next);
    if (block >= 0 && getBlockDefinitions().at(block).tag == kTagClosedDoor) {
        const std::int32_t h = g.hostility;
        // Only hunters and followers open the door, by setting the block to the following block
        // number. Any other group stays in place, yet true is still returned, so callers make no
        // random step instead.
        if (h == kGroupHunter || h == kGroupFollower || h == kGroupTalkingFollower) level.setBlock(next, block + 1);
        return true;
    }
    // The path may end on the party's cell; the group stops next to it.
    if (!(next == partyCell)) moveGroup(g, next);
    return true;
}

void randomGroupStep(Level& level, CreatureGroup& g) {
    std::vector<IntVector2> open;
    for (const IntVector2 d : kNeighbours)
        if (mayStepOnto(level, g, g.cell() + d)) open.push_back(g.cell() + d);
    // The pick is std::rand modulo the number of free neighbours; the group stays put when all
    // eight are barred.
    if (!open.empty()) moveGroup(g, open[std::size_t(std::rand() % std::int32_t(open.size()))]);
}

void moveGroupToTarget(Level& level, CreatureGroup& g) {
    if (!moveGroupAlongPath(level, g, g.moveTarget)) {
        // When no path is found, one neighbour is drawn with rand() & 7 and taken only if free, so
        // the group may not move at all.
        const IntVector2 cell = g.cell() + kNeighbours[std::rand() & 7];
        if (mayStepOnto(level, g, cell)) moveGroup(g, cell);
    }
    // This check also runs after a failed search, so a group already standing on its target clears
    // moveTo here. The hook's boolean result is ignored.
    if (g.cell() == g.moveTarget) {
        g.moveTo = false;
        if (scriptHas(level, "onCreatureGroupReachedTarget"))
            callHook<bool>(level, "onCreatureGroupReachedTarget", false, g.representativeType, std::uint32_t(g.id));
    }
}

void wanderGroup(Level& level, CreatureGroup& g) {
    // South-west, south, south-east, west, east, north-west, north, north-east.
    std::vector<IntVector2> left = {{-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    // Each direction is removed once tried, so each is tested at most once, and the group stays
    // put when every one is barred or is a guard cell for its type.
    while (!left.empty()) {
        const std::size_t k = std::size_t(std::rand() % std::int32_t(left.size()));
        const IntVector2 cell = g.cell() + left[k];
        left.erase(left.begin() + std::ptrdiff_t(k));
        if (!mayStepOnto(level, g, cell) || isGuardCell(g.representativeType, cell)) continue;
        moveGroup(g, cell);
        return;
    }
}

void tickEnemyGroups() {
    if (!hasWorld() || !getWorld().level) return;
    Level& level = *getWorld().level;
    const LevelInfo* info = currentInfo();
    // Groups do not move at all on large-scale levels.
    if (info && info->largeScale) return;
    const bool scriptedTicks = scriptHas(level, "enemyGroupTick");
    const std::int32_t h = currentGameHour();
    const bool goesToSleep = info && info->creaturesGoToSleep;
    const auto visible = [&](const CreatureGroup& g) {
        return level.contains(g.cell()) && level.data.visible[level.indexOf(g.cell())] != 0;
    };

    for (CreatureGroup& g : level.data.groups) {
        if (!g.used()) continue;
        // A sleeper wakes only between hours 5 and 20, with a 1 in 40 chance per tick, and does
        // nothing else that tick.
        if (g.sleeping) {
            if (h >= 5 && h <= 20 && std::rand() % 40 == 10) g.sleeping = false;
            continue;
        }
        const CreatureType* type = typeOf(g.representativeType);
        if (visible(g)) {
            g.aware = 1;
        } else if (goesToSleep && (h < 5 || h > 20) && !(type && type->neverGoesToSleep) && std::rand() % 100 == 20) {
            g.sleeping = true;
            continue;
        }
        // A true result from enemyGroupTick means the script has handled the group, and the
        // built-in rules below are skipped for this tick.
        if (scriptedTicks && type && type->scriptedTick &&
            callHook<bool>(level, "enemyGroupTick", false, g.representativeType, g.hostility, std::uint32_t(g.id)))
            continue;
        // A script may have freed the group or changed the level under it.
        if (!g.used() || !hasWorld() || getWorld().level.get() != &level) return;

        const std::int64_t d2 = squaredDistanceToParty(g);
        // Beyond 30 cells (900 is 30 squared) the group forgets the party, even if it was just
        // marked aware because it is in view.
        if (d2 >= 900) g.aware = 0;
        if (g.moveTo) {
            moveGroupToTarget(level, g);
            continue;
        }
        // While a level change is queued, no new battle or conversation is posted.
        const bool levelChangePending = WorldEventQueue::instance().hasPending(kWorldEventLevelChange);
        // d2 <= 2 covers all eight neighbours: an orthogonal neighbour gives 1 and a diagonal one
        // gives 2.
        const bool nextToParty = d2 <= 2;
        if (g.hostility == kGroupAmbusher && nextToParty) {
            if (!levelChangePending) postBattle(level, g);
            continue;
        }
        const bool follows = g.hostility == kGroupHunter || g.hostility == kGroupFollower ||
                             g.hostility == kGroupTalkingFollower;
        if (follows && g.aware != 0) {
            if (!nextToParty) {
                // One tick in eight, on average, a hunter takes a random step instead of following
                // its path.
                if (g.hostility == kGroupHunter && std::rand() % 8 == 1) {
                    randomGroupStep(level, g);
                } else if (!moveGroupAlongPath(level, g, partyCell)) {
                    // With no path, a group farther than 13 cells (169) loses awareness but still
                    // takes a random step this tick.
                    if (d2 > 169) g.aware = 0;
                    randomGroupStep(level, g);
                }
            } else if (!levelChangePending) {
                if (g.hostility == kGroupTalkingFollower && hasConversation(g)) {
                    postConversation(g);
                } else if (g.hostility == kGroupHunter) {
                    // A hunter with a conversation posts both events in the same tick, the
                    // conversation first.
                    if (hasConversation(g)) postConversation(g);
                    postBattle(level, g);
                }
            }
        } else if (g.hostility == kGroupWandering) {
            wanderGroup(level, g);
        }
    }

    // Detection hooks run in a second pass after every group has moved, so they see final
    // positions; the loop stops if a hook changes the level.
    if (!scriptHas(level, "onCreatureDetected")) return;
    for (CreatureGroup& g : level.data.groups) {
        if (!g.used() || !visible(g)) continue;
        callHook<bool>(level, "onCreatureDetected", false, g.representativeType, g.hostility, std::uint32_t(g.id));
        if (!hasWorld() || getWorld().level.get() != &level) return;
    }
}

// ---- Random encounters ----

std::int32_t encounterThreshold(double probability, std::int32_t blockTag) {
    // Blocks with tag 10 give a fixed threshold of 2, whatever their probability.
    if (blockTag == 10) return 2;
    // Zero, negative and NaN probabilities all give 1 out of 150, never 0.
    if (!(probability > 0.0)) return 1;
    const double t = probability * 150.0;
    // E.g. a probability of 0.1 gives 15; anything at 1.0 or above is capped at 150, which every
    // draw from 0 to 149 beats.
    return t >= 150.0 ? 150 : std::int32_t(t);
}

bool buildEncounterGroup(const lua::Table& table) {
    CreatureGroup fresh;
    bool hostile = true;
    bool full = false;
    table.forEach([&](const lua::Object& key, const lua::Object& value) {
        if (key.type() == LUA_TSTRING) {
            // Hostile counts as true unless it is nil or false; e.g. Hostile = 0 still means a
            // hostile group.
            if (key.as<std::string>() == "Hostile") hostile = !(value.isNil() || (value.type() == LUA_TBOOLEAN && !value.as<bool>()));
            return;
        }
        if (key.type() != LUA_TNUMBER) return;
        const auto type = key.tryAs<std::int64_t>();
        const auto count = value.tryAs<std::int64_t>();
        // Keys or counts that are not integers, and counts of zero or less, are skipped.
        if (!type || !count || *count <= 0) return;
        std::int64_t t = *type;
        // Type 0 asks for a random type: up to 10000 random draws, then a sweep from 0 upward for
        // the first type that may be met; if none is found, the entry is dropped.
        if (t == 0) {
            t = -1;
            for (int k = 0; k < kEncounterTypeDraws && t < 0; ++k) {
                const std::int32_t pick = std::rand() % kEncounterTypeRange;
                if (mayBeMetAtRandom(pick)) t = pick;
            }
            for (std::int32_t pick = 0; pick < kEncounterTypeRange && t < 0; ++pick)
                if (mayBeMetAtRandom(pick)) t = pick;
            if (t < 0) return;
        }
        if (!isCreatureType(t)) return;
        // Once addMember fails, the rest of this entry's count is dropped and the warning below is
        // printed.
        for (std::int64_t n = 0; n < *count; ++n)
            if (!fresh.addMember(std::int32_t(t))) {
                full = true;
                break;
            }
    });
    if (full) std::cerr << "Random encounter: the group is full; members beyond " << CreatureGroup::kMaxMembers
                        << " were left out.\n";
    // Returning here leaves the previous encounter group in the record untouched.
    if (fresh.memberCount == 0) return false;

    const std::int64_t representative = lua::tableGetInt(table, "Representative");
    if (representative != 0 && isCreatureType(representative)) {
        // Moves a member of the representative type to index 0; later matches swap equal values.
        // The representative type is set even when no member has that type.
        for (std::int32_t i = 1; i < fresh.memberCount; ++i)
            if (fresh.members[std::size_t(i)] == representative)
                std::swap(fresh.members[0], fresh.members[std::size_t(i)]);
        fresh.representativeType = std::int32_t(representative);
    } else {
        fresh.representativeType = fresh.members[0];
    }
    if (lua::tableGetBool(table, "EvadeAlwaysFails")) fresh.state[0] |= 1u;
    fresh.hostility = hostile ? kGroupHunter : kGroupWandering;
    static constexpr IntVector2 kSides[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    // The group appears on one of the party's four orthogonal neighbours, chosen at random.
    const IntVector2 cell = partyCell + kSides[std::rand() % 4];
    fresh.x = cell.x;
    fresh.y = cell.y;
    fresh.updateName();
    encounterGroup() = std::move(fresh);
    return true;
}

void randomEncounter(CreatureGroup* group) {
    if (!hasWorld() || !getWorld().level) return;
    Level& level = *getWorld().level;
    const std::int32_t block = level.blockAt(partyCell);
    const BlockDefinition& def = getBlockDefinitions().at(block < 0 ? 0 : block);
    const std::int32_t threshold = encounterThreshold(def.randomEncounterProbability, def.tag);
    // A draw from 0 to 149 against the threshold. A force hook that returns true sets the draw to
    // 0, which beats any threshold, since thresholds are at least 1.
    std::int32_t e = std::rand() % 150;
    if (scriptHas(level, "shouldForceRandomEncounter") &&
        callHook<bool>(level, "shouldForceRandomEncounter", false, partyCell))
        e = 0;
    // A group passed in by the caller is used as it is; only without one does a winning draw ask
    // onRandomEncounter for a table.
    if (!group && e < threshold && scriptHas(level, "onRandomEncounter")) {
        const auto result = callHook<std::optional<lua::Object>>(level, "onRandomEncounter", std::nullopt, block, partyCell);
        if (!result) {
            // Reported already: no encounter this step.
        } else if (result->type() == LUA_TTABLE) {
            if (buildEncounterGroup(result->as<lua::Table>())) group = &encounterGroup();
        } else if (!result->isNil()) {
            std::cerr << "Level script " << level.scriptName
                      << ": onRandomEncounter did not return a table; no encounter.\n";
        }
    }
    if (!group) return;
    const std::int32_t slot = worldGroupSlot(*group);
    // The event names the group by slot and id, so the encounter prompt can resolve it later
    // through resolveWorldGroup.
    if (slot >= 0) postEncounterEvent(slot, std::int32_t(group->id));
}

}  // namespace drav
