#pragma once
// Process-wide switches of the running game that several subsystems read.

namespace drav {

// Set when the player confirms leaving the running game: game turns stop, battles
// end and the party counts as gone (without the game-over screen). The shell clears
// it when a new or loaded game begins.
inline bool leaveGameRequested = false;

}  // namespace drav
