#include "world/SaveGame.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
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
#include "core/ReadFile.h"
#include "render/SpriteIndex.h"
#include "rpg/Character.h"
#include "rpg/Party.h"
#include "rpg/SaveRecords.h"
#include "world/Level.h"
#include "world/LevelChange.h"
#include "world/LevelFile.h"
#include "world/LevelFileLimits.h"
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

// The last failure to list a saved game that the player was told of.
std::string gListProblemTold;

// The suffix of a file of a save that is written but not yet moved into place.
constexpr const char* kStagingSuffix = ".saving";

std::string slotFile(const std::string& folder, const char* prefix, std::int32_t levelId, std::int32_t slot) {
    return folder + prefix + std::to_string(levelId) + ".g" + std::to_string(slot);
}

[[noreturn]] void fail(const std::string& message) { throw SaveGameError(message); }

// The whole of a file of a save, refused above `limit` bytes. False when there is
// nothing at the path; anything else that cannot be read (a folder, a named pipe, a
// device, a link loop, no permission) throws, saying what is wrong with which file.
bool readWholeFile(const std::string& path, std::size_t limit, std::string& bytes) {
    const FileRead read = readRegularFile(path, limit, bytes);
    switch (read.status) {
        case FileRead::Status::Read:
            return true;
        case FileRead::Status::Missing:
            return false;
        case FileRead::Status::TooLarge:
            fail("Corrupt save game file " + path + ": it is " + std::to_string(read.size) +
                 " bytes long, more than a save can be.");
        case FileRead::Status::Unreadable:
            break;
    }
    fail("Cannot read " + path + ": " + read.reason + ".");
}

// How a save stays all-or-nothing across its files.
//
// Every file of the save is first written whole under its final name plus
// ".saving". When all are on disk, the commit record "Savegame.g<slot>.commit" is
// written (atomically): from that moment the new save counts, and every staged file
// is moved into place, after which the record is removed. A save stopped before the
// record exists leaves the old files untouched (its staged files are leftovers that
// the next save removes); a save stopped after it is finished by whoever comes next
// (a load of the slot or the next save), by moving the staged files it lists that
// are still there. Old saves never have a record, so they load as before.
//
// The record lists the files by kind and level id only ("game", "screenshot",
// "level <id>"): paths are always built from numbers, never from text in a file.
constexpr const char* kCommitHeader = "dravimoor save commit 1";
constexpr const char* kPictureLine = "screenshot";

std::string commitRecordPath(const std::string& folder, std::int32_t slot) {
    return saveGameFilePath(folder, slot) + ".commit";
}

// Tests stop a save between two of its steps, as a kill would.
detail::SaveStepHook gStepHook = nullptr;

// Makes renames in the folder durable (a crash after a save must not undo it).
void syncFolder(const std::string& folder) {
#ifndef _WIN32
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#endif
}

void syncFile(const std::string& path) {
#ifndef _WIN32
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#endif
}

bool parseLevelLine(const std::string& line, std::int32_t& id) {
    if (line.rfind("level ", 0) != 0 || line.size() > 6 + 9 || line.size() == 6) return false;
    id = 0;
    for (std::size_t i = 6; i < line.size(); ++i) {
        if (line[i] < '0' || line[i] > '9') return false;
        id = id * 10 + (line[i] - '0');
    }
    return true;
}

// The final paths a commit record lists; false when the record is damaged.
bool readCommitRecord(const std::string& folder, std::int32_t slot, const std::string& text,
                      std::vector<std::string>& targets) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kCommitHeader) return false;
    bool ended = false;
    while (std::getline(in, line)) {
        std::int32_t id = 0;
        if (line == "game") targets.push_back(saveGameFilePath(folder, slot));
        else if (line == kPictureLine) targets.push_back(saveScreenshotPath(folder, slot));
        else if (parseLevelLine(line, id)) targets.push_back(savedLevelFilePath(folder, id, slot));
        else if (line == "end") { ended = true; break; }
        else return false;
    }
    return ended;
}

