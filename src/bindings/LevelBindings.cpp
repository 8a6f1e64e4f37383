/*
 * Defines the Lua globals that read and change the active level and the world around it: cells and
 * blocks, per-level custom data, creature groups, items on the ground, the party's cell, messages,
 * level changes, guards and shops. registerLevelBindings runs seven group registrars on one state,
 * and installLevelBindings puts it in the Level family slot. Bindings that make a level grow check
 * the limits a saved level can hold before they change anything. Bindings that leave work for
 * later (events, questions, level changes) first pass runaway checks. Level changes requested
 * through requestGoToLevel merge into the single GoToLevelAction still waiting, whose target is
 * shared with it and watched weakly.
 */
#include "bindings/LevelBindings.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "bindings/BindingSupport.h"
#include "bindings/PartyBindings.h"
#include "bindings/ScriptServices.h"
#include "core/Crc32.h"
#include "core/LineOfSight.h"
#include "core/MessageLog.h"
#include "rpg/Character.h"
#include "rpg/CreatureType.h"
#include "rpg/NpcDatabase.h"
#include "rpg/Party.h"
#include "script/CoreTypes.h"
#include "script/ScriptHost.h"
#include "world/BlockDefinitions.h"
#include "world/Level.h"
#include "world/LevelChange.h"
#include "world/LevelFileLimits.h"
#include "world/PartyBump.h"
#include "world/Stairs.h"
#include "world/WorldAction.h"
#include "world/WorldEvent.h"
#include "world/World.h"

