#pragma once
// Layer: rules. Spell effects that mix particles with battle rules:
// - Poison Cloud: a drifting cloud lying on one cell as a field effect; whoever
//   stands in it is poisoned once a turn and may choke and lose the turn;
// - Inferno: a disc of 37 cells set on fire one after another, burning whoever
//   stands there;
// - Bloodbath and Mass Wound: the caster's enemies, nearest first, bleed out in a
//   burst of blood (Bloodbath) or are wounded (Mass Wound).
// Each queues battle events that play afterwards in order; particles start at once
// when the battle has a particle system, and nothing is drawn when it has none.
#include <cstdint>
#include <vector>

#include "core/Geometry.h"

namespace drav {

class Battle;
class Fighter;
struct FieldEffect;

namespace fx {

// The 37 cells of Inferno around a target: the 5 x 5 square row by row from the top,
// then the twelve cells that round it to a disc of radius 3.
std::vector<IntVector2> infernoCells(IntVector2 target);

// A cloud on the cell lasting duration x (10..19) turns, or the cloud already there,
// which then lasts the longer of the two. Null for a cell outside the field.
FieldEffect* poisonCloudEffect(Battle& battle, IntVector2 cell, std::int32_t duration);
// What a cloud does to the fighter standing in it (the cloud's turn-start rule).
void poisonCloudTouches(Battle& battle, Fighter& fighter);

void infernoEffect(IntVector2 target, std::int32_t level, Battle& battle, Fighter& caster);

// Bloodbath or Mass Wound (by the spell id) from a fighter of the battle.
void bloodbathEffect(Battle& battle, Fighter& caster, std::uint32_t spellId, std::int32_t level);

}  // namespace fx

// Fills the Inferno, Bloodbath and Mass Wound services.
void installCloudEffects();

}  // namespace drav
