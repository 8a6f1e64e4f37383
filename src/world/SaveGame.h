#pragma once
// Saving the running game into the party's save slot, and loading a saved game.
//
// A saved game is the game file "Savegame.g<slot>" in the save folder, one state
// file per visited level, and the slot's entries in the list of saved games
// ("sgames.cfg", see world/SavedGames.h).
#include <cstdint>
#include <string>

namespace drav {

// Reads the saved game of the slot and enters its current level. True on success;
// false when the slot holds no game this version can read. A damaged file (a record
// that fails its checks) throws std::runtime_error naming the file. Callers show the
// reason and stay where they are; a failed load must never change the files of any
// slot.
bool loadGame(std::int32_t slot);

// Writes the running game into the party's save slot: the slot's figures in the list
// of saved games, the game file and the state of every visited level. Returns false,
// with a message naming the file in *error when given, when anything could not be
// written; every file is written whole or not at all, so a failed save leaves the
// previous save of the slot readable.
bool saveGame(std::string* error = nullptr);

}  // namespace drav
