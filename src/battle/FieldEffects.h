#pragma once
// Field effects that the rules lay on the battle grid outside Battle::createFieldEffect,
// and the blood a death leaves on the floor.
#include <cstdint>

#include "core/Geometry.h"

namespace drav {

class Battle;
class BattleField;
class Fighter;
struct FieldEffect;

// A poison cloud of the level on the cell, lasting level x (10..19) scheduler turns;
// a cloud already there keeps the longer of the two durations. Null outside the field.
// The cloud drifts now and then and poisons whoever starts a turn in it (the spell
// effects' fx::poisonCloudEffect).
FieldEffect* createPoisonCloud(Battle& battle, IntVector2 cell, std::int32_t level);

// The body a character leaves when it dies frozen (a bluish copy of its picture that
// crumbles) or petrified: it blocks placement for one or two scheduler turns.
void leaveBodyOnField(Fighter& fighter, bool frozen);

// Drops of blood on the floor-blood layer around a pixel point: two rings of
// (small ? 160 : 220) x amount drops each, never on blocked cells or water.
void splatterBlood(BattleField& field, vec2 centre, bool small, Color32 colour, bool stretch, float scale, float amount);

}  // namespace drav
