#pragma once
// The level, block and world functions of scripts: a level's cells and blocks, its
// creature groups, items on the ground and custom data; the party's cell and level;
// messages; level changes, questions, guards, shops and the end of the game.
#include <cstddef>
#include <cstdint>

#include "core/Geometry.h"
#include "script/Lua.h"
#include "world/LevelFile.h"

namespace drav::lua {

// Distinct blocks of a level that scripts leave to the game's own changes. A save
// keeps kMaxLevelPaletteSize of them; a level a script filled to that would pass it at
// the next door the party opens, and could be neither saved nor left. The game turns
// a block only into another form of the same thing: a door, chest or coffin opened or
// closed, a locked one opened, a secret door or a cave found, a heap kicked flat, and
// on a return to a level a few fixed mends of old maps (six at most on one level).
// Each kind of door, chest or coffin on a level brings at most its two other forms.
// The sample world's block table lets the game make ten blocks in all (the forms of
// its doors, chests and coffins and the found cave), and the mends add six at most:
// sixteen is enough there, whatever a script put on the level. A block table with
// more kinds of doors and chests could still let a level pass the limit through the
// game's own changes: its save is then refused with an error naming the level, and
// nothing is lost.
inline constexpr std::size_t kBlocksKeptForTheGame = 16;
// The most distinct blocks levSetBlock brings a level to.
inline constexpr std::size_t kMaxScriptLevelBlocks = kMaxLevelPaletteSize - kBlocksKeptForTheGame;

// levGotoLevel(levelId, cell): the party goes to that cell of that level
// (drav::goToLevel). The script that asks belongs to the level being left, so the
// change is not made while it runs: it is pushed as a world action, which the world
// runs right after the command that called the script (the exploration screen's
// turn). A level change that fails is reported on the message line and the party
// stays. Without a world the call does nothing.
// One change at most waits: a later request made before it is carried out takes its
// place, so the party ends where the last request sends it, as if each had been made
// at once (a script asking thousands of times leaves one change behind, not thousands).
void requestGoToLevel(std::int32_t levelId, IntVector2 cell);

// Registers the lev..., blkBlockHasTag and wdUpdateShopItems functions.
void registerLevelBindings(lua_State* L);

// Makes the level bindings part of every script host created from now on.
void installLevelBindings();

}  // namespace drav::lua
