#include "world/SaveGame.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "core/AtomicFile.h"
#include "core/BinIO.h"
#include "core/Paths.h"
#include "render/SpriteIndex.h"
#include "rpg/Character.h"
#include "rpg/Party.h"
#include "rpg/SaveRecords.h"
#include "world/Level.h"
#include "world/LevelChange.h"
#include "world/LevelFile.h"
#include "world/SavedGames.h"
#include "world/World.h"

namespace drav {

const std::array<OldSaveSprite, 12> kOldSaveSprites{{
    {416, 1184, "Orcs/Orc1_Default", "Orcs/Orc1_Active"},
    {32, 1184, "Orcs/Orc2_Default", "Orcs/Orc2_Active"},
    {96, 1184, "Orcs/Orc3_Default", "Orcs/Orc3_Active"},
    {0, 1184, "Elves/Elf1_Default", nullptr},
    {128, 1184, "Elves/Elf2_Default", nullptr},
    {224, 1184, "Elves/Elf3_Default", nullptr},
    {256, 1184, "Elves/Elf4_Default", nullptr},
    {160, 1184, "Fairies/Fairy1_Default", "Fairies/Fairy1_Active"},
    {288, 1184, "Fairies/Fairy2_Default", "Fairies/Fairy2_Active"},
    {192, 1184, "Golems/Golem1_Default", "Golems/Golem1_Active"},
    {352, 1184, "Golems/Golem2_Default", "Golems/Golem2_Active"},
    {384, 1184, "Trolls/Troll1_Default", "Trolls/Troll1_Active"},
}};

namespace {

detail::SaveWriteFault gWriteFault = nullptr;

// The suffix of a file of a save that is written but not yet moved into place.
constexpr const char* kStagingSuffix = ".saving";

std::string slotFile(const std::string& folder, const char* prefix, std::int32_t levelId, std::int32_t slot) {
    return folder + prefix + std::to_string(levelId) + ".g" + std::to_string(slot);
}

[[noreturn]] void fail(const std::string& message) { throw SaveGameError(message); }

// The whole of a file, refused above `limit` bytes; nothing when it cannot be opened.
bool readWholeFile(const std::string& path, std::size_t limit, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) fail("Cannot read " + path + ".");
    if (static_cast<std::uint64_t>(size) > limit)
        fail("Corrupt save game file " + path + ": it is " + std::to_string(size) + " bytes long, more than a save can be.");
    in.seekg(0, std::ios::beg);
    bytes.assign(static_cast<std::size_t>(size), '\0');
    if (size > 0 && !in.read(bytes.data(), size)) fail("Cannot read " + path + ".");
    return true;
}

// A file of the save, written whole under a staging name; `commit` moves it into place.
struct StagedFile {
    std::string staging;
    std::string target;
};

class SaveTransaction {
public:
    explicit SaveTransaction(std::string* error) : error_(error) {}
    ~SaveTransaction() {
        // Whatever was not moved into place is removed again.
        for (const StagedFile& f : staged_) std::remove(f.staging.c_str());
    }
    SaveTransaction(const SaveTransaction&) = delete;
    SaveTransaction& operator=(const SaveTransaction&) = delete;

    bool failed(const std::string& message) {
        if (error_) *error_ = message;
        return false;
    }

    // Stages the bytes for the target path.
    bool stageBytes(const std::string& target, const std::string& bytes) {
        const std::string staging = target + kStagingSuffix;
        std::string why;
        if (gWriteFault && gWriteFault(target)) return failed("Cannot write " + target + ": the write failed.");
        if (!writeFileAtomically(staging, bytes, &why)) return failed(why);
        staged_.push_back({staging, target});
        return true;
    }

