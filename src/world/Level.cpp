/*
 * Runs a level's own rules: its creature groups, block counts, script, ground items, tags,
 * barriers and the party's path searches. Each Level enters a process-wide set when built and
 * leaves it when destroyed, so exists() can check pointers that scripts hand back. setBlock keeps
 * the per-block counts current one cell at a time, while bulk writers call recountBlocks
 * afterwards. findNearestFreeCell calls findPartyPath on each candidate cell, and that search asks
 * partyWouldBeStopped about every cell, which uses the installed stop test or the default checks.
 * canGroupEnter applies its movement rules in a fixed order, and the first rule that forbids the
 * move decides.
 */
#include "world/Level.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <limits>
#include <mutex>
#include <set>
#include <stdexcept>

#include "rpg/Character.h"
#include "rpg/CreatureType.h"
#include "rpg/ItemGenerator.h"
#include "rpg/NpcDatabase.h"
#include "core/StringTable.h"
#include "script/ScriptEnvironment.h"
#include "world/NpcNames.h"
#include "world/LevelTables.h"
#include "world/World.h"

namespace drav {

namespace {

// Special power numbers asked of creature templates. A group that can swim may only step onto a
// listed set of blocks, and a group whose members are all immaterial may pass through blocking
// cells.
constexpr std::int32_t kSpecialPowerSwimming = 15;
constexpr std::int32_t kSpecialPowerImmaterial = 16;

// A function-local static exists from its first use, whatever the order of static construction. It
// stays an empty std::function until setPartyStopTest installs a test.
PartyStopTest& partyStopTest() {
    static PartyStopTest test;
    return test;
}

// The creature template's special power; a type without a template has none.
bool creatureHasPower(std::int32_t creatureType, std::int32_t power) {
    // A failed database lookup counts as having no power, so a movement check never throws.
    try {
        const Character* t = getNpcDatabase().creatureTemplate(static_cast<std::uint32_t>(creatureType));
        return t && t->hasSpecialPower(power);
    } catch (const std::exception&) {
        return false;
    }
}

bool oneOf(std::int32_t v, std::initializer_list<std::int32_t> list) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

}  // namespace

// ---------------------------------------------------------------------------
// Creature groups

CreatureGroup::CreatureGroup() : id(newRandomId()) {}

// Builds the id one byte at a time with the earliest draw ending up highest. For example, draws 1,
// 2, 3, 4 give 0x01020304.
std::uint32_t CreatureGroup::newRandomId() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<std::uint32_t>(std::rand() % 256);
    return v;
}

void CreatureGroup::setName(const std::string& n) { name_ = n.substr(0, std::min(n.size(), kMaxNameLength)); }

// memberCount is a public field, so a negative value is rejected here too. This keeps the write
// index within 0..49, and a rejected call leaves the count unchanged.
bool CreatureGroup::addMember(std::int32_t creatureType) {
    if (memberCount < 0 || memberCount >= kMaxMembers) return false;
    if (creatureType < 0 || creatureType > 0xFFFF) return false;
    members[static_cast<std::size_t>(memberCount++)] = creatureType;
    return true;
}

void CreatureGroup::updateName() {
    if (!isCreatureType(representativeType)) return;
    CreatureDatabase::instance();
    const CreatureType& type = creatureTypes[static_cast<std::size_t>(representativeType)];
    if (!type.hasRandomName) {
        // strnlen stops at kNameSize, so a name that fills the whole field with no terminator is
        // still cut at the field's end.
        setName(std::string(type.name, strnlen(type.name, CreatureType::kNameSize)));
        return;
    }
    const StringTable& texts = getStringTable();
    std::string pattern = texts.get(type.randomNameTextId);
    // Gender values other than 0 and 1 have no list: nothing takes the name's place.
    const std::string personal =
        (type.randomNameType == 0 || type.randomNameType == 1) ? randomNpcName(type.randomNameType) : std::string();
    // Only the first "%s" is replaced. A text without one is used unchanged, and for other gender
    // values the "%s" simply disappears.
    const std::string::size_type at = pattern.find("%s");
    if (at != std::string::npos) pattern.replace(at, 2, personal);
    setName(pattern);
}

// Unlike creatureHasPower, a failed template lookup here is written to standard error before the
// empty sprite is returned.
SpriteDef CreatureGroup::getPortrait() const {
    if (!isCreatureType(representativeType)) return {};
    try {
        const Character* t = getNpcDatabase().creatureTemplate(static_cast<std::uint32_t>(representativeType));
        return t ? t->mapSprite : SpriteDef{};
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return {};
    }
}