// True when name is a leftover of an unfinished write of the slot: a staged file of
// the save, a commit record's or a level state's temporary file.
bool isLeftoverOfSlot(std::string name, std::int32_t slot) {
    bool temporary = false;
    const auto tmp = name.rfind(".tmp.");
    if (tmp != std::string::npos && name.size() == tmp + 5 + 6) {
        name.erase(tmp);
        temporary = true;
    }
    const std::string saving = kStagingSuffix;
    const bool staged = name.size() > saving.size() && name.compare(name.size() - saving.size(), saving.size(), saving) == 0;
    if (staged) name.erase(name.size() - saving.size());
    if (!staged && !temporary) return false;
    const std::string g = ".g" + std::to_string(slot);
    if (name == "Savegame" + g || name == "Savegame" + std::to_string(slot) + ".png") return true;
    if (temporary && name == "Savegame" + g + ".commit") return true;
    for (const char* prefix : {"Saved", "lvl"}) {
        const std::string p = prefix;
        if (name.rfind(p, 0) != 0 || name.size() <= p.size() + g.size()) continue;
        if (name.compare(name.size() - g.size(), g.size(), g) != 0) continue;
        const std::string digits = name.substr(p.size(), name.size() - p.size() - g.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
        if (p == "lvl" && !temporary) continue;  // a staged "lvl" file is no file of ours
        return true;
    }
    return false;
}

// Finishes a save of the slot that was stopped after its commit record was written.
// Returns false with a message naming the file when it cannot be finished.
bool finishCommittedSave(const std::string& folder, std::int32_t slot, std::string& why) {
    const std::string record = commitRecordPath(folder, slot);
    std::string text;
    const FileRead read = readRegularFile(record, 64 * 1024, text);
    if (read.status == FileRead::Status::Missing) return true;  // nothing was committed and left unfinished
    if (read.status == FileRead::Status::Unreadable) {
        why = "The save of slot " + std::to_string(slot) + " was interrupted and its commit record " + record +
              " cannot be read: " + read.reason + "; remove it to keep the files as they are.";
        return false;
    }
    if (!read.ok()) text.clear();  // far larger than any record: a damaged one
    std::vector<std::string> targets;
    if (!readCommitRecord(folder, slot, text, targets)) {
        why = "The save of slot " + std::to_string(slot) + " was interrupted and its commit record " + record +
              " is damaged; remove it to keep the files as they are.";
        return false;
    }
    const std::string picture = saveScreenshotPath(folder, slot);
    for (const std::string& target : targets) {
        const std::string staged = target + kStagingSuffix;
        if (!fileExists(staged)) continue;  // moved before the save was stopped
        if (std::rename(staged.c_str(), target.c_str()) != 0) {
            if (target == picture) {
                // The picture is no part of what makes the save whole: the save is
                // finished without it.
                std::fprintf(stderr, "The picture of the saved game in slot %d cannot be put in place: cannot write %s: %s\n",
                             int(slot), target.c_str(), std::strerror(errno));
                std::remove(staged.c_str());
                continue;
            }
            why = "The interrupted save of slot " + std::to_string(slot) + " cannot be finished: cannot write " +
                  target + ": " + std::strerror(errno);
            return false;
        }
    }
    syncFolder(folder);
    if (std::remove(record.c_str()) != 0) {
        why = "The interrupted save of slot " + std::to_string(slot) + " cannot be finished: cannot remove " + record +
              ": " + std::strerror(errno);
        return false;
    }
    syncFolder(folder);
    return true;
}

// A file of the save, written whole under a staging name; `commit` moves it into place.
struct StagedFile {
    std::string staging;
    std::string target;
    std::string recordLine;
};

class SaveTransaction {
public:
    SaveTransaction(std::string folder, std::int32_t slot, std::string* error)
        : folder_(std::move(folder)), slot_(slot), error_(error) {}
    ~SaveTransaction() {
        if (stopped_) return;  // a stopped save leaves its files as a kill would
        // Whatever was not moved into place is removed again, the picture given to a
        // save that failed before it was staged too (once moved, nothing is left at
        // its old name).
        for (const StagedFile& f : staged_) std::remove(f.staging.c_str());
        if (!adopted_.empty()) std::remove(adopted_.c_str());
    }
    SaveTransaction(const SaveTransaction&) = delete;
    SaveTransaction& operator=(const SaveTransaction&) = delete;

    bool failed(const std::string& message) {
        if (error_) *error_ = message;
        return false;
    }

    // The point between two steps where tests stop the save.
    void step() {
        if (gStepHook && gStepHook(steps_++)) {
            stopped_ = true;
            throw detail::SaveStopped{};
        }
    }

    // Finishes an earlier save of the slot that was stopped after its commit, and
    // removes what unfinished saves left behind.
    bool begin() {
        std::string why;
        if (!finishCommittedSave(folder_, slot_, why)) return failed(why);
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.empty() ? "." : folder_, ec)) {
            const std::string name = entry.path().filename().string();
            if (!entry.is_regular_file(ec) || !isLeftoverOfSlot(name, slot_)) continue;
            if (adopted_ == entry.path().string() || adopted_ == folder_ + name) continue;
            std::filesystem::remove(entry.path(), ec);
        }
        return true;
    }

    // Stages the bytes for the target path.
    bool stageBytes(const std::string& target, const std::string& bytes, std::string recordLine) {
        step();
        const std::string staging = target + kStagingSuffix;
        std::string why;
        if (gWriteFault && gWriteFault(target)) return failed("Cannot write " + target + ": the write failed.");
        if (!writeFileAtomically(staging, bytes, &why)) return failed(why);
        staged_.push_back({staging, target, std::move(recordLine)});
        return true;
    }

    // Takes a finished file (the screenshot) into the save, to be moved with the rest.
    void adopt(const std::string& file) { adopted_ = file; }
    bool stageAdopted(const std::string& target, std::string recordLine) {
        if (adopted_.empty() || !fileExists(adopted_)) return true;
        step();
        const std::string staging = target + kStagingSuffix;
        if (adopted_ != staging && std::rename(adopted_.c_str(), staging.c_str()) != 0)
            return failed("Cannot write " + target + ": " + std::strerror(errno));
        syncFile(staging);
        staged_.push_back({staging, target, std::move(recordLine)});
        return true;
    }

    // Writes the commit record, then moves every staged file into place and removes
    // the record. Once the record is written the save counts even when a move fails:
    // the next load or save of the slot finishes it. A picture that cannot be moved
    // does not stop the save (see pictureProblem).
    bool commit() {
        std::string record = std::string(kCommitHeader) + "\n";
        for (const StagedFile& f : staged_) record += f.recordLine + "\n";
        record += "end\n";
        step();
        std::string why;
        if (gWriteFault && gWriteFault(commitRecordPath(folder_, slot_)))
            return failed("Cannot write " + commitRecordPath(folder_, slot_) + ": the write failed.");
        if (!writeFileAtomically(commitRecordPath(folder_, slot_), record, &why)) return failed(why);
        syncFolder(folder_);
        std::vector<StagedFile> files = std::move(staged_);
        staged_.clear();
        for (const StagedFile& f : files) {
            step();
            if (std::rename(f.staging.c_str(), f.target.c_str()) == 0) continue;
            const std::string reason = std::strerror(errno);
            if (f.recordLine != kPictureLine) return failed("Cannot write " + f.target + ": " + reason);
            // The picture is no part of what makes the save whole (the game file and
            // the level states are): the save goes on and counts, and the player hears
            // that its picture is missing. Continue shows the game without one.
            std::remove(f.staging.c_str());
            pictureProblem_ = "The game was saved, but its picture could not be put in place: cannot write " + f.target +
                              ": " + reason + ".";
        }
        syncFolder(folder_);
        step();
        std::remove(commitRecordPath(folder_, slot_).c_str());
        syncFolder(folder_);
        return true;
    }

    // What to tell the player when the save was made without its picture.
    const std::string& pictureProblem() const { return pictureProblem_; }

