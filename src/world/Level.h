#pragma once
// The level the party is on: its size, its cells, the texts attached to cells, the
// level script, and the level's changing state (creature groups, what the party sees
// and has explored, items on the ground, script data). A level is made by reading a
// level file or a saved level state (LevelFile.h) and replaced on every level change.
#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Geometry.h"
#include "core/PathFinder.h"
#include "render/Sprite.h"
#include "rpg/GroundItem.h"
#include "rpg/Item.h"
#include "script/LuaState.h"
#include "world/LevelFile.h"

namespace drav {

namespace lua {
class ScriptEnvironment;
}
class ItemGenerator;

struct LevelCell {
    static constexpr std::uint8_t kOutdoor = 1;  // daylight lights the cell

    std::int32_t block = 0;  // index into the block table
    std::uint8_t light = 0;  // 0 or 255
    std::uint8_t flags = 0;

    bool outdoor() const { return (flags & kOutdoor) != 0; }
};

// A text attached to a cell (signs, step messages, script marks).
struct PositionTag {
    IntVector2 position;
    std::string text;
};

// An item made when the level is entered from its level file for the first time.
struct ItemSpawn {
    std::string expression;  // an item generator expression
    std::int32_t x = 0, y = 0;
    std::int32_t value = 0;  // stored, not used
};

// A cell that keeps creature groups out.
struct GroupBarrier {
    std::uint8_t friendlyOnly = 0;
    std::int32_t creatureType = 0;  // 0: every type
};

// Hostility values of a creature group.
inline constexpr std::int32_t kGroupWandering = 0;
inline constexpr std::int32_t kGroupHunter = 1;
inline constexpr std::int32_t kGroupStanding = 2;
inline constexpr std::int32_t kGroupFollower = 3;
inline constexpr std::int32_t kGroupTalkingFollower = 4;
inline constexpr std::int32_t kGroupAmbusher = 5;

// A group of creatures standing on one cell of a level.
class CreatureGroup {
public:
    static constexpr std::int32_t kMaxMembers = 50;
    static constexpr std::size_t kMaxNameLength = 39;  // the name field holds 40 bytes
    static constexpr std::int32_t kRecordVersion = 9;

    std::int32_t memberCount = 0;
    std::array<std::uint8_t, 4> state{};  // bit 0 of byte 0: the party cannot evade it
    std::uint32_t id = 0;
    std::int32_t tag = 0;
    std::int32_t aware = 0;
    std::array<std::int32_t, kMaxMembers> members{};
    std::int32_t hostility = kGroupWandering;
    std::int32_t x = 0, y = 0;
    std::int32_t representativeType = 0;  // 0: a free slot
    bool moveTo = false;
    IntVector2 moveTarget;
    bool sleeping = false;
    std::vector<Item> items;  // the group's loot

    // An empty group with a new random id: four draws of rand() % 256, the first
    // giving the highest byte.
    CreatureGroup();

    static std::uint32_t newRandomId();

    bool used() const { return representativeType != 0; }
    bool cannotEvade() const { return (state[0] & 1u) != 0; }
    IntVector2 cell() const { return {x, y}; }

    const std::string& name() const { return name_; }
    // Longer names are cut to the field's 39 bytes.
    void setName(const std::string& name);
    // Appends a member; false (and nothing changes) when the group is full or the
    // type is not a creature type (0..65535).
    bool addMember(std::int32_t creatureType);
    // The name becomes the representative creature type's name; a type with a random
    // personal name gets its name text with "%s" replaced by a name of its gender's
    // list. A type outside the creature table leaves the name as it was.
    void updateName();
    // The portrait of the representative type's template: the picture a header shows
    // for a character (an empty sprite when the type has no template or it cannot be
    // read).
    SpriteDef getPortrait() const;

    // The group record; the reader throws std::runtime_error on a bad record (the
    // message says what was wrong; callers add the file name).
    void write(std::ostream& out) const;
    void read(std::istream& in, std::int32_t levelWidth, std::int32_t levelHeight);

private:
    std::string name_;
};

// The changing state of a level.
struct LevelData {
    static constexpr std::size_t kGroupSlots = 100;
    static constexpr std::int32_t kCurrentVersion = 31;

    explicit LevelData(std::size_t cellCount);
    ~LevelData();
    LevelData(const LevelData&) = delete;
    LevelData& operator=(const LevelData&) = delete;

    std::vector<CreatureGroup> groups;  // kGroupSlots slots
    std::vector<std::uint8_t> visible;  // per cell: seen now
    std::vector<std::uint8_t> explored;  // per cell: seen once
    // Items on the ground; an entry whose item is empty is a free slot.
    std::vector<GroundItem> groundItems;
    std::vector<std::unique_ptr<std::vector<GroupBarrier>>> barriers;  // per cell, or none
    std::map<std::int32_t, double> customData;  // set by level scripts
    std::int32_t version = kCurrentVersion;
    std::int32_t lightMapHour = -1;
    std::unique_ptr<PathFinder> pathFinder;
    PathFinder::Path pathResult;  // the last party-path search
    bool pathReached = false;
};

// What the field of view is chosen from (see Level::updateFieldOfView).
struct SightConditions {
    std::int32_t hour = 12;
    bool largeScale = false;
    bool partyInDaylight = false;
    std::int32_t partyLightRadius = 0;
    bool divineLight = false;
};
// The sight radius the conditions give.
std::int32_t sightRadius(const SightConditions& conditions);

class Level {
public:
    // A level of the size with every cell on block 0, no light, not outdoor.
    // Throws std::invalid_argument for a negative size.
    Level(std::int32_t width, std::int32_t height);
    ~Level();
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    // Whether the pointer names a level that exists now (scripts hand levels back as
    // plain pointers).
    static bool exists(const Level* level);