// ---------------------------------------------------------------------------
// Level data

LevelData::LevelData(std::size_t cellCount)
    : groups(kGroupSlots),
      visible(cellCount, 0),
      explored(cellCount, 0),
      barriers(cellCount),
      pathFinder(std::make_unique<PathFinder>([](const IntVector2&) { return PathFinder::kImpassable; })) {}

LevelData::~LevelData() = default;

// ---------------------------------------------------------------------------
// Level

namespace {
// Throws before any vector is sized. The product is taken in size_t, so a 40000 by 40000 level
// does not overflow 32 bits.
std::size_t cellCountFor(std::int32_t w, std::int32_t h) {
    if (w < 0 || h < 0) throw std::invalid_argument("A level cannot have a negative size.");
    return static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
}
}  // namespace

namespace {

// Every level that exists, so that a level named by a script's environment can be
// checked before it is used. Never destroyed: levels held by other static objects
// go at exit after it would have.
std::mutex& liveLevelsLock() {
    // Both objects are allocated and never deleted, so a Level destroyed during static destruction
    // still finds the mutex and the set.
    static auto* lock = new std::mutex;
    return *lock;
}
std::set<const Level*>& liveLevels() {
    static auto* levels = new std::set<const Level*>;
    return *levels;
}

}  // namespace

// The constructor registers the level only after everything else has succeeded, so a throwing size
// check never leaves a pointer in the set. recountBlocks starts the counts as width*height cells
// of block 0.
Level::Level(std::int32_t w, std::int32_t h)
    : width(w), height(h), cells(cellCountFor(w, h)), data(cellCountFor(w, h)) {
    recountBlocks();
    std::lock_guard<std::mutex> guard(liveLevelsLock());
    liveLevels().insert(this);
}

Level::~Level() {
    std::lock_guard<std::mutex> guard(liveLevelsLock());
    liveLevels().erase(this);
}

bool Level::exists(const Level* level) {
    std::lock_guard<std::mutex> guard(liveLevelsLock());
    return liveLevels().count(level) != 0;
}

// Moving a cell from block 3 (count 1) to block 5 erases the entry for 3 and raises the count for
// 5. Setting the same block returns early, so the counts cannot drift.
void Level::setBlock(IntVector2 c, std::int32_t block) {
    if (!contains(c)) return;
    std::int32_t& held = cells[indexOf(c)].block;
    if (held == block) return;
    if (const auto old = blockCounts_.find(held); old != blockCounts_.end() && --old->second == 0)
        blockCounts_.erase(old);
    ++blockCounts_[block];
    held = block;
}

void Level::recountBlocks() {
    blockCounts_.clear();
    for (const LevelCell& c : cells) ++blockCounts_[c.block];
}