private:
    std::string folder_;
    std::int32_t slot_;
    std::string* error_;
    std::vector<StagedFile> staged_;
    std::string adopted_;
    std::string pictureProblem_;
    int steps_ = 0;
    bool stopped_ = false;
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
    std::string bytes = std::move(out).str();
    // The loader reads no game file above this size.
    if (bytes.size() > kMaxSaveFileSize)
        throw SaveGameError("its save file would be " + std::to_string(bytes.size()) + " bytes long, more than the " +
                            std::to_string(kMaxSaveFileSize) + " a save can be. The previous save is kept.");
    return bytes;
}

// A saved level state read and brought up to date, without its script (the script
// belongs to the world it is entered in).
std::unique_ptr<Level> readSavedLevel(const std::string& path, std::int32_t levelId) {
    const FileRead there = inspectFile(path);
    if (there.status == FileRead::Status::Missing)
        fail("The saved game is incomplete: the level state " + path + " is missing.");
    if (!there.ok()) fail("The saved game is damaged: the level state " + path + " cannot be read: " + there.reason + ".");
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

// Reads the game file; false, with the reason in `whyNot`, when there is none or it
// is too old to load.
bool readGameFile(const std::string& path, LoadedGame& game, std::string& whyNot) {
    std::string bytes;
    const FileRead read = readRegularFile(path, kMaxSaveFileSize, bytes);
    if (read.status == FileRead::Status::Missing) {
        whyNot = "The save game file " + path + " is missing.";
        return false;
    }
    if (read.status == FileRead::Status::TooLarge)
        fail("Corrupt save game file " + path + ": it is " + std::to_string(read.size) + " bytes long, more than a save can be.");
    if (!read.ok()) {
        whyNot = "The save game file " + path + " cannot be read: " + read.reason + ".";
        return false;
    }
    std::istringstream in(bytes, std::ios::binary);
    if (!binio::readInt32(in, game.version)) fail("Corrupt save game file " + path + ": it is empty or cut short.");
    if (game.version < kOldestLoadableSaveVersion) {
        // No version of the game wrote a number below 1: such a file is no save at all.
        whyNot = game.version < 1 ? "The file " + path + " is not a saved game."
                                  : "The save game file " + path + " was written by an old version of the game (file version " +
                                        std::to_string(game.version) + "), which this version cannot read.";
        return false;
    }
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
        // The record readers say "Corrupt save game file: ..." themselves; the file's
        // name goes into that sentence instead of repeating it.
        const std::string prefix = "Corrupt save game file: ";
        fail("Corrupt save game file " + path + ": " + (what.rfind(prefix, 0) == 0 ? what.substr(prefix.size()) : what));
    }
    if (in.peek() != std::char_traits<char>::eof())
        fail("Corrupt save game file " + path + ": there is more data after the party record.");
    if (game.levelId < 0) fail("Corrupt save game file " + path + ": the level id " + std::to_string(game.levelId) + " is negative.");
    return true;
}

}  // namespace