    std::vector<PositionTag> tags;
    std::vector<ItemSpawn> spawns;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<LevelCell> cells;  // row by row, index y * width + x
    std::unique_ptr<lua::ScriptEnvironment> script;  // the level's script, or none
    std::string scriptName;
    std::string name;
    LevelData data;

    bool contains(IntVector2 c) const { return c.x >= 0 && c.y >= 0 && c.x < width && c.y < height; }
    std::size_t indexOf(IntVector2 c) const {
        return static_cast<std::size_t>(c.y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(c.x);
    }
    // The block of a cell; -1 outside the map.
    std::int32_t blockAt(IntVector2 c) const { return contains(c) ? cells[indexOf(c)].block : -1; }
    // Sets the block of a cell inside the map and keeps blockCounts(); a cell outside is
    // left alone.
    void setBlock(IntVector2 c, std::int32_t block);
    // How many cells hold each block of the level; a block no cell holds has no entry,
    // so its size is the number of distinct blocks. setBlock keeps it, at a cost that
    // does not grow with the level: a script's change of a block is checked against
    // what a save can hold on every call. Code that writes cells' blocks directly (the
    // reader, passes over every cell) calls recountBlocks when it is done.
    const std::map<std::int32_t, std::size_t>& blockCounts() const { return blockCounts_; }
    void recountBlocks();

    // Loads "Scripts/Levels/" + name into the script host, replacing any previous
    // script, and sets the script's "_LevelPointer" to this level. A script that fails
    // throws (lua::Error) and the level is left without a script.
    void loadScript(const std::string& scriptName, const lua::StatePtr& host);

    // Puts a non-empty item on the ground at a cell, in the first free ground slot
    // or a new one, then calls the level script's "onItemAdded" (with 0, 0) when it
    // has one. An empty item is ignored.
    void addItem(const Item& item, IntVector2 cell);
    // Removes the first tag at the cell, if any.
    void removeTagAt(IntVector2 cell);
    // The first tag at the cell, or null.
    const PositionTag* tagAt(IntVector2 cell) const;
    // Makes each spawn entry's item and puts it on its cell, then empties the list.
    // An entry whose expression fails or whose cell is outside the map is skipped
    // with a line on standard error; the others still spawn.
    void spawnListedItems(ItemGenerator* generator = nullptr);

    // The first used group slot on the cell, or null.
    CreatureGroup* groupAt(IntVector2 cell);
    // A free group slot, or null when all 100 are used.
    CreatureGroup* freeGroupSlot();

    // Whether the group may enter the cell.
    bool canGroupEnter(const CreatureGroup& group, IntVector2 cell) const;

    // A party path from `from` to `to`; true when it reaches `to`. The result is
    // kept in data.pathResult.
    bool findPartyPath(IntVector2 from, IntVector2 to);
    // A cell near the target a group can be put on: the target itself when free,
    // else the nearest reachable ring cell within the squared distance; nothing when
    // there is none.
    std::optional<IntVector2> findNearestFreeCell(IntVector2 target, std::int32_t largestSquaredDistance);

    // The cell's barrier list, or null.
    const std::vector<GroupBarrier>* barriersAt(IntVector2 cell) const;
    void addBarrier(IntVector2 cell, const GroupBarrier& barrier);

    // Recomputes the cells visible from the centre (the party's cell) under the
    // running game's conditions (hour, level, party light) and marks them explored.
    void updateFieldOfView(IntVector2 centre, const std::optional<Rect>& clip = std::nullopt);
    // The same under given conditions.
    void updateFieldOfView(IntVector2 centre, const std::optional<Rect>& clip, const SightConditions& conditions);
    // Recomputes every cell's light byte for the game hour.
    void updateLightMap(std::int32_t hour);

    // Writes the level as a level state (the save folder's form) or as a level file
    // (the content's form), through a temporary file and a rename. Throws
    // std::runtime_error naming the file when it cannot be written or when the level
    // uses more distinct blocks than the format holds; the old file is then kept.
    void writeState(const std::string& path, LevelFileForm form = LevelFileForm::State) const;

private:
    std::map<std::int32_t, std::size_t> blockCounts_;
};

// Turns every "#blockfriendly<N>" tag into a barrier for friendly groups of type N
// (0: every friendly group) on its cell.
void applyBlockFriendlyTags(Level& level);

// Whether the party, stepping onto the cell, would be stopped there. The level rules
// ask it for party paths; the exploration rules install their bump test, and until
// then a cell outside the map, a blocking block or a group stops the party.
using PartyStopTest = std::function<bool(Level& level, IntVector2 cell)>;
void setPartyStopTest(PartyStopTest test);
bool partyWouldBeStopped(Level& level, IntVector2 cell);

// The game hour of the running game's clock: (seconds / 3600) mod 24.
std::int32_t currentGameHour();
// Whether the party's cell counts as being in daylight now.
bool isPartyInDaylight();
// The largest light radius a living active member carries under "Light".
std::int32_t partyLightRadius();

}  // namespace drav
