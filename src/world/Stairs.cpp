/*
 * Moves the party between levels by stairs, level exits and direct jumps, taking along the
 * follower groups standing around it. A stairs command picks its target from fixed link tables
 * first, then from the level info, and otherwise steps the level id by one. Each move runs in the
 * same order: collect followers (copied into followingGroups, their slots remembered), change
 * level (restoring followers and the party's cell on failure), place the party, keep it on a free
 * cell, then set the followers down around it. The shared state is followingGroups, the remembered
 * slots, partyCell and currentLevelId; the map refresh callback is installed through
 * setMapRefresh.
 */
#include "world/Stairs.h"

#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>
#include <algorithm>

#include "core/MessageLog.h"
#include "rpg/Party.h"
#include "world/BlockDefinitions.h"
#include "world/LevelChange.h"
#include "world/LevelInfos.h"
#include "world/World.h"

namespace drav {

// The copies of the collected follower groups, valid up to `count`; each move refills it.
FollowingGroups followingGroups;

namespace {

// The slots the kept groups were taken from, so that a failed level change can put
// them back.
std::vector<std::size_t>& collectedSlots() {
    // Parallel to followingGroups.groups: slots[i] is the level slot that groups[i] was copied
    // from.
    static std::vector<std::size_t> slots;
    return slots;
}

std::function<void()>& mapRefresh() {
    // Empty until setMapRefresh installs one; refreshExplorationMap does nothing while it is
    // empty.
    static std::function<void()> refresh;
    return refresh;
}

// The overland map: every follower comes along from there, wherever it stands.
constexpr std::int32_t kOverlandLevelId = 0;

struct FixedLink {
    std::int32_t from;
    std::int32_t to;
};

// Stairs between levels whose map places the party itself (the level change keeps
// its cell).
constexpr FixedLink kDownWithoutPlacement[] = {
    {23, 31}, {31, 126}, {35, 1},   {40, 41},   {51, 52},   {52, 53},   {53, 96},   {67, 69},   {83, 84},
    {88, 87}, {89, 88},  {91, 90},  {92, 91},   {97, 94},   {121, 122}, {122, 123}, {123, 124}, {124, 125},
};
constexpr FixedLink kDownWithPlacement[] = {{1, 39}, {45, 47}};
constexpr FixedLink kUpWithoutPlacement[] = {
    {1, 35},  {31, 23}, {41, 40}, {52, 51}, {53, 52},   {69, 67},   {84, 83},   {87, 88},   {88, 89},
    {90, 91}, {91, 92}, {94, 97}, {96, 53}, {122, 121}, {123, 122}, {124, 123}, {125, 124}, {126, 31},
};
struct FixedArrival {
    std::int32_t from;
    std::int32_t to;
    IntVector2 cell;
};
// Going up from these levels lands on a fixed cell; from level 2 the party arrives on level 0 at
// (5, 1).
constexpr FixedArrival kUpToFixedCell[] = {{2, 0, {5, 1}}, {27, 0, {20, 2}}, {39, 1, {36, 11}}};

template <std::size_t N>
const FixedLink* findLink(const FixedLink (&links)[N], std::int32_t from) {
    // The first entry whose `from` matches wins.
    for (const FixedLink& l : links)
        if (l.from == from) return &l;
    return nullptr;
}

Level& currentLevel() {
    Level* level = getWorld().level.get();
    if (!level) throw LevelChangeError("The party is on no level.");
    return *level;
}

// Where a stairs command leads and whether the party is then placed on the stairs.
struct StairsTarget {
    std::int32_t levelId = 0;
    bool place = false;
    std::optional<IntVector2> fixedCell;
    bool thenStairsDown = false;  // placed on the stairs down after the change
};

// Lookup order: the two fixed tables, the level info's down link (whose findStairs decides
// placement), otherwise the next id with placement. Level 23 leads to 31 unplaced; a level 5 with
// no info and no table entry leads to 6, placed on the stairs up.
StairsTarget downTarget(std::int32_t from) {
    if (const FixedLink* l = findLink(kDownWithoutPlacement, from)) return {l->to, false, {}, false};
    if (const FixedLink* l = findLink(kDownWithPlacement, from)) return {l->to, true, {}, false};
    // A negative id skips the level info and falls through to from + 1.
    const LevelInfo* info = from >= 0 ? getLevelInfos().find(static_cast<std::uint32_t>(from)) : nullptr;
    if (info && info->down) return {static_cast<std::int32_t>(info->down->levelId), info->down->findStairs, {}, false};
    return {from + 1, true, {}, false};
}

// Lookup order: the fixed table, the fixed cells, the two special cases, the level info's up link,
// otherwise the previous id with placement.
StairsTarget upTarget(std::int32_t from) {
    if (const FixedLink* l = findLink(kUpWithoutPlacement, from)) return {l->to, false, {}, false};
    for (const FixedArrival& a : kUpToFixedCell)
        if (a.from == from) return {a.to, false, a.cell, false};
    if (from == 47) return {45, true, {}, false};
    // From 79 the party arrives on 63 on its stairs down, whatever marker it stood on.
    if (from == 79) return {63, false, {}, true};
    const LevelInfo* info = from >= 0 ? getLevelInfos().find(static_cast<std::uint32_t>(from)) : nullptr;
    if (info && info->up) return {static_cast<std::int32_t>(info->up->levelId), info->up->findStairs, {}, false};
    return {from - 1, true, {}, false};
}

// Changes level with the followers taken aside; when the change fails they return to
// their slots and the party to its cell before the error goes on.
void changeLevelWithFollowers(std::int32_t levelId, IntVector2 cellBefore) {
    try {
        changeLevel(levelId, true);
    } catch (...) {
        // The party's cell goes back, and the kept groups are copied into their remembered slots
        // of the level the world then holds.
        partyCell = cellBefore;
        if (Level* level = getWorld().level.get()) {
            const auto& slots = collectedSlots();
            for (std::size_t i = 0; i < slots.size() && i < FollowingGroups::kCapacity; ++i)
                level->data.groups[slots[i]] = followingGroups.groups[i];
        }
        // Emptying the list keeps placeFollowingGroups from setting anything down after the error.
        followingGroups.count = 0;
        collectedSlots().clear();
        throw;
    }
}

void moveParty(IntVector2 cell) {
    // The party record is updated only when a party exists; partyCell always is.
    if (hasParty()) getParty().setPartyPosition(cell);
    partyCell = cell;
}

// The last cell in row order, other than the party's, that the test accepts.
template <class Test>
void placeOnLast(Test isWanted) {
    // Scans every cell row by row and keeps the last match, so with stairs at (3, 1) and (7, 4)
    // the party lands on (7, 4). The party's own cell never counts; with no match the party stays
    // where it is.
    const Level& level = currentLevel();
    std::optional<IntVector2> found;
    for (std::int32_t y = 0; y < level.height; ++y)
        for (std::int32_t x = 0; x < level.width; ++x) {
            const IntVector2 c{x, y};
            if (isWanted(level.blockAt(c)) && !(c == partyCell)) found = c;
        }
    if (found) moveParty(*found);
}

void placeOnFirst(std::int32_t block) {
    const Level& level = currentLevel();
    // The first match in row order wins; with no match the party stays where it is.
    for (std::int32_t y = 0; y < level.height; ++y)
        for (std::int32_t x = 0; x < level.width; ++x)
            if (level.blockAt({x, y}) == block) {
                // Only the cell moves; the level's remembered cell follows with the
                // next step.
                partyCell = {x, y};
                return;
            }
}

}  // namespace

void setMapRefresh(std::function<void()> refresh) { mapRefresh() = std::move(refresh); }
void refreshExplorationMap() {
    if (mapRefresh()) mapRefresh()();
}

bool isStairsDownCell(std::int32_t block) {
    // The two markers never count as stairs, whatever their block definition's tag says.
    if (block == kDescentMarkerBlock || block == kAscentMarkerBlock) return false;
    return block == kStairsDownBlock || getBlockDefinitions().at(block).tag == kStairsDownTag;
}

bool isStairsUpCell(std::int32_t block) {
    if (block == kDescentMarkerBlock || block == kAscentMarkerBlock) return false;
    return block == kStairsUpBlock || getBlockDefinitions().at(block).tag == kStairsUpTag;
}

void placeOnStairsDown() { placeOnLast(isStairsDownCell); }
void placeOnStairsUp() { placeOnLast(isStairsUpCell); }
void placeOnDescentMarker() { placeOnFirst(kDescentMarkerBlock); }
void placeOnAscentMarker() { placeOnFirst(kAscentMarkerBlock); }

void collectFollowingGroups() {
    // Both lists are reset before any early return, so a call with no level leaves nothing to
    // place.
    followingGroups.count = 0;
    collectedSlots().clear();
    Level* level = getWorld().level.get();
    if (!level) return;
    // On the overland map every follower on the level is taken; elsewhere only those within one
    // cell of the party, diagonals and its own cell included.
    const bool everywhere = currentLevelId == kOverlandLevelId;
    for (std::size_t slot = 0; slot < level->data.groups.size(); ++slot) {
        // The array is full: the other followers stay where they are.
        if (followingGroups.count >= static_cast<std::int32_t>(FollowingGroups::kCapacity)) break;
        CreatureGroup& g = level->data.groups[slot];
        if (!g.used() || (g.hostility != kGroupFollower && g.hostility != kGroupTalkingFollower)) continue;
        const bool adjacent = std::abs(g.x - partyCell.x) <= 1 && std::abs(g.y - partyCell.y) <= 1;
        if (!everywhere && !adjacent) continue;
        followingGroups.groups[static_cast<std::size_t>(followingGroups.count++)] = g;
        collectedSlots().push_back(slot);
        // Only the slot left on the level has its representativeType cleared; the copy keeps its
        // value, which the failure path writes back.
        g.representativeType = 0;
    }
}

void placeFollowingGroups() {
    Level* level = getWorld().level.get();
    if (!level) return;
    // North first, then clockwise.
    static constexpr IntVector2 kAround[] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
    // Each group tries the eight neighbours in order and takes the first it can enter; a group
    // with no enterable neighbour is not placed.
    const std::int32_t count = std::min<std::int32_t>(followingGroups.count, FollowingGroups::kCapacity);
    for (std::int32_t i = 0; i < count; ++i) {
        const CreatureGroup& group = followingGroups.groups[static_cast<std::size_t>(i)];
        for (const IntVector2 d : kAround) {
            const IntVector2 cell{partyCell.x + d.x, partyCell.y + d.y};
            if (!level->canGroupEnter(group, cell)) continue;
            placeGroup(*level, group, cell.x, cell.y);
            break;
        }
    }
}

void descendStairs() {
    // Read before leaving: arriving from a descent marker puts the party on the ascent marker
    // rather than on the stairs up.
    const std::int32_t underParty = currentLevel().blockAt(partyCell);
    collectFollowingGroups();
    const StairsTarget target = downTarget(currentLevelId);
    changeLevelWithFollowers(target.levelId, partyCell);
    if (target.place) {
        if (underParty == kDescentMarkerBlock)
            placeOnAscentMarker();
        else
            placeOnStairsUp();
    }
    // The party's final cell is settled and a turn passes before the followers are placed around
    // it.
    keepPartyOnFreeCell();
    World::passGameTurn();
    placeFollowingGroups();
}

void ascendStairs() {
    const bool onMarker = currentLevel().blockAt(partyCell) == kAscentMarkerBlock;
    collectFollowingGroups();
    const StairsTarget target = upTarget(currentLevelId);
    changeLevelWithFollowers(target.levelId, partyCell);
    // A fixed cell takes precedence over every other placement.
    if (target.fixedCell) {
        moveParty(*target.fixedCell);
    } else if (target.thenStairsDown) {
        placeOnStairsDown();
    } else if (target.place) {
        if (onMarker)
            placeOnDescentMarker();
        else
            placeOnStairsDown();
    }
    keepPartyOnFreeCell();
    World::passGameTurn();
    placeFollowingGroups();
}

void takeLevelExit(const LevelExit& exit) {
    collectFollowingGroups();
    const IntVector2 before = partyCell;
    // The party is put on the exit's coordinates before the change, while the old cell is kept so
    // a failed change can restore it.
    partyCell = {exit.x, exit.y};
    changeLevelWithFollowers(static_cast<std::int32_t>(exit.levelId), before);
    keepPartyOnFreeCell();
    placeFollowingGroups();
    refreshExplorationMap();
    // Unlike the stairs, an exit does not pass a turn here; it only adds one to the turns still to
    // pass.
    getWorld().turnsToPass += 1;
}

// Jumps straight to the given cell without passing a turn, recomputing the field of view from
// there and clearing the message log when one exists.
void goToLevel(std::int32_t levelId, IntVector2 cell) {
    collectFollowingGroups();
    changeLevelWithFollowers(levelId, partyCell);
    moveParty(cell);
    keepPartyOnFreeCell();
    if (Level* level = getWorld().level.get()) level->updateFieldOfView(partyCell);
    MessageLog::clearIfCreated();
    placeFollowingGroups();
    refreshExplorationMap();
}

}  // namespace drav
