#pragma once
// Moving the party from one level to another: the level being left is stored in its
// state file, the target level is built from its own saved state (a level visited
// before) or from its level file (a first visit), a first visit is set up (script,
// block variants, names of the inhabitants, listed items), items lying on big or city
// levels decay with the time since the last visit, and the level script hears
// "onEnter". Loading a game uses the same pieces to read the current level's state.
//
// A level change either completes or leaves the game exactly as it was: on its old
// level, under its old id, with its old script. It never continues on the old map
// under the new level's id.
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/Geometry.h"

namespace drav {

class Level;
class CreatureGroup;

// A level change or a level-state read that could not be done; the message names the
// file (or the level) and what was wrong with it.
class LevelChangeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The levels whose state was written to their "lvl" file since the last save or load
// (saving and loading empty it).
extern std::map<std::int32_t, bool> levelStateFileWritten;

// The folder the level state files of play go to: the game's save folder, unless one
// was set (tests, tools). An empty text goes back to the save folder.
void setLevelStateFolder(std::string folder);
std::string levelStateFolder();

// The state file of a level the party has left since the last save:
// "<save folder>lvl<level>.g<slot>".
std::string leftLevelStatePath(std::int32_t levelId, std::int32_t slot);
// The state file of a level as of the last save: "<save folder>Saved<level>.g<slot>".
std::string savedLevelStatePath(std::int32_t levelId, std::int32_t slot);

// The most level changes that one action of the player (a key, a click) may set off.
// A level that passes the party on, and a chain of a few dozen, stay far inside it; a
// chain that level scripts keep going without end reaches it within seconds, and the
// script asking for the next change is stopped (see levGotoLevel).
inline constexpr std::int32_t kMaxLevelChangesPerAction = 100;
// The level changes of play (changeLevel with writeLeftState) made since the player's
// last action (playerActionSerial, core/GameFlags.h).
std::int32_t levelChangesSinceLastAction();

// The game changes to level `levelId`. With `writeLeftState` the current level is
// first written to its "lvl" state file (every level change in play; only the start
// of a new game passes false). The party's cell is not changed here.
// Throws LevelChangeError (naming the file) when the left level cannot be written or
// the target cannot be read; a failing level script throws its own error. In every
// such case the world keeps its old level, id and script.
void changeLevel(std::int32_t levelId, bool writeLeftState);

// Reads a level state file and upgrades it from older versions (no script yet).
// Returns null (and the reason in `error`, when given) when the file cannot be read;
// the running game is not touched.
std::unique_ptr<Level> readLevelState(const std::string& path, std::int32_t levelId, std::string* error = nullptr);

// Reads a state file into the world as its current level (see readLevelState) and
// loads its script. False when the file cannot be read: the world's level, the
// current level id and its script then stay as they were.
bool loadLevelState(const std::string& path, std::int32_t levelId, std::string* error = nullptr);

// Brings a state read with an older format version up to date (block replacements
// and the few fixes of particular levels), by the version stored in the level.
void upgradeLevelState(Level& level, std::int32_t levelId);

// Loads the level's script (its definition's "Script", or "LevelBase.lua") into the
// world's script host and calls its "onLoaded" when it has one.
void loadLevelScript(Level& level, std::int32_t levelId);

// Fixed corrections of two levels, applied after a state file is loaded by a level
// change.
void applyLevelPatches(std::int32_t levelId, Level& level);

// After a level change: when the party's cell lies outside the current level, or on a
// cell the party cannot stand on (a wall, a closed door, a group), the party goes to
// the nearest free cell (Level::findNearestFreeCell from the cell pulled inside the
// level; when none can be reached from there, the nearest cell it may stand on) and a
// line on standard error names the level and both cells. A level whose stairs or exit
// lead to a wrong cell then still lets the party go on. True when the party moved.
bool keepPartyOnFreeCell();

// Why a save of the running game could not be loaded back (no level, a negative level
// id, the party outside its level), or an empty text when it could. Saving asks first
// and refuses such a game, so that the previous save stays the one to load.
std::string reasonSaveWouldNotLoad();

// Steps of entering a level.
// Each cell whose block has n variants becomes variant rand() % (n + 1) when that is
// below n (so it keeps its block with chance 1 / (n + 1)).
void applyBlockVariants(Level& level);
// Townspeople get a personal name followed by " the townsman", creature types with a
// random name their own naming, others their creature type's name.
void nameCreatureGroups(Level& level);
// On levels whose creatures go to sleep: every group sleeps exactly when the hour is
// 4 or less or above 20 and its creature type is not one that never sleeps.
void updateSleep(Level& level, std::int32_t levelId, std::uint32_t gameSeconds);
// A ground item lying on the cell of a used group becomes part of that group's loot,
// while the group carries fewer than kMaxLevelGroupItems (the most its saved record
// keeps); the rest stays on the ground.
void groupsPickUpItems(Level& level);
// Items on the ground decay with the time since the last visit: a Poisson number of
// draws (mean elapsed / 18000) from a generator seeded with time XOR seed; a draw whose
// item lies on a CanContain block removes nothing.
void decayGroundItems(Level& level, std::uint32_t gameSeconds, std::uint32_t partySeed, std::uint32_t elapsed);

// The scripts' way to add a group: the first free slot becomes a fresh group of the
// creature type on the cell with the hostility. Null when all 100 slots are in use or
// the type is not a creature type.
CreatureGroup* addCreatureGroup(Level& level, std::int32_t creatureType, std::int32_t x, std::int32_t y,
                                std::int32_t hostility);
// A group kept aside during a level change is copied into the first free slot with
// the given cell. Null when all 100 slots are in use.
CreatureGroup* placeGroup(Level& level, const CreatureGroup& group, std::int32_t x, std::int32_t y);

}  // namespace drav
