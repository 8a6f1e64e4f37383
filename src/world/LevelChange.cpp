/*
 * Moves the game between levels and reads level states. changeLevel writes the level being left to
 * its "lvl" state file. It then reads the target aside, either from a state file upgraded by
 * stateUpgrades or, on a first visit, from the pack's level file, and only then swaps it into the
 * world. The old level is held until set-up succeeds, so a throwing script or step restores it
 * together with currentLevelId. First visits get random variants, names and item pick-ups, and
 * revisits get fixed cell patches. After the swap the visit is recorded, ground items decay and
 * onEnter runs; keepPartyOnFreeCell and reasonSaveWouldNotLoad check the party's cell against the
 * current level.
 */
#include "world/LevelChange.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <limits>
#include <optional>
#include <random>
#include <utility>

#include "core/GameFlags.h"
#include "core/Paths.h"
#include "core/StringTable.h"
#include "rpg/CreatureType.h"
#include "rpg/Party.h"
#include "script/ScriptEnvironment.h"
#include "world/BlockDefinitions.h"
#include "world/Level.h"
#include "world/LevelFile.h"
#include "world/LevelFileLimits.h"
#include "world/LevelInfos.h"
#include "world/NpcNames.h"
#include "world/SaveGame.h"
#include "world/World.h"

