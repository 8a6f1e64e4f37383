#pragma once
// Process-wide switches of the running game that several subsystems read.
#include <cstdint>

namespace drav {

// Set when the player confirms leaving the running game: game turns stop, battles
// end and the party counts as gone (without the game-over screen). The shell clears
// it when a new or loaded game begins.
inline bool leaveGameRequested = false;

// Counts the player's actions: every key and mouse button pressed on the game's window
// moves it on. What one action may set off (the level changes scripts chain to one
// another) is bounded by what happened since it last moved.
inline std::uint64_t playerActionSerial = 0;

}  // namespace drav