// The new name is stored and the old script dropped before anything can throw. After a null host
// or a failing script, the level therefore keeps the new name but has no script.
void Level::loadScript(const std::string& newName, const lua::StatePtr& host) {
    scriptName = newName;
    script.reset();
    if (!host) throw std::invalid_argument("A level script needs a script host.");
    script = std::make_unique<lua::ScriptEnvironment>("Scripts/Levels/" + newName, host);
    lua_State* L = host->get();
    lua::Table env = script->environment();
    // Pushes the environment table, then the key and the pointer. lua_rawset stores the pair
    // without metamethods and consumes both, and the pop removes the table, leaving the stack as
    // it was.
    env.push(L);
    lua_pushstring(L, "_LevelPointer");
    lua_pushlightuserdata(L, this);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// Reusing the first empty slot keeps other items in their slots. The script callback gets 0, 0
// whatever the cell.
void Level::addItem(const Item& item, IntVector2 cell) {
    if (item.empty()) return;
    GroundItem placed(item, cell);
    bool stored = false;
    for (GroundItem& slot : data.groundItems) {
        if (!slot.item.empty()) continue;
        slot = std::move(placed);
        stored = true;
        break;
    }
    if (!stored) data.groundItems.push_back(std::move(placed));
    if (script && script->hasFunction("onItemAdded")) script->call("onItemAdded", 0, 0);
}

// The function returns right after erase, so the invalidated iterator is never advanced.
void Level::removeTagAt(IntVector2 cell) {
    for (auto it = tags.begin(); it != tags.end(); ++it)
        if (it->position == cell) {
            tags.erase(it);
            return;
        }
}

const PositionTag* Level::tagAt(IntVector2 cell) const {
    for (const PositionTag& t : tags)
        if (t.position == cell) return &t;
    return nullptr;
}

// The list is moved out and cleared first, so it ends up empty even when entries fail. The own
// generator is made lazily, only when the caller gave none and some spawn lies on the map.
void Level::spawnListedItems(ItemGenerator* generator) {
    std::unique_ptr<ItemGenerator> own;
    const std::vector<ItemSpawn> list = std::move(spawns);
    spawns.clear();
    for (const ItemSpawn& s : list) {
        const IntVector2 cell{s.x, s.y};
        if (!contains(cell)) {
            std::cerr << "Level \"" << name << "\": item spawn outside the map at (" << s.x << "," << s.y
                      << ") skipped\n";
            continue;
        }
        try {
            if (!generator) {
                if (!own) own = std::make_unique<ItemGenerator>();
                generator = own.get();
            }
            addItem(generator->generateFromExpression(s.expression), cell);
        } catch (const std::exception& e) {
            std::cerr << "Level \"" << name << "\": item spawn \"" << s.expression << "\" failed: " << e.what()
                      << "\n";
        }
    }
}

// When several used slots share a cell, the lowest slot wins.
CreatureGroup* Level::groupAt(IntVector2 cell) {
    for (CreatureGroup& g : data.groups)
        if (g.used() && g.x == cell.x && g.y == cell.y) return &g;
    return nullptr;
}

CreatureGroup* Level::freeGroupSlot() {
    for (CreatureGroup& g : data.groups)
        if (!g.used()) return &g;
    return nullptr;
}

// Returns null both for a cell outside the map and for a cell with no list.
const std::vector<GroupBarrier>* Level::barriersAt(IntVector2 cell) const {
    if (!contains(cell)) return nullptr;
    return data.barriers[indexOf(cell)].get();
}

void Level::addBarrier(IntVector2 cell, const GroupBarrier& barrier) {
    if (!contains(cell)) return;
    auto& list = data.barriers[indexOf(cell)];
    if (!list) list = std::make_unique<std::vector<GroupBarrier>>();
    list->push_back(barrier);
}

// The tag must be longer than the mark, so a bare "#blockfriendly" is skipped. "#blockfriendly12"
// gives type 12, and a non-numeric suffix gives atoi's 0, meaning every type.
void applyBlockFriendlyTags(Level& level) {
    static constexpr const char kMark[] = "#blockfriendly";
    constexpr std::size_t kMarkLength = sizeof(kMark) - 1;
    for (const PositionTag& t : level.tags) {
        if (t.text.size() <= kMarkLength || t.text.compare(0, kMarkLength, kMark) != 0) continue;
        const std::int32_t type = std::atoi(t.text.c_str() + kMarkLength);
        level.addBarrier(t.position, GroupBarrier{1, type});
    }
}

bool Level::canGroupEnter(const CreatureGroup& group, IntVector2 cell) const {
    if (!contains(cell)) return false;
    const std::int32_t h = group.hostility;
    const std::int32_t block = blockAt(cell);
    const BlockTraits b = blockTraits(block);
    const LevelTraits levelInfo = levelTraits(static_cast<std::uint32_t>(currentLevelId));

    if (h == kGroupHunter && (b.flags & kBlockFlagBlocksEnemies)) return false;
    if (h == kGroupWandering && (b.flags & kBlockFlagBlocksFriends)) return false;
    if (h == kGroupWandering && !group.moveTo && (b.flags & kBlockFlagBlocksFriendsInCities) && levelInfo.city)
        return false;

    // A barrier with friendlyOnly set stops only wandering groups, while any other barrier stops
    // every group. Type 0 matches every representative type.
    if (const auto* list = barriersAt(cell))
        for (const GroupBarrier& e : *list)
            if ((h == kGroupWandering || e.friendlyOnly == 0) &&
                (e.creatureType == 0 || e.creatureType == group.representativeType))
                return false;

    if (b.tag == 1 && !oneOf(h, {kGroupHunter, kGroupFollower, kGroupTalkingFollower})) return false;

    // Sleeping groups do not occupy their cell, so another group may enter it.
    for (const CreatureGroup& other : data.groups)
        if (&other != &group && other.used() && !other.sleeping && other.x == cell.x && other.y == cell.y)
            return false;
    if (cell == partyCell) return false;

    bool passable = !b.blocks;
    if (h == kGroupWandering && oneOf(block, {239, 175, 176})) passable = false;
    if (b.tag == 2 && (currentLevelId == 6 || currentLevelId == 35)) passable = false;
    if (group.representativeType == 18 && oneOf(block, {239, 230, 231})) passable = false;
    if (oneOf(block, {378, 379, 399, 904, 905}) && !((currentLevelId >= 98 && currentLevelId <= 106) || currentLevelId == 42))
        passable = false;

    // On level 116 or block 14 any group may pass. Elsewhere a swimmer may enter only the listed
    // blocks, even if the cell is otherwise passable.
    if (passable) {
        if (currentLevelId == 116 || block == 14) return true;
        if (creatureHasPower(group.representativeType, kSpecialPowerSwimming))
            return oneOf(block, {914, 915, 918, 919, 922, 925, 926});
        return true;
    }
    // A blocking cell lets the group through only when every member is immaterial. The clamp keeps
    // the index in range, and a group with no members passes.
    const std::int32_t count = std::clamp(group.memberCount, 0, CreatureGroup::kMaxMembers);
    for (std::int32_t i = 0; i < count; ++i)
        if (!creatureHasPower(group.members[static_cast<std::size_t>(i)], kSpecialPowerImmaterial)) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Party paths

void setPartyStopTest(PartyStopTest test) { partyStopTest() = std::move(test); }

// An installed test replaces every default check, including the one for cells outside the map.
bool partyWouldBeStopped(Level& level, IntVector2 cell) {
    if (const PartyStopTest& test = partyStopTest()) return test(level, cell);
    if (!level.contains(cell)) return true;
    if (blockTraits(level.blockAt(cell)).blocks) return true;
    return level.groupAt(cell) != nullptr;
}

bool Level::findPartyPath(IntVector2 from, IntVector2 to) {
    const IntVector2 party = partyCell;
    // The lambda captures the party's cell at call time. from and to always cost 1, so a search
    // may start or end on an occupied cell. The cost function stays installed after this call
    // returns.
    data.pathFinder->setCostFunction([this, from, to, party](const IntVector2& c) -> float {
        if (c == from || c == to) return 1.0f;
        if (c == party || partyWouldBeStopped(*this, c)) return PathFinder::kImpassable;
        return 1.0f;
    });
    // The search limit is the cell count clamped to at least 1. A 64 by 48 level, for example,
    // allows 3072.
    const auto limit = static_cast<std::uint32_t>(std::max<std::int64_t>(
        1, std::min<std::int64_t>(std::int64_t{width} * height, std::numeric_limits<std::uint32_t>::max())));
    data.pathReached = data.pathFinder->findPath(from, to, data.pathResult, limit);
    return data.pathReached;
}

std::optional<IntVector2> Level::findNearestFreeCell(IntVector2 target, std::int32_t largestSq) {
    if (!partyWouldBeStopped(*this, target) && target != partyCell) return target;
    std::optional<IntVector2> best;
    std::int64_t bestSq = std::numeric_limits<std::int64_t>::max();
    // A candidate is kept only if it is within largestSq, strictly nearer than the best so far,
    // free, and reached by a path to the target (or the stored path ends on the target). Each try
    // overwrites data.pathResult.
    auto consider = [&](IntVector2 c) {
        const std::int64_t dx = c.x - target.x, dy = c.y - target.y;
        const std::int64_t sq = dx * dx + dy * dy;
        if (sq > largestSq || sq >= bestSq) return;
        if (partyWouldBeStopped(*this, c) || c == partyCell) return;
        const bool reached = findPartyPath(c, target);
        const bool firstIsTarget = !data.pathResult.cells.empty() && data.pathResult.cells.back() == target;
        if (!reached && !firstIsTarget) return;
        best = c;
        bestSq = sq;
    };
    // A ring wider than the map finds nothing new, so the walk stops there too.
    const std::int64_t maxRing = std::int64_t{std::max(width, height)} + 1;
    // Rings are squares at Chebyshev radius r, walked top row, right column, bottom row, then left
    // column. The loop stops once r*r exceeds largestSq, since every cell on such a ring lies
    // farther out. With largestSq 5, ring 2 keeps (2,1) at 5 but skips the corner (2,2) at 8.
    // Among cells at equal distance, the first one met is kept.
    for (std::int64_t r = 1; r * r <= largestSq && r <= maxRing; ++r) {
        const auto ri = static_cast<std::int32_t>(r);
        const std::int32_t left = target.x - ri, right = target.x + ri, top = target.y - ri, bottom = target.y + ri;
        for (std::int32_t x = left; x <= right; ++x) consider({x, top});
        for (std::int32_t y = top + 1; y <= bottom; ++y) consider({right, y});
        for (std::int32_t x = right - 1; x >= left; --x) consider({x, bottom});
        for (std::int32_t y = bottom - 1; y > top; --y) consider({left, y});
    }
    return best;
}

}  // namespace drav