namespace drav {

// Keyed by level id, and set to true only after changeLevel has written that level's "lvl" file. A
// revisit reads the "lvl" file when the entry is true and the "Saved" file otherwise; a level with
// no entry counts as false.
std::map<std::int32_t, bool> levelStateFileWritten;

namespace {

// The level script used when the level table names none.
constexpr const char* kDefaultLevelScript = "LevelBase.lua";
// The first level is built from another map once the village has been burnt down.
constexpr std::int32_t kVillageLevelId = 1;
// A quest data entry: when its value is at or above kVillageRuinedFrom, a first visit to
// kVillageLevelId reads kRuinedVillageFile instead of the file the level table names.
constexpr std::int32_t kVillageRuinedFlag = 62;
constexpr std::int32_t kVillageRuinedFrom = 30;
constexpr const char* kRuinedVillageFile = "Levels/odreraze.al3";
// Ground items decay by one draw per this many game seconds on average.
constexpr double kDecaySecondsPerDraw = 18000.0;

std::string levelText(std::int32_t levelId) { return "level " + std::to_string(levelId); }

// Negative ids are refused before the cast, which would otherwise turn them into very large
// unsigned ids.
const LevelInfo* levelInfo(std::int32_t levelId) {
    if (levelId < 0) return nullptr;
    return getLevelInfos().find(static_cast<std::uint32_t>(levelId));
}

const BlockDefinition& blockDefinition(std::int32_t block) { return getBlockDefinitions().at(block); }

// Creature types whose groups are townspeople with a personal name.
bool isTownsmanType(std::int32_t type) {
    // Only consulted for types without a random name of their own, since nameCreatureGroups checks
    // hasRandomName first.
    switch (type) {
        case 1: case 2: case 3: case 4: case 43: case 47: case 55: case 62: case 63:
        case 70: case 71: case 72: case 79: case 100: case 396: case 397: case 398: case 399:
            return true;
        default:
            return false;
    }
}

// Returns an empty name for a type that isCreatureType rejects, so any group's stored type can be
// passed in without indexing creatureTypes out of range.
std::string creatureTypeName(std::int32_t type) {
    if (!isCreatureType(type)) return {};
    return creatureTypes[static_cast<std::size_t>(type)].name;
}

// A random personal name in a creature type's name text ("%s the smith"), that of
// the string table when the type names one.
std::string randomCreatureName(std::int32_t type) {
    // Indexes creatureTypes unchecked, so the type must already pass isCreatureType;
    // nameCreatureGroups makes that check before calling.
    const CreatureType& ct = creatureTypes[static_cast<std::size_t>(type)];
    std::string pattern = ct.name;
    if (ct.randomNameTextId != 0) {
        const StringTable& texts = getStringTable();
        if (texts.has(ct.randomNameTextId)) pattern = texts.get(ct.randomNameTextId);
    }
    // Only the first "%s" is filled in, and a pattern without one comes back whole as a fixed
    // name. For example, "%s the smith" with the personal name "<name>" becomes "<name> the
    // smith".
    const std::string::size_type at = pattern.find("%s");
    if (at == std::string::npos) return pattern;
    // Gender values other than 0 and 1 have no name list.
    const std::string personal =
        (ct.randomNameType == 0 || ct.randomNameType == 1) ? randomNpcName(ct.randomNameType) : std::string();
    return pattern.replace(at, 2, personal);
}

// ---------------------------------------------------------------------------
// Upgrades of old level states, in the order they are applied.

struct StateUpgrade {
    enum Kind { Blocks, FarmerOfLevel76, VillageCells, OutdoorOnLargeScale };
    // A state is upgraded by each entry whose belowVersion is above its stored version. A state of
    // version 22 gets the entries for 24, 27, 28, 29, 30 and 31 and skips the first four.
    std::int32_t belowVersion;
    Kind kind;
    // Pairs are tried in order, and a cell takes the first pair whose from matches its block.
    std::vector<std::pair<std::int32_t, std::int32_t>> blocks;  // from -> to (Blocks only)
};

// Built once on first call and applied top to bottom by upgradeLevelState, so a later entry sees
// the blocks an earlier one left.
const std::vector<StateUpgrade>& stateUpgrades() {
    static const std::vector<StateUpgrade> upgrades = {
        {15, StateUpgrade::Blocks, {{61, 96}}},
        {17, StateUpgrade::Blocks, {{162, 0}, {264, 33}, {926, 919}}},
        {18, StateUpgrade::FarmerOfLevel76, {}},
        {22, StateUpgrade::Blocks, {{997, 998}}},
        {24, StateUpgrade::VillageCells, {}},
        {27, StateUpgrade::Blocks, {{1424, 32}, {1426, 0}, {1130, 18}}},
        {28, StateUpgrade::OutdoorOnLargeScale, {}},
        {29, StateUpgrade::Blocks, {{1425, 33}}},
        {30, StateUpgrade::Blocks, {{248, 247}}},
        {31, StateUpgrade::Blocks, {{1427, 3}}},
    };
    return upgrades;
}

constexpr std::int32_t kFarmerLevelId = 76;
constexpr std::int32_t kOldFarmerType = 71;
constexpr std::int32_t kFarmerType = 526;
constexpr const char* kFarmerName = "Blostok the farmer";

// Checks every group slot without used(), so any slot whose representative has the old type is
// converted and renamed.
void upgradeFarmer(Level& level) {
    for (CreatureGroup& g : level.data.groups) {
        if (g.representativeType != kOldFarmerType) continue;
        g.representativeType = kFarmerType;
        g.setName(kFarmerName);
        // The first member gives way to the farmer at the end of the list.
        const std::int32_t count = std::clamp(g.memberCount, 0, CreatureGroup::kMaxMembers);
        if (count > 0) {
            std::rotate(g.members.begin(), g.members.begin() + 1, g.members.begin() + count);
            g.members[static_cast<std::size_t>(count - 1)] = kFarmerType;
        } else {
            g.members[0] = kFarmerType;
            g.memberCount = 1;
        }
    }
}

// ---------------------------------------------------------------------------
// Fixed corrections of single cells.

struct CellPatch {
    std::int32_t levelId;
    IntVector2 cell;
    // The patch applies only while the cell still holds this block, so a cell already changed in
    // play is left alone.
    std::int32_t from;
    std::int32_t to;
};

// Checked by applyLevelPatches on each revisit, in this order.
constexpr std::array<CellPatch, 8> kLevelPatches = {{
    {0, {7, 52}, 31, 1100},
    {0, {2, 1}, 1, 1101},
    {0, {27, 13}, 1, 1105},
    {0, {65, 2}, 1, 1106},
    {0, {51, 46}, 1, 1107},
    {0, {88, 90}, 1, 1108},
    {32, {56, 75}, 1, 1102},
    {32, {84, 88}, 1, 1103},
}};

// Reads a level through the level-file reader, turning every failure into a message
// that names the file.
std::unique_ptr<Level> readLevelChecked(const std::string& path, bool fromPack, std::string* error) {
    // fromPack also picks the form: pack files are read as level files and everything else as
    // state files.
    std::unique_ptr<Level> level;
    std::string why;
    try {
        level = loadLevelFile(path, fromPack, fromPack ? LevelFileForm::LevelFile : LevelFileForm::State, &why);
    } catch (const std::exception& e) {
        why = e.what();
    }
    // The error is written only when no level came back; loadLevelFile can return null with a
    // reason (missing file, too old a version) as well as throw.
    if (!level && error) *error = "Could not read the level \"" + path + "\": " + why;
    return level;
}

}  // namespace

namespace {
// A function-local static, where empty means "use the save folder".
std::string& stateFolderOverride() {
    static std::string folder;
    return folder;
}
}  // namespace

void setLevelStateFolder(std::string folder) { stateFolderOverride() = std::move(folder); }

// Paths are built by plain concatenation, so a folder given to setLevelStateFolder must end with
// its separator just as the save path does.
std::string levelStateFolder() { return stateFolderOverride().empty() ? savePath() : stateFolderOverride(); }

std::string leftLevelStatePath(std::int32_t levelId, std::int32_t slot) {
    // For example, level 5 in slot 2 gives "<folder>lvl5.g2".
    return levelStateFolder() + "lvl" + std::to_string(levelId) + ".g" + std::to_string(slot);
}

std::string savedLevelStatePath(std::int32_t levelId, std::int32_t slot) {
    return levelStateFolder() + "Saved" + std::to_string(levelId) + ".g" + std::to_string(slot);
}

void upgradeLevelState(Level& level, std::int32_t levelId) {
    // The version is read once, and no entry changes it, so every entry is tested against the
    // version the file was written with.
    const std::int32_t version = level.data.version;
    for (const StateUpgrade& u : stateUpgrades()) {
        if (version >= u.belowVersion) continue;
        switch (u.kind) {
            case StateUpgrade::Blocks:
                for (LevelCell& cell : level.cells)
                    for (const auto& [from, to] : u.blocks)
                        if (cell.block == from) {
                            cell.block = to;
                            break;
                        }
                // Needed after cells are rewritten directly, so that the level's block counts
                // match its cells again.
                level.recountBlocks();
                break;
            case StateUpgrade::FarmerOfLevel76:
                if (levelId == kFarmerLevelId) upgradeFarmer(level);
                break;
            case StateUpgrade::VillageCells:
                if (levelId == kVillageLevelId)
                    for (const IntVector2 c : {IntVector2{29, 18}, IntVector2{30, 18}, IntVector2{29, 19}, IntVector2{30, 19}})
                        level.setBlock(c, 4);
                break;
            case StateUpgrade::OutdoorOnLargeScale:
                // Only levels whose info marks them largeScale get every cell flagged outdoor; an
                // unknown level id gets nothing.
                if (const LevelInfo* info = levelInfo(levelId); info && info->largeScale)
                    for (LevelCell& cell : level.cells) cell.flags |= LevelCell::kOutdoor;
                break;
        }
    }
}

std::unique_ptr<Level> readLevelState(const std::string& path, std::int32_t levelId, std::string* error) {
    std::unique_ptr<Level> level = readLevelChecked(path, false, error);
    // No script is loaded here, so a state read this way is inert until loadLevelScript runs.
    if (level) upgradeLevelState(*level, levelId);
    return level;
}

void loadLevelScript(Level& level, std::int32_t levelId) {
    const LevelInfo* info = levelInfo(levelId);
    const std::string name = info && !info->script.empty() ? info->script : kDefaultLevelScript;
    level.loadScript(name, getWorld().scriptHost());
    // The script may be absent after loadScript, and onLoaded is optional, so both are checked
    // before the call.
    if (level.script && level.script->hasFunction("onLoaded")) level.script->call("onLoaded");
}

bool loadLevelState(const std::string& path, std::int32_t levelId, std::string* error) {
    std::unique_ptr<Level> level = readLevelState(path, levelId, error);
    if (!level) return false;
    World& world = getWorld();
    // The old level is kept until the script has loaded, so a throwing script brings it back and
    // the exception still reaches the caller. currentLevelId is not changed by this function.
    std::unique_ptr<Level> old = std::move(world.level);
    world.level = std::move(level);
    try {
        loadLevelScript(*world.level, levelId);
    } catch (...) {
        world.level = std::move(old);
        throw;
    }
    return true;
}

void applyLevelPatches(std::int32_t levelId, Level& level) {
    for (const CellPatch& p : kLevelPatches)
        if (p.levelId == levelId && level.blockAt(p.cell) == p.from) level.setBlock(p.cell, p.to);
}

void applyBlockVariants(Level& level) {
    for (LevelCell& cell : level.cells) {
        const std::vector<std::int32_t>& variants = blockDefinition(cell.block).variants;
        if (variants.empty()) continue;
        const std::size_t n = variants.size();
        // std::rand() is used, so the outcome depends on the global rand seed. With 3 variants, i
        // runs over 0 to 3 and the value 3 keeps the cell's block.
        const std::size_t i = static_cast<std::size_t>(std::rand()) % (n + 1);
        if (i < n) cell.block = variants[i];
    }
    // Blocks may have changed in the loop above, so the counts are rebuilt once at the end.
    level.recountBlocks();
}

void nameCreatureGroups(Level& level) {
    for (CreatureGroup& g : level.data.groups) {
        // Unused slots keep their names.
        if (!g.used()) continue;
        const std::int32_t type = g.representativeType;
        if (isCreatureType(type) && creatureTypes[static_cast<std::size_t>(type)].hasRandomName)
            g.setName(randomCreatureName(type));
        else if (isTownsmanType(type))
            g.setName(randomNpcName(0) + " the townsman");
        else
            g.setName(creatureTypeName(type));
    }
}

void updateSleep(Level& level, std::int32_t levelId, std::uint32_t gameSeconds) {
    const LevelInfo* info = levelInfo(levelId);
    if (!info || !info->creaturesGoToSleep) return;
    // For example, gameSeconds 75600 gives hour 21. Night covers hours 0 to 4 and 21 to 23.
    const std::uint32_t hour = (gameSeconds / 3600u) % 24u;
    const bool night = hour <= 4 || hour > 20;
    for (CreatureGroup& g : level.data.groups) {
        if (!g.used()) continue;
        const bool wakeful =
            isCreatureType(g.representativeType) && creatureTypes[static_cast<std::size_t>(g.representativeType)].neverGoesToSleep;
        // Every used group is set on each call, so a group put to sleep at night wakes on the
        // first call by day.
        g.sleeping = night && !wakeful;
    }
}

void groupsPickUpItems(Level& level) {
    auto& items = level.data.groundItems;
    // The items that stay are moved up in one pass, in their order.
    std::size_t kept = 0;
    // This is a stable compaction. With items A (on a group's cell), B and C (on a group's cell),
    // A and C go to their groups, B moves to index 0, and kept ends at 1.
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Empty places are never picked up; they count as kept and stay in the vector.
        CreatureGroup* owner = items[i].item.empty() ? nullptr : level.groupAt(items[i].cell);
        // A group carries no more than its saved record keeps; the rest stays on the
        // ground, where the level can still be saved (and left).
        if (owner && owner->items.size() < static_cast<std::size_t>(kMaxLevelGroupItems)) {
            owner->items.push_back(std::move(items[i].item));
            continue;
        }
        if (kept != i) items[kept] = std::move(items[i]);
        ++kept;
    }
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(kept), items.end());
}

