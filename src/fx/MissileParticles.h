#pragma once
// Layer: engine (core, script, render, fx, ui). Includes only engine folders.
//
// Things that fly across the battle map, built on a particle system: a thrown or
// shot sprite, the darts and bolts of the elements, the Boulder and the Spore Bolt.
// A missile is one emitter moving at constant speed from the start to the end point
// for exactly the flight, and (for the spells) an impact emitter at the end point
// that waits for the flight before it bursts. The flight emitter takes id 0 and the
// impact emitter id 1. Each builder returns the flight time in seconds, by which
// the caller paces its battle events; none queues events or plays sounds.
//
// Points are map pixels. The projectile, Boulder and Spore Bolt need two different
// points (a flight has no direction otherwise): given one point twice they add
// nothing and return 0.
#include <cstdint>

#include "core/Geometry.h"
#include "render/Sprite.h"

namespace drav::fx {

class ParticleSystem;

// The sprite flies alone at 450 x speedFactor pixels a second and vanishes on arrival.
float makeProjectileTrail(const SpriteDef& sprite, ParticleSystem& system, float speedFactor, float fromX, float fromY,
                          float toX, float toY);
// The same from one cell's centre to another's.
float makeProjectileEffect(const SpriteDef& sprite, IntVector2 from, IntVector2 to, ParticleSystem& system,
                           float speedFactor);
// Cold, Shock and Fire Dart and Bolt (by spell id): a trail of coloured sparks at
// 650 x speedFactor pixels a second and a spray where it lands (only the spray when
// the points are equal; 0 for any other spell).
float makeDartEffect(std::uint32_t spellId, ParticleSystem& system, float speedFactor, float fromX, float fromY,
                     float toX, float toY);
// A rock at 1000 pixels a second breaking into chips.
float makeBoulderEffect(ParticleSystem& system, float fromX, float fromY, float toX, float toY);
// A green cloud of spores at 500 pixels a second, bursting where it lands.
float makeSporeBoltEffect(ParticleSystem& system, float fromX, float fromY, float toX, float toY);

// The Boulder's picture: a 7 x 7 corner of the texture with this name id.
inline constexpr std::uint32_t kBoulderTexture = 0xBEA85122u;

}  // namespace drav::fx
