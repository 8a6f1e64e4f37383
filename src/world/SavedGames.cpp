#include "world/SavedGames.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include "core/IniFile.h"
#include "core/Paths.h"

namespace drav {

namespace {

constexpr const char* kGames = "Games";
constexpr const char* kLevels = "Levels";
constexpr const char* kYear = "Year";
constexpr const char* kDay = "Day";
constexpr const char* kOther = "Other";
constexpr const char* kLastLoad = "LastLoad";

std::string key(std::int32_t slot) { return std::to_string(slot); }

bool refuseSlot(std::int32_t slot, const std::string& path, std::string* error) {
    if (error) *error = "There is no saved-game slot " + std::to_string(slot) + " (" + path + ").";
    return false;
}

// The list, or none with the reason in *error when the file is larger than any list
// the game writes: reading it whole would keep the screen from opening for minutes,
// and writing it back would put the game's own entries in place of whatever it is.
std::optional<IniFile> readList(const std::string& path, std::string* error) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size > kMaxSavedGamesListBytes) {
        if (error)
            *error = "The list of saved games " + path + " is " + std::to_string(size) + " bytes long, more than the " +
                     std::to_string(kMaxSavedGamesListBytes) +
                     " a list may have: it is not read. Move it away to list the saved games again.";
        return std::nullopt;
    }
    return std::optional<IniFile>(std::in_place, path);
}

// Reads the list, lets change edit it and writes it back when it changed.
bool rewrite(const std::string& path, std::string* error, const std::function<void(IniFile&)>& change) {
    std::optional<IniFile> read = readList(path, error);
    if (!read) return false;
    IniFile& list = *read;
    change(list);
    if (!list.isModified()) return true;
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
    if (!list) return -1;
    for (std::int32_t slot = 0; slot < kSaveSlotCount; ++slot)
        if (list->get(kGames, key(slot), "").empty()) return slot;
    return -1;
}

std::int32_t SavedGames::lastLoaded() const { return listing(0).lastLoaded; }

bool SavedGames::registerGame(std::int32_t slot, const std::string& name, std::string* error) {
    if (!isSlot(slot)) return refuseSlot(slot, path_, error);
    return rewrite(path_, error, [&](IniFile& list) {
        if (list.get(kGames, key(slot), "\x01") != name) list.setString(kGames, key(slot), name);
    });
}

bool SavedGames::recordSave(std::int32_t slot, std::int32_t levels, std::int32_t year, std::int32_t day,
                            std::string* error) {
    return recordSave(slot, std::string(), levels, year, day, error);
}

bool SavedGames::recordSave(std::int32_t slot, const std::string& name, std::int32_t levels, std::int32_t year,
                            std::int32_t day, std::string* error) {
    if (!isSlot(slot)) return refuseSlot(slot, path_, error);
    return rewrite(path_, error, [&](IniFile& list) {
        if (!name.empty() && list.get(kGames, key(slot), "\x01") != name) list.setString(kGames, key(slot), name);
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
    return rewrite(path_, error, [&](IniFile& list) {
        const auto& sections = list.allSections();
        const auto games = sections.find(kGames);
        if (games != sections.end() && games->second.count(key(slot))) list.removeKey(kGames, key(slot));
    });
}

}  // namespace drav