namespace detail {
void setSaveWriteFault(SaveWriteFault fault) { gWriteFault = fault; }
void setSaveStepHook(SaveStepHook hook) { gStepHook = hook; }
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

bool saveGameTo(const std::string& folder, std::string* error, const std::string& screenshotFile,
                std::string* notice) {
    // Refused before the save begins: the picture given to it goes too, as with every
    // save that fails.
    const auto refused = [&](const std::string& why) {
        if (!screenshotFile.empty()) std::remove(screenshotFile.c_str());
        if (error) *error = why;
        return false;
    };
    if (const std::string why = reasonSaveWouldNotLoad(); !why.empty()) return refused(why);
    if (!hasWorld() || !getWorld().level) return refused("There is no game to save: the party is on no level.");
    PartyData& party = getParty();
    World& world = getWorld();
    const std::int32_t slot = party.saveSlot;
    SaveTransaction save(folder, slot, error);
    if (!SavedGames::isSlot(slot)) return save.failed("There is no save slot " + std::to_string(slot) + ".");
    save.adopt(screenshotFile);

    const std::string currentTarget = savedLevelFilePath(folder, currentLevelId, slot);
    std::string bytes, currentState;
    // Everything the save writes anew is made, and held to the limits its readers
    // keep, before any file of the slot is touched: a game that could not be loaded
    // again is not saved, and the previous save stays as it was.
    try {
        bytes = gameFileBytes(world, party);
        currentState = levelStateBytes(*world.level, currentTarget);
    } catch (const LevelLimitError& e) {
        const Level& level = *world.level;
        return save.failed("Level " + std::to_string(currentLevelId) + (level.name.empty() ? "" : " (" + level.name + ")") +
                           " cannot be saved: it has " + e.reason() + ". The previous save is kept.");
    } catch (const SaveRecordLimitError& e) {
        // A record the loader would refuse (the writers hold to the readers' limits).
        return save.failed("The party's and the world's records cannot be saved: " + e.reason() +
                           ". The previous save is kept.");
    } catch (const std::exception& e) {
        return save.failed(std::string(kGameCannotBeSaved) + e.what());
    }
    if (!save.begin()) return false;

    // A level state that the slot already holds byte for byte is not written again:
    // a save then costs what changed, not what was visited. (Reading it back is far
    // cheaper than writing and flushing it.)
    const auto alreadySaved = [](const std::string& target, const std::string& bytes) {
        std::string saved;
        try {
            return readWholeFile(target, kMaxLevelStateFileSize, saved) && saved == bytes;
        } catch (const std::exception&) {
            return false;  // unreadable: write it anew
        }
    };

    // Level states first: the current level as it is now, and every level left since
    // the last save whose state file was written. Every visited level counts, whatever
    // its id. Other levels keep the state of the previous save.
    if (!alreadySaved(currentTarget, currentState) &&
        !save.stageBytes(currentTarget, currentState, "level " + std::to_string(currentLevelId)))
        return false;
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
        const std::string target = savedLevelFilePath(folder, levelId, slot);
        if (alreadySaved(target, state)) continue;
        if (!save.stageBytes(target, state, "level " + std::to_string(levelId))) return false;
    }
    if (!save.stageAdopted(saveScreenshotPath(folder, slot), kPictureLine)) return false;
    if (!save.stageBytes(saveGameFilePath(folder, slot), bytes, "game")) return false;
    if (!save.commit()) return false;
    levelStateFileWritten.clear();

