#pragma once
// The list of saved games: the INI file "sgames.cfg" in the save folder. Every entry
// is keyed by the save slot written in decimal:
//   [Games]  slot = the party's name (empty or missing: the slot is free)
//   [Levels] slot = the party's mean level at its last save
//   [Year]   slot = whole years of game time at the last save
//   [Day]    slot = the day within that year
//   [Other]  LastLoad = the slot continued last (the chooser starts on it)
//   [Removed] slot = the size and CRC-32 of the game file the player took off the
//            list ("<bytes> <8 hex digits>"): that very file may be replaced by a
//            new game. Any other file in the slot keeps it taken.
// New games, saving and the saved-game chooser all read and write it through here,
// so every writer agrees on the keys, refuses slots the game does not have and writes
// the file whole (through a temporary file renamed over the old one).
#include <cstdint>
#include <string>
#include <vector>

namespace drav {

// The slots a game can live in: 0 .. kSaveSlotCount - 1 (saves and loads of any of
// them work; earlier versions began new games in all twenty).
inline constexpr std::int32_t kSaveSlotCount = 20;
// The slots the saved-game chooser shows: 0 .. kListedSaveSlotCount - 1.
inline constexpr std::int32_t kListedSaveSlotCount = 16;
// The slots a new game may take: only those the chooser shows, so that every game
// begun can be continued. With all of them in use the list is full.
inline constexpr std::int32_t kNewGameSlotCount = kListedSaveSlotCount;

// The largest list read: twenty slots take a few hundred bytes, so a file beyond
// this is no list the game wrote.
inline constexpr std::uintmax_t kMaxSavedGamesListBytes = 1u << 20;

// The save folder's "sgames.cfg".
std::string savedGamesListPath();

// The files of a slot in a save folder (which ends with a separator): the game file
// "Savegame.g<slot>" and the screenshot "Savegame<slot>.png". Built from the slot
// number only, never from anything read from a file.
std::string saveGameFilePath(const std::string& saveFolder, std::int32_t slot);
std::string saveScreenshotPath(const std::string& saveFolder, std::int32_t slot);

// Game time as the list shows it: whole years of 365 days, and the day within the
// year (0 .. 364).
std::int32_t gameTimeYear(std::uint32_t gameSeconds);
std::int32_t gameTimeDay(std::uint32_t gameSeconds);

// One slot as the list records it.
struct SavedGameEntry {
    std::int32_t slot = 0;
    std::string name;  // empty: a free slot
    std::int32_t levels = 1;
    std::int32_t year = 1;
    std::int32_t day = 1;

    bool used() const { return !name.empty(); }
};

class SavedGames {
public:
    // The list at the given path (a missing or unreadable file reads as empty).
    explicit SavedGames(std::string listPath = savedGamesListPath());

    // True for the slots a game can live in (0 .. kSaveSlotCount - 1).
    static bool isSlot(std::int32_t slot);

    // Every reader reads the file afresh: other code may have written it since. A
    // file that cannot be read as a list (larger than kMaxSavedGamesListBytes, not a
    // regular file, unreadable, or holding bytes that are not text) is not read: it
    // lists no game, no writer replaces it, and the reason is given where the reader
    // has room for it.

    // What a screen shows, from one reading of the file: the entries of slots
    // 0 .. count - 1 in slot order (count is cut to the slots the game has; absent
    // numbers read as 1), the slot continued last (0 when none is recorded or the
    // recorded value is not a slot the game has), and why the list could not be
    // read (empty when it could).
    struct Listing {
        std::vector<SavedGameEntry> entries;
        std::int32_t lastLoaded = 0;
        std::string error;
    };
    Listing listing(std::int32_t count) const;
    std::vector<SavedGameEntry> entries(std::int32_t count) const;
    SavedGameEntry entry(std::int32_t slot) const;
    // The first slot a new game may take (0 .. kNewGameSlotCount - 1) whose name is
    // missing or empty and whose files hold no game the list does not know of, or -1
    // when all are taken or the list cannot be read (the reason then in *error when
    // given). A game file of the slot in the list's folder, or the unfinished commit
    // of one, keeps the slot taken whatever the list says (the list may be cut short,
    // damaged or lost), unless the list records that the player took that very file
    // off the list.
    std::int32_t findFreeSlot(std::string* error = nullptr) const;
    // The slots 0 .. count - 1 that hold a game on disk (as above) which the list
    // does not name and the player did not take off it: games the list has lost.
    // Empty, with the reason in *error when given, when the list cannot be read.
    std::vector<std::int32_t> unlistedGames(std::int32_t count, std::string* error = nullptr) const;
    std::int32_t lastLoaded() const;

    // Writers. Each reads the file, changes its entries, and writes it back when
    // something changed. Before it writes, it removes the temporary files that killed
    // writes of the list left beside it (regular files named after the list plus
    // ".tmp." and six letters or digits): only the one copy of the game that holds
    // the save folder writes the list, so none of them is still being written. They return false, with a message naming the file in
    // *error when given, when the slot is not one the game has or the file could not
    // be written (the old file then stays as it was).
    // A game in the slot: "Games"/slot = name. (A new game is listed by its first
    // save, once its game file is on disk: see recordSave.) Naming a slot forgets
    // that the player took an earlier game of it off the list.
    bool registerGame(std::int32_t slot, const std::string& name, std::string* error = nullptr);
    // A save of the slot: its "Levels", "Year" and "Day".
    bool recordSave(std::int32_t slot, std::int32_t levels, std::int32_t year, std::int32_t day,
                    std::string* error = nullptr);
    // The same, and "Games"/slot = name when name is not empty (a save lists its game).
    bool recordSave(std::int32_t slot, const std::string& name, std::int32_t levels, std::int32_t year,
                    std::int32_t day, std::string* error = nullptr);
    // "Other"/"LastLoad" = slot.
    bool setLastLoaded(std::int32_t slot, std::string* error = nullptr);
    // Frees the slot: removes its name from "Games" and records which game file the
    // player took off the list ("Removed"), so that only that file may be replaced
    // by a new game. Its other entries and its files stay, so nothing but the list
    // changes.
    bool removeGame(std::int32_t slot, std::string* error = nullptr);

    const std::string& path() const { return path_; }

    // What "Removed" records of the game file of the slot in the folder (ending
    // with a separator): "<bytes> <CRC-32 in 8 hex digits>", or empty when there is
    // no regular file there that can be read.
    static std::string gameFileFingerprint(const std::string& folder, std::int32_t slot);

private:
    std::string path_;
};

}  // namespace drav