    // Moves every staged file into place, in the order staged. Stops at the first
    // that cannot be moved (the files after it, the game file among them, keep
    // their previous content).
    bool commit() {
        while (!staged_.empty()) {
            const StagedFile f = staged_.front();
            if (std::rename(f.staging.c_str(), f.target.c_str()) != 0)
                return failed("Cannot write " + f.target + ": " + std::strerror(errno));
            staged_.erase(staged_.begin());
        }
        return true;
    }

private:
    std::string* error_;
    std::vector<StagedFile> staged_;
};

// The game file's bytes.
std::string gameFileBytes(const World& world, const PartyData& party) {
    std::ostringstream out(std::ios::binary);
    binio::writeInt32(out, kSaveFileVersion);
    world.writeSave(out);
    binio::writeInt32(out, partyCell.x);
    binio::writeInt32(out, partyCell.y);
    binio::writeInt32(out, currentLevelId);
    for (int slot = 0; slot < kPartySlotCount; ++slot) party.member(slot).write(out);
    party.write(out);
    if (!out) throw SaveGameError("The game could not be put into its save file.");
    return std::move(out).str();
}

// A saved level state read and brought up to date, without its script (the script
// belongs to the world it is entered in).
std::unique_ptr<Level> readSavedLevel(const std::string& path, std::int32_t levelId) {
    if (!fileExists(path)) fail("The saved game is incomplete: the level state " + path + " is missing.");
    std::string why;
    std::unique_ptr<Level> level = readLevelState(path, levelId, &why);
    if (!level) fail(why.empty() ? "Cannot read the level state " + path + "." : why);
    return level;
}

// The level's state as the save folder keeps it.
std::string levelStateBytes(const Level& level, const std::string& path) {
    std::ostringstream out(std::ios::binary);
    writeLevel(out, level, LevelFileForm::State, path);
    if (!out) throw SaveGameError("The level could not be put into " + path + ".");
    return std::move(out).str();
}

// Everything a save holds, read aside from the running game.
struct LoadedGame {
    std::int32_t version = 0;
    std::unique_ptr<World> world;
    IntVector2 cell;
    std::int32_t levelId = 0;
    std::unique_ptr<PartyData> party;
    std::unique_ptr<Level> level;
};

// Reads the game file; false when there is none or it is too old to load.
bool readGameFile(const std::string& path, LoadedGame& game) {
    std::string bytes;
    if (!readWholeFile(path, kMaxSaveFileSize, bytes)) return false;
    std::istringstream in(bytes, std::ios::binary);
    if (!binio::readInt32(in, game.version)) fail("Corrupt save game file " + path + ": it is empty or cut short.");
    if (game.version < kOldestLoadableSaveVersion) return false;
    // Versions this far off are no save of the game at all.
    if (game.version > kSaveFileVersion + 100) fail("The file " + path + " is not a saved game.");
    if (game.version > kSaveFileVersion)
        fail("The save game file " + path + " was written by a newer version of the game (file version " +
             std::to_string(game.version) + ").");
    try {
        game.world = std::make_unique<World>();
        game.world->readSave(in);
        std::int32_t x = 0, y = 0;
        if (!binio::readInt32(in, x) || !binio::readInt32(in, y) || !binio::readInt32(in, game.levelId))
            fail("Corrupt save game file " + path + ": it is cut short before the party's position.");
        game.cell = {x, y};
        game.party = std::make_unique<PartyData>();
        for (int slot = 0; slot < kPartySlotCount; ++slot) {
            Character& c = game.party->member(slot);
            // Records too old to store flags keep the party-member mark.
            c.flags |= kCharacterIsPartyMember;
            c.read(in);
        }
        game.party->read(in);
    } catch (const SaveGameError&) {
        throw;
    } catch (const std::exception& e) {
        const std::string what = e.what();
        if (what == kTamperedSaveMessage) throw SaveGameError(what);
        fail("Corrupt save game file " + path + ": " + what);
    }
    if (in.peek() != std::char_traits<char>::eof())
        fail("Corrupt save game file " + path + ": there is more data after the party record.");
    if (game.levelId < 0) fail("Corrupt save game file " + path + ": the level id " + std::to_string(game.levelId) + " is negative.");
    return true;
}

}  // namespace

namespace detail {
void setSaveWriteFault(SaveWriteFault fault) { gWriteFault = fault; }
}  // namespace detail

std::string savedLevelFilePath(const std::string& folder, std::int32_t levelId, std::int32_t slot) {
    return slotFile(folder, "Saved", levelId, slot);
}

std::string leftLevelFilePath(const std::string& folder, std::int32_t levelId, std::int32_t slot) {
    return slotFile(folder, "lvl", levelId, slot);
}

std::int32_t meanPartyLevel(const PartyData& party) {
    const int end = party.membersEnd();
    if (end <= 0) return 0;
    double sum = 0;
    for (int slot = 0; slot < end; ++slot) sum += party.member(slot).level;
    return static_cast<std::int32_t>(sum / end + 0.5);
}

