#pragma once
// A fresh game state: a new party standing where every game begins, and a new world.

namespace drav {

// The quest flag a new game clears, and where the party starts.
inline constexpr int kNewGameClearedFlag = 56;
inline constexpr int kStartLevelId = 1;
inline constexpr int kStartCellX = 36;
inline constexpr int kStartCellY = 27;

// Replaces the party with a new one whose active slots hold fresh party characters
// (food 144 to 191, handedness right 80 %, left 17 %, both 3 %), puts it on the
// start cell of the start level and deletes the world; with `createWorld` a new
// world is made and its shops are stocked.
void startNewGame(bool createWorld);

// The new party enters the start level, once it has been made. Nothing is left behind,
// so this is no level change of play: no level state is written, and none of the level
// changes that the player's action starting the game may set off is used up (the start
// level's script has them all). Throws as changeLevel does.
void enterStartLevel();

}  // namespace drav