namespace drav::lua {

namespace {

// Entity property that marks a citizen, whom calmed guards make peaceful again.
constexpr std::uint32_t kCitizenProperty = 0x8EDF56B5u;

// An id missing from the table gives null, so each caller decides what an unknown block means.
const BlockDefinition* blockDefinition(std::int32_t block) {
    const BlockDefinitions& blocks = getBlockDefinitions();
    return blocks.contains(block) ? &blocks.at(block) : nullptr;
}

// Builds the message for a cell outside the level and adds the level's size, so a script author
// can see which bound was crossed.
std::string cellError(const char* function, IntVector2 cell, const Level& level) {
    return std::string(function) + ": the cell " + cellText(cell) + " lies outside the level (" +
           std::to_string(level.width) + " x " + std::to_string(level.height) + ")";
}

// Levels keep group ids unsigned while scripts pass signed integers. The cast compares the two bit
// patterns, so an id above INT32_MAX, handed out as a negative number, still finds its group.
bool sameId(const CreatureGroup& group, std::int32_t id) { return group.id == static_cast<std::uint32_t>(id); }

// The first slot (used or free) whose group has the id.
CreatureGroup* firstGroup(Level& level, std::int32_t id) {
    // Lookups through this helper see only the first slot with a matching id. forEachGroup reaches
    // every such slot.
    for (CreatureGroup& g : level.data.groups)
        if (sameId(g, id)) return &g;
    return nullptr;
}

template <class F>
void forEachGroup(Level& level, std::int32_t id, F&& f) {
    // The slot index is passed along because the battle and conversation events are posted by
    // slot.
    for (std::size_t slot = 0; slot < level.data.groups.size(); ++slot)
        if (sameId(level.data.groups[slot], id)) f(level.data.groups[slot], static_cast<std::int32_t>(slot));
}

// A script may bring a level to kMaxScriptLevelBlocks distinct blocks: a block new to
// the level is refused once it has that many, unless the cell it replaces holds the
// only one of its own block. The level's counts make this as quick on the largest
// level as on the smallest.
void checkBlockRoom(const Level& level, IntVector2 cell, std::int32_t block) {
    // The level keeps a count per block id, so the size of the map is the number of distinct
    // blocks.
    const std::map<std::int32_t, std::size_t>& counts = level.blockCounts();
    // A block that is already present adds no distinct block and is always allowed.
    if (counts.count(block)) return;
    const auto own = counts.find(level.blockAt(cell));
    // Example: a level with 10 distinct blocks whose cell holds the only block 5. Block 5
    // disappears as the new block comes in, so 9 is the figure checked against the limit.
    const bool lastOfItsBlock = own != counts.end() && own->second == 1;
    checkRoomForNewEntry(counts.size() - (lastOfItsBlock ? 1 : 0), kMaxLevelPaletteSize, "levSetBlock", "the level has",
                         "distinct blocks", "the new block " + std::to_string(block), kBlocksKeptForTheGame);
}

// Visits cells with y in the outer loop, so the result is ordered by y and then by x.
std::vector<IntVector2> cellsWhere(const Level& level, const std::function<bool(std::int32_t)>& test) {
    std::vector<IntVector2> out;
    for (std::int32_t y = 0; y < level.height; ++y)
        for (std::int32_t x = 0; x < level.width; ++x)
            if (test(level.cells[level.indexOf({x, y})].block)) out.emplace_back(x, y);
    return out;
}

// Anything that is not a creature type gives 0, which callers treat as having no entity.
// CreatureDatabase::instance() is called before creatureTypes is indexed.
std::uint32_t entityOfType(std::int32_t type) {
    if (!isCreatureType(type)) return 0;
    CreatureDatabase::instance();
    return creatureTypes[static_cast<std::size_t>(type)].entityId;
}

// Where a waiting level change goes; a later request rewrites it.
struct GoToLevelTarget {
    // The action and requestGoToLevel share this object through a shared pointer, so rewriting it
    // changes where the waiting action goes.
    std::int32_t levelId = 0;
    IntVector2 cell;
};

// The target of the level change still waiting on the world's action stack; empty
// once it runs or is dropped with the stack (a new game, a run that stopped).
std::weak_ptr<GoToLevelTarget>& waitingGoToLevel() {
    // The pushed action is the only owner of the target. When the action is destroyed, the weak
    // pointer expires by itself, and requestGoToLevel then pushes a new action instead of
    // rewriting one that is gone.
    static std::weak_ptr<GoToLevelTarget> waiting;
    return waiting;
}

class GoToLevelAction : public WorldAction {
public:
    explicit GoToLevelAction(std::shared_ptr<GoToLevelTarget> target) : target_(std::move(target)) {}
    void execute() override {
        // From here on a request (the new level's script entering it) is a change of
        // its own, made after this one.
        if (waitingGoToLevel().lock() == target_) waitingGoToLevel().reset();
        try {
            goToLevel(target_->levelId, target_->cell);
        } catch (const LevelChangeError& e) {
            showMessage(e.what());
        }
    }

private:
    std::shared_ptr<GoToLevelTarget> target_;
};

// The runaway check of the bindings that leave work for the game, counted by kind.
void checkWorldEvents(lua_State* L, const char* function) {
    // The queue's current length is handed over; the limit itself lives in checkWaitingRequests.
    checkWaitingRequests(L, function, WorldEventQueue::instance().size());
}

// Level scripts that send the party on from each level they enter (to the same level,
// or two levels to each other) would change levels for ever within one step: every
// call returns at once, so no time bound ends it. Past the bound of one action of the
// player, the script asking for yet another change is stopped as a runaway.
void checkLevelChangeChain(lua_State* L, const char* function) {
    const std::int32_t made = levelChangesSinceLastAction();
    // The request is refused once made reaches the bound. A count one below the bound still
    // passes.
    if (made < kMaxLevelChangesPerAction) return;
    stopAsRunaway(L, std::string(function) + ": " + std::to_string(made) +
                         " level changes followed the player's last action (at most " +
                         std::to_string(kMaxLevelChangesPerAction) + ")");
}

// --- cells and blocks ---------------------------------------------------------------

void registerCells(lua_State* L) {
    setGlobal(L, "levGetWidth", [](lua_State* S) { return requireActiveLevel(S, "levGetWidth").width; });
    setGlobal(L, "levGetHeight", [](lua_State* S) { return requireActiveLevel(S, "levGetHeight").height; });
    // A cell outside the map has no block: -1.
    setGlobal(L, "levGetBlock", [](lua_State* S, const IntVector2& cell) {
        return requireActiveLevel(S, "levGetBlock").blockAt(cell);
    });
    setGlobal(L, "levSetBlock", [](lua_State* S, const IntVector2& cell, std::int32_t block) {
        Level& level = requireActiveLevel(S, "levSetBlock");
        // Cell, table membership and room are all checked before setBlock, so the cell is written
        // last.
        if (!level.contains(cell)) throw std::runtime_error(cellError("levSetBlock", cell, level));
        // The map draws and walks every cell through its block's definition.
        if (!getBlockDefinitions().contains(block))
            throw std::runtime_error("levSetBlock: " + std::to_string(block) + " is not a block of the block table");
        checkBlockRoom(level, cell, block);
        level.setBlock(cell, block);
    });
    setGlobal(L, "levFindBlocks", [](lua_State* S, const Table& ids) {
        // Only the table's values are used and its keys are ignored; repeated ids collapse into
        // the set.
        std::set<std::int32_t> wanted;
        ids.forEach([&](const Object&, const Object& value) { wanted.insert(value.as<std::int32_t>()); });
        return cellsWhere(requireActiveLevel(S, "levFindBlocks"),
                          [&](std::int32_t block) { return wanted.count(block) != 0; });
    });
    setGlobal(L, "levFindBlocksWithTag", [](lua_State* S, const std::string& tag) {
        // The tag text is hashed with crc32Update starting from 0 and compared with the ids the
        // block definitions hold, so it must match byte for byte.
        const std::uint32_t id = crc32Update(0, tag);
        return cellsWhere(requireActiveLevel(S, "levFindBlocksWithTag"), [id](std::int32_t block) {
            const BlockDefinition* def = blockDefinition(block);
            return def && def->hasTag(id);
        });
    });
    // Needs no active level. A block missing from the table has no tags and gives false.
    setGlobal(L, "blkBlockHasTag", [](std::int32_t block, const std::string& tag) {
        const BlockDefinition* def = blockDefinition(block);
        return def && def->hasTag(crc32Update(0, tag));
    });
    setGlobal(L, "levCheckLineOfSight", [](lua_State* S, const IntVector2& from, const IntVector2& to) {
        Level& level = requireActiveLevel(S, "levCheckLineOfSight");
        // The test covers the whole level. The predicate gives the same answer for an unknown
        // block as for one that cannot be seen over.
        LineOfSight sight(Rect{0, 0, level.width, level.height}, [&level](const IntVector2& cell) {
            const BlockDefinition* def = blockDefinition(level.blockAt(cell));
            return !def || !def->canSeeOver;
        });
        return sight.isVisible(from, to, true);
    });
}

// --- custom data --------------------------------------------------------------------

// A level holds at most kMaxLevelRecordCount custom data entries: its file holds no
// more, and a level the game cannot save would lose the game. A new key past that is a
// script error (refuseGrowth: it names the script and its line first); a key already
// there may always be set again.
void registerCustomData(lua_State* L) {
    setGlobal(L, "levSetCustomData", [](lua_State* S, std::int32_t key, double value) {
        std::map<std::int32_t, double>& data = requireActiveLevel(S, "levSetCustomData").data.customData;
        if (const auto it = data.find(key); it != data.end()) {
            it->second = value;
            return;
        }
        // Example: with kMaxLevelRecordCount entries already present, a new key is refused. With
        // one fewer, it is added and the level reaches the full count.
        if (data.size() >= static_cast<std::size_t>(kMaxLevelRecordCount))
            refuseGrowth("levSetCustomData", "the level already holds " + std::to_string(data.size()) +
                                                 " custom data entries, the most a saved level can keep; the new key " +
                                                 std::to_string(key) + " is not added");
        data.emplace(key, value);
    });
    // An absent key read is entered with 0, while the level has room for it; past
    // that, it reads 0 all the same and is not entered.
    setGlobal(L, "levGetCustomData", [](lua_State* S, std::int32_t key) {
        std::map<std::int32_t, double>& data = requireActiveLevel(S, "levGetCustomData").data.customData;
        if (const auto it = data.find(key); it != data.end()) return it->second;
        // Reading can write: each absent key read takes a place, so reads alone can fill the
        // level, and a later levSetCustomData of a new key is then refused.
        if (data.size() < static_cast<std::size_t>(kMaxLevelRecordCount)) data.emplace(key, 0.0);
        return 0.0;
    });
}

// --- creature groups ----------------------------------------------------------------

void registerGroupQueries(lua_State* L) {
    setGlobal(L, "levGetCreatureGroups", [](lua_State* S) {
        std::vector<std::int32_t> ids;
        for (const CreatureGroup& g : requireActiveLevel(S, "levGetCreatureGroups").data.groups)
            if (g.used()) ids.push_back(static_cast<std::int32_t>(g.id));
        return ids;
    });
    setGlobal(L, "levFindCreatureGroupByTag", [](lua_State* S, std::int32_t tag) {
        for (const CreatureGroup& g : requireActiveLevel(S, "levFindCreatureGroupByTag").data.groups)
            if (g.tag == tag) return static_cast<std::int32_t>(g.id);
        // 0 stands for no match, and the first matching slot decides the answer.
        return 0;
    });
    setGlobal(L, "levFindCreatureGroupIdByCreatureId", [](lua_State* S, std::int32_t type) {
        for (const CreatureGroup& g : requireActiveLevel(S, "levFindCreatureGroupIdByCreatureId").data.groups)
            if (g.representativeType == type) return static_cast<std::int32_t>(g.id);
        return 0;
    });
    setGlobal(L, "levGetCreatureGroupPosition", [](lua_State* S, std::int32_t id) {
        CreatureGroup* g = firstGroup(requireActiveLevel(S, "levGetCreatureGroupPosition"), id);
        // An unknown id reads as (0, 0), the same as a group standing on that cell.
        return g ? g->cell() : IntVector2(0, 0);
    });
    setGlobal(L, "levGetCreatureGroupHostility", [](lua_State* S, std::int32_t id) {
        CreatureGroup* g = firstGroup(requireActiveLevel(S, "levGetCreatureGroupHostility"), id);
        return g ? g->hostility : 0;
    });
    setGlobal(L, "levGetCreatureGroupRepresentativeCreatureId", [](lua_State* S, std::int32_t id) {
        CreatureGroup* g = firstGroup(requireActiveLevel(S, "levGetCreatureGroupRepresentativeCreatureId"), id);
        return g ? g->representativeType : 0;
    });
    setGlobal(L, "levGetCreatureGroupRepresentativeNPCId", [](lua_State* S, std::int32_t id) -> std::uint32_t {
        CreatureGroup* g = firstGroup(requireActiveLevel(S, "levGetCreatureGroupRepresentativeNPCId"), id);
        return g ? entityOfType(g->representativeType) : 0;
    });
    setGlobal(L, "levGetCreatureGroupName", [](lua_State* S, std::int32_t id) {
        CreatureGroup* g = firstGroup(requireActiveLevel(S, "levGetCreatureGroupName"), id);
        return g ? g->name() : std::string();
    });
    setGlobal(L, "levIsCreatureGroupSleeping", [](lua_State* S, std::int32_t id) {
        bool sleeping = false;
        forEachGroup(requireActiveLevel(S, "levIsCreatureGroupSleeping"), id,
                     [&](const CreatureGroup& g, std::int32_t) { sleeping = sleeping || g.sleeping; });
        return sleeping;
    });
    setGlobal(L, "levCountCreatures", [](lua_State* S, std::int32_t type) {
        std::int32_t count = 0;
        for (const CreatureGroup& g : requireActiveLevel(S, "levCountCreatures").data.groups) {
            if (!g.used()) continue;
            // The stored count is clamped so that reading never goes past the member array. A
            // negative count reads no members, and a count above kMaxMembers reads kMaxMembers.
            const std::int32_t n = std::clamp(g.memberCount, 0, CreatureGroup::kMaxMembers);
            // Members are counted one by one, so a type listed twice in a group counts twice.
            count += static_cast<std::int32_t>(std::count(g.members.begin(), g.members.begin() + n, type));
        }
        return count;
    });
    // The member list in its order, read as levCountCreatures reads it.
    setGlobal(L, "levGetCreatureGroupMembers", [](lua_State* S, std::int32_t id) {
        std::vector<std::int32_t> members;
        if (CreatureGroup* g = firstGroup(requireActiveLevel(S, "levGetCreatureGroupMembers"), id)) {
            const std::int32_t n = std::clamp(g->memberCount, 0, CreatureGroup::kMaxMembers);
            members.assign(g->members.begin(), g->members.begin() + n);
        }
        return members;
    });
}

void registerGroupChanges(lua_State* L) {
    setGlobal(L, "levAddCreatureGroup",
              [](const IntVector2& cell, const Table& creatures, std::int32_t hostility, bool flag) {
                  Level& level = requireWorldLevel("levAddCreatureGroup");
                  // One creature type makes the group: the last value of the table.
                  std::int32_t type = 0;
                  creatures.forEach([&](const Object&, const Object& value) { type = value.as<std::int32_t>(); });
                  if (!level.contains(cell)) throw CallError(cellError("levAddCreatureGroup", cell, level));
                  // Type 0 is refused even where isCreatureType accepts it, and so is an empty
                  // table, which leaves type at 0.
                  if (!isCreatureType(type) || type == 0)
                      throw std::runtime_error("levAddCreatureGroup: " + std::to_string(type) +
                                               " is not a creature type");
                  CreatureGroup* group = addCreatureGroup(level, type, cell.x, cell.y, hostility);
                  if (!group)
                      refuseGrowth("levAddCreatureGroup", "all " + std::to_string(LevelData::kGroupSlots) +
                                                              " creature group slots of the level are in use");
                  // The flag goes into the first state byte as 0 or 1; the other three bytes are
                  // zeroed.
                  group->state = {static_cast<std::uint8_t>(flag ? 1 : 0), 0, 0, 0};
                  return static_cast<std::int32_t>(group->id);
              });
    setGlobal(L, "levAddCreatureToCreatureGroup", [](lua_State* S, std::int32_t id, std::int32_t type) {
        CreatureGroup* g = firstGroup(requireActiveLevel(S, "levAddCreatureToCreatureGroup"), id);
        // An unknown id is ignored without an error.
        if (!g) return;
        // One refusal covers both causes, because addMember reports only success or failure.
        if (!g->addMember(type))
            refuseGrowth("levAddCreatureToCreatureGroup", "the group is full (" +
                                                              std::to_string(CreatureGroup::kMaxMembers) + " members) or " +
                                                              std::to_string(type) + " is not a creature type");
    });
    setGlobal(L, "levRemoveCreatureFromCreatureGroup", [](lua_State* S, std::int32_t id, std::int32_t type) {
        CreatureGroup* g = firstGroup(requireActiveLevel(S, "levRemoveCreatureFromCreatureGroup"), id);
        if (!g) return;
        const std::int32_t n = std::clamp(g->memberCount, 0, CreatureGroup::kMaxMembers);
        auto end = g->members.begin() + n;
        // Example: members [4,7,7,2] with a count of 4, removing 7. The find stops at index 1, the
        // move gives [4,7,2,2], and the last place is zeroed to [4,7,2,0] with a count of 3. Only
        // the first 7 goes.
        auto it = std::find(g->members.begin(), end, type);
        // A type that is not in the group, or a group with no members, leaves everything
        // unchanged.
        if (it == end) return;
        std::move(it + 1, end, it);
        g->members[static_cast<std::size_t>(n - 1)] = 0;
        g->memberCount = n - 1;
    });
    setGlobal(L, "levRemoveCreatureGroupByGroupId", [](lua_State* S, std::int32_t id) {
        if (CreatureGroup* g = firstGroup(requireActiveLevel(S, "levRemoveCreatureGroupByGroupId"), id))
            g->representativeType = 0;
    });
    setGlobal(L, "levRemoveCreatureGroupByCreatureId", [](lua_State* S, std::int32_t type) {
        for (CreatureGroup& g : requireActiveLevel(S, "levRemoveCreatureGroupByCreatureId").data.groups)
            if (g.used() && g.representativeType == type) g.representativeType = 0;
    });
    setGlobal(L, "levSetCreatureGroupHostility", [](std::int32_t id, std::int32_t hostility) {
        // Changes every slot with the id, on the world's level.
        forEachGroup(requireWorldLevel("levSetCreatureGroupHostility"), id,
                     [&](CreatureGroup& g, std::int32_t) { g.hostility = hostility; });
    });
    setGlobal(L, "levSetCreatureGroupName", [](lua_State* S, std::int32_t id, const std::string& name) {
        forEachGroup(requireActiveLevel(S, "levSetCreatureGroupName"), id,
                     [&](CreatureGroup& g, std::int32_t) { g.setName(name); });
    });
    setGlobal(L, "levSetCreatureGroupMoveToTarget", [](lua_State* S, std::int32_t id, const IntVector2& target) {
        forEachGroup(requireActiveLevel(S, "levSetCreatureGroupMoveToTarget"), id, [&](CreatureGroup& g, std::int32_t) {
            // The flag and the target are set together, so the target is never read while it is
            // out of date.
            g.moveTo = true;
            g.moveTarget = target;
        });
    });
    setGlobal(L, "levTryTeleportCreatureGroup",
              [](lua_State* S, std::int32_t id, const IntVector2& target, std::int32_t largestSquaredDistance) {
                  CreatureGroup* g = firstGroup(requireActiveLevel(S, "levTryTeleportCreatureGroup"), id);
                  // The group is looked up in the active level, but the free cell is searched in
                  // the world's level. Either search failing returns false and leaves the group
                  // where it was.
                  if (!g) return false;
                  Level& world = requireWorldLevel("levTryTeleportCreatureGroup");
                  // largestSquaredDistance bounds the search by squared distance; for example, 4
                  // allows cells up to 2 away.
                  const std::optional<IntVector2> cell = world.findNearestFreeCell(target, largestSquaredDistance);
                  if (!cell) return false;
                  g->x = cell->x;
                  g->y = cell->y;
                  return true;
              });
    // Battles and conversations are queued: the exploration screen takes them after
    // the script has returned.
    setGlobal(L, "levForceBattle", [](lua_State* S, std::int32_t id) {
        checkWorldEvents(S, "levForceBattle");
        // Darkness is worked out once, and every slot's event gets the same value: 0 in daylight,
        // 1 otherwise.
        const std::int32_t darkness = isPartyInDaylight() ? 0 : 1;
        forEachGroup(requireActiveLevel(S, "levForceBattle"), id, [&](CreatureGroup& g, std::int32_t slot) {
            // Each slot with the id gets its own battle event.
            postGroupBattleEvent(slot, static_cast<std::int32_t>(g.id), false, false, darkness);
        });
    });
    setGlobal(L, "levAddToConversationList", [](lua_State* S, std::int32_t id) {
        checkWorldEvents(S, "levAddToConversationList");
        forEachGroup(requireActiveLevel(S, "levAddToConversationList"), id, [](CreatureGroup& g, std::int32_t slot) {
            postConversationEvent(slot, static_cast<std::int32_t>(g.id), 1);
        });
    });
}

// --- items on the ground ------------------------------------------------------------

void registerGroundItems(lua_State* L) {
    setGlobal(L, "levAddItem", [](lua_State* S, const IntVector2& cell, const std::string& fullName,
                                  const std::string& visibleName, std::int32_t container) {
        Level& level = requireActiveLevel(S, "levAddItem");
        // Ground items are given as a full name, a visible name and a container tag, and toItem
        // turns them into the stored item.
        if (!level.contains(cell)) throw CallError(cellError("levAddItem", cell, level));
        LuaItemWrapper view;
        view.fullName = fullName;
        view.visibleName = visibleName;
        view.tag = container;
        const Item item = view.toItem();
        // A level's file holds at most kMaxLevelRecordCount places for ground items;
        // a new item takes a free place when there is one, else a new place.
        const auto& places = level.data.groundItems;
        // Refused only when the item is not empty, all kMaxLevelRecordCount places are taken and
        // none of them is free. An empty item, or a full list with a freed place, always passes.
        if (!item.empty() && places.size() >= static_cast<std::size_t>(kMaxLevelRecordCount) &&
            std::none_of(places.begin(), places.end(), [](const GroundItem& g) { return g.item.empty(); }))
            refuseGrowth("levAddItem", "the level already holds " + std::to_string(places.size()) +
                                           " items on the ground, the most a saved level can keep");
        level.addItem(item, cell);
    });
    setGlobal(L, "levFindItemByBaseItemId", [](lua_State* S, std::uint32_t baseId) -> std::optional<LuaItemWrapper> {
        const Level& level = requireActiveLevel(S, "levFindItemByBaseItemId");
        const auto& items = level.data.groundItems;
        // Searches from the end, so the item added most recently wins; empty places are skipped.
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            if (!it->item.empty() && it->item.descriptor.baseId == baseId) return LuaItemWrapper(it->item, it->cell);
        return std::nullopt;
    });
}

// --- the party, messages and level changes ------------------------------------------

void registerPartyAndMessages(lua_State* L) {
    setGlobal(L, "levGetPartyPosition", [] { return partyCell; });
    // A save refuses a party outside its level, so a script may not put it there.
    setGlobal(L, "levSetPartyPosition", [](const IntVector2& cell) {
        // Without a world there is no level to check against, and the cell is stored as given.
        if (const Level* level = hasWorld() ? getWorld().level.get() : nullptr; level && !level->contains(cell))
            throw CallError(cellError("levSetPartyPosition", cell, *level));
        partyCell = cell;
    });
    // Both names return the same global.
    const auto levelId = [] { return currentLevelId; };
    setGlobal(L, "levGetCurrentLevelId", levelId);
    setGlobal(L, "levGetLevelId", levelId);
    setGlobal(L, "levGetCurrentLevelName", [] { return requireWorldLevel("levGetCurrentLevelName").name; });
    setGlobal(L, "levShowMessage", [](const std::string& text, bool waitForKey) {
        MessageLog::instance().add(text, false, waitForKey);
    });
    setGlobal(L, "levPushNotification", [](const std::string& text, bool flag, bool waitForKey) {
        MessageLog::instance().add(text, flag, waitForKey);
    });
    setGlobal(L, "levTeleportationToAnotherLevel", [](lua_State* S, std::int32_t level, const IntVector2& cell,
                                                      const std::string& text) {
        // Both runaway checks run before anything is shown or queued. The message waits for a key,
        // and the change itself goes through the event queue rather than requestGoToLevel.
        checkWorldEvents(S, "levTeleportationToAnotherLevel");
        checkLevelChangeChain(S, "levTeleportationToAnotherLevel");
        MessageLog::instance().add(text, false, true);
        postLevelChangeEvent(level, cell.x, cell.y);
    });
    setGlobal(L, "levGotoLevel", [](lua_State* S, std::int32_t levelId, const IntVector2& cell) {
        // Calls made before the waiting action runs merge into one change to the last target
        // named.
        checkLevelChangeChain(S, "levGotoLevel");
        requestGoToLevel(levelId, cell);
    });
    setGlobal(L, "levConfirmationWithCallback", [](lua_State* S, const std::string& question, const Function& callback) {
        auto& ask = scriptScreenServices().askYesNo;
        // The question needs a service that a screen installed; without one the call is an error.
        if (!ask) throw std::runtime_error("levConfirmationWithCallback: there is no screen to ask the question on");
        checkWaitingRequests(S, "levConfirmationWithCallback", WaitingRequest::count());
        // Each callback keeps its own WaitingRequest for as long as it lives;
        // WaitingRequest::count() is the figure the runaway check above is given.
        ask(question, [call = DeferredScriptCall(S, callback), waiting = WaitingRequest()](bool yes) {
            (void)waiting;
            call(yes);
        });
    });
    setGlobal(L, "levScriptedItemAction", [](lua_State* S, std::uint32_t promptTextId, const Function& callback) {
        auto& choose = scriptScreenServices().chooseItem;
        if (!choose) throw std::runtime_error("levScriptedItemAction: there is no screen to choose an item on");
        checkWaitingRequests(S, "levScriptedItemAction", WaitingRequest::count());
        auto chosen = [call = DeferredScriptCall(S, callback), waiting = WaitingRequest()](const LuaItemWrapper& item) {
            (void)waiting;
            const std::optional<Object> result = call(item);
            // The chosen item is accepted only when the callback returned a live value that is
            // neither nil nor false. Returning 0 accepts, because Lua treats 0 as true, while no
            // result refuses.
            if (!result || !result->alive()) return false;
            const int type = result->type();
            return type != LUA_TNIL && !(type == LUA_TBOOLEAN && !result->as<bool>());
        };
        choose(promptTextId, std::move(chosen));
    });
}

// --- guards, shops and the end of the game ------------------------------------------

void registerWorldServices(lua_State* L) {
    setGlobal(L, "levMakeGuardsAngry", [] {
        // Called only to insist on a world level; its result is not used.
        requireWorldLevel("levMakeGuardsAngry");
        alertCitizens(0);
    });
    setGlobal(L, "levMakeGuardsOK", [](lua_State* S, bool force) {
        LevelVisit& visit = requireParty("levMakeGuardsOK").levelVisits[currentLevelId];
        // An alarm of 2 is always cleared, and an alarm of 1 only with force. For example, alarm 1
        // without force returns with nothing changed.
        if (!(visit.alarm == 2 || (force && visit.alarm == 1))) return;
        visit.alarm = 0;
        for (CreatureGroup& g : requireActiveLevel(S, "levMakeGuardsOK").data.groups) {
            if (!g.used()) continue;
            const std::uint32_t entity = entityOfType(g.representativeType);
            if (entity == 0) continue;
            const Character* def = getNpcDatabase().definition(entity);
            // Only groups whose representative NPC has the citizen property at exactly 1.0 turn
            // peaceful; the others keep their hostility.
            if (def && def->propertyValue(kCitizenProperty) == 1.0) g.hostility = 0;
        }
    });
    setGlobal(L, "levGetGuardsAngryStatus",
              [] { return requireParty("levGetGuardsAngryStatus").levelVisits[currentLevelId].alarm; });
    setGlobal(L, "levAhSeowDied", [](lua_State* S) {
        // Passes the runaway check and then queues a single game-cleared event for the game to
        // take later.
        checkWorldEvents(S, "levAhSeowDied");
        WorldEvent e;
        e.kind = kWorldEventGameCleared;
        WorldEventQueue::instance().push(e);
    });
    setGlobal(L, "wdUpdateShopItems", [](std::int32_t shop) {
        // A wrong id would otherwise make an empty shop of that id.
        if (!hasWorld() || !getWorld().shops.count(shop))
            throw std::runtime_error("wdUpdateShopItems: no shop has the id " + std::to_string(shop));
        // Reached only for an id the world already has a shop for.
        getWorld().restockShop(shop);
    });
}

}  // namespace

// Without a world the request is dropped. If an action is still waiting, its target is rewritten
// so that the latest request wins and only one action sits on the stack; otherwise a new action is
// pushed and watched through the weak slot.
void requestGoToLevel(std::int32_t levelId, IntVector2 cell) {
    if (!hasWorld()) return;
    if (const std::shared_ptr<GoToLevelTarget> waiting = waitingGoToLevel().lock()) {
        *waiting = {levelId, cell};
        return;
    }
    auto target = std::make_shared<GoToLevelTarget>(GoToLevelTarget{levelId, cell});
    waitingGoToLevel() = target;
    getWorld().pushAction(std::make_unique<GoToLevelAction>(std::move(target)));
}

void registerLevelBindings(lua_State* L) {
    // Each group defines its own globals; the order only matters where two groups would define the
    // same name.
    registerCells(L);
    registerCustomData(L);
    registerGroupQueries(L);
    registerGroupChanges(L);
    registerGroundItems(L);
    registerPartyAndMessages(L);
    registerWorldServices(L);
}

// Fills only this family's slot, for hosts made afterwards.
void installLevelBindings() { setFamilyRegistrar(Family::Level, &registerLevelBindings); }

}  // namespace drav::lua