bool saveGameTo(const std::string& folder, std::string* error) {
    SaveTransaction save(error);
    if (const std::string why = reasonSaveWouldNotLoad(); !why.empty()) return save.failed(why);
    if (!hasWorld() || !getWorld().level) return save.failed("There is no game to save: the party is on no level.");
    PartyData& party = getParty();
    World& world = getWorld();
    const std::int32_t slot = party.saveSlot;
    if (!SavedGames::isSlot(slot)) return save.failed("There is no save slot " + std::to_string(slot) + ".");

    const std::string currentTarget = savedLevelFilePath(folder, currentLevelId, slot);
    std::string bytes, currentState;
    try {
        bytes = gameFileBytes(world, party);
        currentState = levelStateBytes(*world.level, currentTarget);
    } catch (const std::exception& e) {
        return save.failed(std::string("The game cannot be saved: ") + e.what());
    }

    // Level states first: the current level as it is now, and every level left since
    // the last save whose state file was written. Every visited level counts, whatever
    // its id. Other levels keep the state of the previous save.
    if (!save.stageBytes(currentTarget, currentState)) return false;
    for (const auto& [levelId, visit] : party.levelVisits) {
        if (!visit.visited || levelId == currentLevelId) continue;
        const auto written = levelStateFileWritten.find(levelId);
        if (written == levelStateFileWritten.end() || !written->second) continue;
        const std::string left = leftLevelFilePath(folder, levelId, slot);
        std::string state;
        try {
            if (!readWholeFile(left, kMaxLevelStateFileSize, state)) continue;  // gone: nothing newer to keep
        } catch (const std::exception& e) {
            return save.failed(e.what());
        }
        if (!save.stageBytes(savedLevelFilePath(folder, levelId, slot), state)) return false;
    }
    if (!save.stageBytes(saveGameFilePath(folder, slot), bytes)) return false;
    if (!save.commit()) return false;
    levelStateFileWritten.clear();

    SavedGames list(folder + "sgames.cfg");
    std::string why;
    if (!list.recordSave(slot, meanPartyLevel(party), gameTimeYear(party.time), gameTimeDay(party.time), &why))
        return save.failed("The game was saved, but the list of saved games could not be updated: " + why);
    return true;
}

bool saveGame(std::string* error) { return saveGameTo(levelStateFolder(), error); }

bool loadGameFrom(const std::string& folder, std::int32_t slot) {
    if (!SavedGames::isSlot(slot)) return false;
    const std::string path = saveGameFilePath(folder, slot);
    LoadedGame loaded;
    if (!readGameFile(path, loaded)) return false;

    // The level the party stands on, from this slot's save; it must exist and hold
    // the party's cell before anything of the running game changes.
    const std::string levelPath = savedLevelFilePath(folder, loaded.levelId, slot);
    loaded.level = readSavedLevel(levelPath, loaded.levelId);
    if (!loaded.level->contains(loaded.cell))
        fail("Corrupt save game file " + path + ": the party stands at (" + std::to_string(loaded.cell.x) + ", " +
             std::to_string(loaded.cell.y) + "), outside its level.");
    loaded.party->saveSlot = static_cast<std::uint16_t>(slot);
    if (loaded.version <= 6 && saveSpriteIndex()) migrateOldSave(loaded.version, *loaded.party, *saveSpriteIndex());

    // The whole save is good: it becomes the running game.
    setParty(std::move(loaded.party));
    deleteWorld();
    World& world = getWorld();
    world.stock = std::move(loaded.world->stock);
    world.containers = std::move(loaded.world->containers);
    loaded.world.reset();
    partyCell = loaded.cell;
    currentLevelId = loaded.levelId;
    world.level = std::move(loaded.level);
    levelStateFileWritten.clear();
    loadLevelScript(*world.level, currentLevelId);
    return true;
}

bool loadGame(std::int32_t slot) { return loadGameFrom(levelStateFolder(), slot); }

void migrateOldSave(std::int32_t fileVersion, PartyData& party, SpriteIndex& sprites) {
    if (fileVersion > 6) return;
    for (int slot = 0; slot < party.membersEnd(); ++slot) {
        Character& c = party.member(slot);
        if (c.defaultSprite.textureIndex != 0) continue;
        for (const OldSaveSprite& row : kOldSaveSprites) {
            if (c.defaultSprite.x != row.x || c.defaultSprite.y != row.y) continue;
            try {
                const SpriteDef def = sprites.sprite(row.defaultSprite);
                const SpriteDef active = sprites.sprite(row.active ? row.active : row.defaultSprite);
                c.defaultSprite = def;
                c.mapSprite = def;
                c.activeSprite = active;
            } catch (const std::exception& e) {
                std::cerr << "Cannot give " << c.name << " the sprite " << row.defaultSprite << ": " << e.what() << '\n';
            }
            break;
        }
    }
}

void migrateOldSave(std::int32_t fileVersion) {
    if (fileVersion > 6 || !saveSpriteIndex()) return;
    migrateOldSave(fileVersion, getParty(), *saveSpriteIndex());
}

}  // namespace drav
