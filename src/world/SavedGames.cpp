#include "world/SavedGames.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

#include "core/Crc32.h"
#include "core/IniFile.h"
#include "core/ReadFile.h"
#include "core/Paths.h"

namespace drav {

namespace {

constexpr const char* kGames = "Games";
constexpr const char* kLevels = "Levels";
constexpr const char* kYear = "Year";
constexpr const char* kDay = "Day";
constexpr const char* kOther = "Other";
constexpr const char* kLastLoad = "LastLoad";
constexpr const char* kRemoved = "Removed";
// The largest game file fingerprinted: the loader's own limit.
constexpr std::uintmax_t kMaxSaveGameFileBytes = 256u * 1024u * 1024u;

std::string key(std::int32_t slot) { return std::to_string(slot); }

bool refuseSlot(std::int32_t slot, const std::string& path, std::string* error) {
    if (error) *error = "There is no saved-game slot " + std::to_string(slot) + " (" + path + ").";
    return false;
}

// Bytes no list the game writes holds (it writes text: names, numbers, brackets):
// a file with them has been damaged or replaced, and what it seems to say cannot be
// trusted.
bool holdsNonText(const std::string& bytes) {
    for (const char ch : bytes) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') || c == 0x7F) return true;
    }
    return false;
}

// The list, or none with the reason in *error when it cannot be read as one: a file
// larger than any list the game writes (reading it whole would keep the screen from
// opening for minutes), one that is no regular file (a named pipe would hang the
// game), or one damaged into bytes that are not text. Writing such a file back would
// put the game's own entries in place of whatever it is, so it is left alone.
std::optional<IniFile> readList(const std::string& path, std::string* error) {
    std::string text;
    const FileRead read = readRegularFile(path, kMaxSavedGamesListBytes, text);
    if (read.status == FileRead::Status::Missing) return std::optional<IniFile>(std::in_place, path, std::string());
    std::string why;
    if (read.status == FileRead::Status::TooLarge)
        why = "The list of saved games " + path + " is " + std::to_string(read.size) + " bytes long, more than the " +
              std::to_string(kMaxSavedGamesListBytes) + " a list may have: it is not read.";
    else if (!read.ok())
        why = "The list of saved games " + path + " cannot be read: " + read.reason + ".";
    else if (holdsNonText(text))
        why = "The list of saved games " + path + " is damaged: it holds bytes that are not text, so it is not read.";
    if (why.empty()) return std::optional<IniFile>(std::in_place, path, text);
    if (error) *error = why;
    return std::nullopt;
}

// What a list that cannot be read means for the reader, after what is wrong with it.
std::string withConsequence(std::string problem, const char* consequence) {
    return problem.empty() ? problem : problem + " " + consequence;
}

// Whether the folder holds a saved game of the slot, or the unfinished commit of
// one. Anything at all under those names counts (a folder, a broken link, a file
// that cannot be looked at): only a name that is plainly absent does not.
bool gameOnDisk(const std::string& folder, std::int32_t slot) {
    for (const std::string& name : {saveGameFilePath(folder, slot), saveGameFilePath(folder, slot) + ".commit"}) {
        struct stat st {};
        if (::lstat(name.c_str(), &st) == 0) return true;
        if (errno != ENOENT && errno != ENOTDIR) return true;
    }
    return false;
}

// The folder the list lies in, ending with a separator ("" for the working folder).
std::string folderOf(const std::string& listPath) {
    const auto slash = listPath.find_last_of('/');
    return slash == std::string::npos ? std::string() : listPath.substr(0, slash + 1);
}

bool isNothingAt(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// Whether the player took the game on disk off the list: the list records the very
// game file that is there, and no save of the slot is half committed. A list cut
// short or damaged can lose that record but never make it up (a cut record no longer
// matches), so a damaged list can only keep a slot taken, never free one.
bool removedByPlayer(const IniFile& list, const std::string& folder, std::int32_t slot) {
    const std::string removed = list.get(kRemoved, key(slot), "");
    if (removed.empty() || !isNothingAt(saveGameFilePath(folder, slot) + ".commit")) return false;
    return removed == SavedGames::gameFileFingerprint(folder, slot);
}

// Whether a slot the list does not name still holds a game of its own.
bool holdsUnlistedGame(const IniFile& list, const std::string& folder, std::int32_t slot) {
    return gameOnDisk(folder, slot) && !removedByPlayer(list, folder, slot);
}

// A write of the list killed before its rename leaves its temporary file
// ("sgames.cfg.tmp.XXXXXX", six letters or digits) behind for good.
bool isListTemporaryName(const std::string& name, const std::string& listName) {
    const std::string stem = listName + ".tmp.";
    if (name.size() != stem.size() + 6 || name.compare(0, stem.size(), stem) != 0) return false;
    return std::all_of(name.begin() + std::ptrdiff_t(stem.size()), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

void removeStaleTemporaryFiles(const std::string& listPath) {
    const std::string folder = folderOf(listPath);
    const std::string listName = listPath.substr(folder.size());
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (!isListTemporaryName(name, listName)) continue;
        // Only a regular file (not followed through a link) is ours to remove.
        struct stat st {};
        const std::string path = folder + name;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        std::remove(path.c_str());
    }
}

// Reads the list, lets change edit it and writes it back when it changed.
bool rewrite(const std::string& path, std::string* error, const std::function<void(IniFile&)>& change) {
    std::optional<IniFile> read = readList(path, error);
    if (!read) {
        if (error) *error = withConsequence(std::move(*error), "It is left as it is.");
        return false;
    }
    IniFile& list = *read;
    change(list);
    if (!list.isModified()) return true;
    removeStaleTemporaryFiles(path);
    std::string reason;
    const bool ok = list.save(path, &reason);
    if (!ok && error) *error = reason.empty() ? "Cannot write " + path + "." : reason;
    return ok;
}

}  // namespace

std::string savedGamesListPath() { return savePath() + "sgames.cfg"; }

std::string saveGameFilePath(const std::string& saveFolder, std::int32_t slot) {
    return saveFolder + "Savegame.g" + std::to_string(slot);
}

std::string saveScreenshotPath(const std::string& saveFolder, std::int32_t slot) {
    return saveFolder + "Savegame" + std::to_string(slot) + ".png";
}

std::int32_t gameTimeYear(std::uint32_t gameSeconds) { return std::int32_t(gameSeconds / 31536000u); }

std::int32_t gameTimeDay(std::uint32_t gameSeconds) { return std::int32_t((gameSeconds / 86400u) % 365u); }

SavedGames::SavedGames(std::string listPath) : path_(std::move(listPath)) {}

bool SavedGames::isSlot(std::int32_t slot) { return slot >= 0 && slot < kSaveSlotCount; }

SavedGames::Listing SavedGames::listing(std::int32_t count) const {
    Listing out;
    count = std::clamp(count, 0, kSaveSlotCount);
    out.entries.reserve(std::size_t(count));
    const std::optional<IniFile> read = readList(path_, &out.error);
    out.error = withConsequence(std::move(out.error), "The saved games are kept as they are, but none can be listed "
                                                      "until the list is moved away.");
    for (std::int32_t slot = 0; slot < count; ++slot) {
        SavedGameEntry e;
        e.slot = slot;
        if (read) {
            e.name = read->get(kGames, key(slot), "");
            e.levels = read->getInt(kLevels, key(slot), 1);
            e.year = read->getInt(kYear, key(slot), 1);
            e.day = read->getInt(kDay, key(slot), 1);
        }
        out.entries.push_back(std::move(e));
    }
    if (read) {
        const std::int32_t slot = read->getInt(kOther, kLastLoad, 0);
        out.lastLoaded = isSlot(slot) ? slot : 0;
    }
    return out;
}

std::vector<SavedGameEntry> SavedGames::entries(std::int32_t count) const { return listing(count).entries; }

SavedGameEntry SavedGames::entry(std::int32_t slot) const {
    if (!isSlot(slot)) {
        SavedGameEntry none;
        none.slot = slot;
        return none;
    }
    return entries(slot + 1).back();
}

std::int32_t SavedGames::findFreeSlot(std::string* error) const {
    // A list that cannot be read has no free slot: a new game there could take the
    // slot of a game the list does not show.
    const std::optional<IniFile> list = readList(path_, error);
    if (!list) {
        if (error)
            *error = withConsequence(std::move(*error), "No new game is begun until the list is moved away, so that none "
                                                        "takes the place of a saved game; the saved games are kept as "
                                                        "they are.");
        return -1;
    }
    const std::string folder = folderOf(path_);
    for (std::int32_t slot = 0; slot < kNewGameSlotCount; ++slot) {
        if (!list->get(kGames, key(slot), "").empty()) continue;
        // A slot the list does not name may still hold a game: the list may have been
        // cut short, damaged, lost or replaced, or a save stopped before it was
        // listed. Its files are never taken over, unless the list records that the
        // player took that very game off the list.
        if (holdsUnlistedGame(*list, folder, slot)) continue;
        return slot;
    }
    return -1;
}

std::vector<std::int32_t> SavedGames::unlistedGames(std::int32_t count, std::string* error) const {
    std::vector<std::int32_t> slots;
    const std::optional<IniFile> list = readList(path_, error);
    if (!list) return slots;
    const std::string folder = folderOf(path_);
    for (std::int32_t slot = 0; slot < std::min(count, kSaveSlotCount); ++slot)
        if (list->get(kGames, key(slot), "").empty() && holdsUnlistedGame(*list, folder, slot)) slots.push_back(slot);
    return slots;
}

std::string SavedGames::gameFileFingerprint(const std::string& folder, std::int32_t slot) {
    std::string bytes;
    if (!readRegularFile(saveGameFilePath(folder, slot), kMaxSaveGameFileBytes, bytes).ok()) return {};
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", crc32Update(0, bytes));
    return std::to_string(bytes.size()) + " " + crc;
}

std::int32_t SavedGames::lastLoaded() const { return listing(0).lastLoaded; }

// Names the slot, and forgets that an earlier game of it was taken off the list.
static void nameSlot(IniFile& list, std::int32_t slot, const std::string& name) {
    if (list.get(kGames, key(slot), "\x01") != name) list.setString(kGames, key(slot), name);
    if (!list.get(kRemoved, key(slot), "").empty()) list.removeKey(kRemoved, key(slot));
}

bool SavedGames::registerGame(std::int32_t slot, const std::string& name, std::string* error) {
    if (!isSlot(slot)) return refuseSlot(slot, path_, error);
    return rewrite(path_, error, [&](IniFile& list) { nameSlot(list, slot, name); });
}

bool SavedGames::recordSave(std::int32_t slot, std::int32_t levels, std::int32_t year, std::int32_t day,
                            std::string* error) {
    return recordSave(slot, std::string(), levels, year, day, error);
}

bool SavedGames::recordSave(std::int32_t slot, const std::string& name, std::int32_t levels, std::int32_t year,
                            std::int32_t day, std::string* error) {
    if (!isSlot(slot)) return refuseSlot(slot, path_, error);
    return rewrite(path_, error, [&](IniFile& list) {
        if (!name.empty()) nameSlot(list, slot, name);
        // Only a changed value marks the file changed, so a save that changes no
        // figure leaves the file alone.
        for (const auto& [section, value] : {std::pair{kLevels, levels}, {kYear, year}, {kDay, day}}) {
            if (list.get(section, key(slot), "") != std::to_string(value)) list.setInt(section, key(slot), value);
        }
    });
}

bool SavedGames::setLastLoaded(std::int32_t slot, std::string* error) {
    if (!isSlot(slot)) return refuseSlot(slot, path_, error);
    return rewrite(path_, error, [&](IniFile& list) {
        if (list.get(kOther, kLastLoad, "") != std::to_string(slot)) list.setInt(kOther, kLastLoad, slot);
    });
}

bool SavedGames::removeGame(std::int32_t slot, std::string* error) {
    if (!isSlot(slot)) return refuseSlot(slot, path_, error);
    const std::string fingerprint = gameFileFingerprint(folderOf(path_), slot);
    return rewrite(path_, error, [&](IniFile& list) {
        const auto& sections = list.allSections();
        const auto games = sections.find(kGames);
        if (games == sections.end() || !games->second.count(key(slot))) return;  // nothing listed to remove
        list.removeKey(kGames, key(slot));
        if (!fingerprint.empty()) list.setString(kRemoved, key(slot), fingerprint);
    });
}

}  // namespace drav
