#pragma once
// Layer: rules. The start and the end of a battle. The start turns a meeting with
// a creature group into the running battle: the grid from the world around the
// party (or the arena's field), the party in formation facing the group, its hired
// characters, the group's creatures on the far side with the group's items, the turn
// order, and the battle screen (through the opener the screens install). The end
// brings fled members back, strips the battle-only effects, puts the items left on
// the field onto the level, writes the surviving creatures back into the group, lets
// the battle's time pass and tells the level script how it went.
#include <cstdint>
#include <functional>
#include <string>

#include "core/Geometry.h"

namespace drav {

class Battle;
class CreatureGroup;
class Fighter;
struct BattleStartParams;

// The keypad direction (1 to 9) from the party's cell toward the group's; 2 when
// they share a cell.
std::int32_t approachDirection(IntVector2 partyCell, IntVector2 groupCell);

// The formation cell of a party slot (0 to 7) for an approach direction, on a field
// whose world origin is the party's cell; (-1, -1) for direction 5 or a bad slot.
IntVector2 formationCell(std::int32_t direction, std::int32_t slot);

// The battle's world origin for the party's cell: off the overland, each coordinate
// is kept 4 cells from the level's edges so that the 9 x 9 block window lies inside.
IntVector2 battleWorldOrigin(IntVector2 partyCell, std::int32_t levelWidth, std::int32_t levelHeight, bool largeScale);

// Starts a battle against the group (which must outlive the battle: a level slot or
// the encounter record). Any running battle is destroyed first. Returns the battle,
// which is also currentBattle.
Battle& startBattle(CreatureGroup& group, bool arena, std::int32_t lighting, std::int32_t direction);
// The battle of a world event: the group it names on the current level, approached
// from the party's cell. Null (nothing started) when the group is gone.
Battle* startBattle(const BattleStartParams& params);

// Ends the running battle (nothing without one).
void endBattle();
// Drops the running battle without its end: no loot, no time, no level hook (the
// player leaves the game during it). Nothing without one.
void discardBattle();

// What the screens install: pushing the battle screen for a new battle. Without an
// opener a battle runs headless (tests).
using BattleScreenOpener = std::function<void(Battle& battle)>;
void setBattleScreenOpener(BattleScreenOpener opener);

// Loads a data-pack script into a fighter in the battle's script host (the fighter
// AI installs it). Without one, creatures and hired characters fight without a
// script of their own.
using FighterScriptLoader = std::function<void(Fighter& fighter, const std::string& path)>;
void setFighterScriptLoader(FighterScriptLoader loader);

// Settling an arena fight once its battle has ended (the arena installs it), with
// whether the party won.
using ArenaFightSettler = std::function<void(bool won)>;
void setArenaFightSettler(ArenaFightSettler settler);

}  // namespace drav