    std::string told = save.pictureProblem();
    if (!told.empty()) std::fprintf(stderr, "%s\n", told.c_str());

    // The game is listed under its party's name with every save, and only once its
    // files are in place: the list never names a game that is not there (a new game
    // is listed by its first save), and a game whose listing failed once still shows
    // up after the next save that can list it.
    save.step();
    SavedGames list(folder + "sgames.cfg");
    std::string why;
    if (list.recordSave(slot, party.partyNameText(), meanPartyLevel(party), gameTimeYear(party.time),
                        gameTimeDay(party.time), &why)) {
        gListProblemTold.clear();
    } else {
        // The save itself is whole and counts; only its listing failed. The player
        // hears so once, not at every save while the list stays as it is.
        const std::string problem = "The game was saved, but it could not be entered in the list of saved games, so "
                                    "Continue Game will not show it until it can: " + why;
        std::fprintf(stderr, "%s\n", problem.c_str());
        if (problem != gListProblemTold) {
            gListProblemTold = problem;
            told += (told.empty() ? "" : "\n") + problem;
        }
    }
    if (!told.empty()) {
        if (notice)
            *notice = told;
        else
            showMessage(told);
    }
    return true;
}

bool saveGame(std::string* error, const std::string& screenshotFile, std::string* notice) {
    return saveGameTo(levelStateFolder(), error, screenshotFile, notice);
}