void decayGroundItems(Level& level, std::uint32_t gameSeconds, std::uint32_t partySeed, std::uint32_t elapsed) {
    // Seeded from the arrival time and the party seed, so the same arrival at the same time
    // removes the same items.
    std::mt19937 generator(gameSeconds ^ partySeed);
    // For example, 36000 seconds away gives a mean of 2 draws. An elapsed time of 0 returns at the
    // next line.
    const double mean = elapsed / kDecaySecondsPerDraw;
    if (!(mean > 0.0)) return;  // the distribution needs a positive mean
    std::poisson_distribution<std::int32_t> draws(mean);
    const std::int32_t k = draws(generator);
    auto& items = level.data.groundItems;
    for (std::int32_t n = 0; n < k && !items.empty(); ++n) {
        // Each draw picks a uniform index from the low 24 bits of the generator.
        const std::size_t i = items.size() == 1 ? 0 : (generator() & 0xFFFFFFu) % items.size();
        // A protected item still uses up its draw, so k bounds the removals rather than setting
        // them.
        if (blockDefinition(level.blockAt(items[i].cell)).hasFlag(BlockFlag::CanContain)) continue;
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

CreatureGroup* addCreatureGroup(Level& level, std::int32_t creatureType, std::int32_t x, std::int32_t y,
                                std::int32_t hostility) {
    // Types are limited to 1 to 0xFFFF because members are stored as 16-bit values in level files.
    if (creatureType <= 0 || creatureType > 0xFFFF) return nullptr;
    CreatureGroup* slot = level.freeGroupSlot();
    if (!slot) return nullptr;
    *slot = CreatureGroup();
    slot->representativeType = creatureType;
    slot->setName(creatureTypeName(creatureType));
    slot->x = x;
    slot->y = y;
    slot->hostility = hostility;
    slot->aware = 0;
    slot->addMember(creatureType);
    return slot;
}

CreatureGroup* placeGroup(Level& level, const CreatureGroup& group, std::int32_t x, std::int32_t y) {
    CreatureGroup* slot = level.freeGroupSlot();
    if (!slot) return nullptr;
    *slot = group;
    slot->x = x;
    slot->y = y;
    return slot;
}

namespace {

struct ActionLevelChanges {
    // The playerActionSerial value the count belongs to.
    std::uint64_t action = 0;
    std::int32_t count = 0;
};

// The count, started anew once the player has acted since it was last read.
ActionLevelChanges& actionLevelChanges() {
    static ActionLevelChanges changes;
    // The reset is lazy: the count is zeroed the first time it is touched after the serial
    // changes.
    if (changes.action != playerActionSerial) changes = {playerActionSerial, 0};
    return changes;
}

}  // namespace

std::int32_t levelChangesSinceLastAction() { return actionLevelChanges().count; }

void changeLevel(std::int32_t levelId, bool writeLeftState) {
    // Counted before anything can fail, so a change that throws still counts toward
    // kMaxLevelChangesPerAction.
    if (writeLeftState) ++actionLevelChanges().count;
    World& world = getWorld();
    PartyData& party = getParty();
    const std::int32_t slot = party.saveSlot;
    const std::int32_t leftId = currentLevelId;

    // 1. The level being left goes to its state file.
    std::uint32_t lastEntered = 0;
    if (writeLeftState) {
        // This is the target level's last entry time, read before its visit record is updated
        // below. Without writeLeftState it stays 0, so elapsed becomes the whole of party.time.
        lastEntered = static_cast<std::uint32_t>(party.levelVisits[levelId].lastEntered);
        if (world.level) {
            const std::string path = leftLevelStatePath(leftId, slot);
            try {
                // A failed write throws here, before the target is read, so the world is still
                // unchanged.
                world.level->writeState(path);
            } catch (const std::exception& e) {
                throw LevelChangeError("Could not store " + levelText(leftId) + " in \"" + path + "\": " + e.what());
            }
            // Marked only after a successful write, so a later revisit never reads a "lvl" file
            // that was never written.
            levelStateFileWritten[leftId] = true;
        }
    }

    // 2./3. The target level is read aside; the running game is untouched until it is.
    const bool firstVisit = !party.levelVisits[levelId].visited;
    std::unique_ptr<Level> next;
    std::string error;
    if (!firstVisit) {
        const auto written = levelStateFileWritten.find(levelId);
        const bool leftSinceSave = written != levelStateFileWritten.end() && written->second;
        // A level left since the last save or load has a newer "lvl" file, while the "Saved" file
        // holds it as of the last save.
        const std::string path = leftSinceSave ? leftLevelStatePath(levelId, slot) : savedLevelStatePath(levelId, slot);
        next = readLevelState(path, levelId, &error);
    } else {
        const LevelInfo* info = levelInfo(levelId);
        std::string file = info ? info->file : std::string();
        if (levelId == kVillageLevelId) {
            const auto flag = party.questData.find(kVillageRuinedFlag);
            // A missing quest entry or a lower value keeps the level table's file.
            if (flag != party.questData.end() && flag->second >= kVillageRuinedFrom) file = kRuinedVillageFile;
        }
        if (file.empty())
            throw LevelChangeError("Cannot enter " + levelText(levelId) + ": \"" + LevelInfos::kFileName +
                                   "\" names no level file for it.");
        next = readLevelChecked(file, true, &error);
    }
    // The error names the file and the reason given by readLevelChecked.
    if (!next) throw LevelChangeError(error);

    // The new level takes over; should its set-up fail, the old one comes back.
    std::unique_ptr<Level> old = std::move(world.level);
    world.level = std::move(next);
    try {
        Level& level = *world.level;
        loadLevelScript(level, levelId);
        if (firstVisit) {
            applyBlockVariants(level);
            // On a first visit currentLevelId already names the new level before the naming and
            // item steps run. It is set again below for revisits.
            currentLevelId = levelId;
            nameCreatureGroups(level);
            level.spawnListedItems();
            groupsPickUpItems(level);
        } else {
            applyLevelPatches(levelId, level);
        }
        identifyKnownItems();
        currentLevelId = levelId;
        updateSleep(level, levelId, party.time);
    } catch (...) {
        world.level = std::move(old);
        currentLevelId = leftId;
        throw;
    }
    // The old level is destroyed only once the new one is fully set up.
    old.reset();

    // 5.-8. The visit is recorded; items decay; the script hears of the arrival.
    LevelVisit& visit = party.levelVisits[levelId];
    // Recorded only after a successful swap, so a failed change leaves the level counted as
    // unvisited.
    visit.visited = true;
    visit.lastEntered = static_cast<std::int32_t>(party.time);
    // Unsigned arithmetic: last entered 10000 and time 46000 give 36000.
    const std::uint32_t elapsed = party.time - lastEntered;
    Level& level = *world.level;
    if (const LevelInfo* info = levelInfo(levelId); info && (info->largeScale || info->isCity))
        decayGroundItems(level, party.time, party.seed, elapsed);
    // onEnter gets whether this was the first visit and the elapsed seconds as a signed 32-bit
    // value.
    if (level.script && level.script->hasFunction("onEnter"))
        level.script->call("onEnter", firstVisit, static_cast<std::int32_t>(elapsed));
}

namespace {

std::string cellText(IntVector2 c) { return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")"; }

// Cells around the arrival cell that the free-cell search looks at first (squared).
constexpr std::int32_t kNearArrivalSquared = 100;

// The cell of the level nearest to `from` (straight-line distance) that the party may
// stand on; none when the level has no such cell.
std::optional<IntVector2> nearestStandableCell(Level& level, IntVector2 from) {
    std::optional<IntVector2> best;
    std::int64_t bestSq = std::numeric_limits<std::int64_t>::max();
    for (std::int32_t y = 0; y < level.height; ++y)
        for (std::int32_t x = 0; x < level.width; ++x) {
            const std::int64_t dx = std::int64_t{x} - from.x, dy = std::int64_t{y} - from.y;
            const std::int64_t sq = dx * dx + dy * dy;
            // Because equal distances are skipped, ties go to the first cell in row order, top row
            // first. Every cell is tested, so the cost grows with the level's area.
            if (sq >= bestSq || partyWouldBeStopped(level, {x, y})) continue;
            best = IntVector2{x, y};
            bestSq = sq;
        }
    return best;
}

}  // namespace

bool keepPartyOnFreeCell() {
    if (!hasWorld()) return false;
    Level* level = getWorld().level.get();
    // A level of zero width or height has no cell to clamp into.
    if (!level || level->width <= 0 || level->height <= 0) return false;
    const IntVector2 from = partyCell;
    const bool inside = level->contains(from);
    // The party already stands on a valid cell, so nothing moves.
    if (inside && !partyWouldBeStopped(*level, from)) return false;

    // For example, (-3, 120) on a 96 x 96 level becomes (0, 95).
    const IntVector2 target{std::clamp(from.x, 0, level->width - 1), std::clamp(from.y, 0, level->height - 1)};
    std::optional<IntVector2> cell = level->findNearestFreeCell(target, kNearArrivalSquared);
    // The full scan runs only when the limited search around the target finds nothing.
    if (!cell) cell = nearestStandableCell(*level, target);
    const std::string where = "Level " + std::to_string(currentLevelId) + " (" + level->name + "): the party would stand at " +
                              cellText(from) +
                              (inside ? ", a cell it cannot stand on"
                                      : ", outside the level (" + std::to_string(level->width) + " x " +
                                            std::to_string(level->height) + ")");
    if (!cell) {
        std::cerr << where << ", and the level has no free cell to put it on.\n";
        return false;
    }
    std::cerr << where << "; it is put on " << cellText(*cell) << ", the nearest free cell.\n";
    // Both the party's own record and the global partyCell are set, so the two agree.
    if (hasParty()) getParty().setPartyPosition(*cell);
    partyCell = *cell;
    return true;
}

std::string reasonSaveWouldNotLoad() {
    if (!hasWorld() || !getWorld().level) return "There is no game to save: the party is on no level.";
    const Level& level = *getWorld().level;
    // The checks run in this order, and the first failing one gives the text.
    if (currentLevelId < 0)
        return std::string(kGameCannotBeSaved) + "the party is on level " + std::to_string(currentLevelId) +
               ", which no save can name. The previous save is kept.";
    if (!level.contains(partyCell))
        return std::string(kGameCannotBeSaved) + "the party stands at " + cellText(partyCell) +
               ", outside its level (" + std::to_string(level.width) + " x " + std::to_string(level.height) +
               "), and such a save would not load. The previous save is kept.";
    // An empty text means the save may go ahead.
    return {};
}

}  // namespace drav
