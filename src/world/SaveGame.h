#pragma once
// Saving the running game into the party's save slot, and loading a saved game.
//
// A saved game is the game file "Savegame.g<slot>" in the save folder, one state
// file "Saved<level>.g<slot>" per visited level, and the slot's entries in the list
// of saved games ("sgames.cfg", see world/SavedGames.h).
//
// The game file, in order: int32 file version (7); the world section (shop stock and
// containers, World::writeSave); int32 party x, int32 party y, int32 current level
// id; the eight member slots as character records, empty slots included; the party
// record.
//
// Saving is all-or-nothing across the files of a save (the game file, the level
// states, the screenshot): every file is first written whole beside its final name,
// then a commit record is written, then the files are moved into place. Stopped at
// any point, the slot holds either the whole previous save or the whole new one; a
// save stopped after its commit record is finished by the next load or save of the
// slot, and the leftovers of a save stopped before it are removed by the next save.
//
// Loading reads and checks the whole save (the game file and the current level's
// state) before it changes anything of the running game; a save that cannot be read
// leaves the running game as it was.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "world/LevelFile.h"

namespace drav {

class PartyData;
class SpriteIndex;

// The version saves are written with, and the oldest one that still loads.
inline constexpr std::int32_t kSaveFileVersion = 7;
inline constexpr std::int32_t kOldestLoadableSaveVersion = 6;
// A game file larger than this is not read: no game comes near it.
inline constexpr std::size_t kMaxSaveFileSize = 256u * 1024u * 1024u;
// Level state files copied into a save are refused above this size: the size the
// level reader takes, which the level writer holds to as well.
inline constexpr std::size_t kMaxLevelStateFileSize = kMaxLevelFileBytes;

// A save that cannot be read or written; the message names the file and the fault.
class SaveGameError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the saved game of the slot and enters its current level. True on success;
// false when the slot holds no game this version can read, with a sentence naming
// the file and why in *whyNot when given. A damaged file (a record
// that fails its checks, a truncated file, a missing level state) throws
// SaveGameError naming the file. Callers show the reason and stay where they are; a
// failed load changes neither the running game nor the files of any slot.
bool loadGame(std::int32_t slot, std::string* whyNot = nullptr);
// The same from another save folder (ending with a separator).
bool loadGameFrom(const std::string& saveFolder, std::int32_t slot, std::string* whyNot = nullptr);

// Writes the running game into the party's save slot: the game file, the state of
// every visited level, then, once they are all in place, the slot's name and figures
// in the list of saved games. Returns false, with a message naming the file in *error
// when given, when a file of the save could not be written; the previous save of the
// slot then stays readable. A game that the game could not load again (a level or a
// record past a limit its reader holds files to) is refused before any file of the
// slot is touched, and *error says which level or record and which limit.
// screenshotFile, when given, is a finished image (written to screenshotFileForSave)
// that becomes the slot's screenshot together with the rest of the save; a failed save
// removes it.
// A save whose game file and level states are in place counts, returns true and is
// loadable, even when the list cannot be updated or the picture cannot be put in
// place (say a folder stands in its way). What went wrong is told as a notice: into
// *notice when given, else on the game's message line. A missing picture is told at
// every save; a listing trouble once (until a listing succeeds again or the reason
// changes).
bool saveGame(std::string* error = nullptr, const std::string& screenshotFile = {}, std::string* notice = nullptr);
// How *error opens when the game as a whole cannot be saved ("The game cannot be
// saved: the party stands at ..."). A screen that says in its own words that the game
// was not saved shows the error without it (saveErrorReason).
inline constexpr std::string_view kGameCannotBeSaved = "The game cannot be saved: ";
// The error of a failed save without kGameCannotBeSaved at its start.
std::string saveErrorReason(const std::string& error);
// The same into another save folder (ending with a separator).
bool saveGameTo(const std::string& saveFolder, std::string* error = nullptr, const std::string& screenshotFile = {},
                std::string* notice = nullptr);

// Games the list of saved games has lost: a slot among the first `count` that holds
// a game on disk which the list at listPath does not name, and which the player did
// not take off the list (the list was cut short, damaged or replaced, or the game was
// stopped between its first save and its listing). Each such game is read whole, as
// a load would read it (an interrupted save of it is finished first), and entered in
// the list again under the party name and figures its own save holds. Returns what
// the player is to be told (empty when there was no such game): which games were
// listed again, and which could not be read or listed, and why; those keep their
// files and their slots. A list that cannot be read is left alone (its readers say
// why).
std::string relistLostGames(const std::string& listPath, std::int32_t count);
// Where the caller writes the screenshot of the next save of the slot.
std::string screenshotFileForSave(std::int32_t slot);

// Fix-ups for games saved by version 6 or older: party members drawn from the old
// shared sprite sheet get the sprites of their own sheets. Works on the running
// party with the game's sprite index; does nothing for newer versions.
void migrateOldSave(std::int32_t fileVersion);
// The same on a given party and sprite index. A sprite the index cannot give leaves
// that member's sprites as they were (with a line on standard error).
void migrateOldSave(std::int32_t fileVersion, PartyData& party, SpriteIndex& sprites);

// One row of the old-sprite table: a member whose first sprite lies on texture 0 at
// (x, y) gets these sprites; `active` is null where the sheet has no active sprite.
struct OldSaveSprite {
    std::int32_t x, y;
    const char* defaultSprite;
    const char* active;
};
extern const std::array<OldSaveSprite, 12> kOldSaveSprites;

// The party's mean level over the member slots of its active range, rounded half up
// (what the list of saved games shows).
std::int32_t meanPartyLevel(const PartyData& party);

// The files of a slot in a save folder (ending with a separator); built from numbers
// only, never from text read from a file.
std::string savedLevelFilePath(const std::string& saveFolder, std::int32_t levelId, std::int32_t slot);
std::string leftLevelFilePath(const std::string& saveFolder, std::int32_t levelId, std::int32_t slot);

namespace detail {
// Tests make a file of a save fail to be written: when set, it is asked with every
// final path before that file is written and a true answer makes the write fail.
using SaveWriteFault = bool (*)(const std::string& path);
void setSaveWriteFault(SaveWriteFault fault);
// Tests stop a save between two of its steps as a kill would: the hook is asked with
// the number of every step (0, 1, ...) and a true answer throws SaveStopped out of the
// save, leaving its files exactly as they are at that point.
using SaveStepHook = bool (*)(int step);
struct SaveStopped {};
void setSaveStepHook(SaveStepHook hook);
}  // namespace detail

}  // namespace drav