std::string saveErrorReason(const std::string& error) {
    return error.starts_with(kGameCannotBeSaved) ? error.substr(kGameCannotBeSaved.size()) : error;
}

std::string screenshotFileForSave(std::int32_t slot) {
    return saveScreenshotPath(levelStateFolder(), slot) + kStagingSuffix;
}

namespace {

// Reads the whole saved game of the slot aside from the running game, with every
// check a load makes; false (with the reason in `why`) when the slot holds no game
// this version can read, SaveGameError when the save is damaged.
bool readWholeSave(const std::string& folder, std::int32_t slot, LoadedGame& loaded, std::string& why) {
    if (!SavedGames::isSlot(slot)) {
        why = "There is no save slot " + std::to_string(slot) + ".";
        return false;
    }
    // A save of this slot stopped after its commit is finished first, so that every
    // file read below (and every level state read later in play) is of one save.
    std::string unfinished;
    if (!finishCommittedSave(folder, slot, unfinished)) fail(unfinished);
    const std::string path = saveGameFilePath(folder, slot);
    if (!readGameFile(path, loaded, why)) return false;

    // The level the party stands on, from this slot's save; it must exist and hold
    // the party's cell before anything of the running game changes.
    const std::string levelPath = savedLevelFilePath(folder, loaded.levelId, slot);
    loaded.level = readSavedLevel(levelPath, loaded.levelId);
    if (!loaded.level->contains(loaded.cell))
        fail("Corrupt save game file " + path + ": the party stands at (" + std::to_string(loaded.cell.x) + ", " +
             std::to_string(loaded.cell.y) + "), outside its level.");
    loaded.party->saveSlot = static_cast<std::uint16_t>(slot);
    return true;
}

bool isBlank(const std::string& s) { return s.find_first_not_of(" \t\n\v\f\r") == std::string::npos; }

}  // namespace

bool loadGameFrom(const std::string& folder, std::int32_t slot, std::string* whyNot) {
    std::string ignored;
    std::string& why = whyNot ? *whyNot : ignored;
    LoadedGame loaded;
    if (!readWholeSave(folder, slot, loaded, why)) return false;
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

bool loadGame(std::int32_t slot, std::string* whyNot) { return loadGameFrom(levelStateFolder(), slot, whyNot); }

std::string relistLostGames(const std::string& listPath, std::int32_t count) {
    SavedGames list(listPath);
    std::string unreadable;
    const std::vector<std::int32_t> slots = list.unlistedGames(count, &unreadable);
    if (slots.empty()) return {};
    const auto slash = listPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : listPath.substr(0, slash + 1);
    std::string told;
    const auto tell = [&told](const std::string& line) {
        std::fprintf(stderr, "%s\n", line.c_str());
        told += (told.empty() ? "" : "\n") + line;
    };
    for (const std::int32_t slot : slots) {
        const std::string where = "slot " + std::to_string(slot);
        LoadedGame loaded;
        std::string why;
        bool read = false;
        try {
            read = readWholeSave(folder, slot, loaded, why);
        } catch (const std::exception& e) {
            why = e.what();
        }
        if (!read) {
            tell("The saved game in " + where + " is missing from the list of saved games, and its files cannot be "
                 "read as a game: " + why + " They are kept, and no new game takes that slot.");
            continue;
        }
        const PartyData& party = *loaded.party;
        // The name its own save holds; a party without one (no game the game makes)
        // is still listed, so that it can be continued.
        std::string name = party.partyNameText();
        if (isBlank(name)) name = "Party of " + where;
        std::string error;
        if (!list.recordSave(slot, name, meanPartyLevel(party), gameTimeYear(party.time), gameTimeDay(party.time),
                             &error)) {
            tell("The saved game \"" + name + "\" in " + where + " is missing from the list of saved games and could "
                 "not be entered in it again: " + error);
            continue;
        }
        tell("The saved game \"" + name + "\" in " + where + " was missing from the list of saved games; it is "
             "listed again under the name its own save holds.");
    }
    return told;
}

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
