#pragma once
// Layer: rules (rpg, world, battle, spells, bindings). Includes the engine and the
// other rules folders; screens are reached only through services they install.
//
// The ball spells (Fireball, Cold Ball, Shock Ball, Angled Cold Ball) and the
// explosion they end in. Nothing here waits: the light trails and bursts are added
// to the battle map's particle system at once (none without a battle screen), and
// the sounds, view moves, waits, damage and death checks are queued on the running
// battle so they play in step with the lights.
#include <cstdint>

#include "core/Geometry.h"

namespace drav {
class Fighter;
}

namespace drav::fx {

// Sample ids: a ball's flight and an explosion.
inline constexpr std::uint32_t kBallFlightSound = 0xAAA54332u;
inline constexpr std::uint32_t kExplosionSound = 0xF366E3BFu;

// A ball from one cell to another (its flight stops where a wall stands in the way),
// exploding where it ends. No flight and no flight sound when the cells are equal.
void ballEffect(Fighter& caster, std::uint32_t spellId, IntVector2 from, IntVector2 to, std::int32_t level);
// A ball that bends at one cell and ends at another; straight when the bend is
// either end, and exploding early where a wall stops the first leg.
void angledBallEffect(Fighter& caster, std::uint32_t spellId, IntVector2 from, IntVector2 bend, IntVector2 to,
                      std::int32_t level);
// An explosion at a map pixel over the 3 x 3 cells around its cell: full damage on
// the centre cell, half around it, spread over 0.9 s. The poisoning kind poisons
// instead. The caster may be null.
void battleExplosion(Fighter* caster, std::uint32_t spellId, IntVector2 point, std::int32_t level);

// Fills the ball, angled ball and explosion services of the battle spells.
void installBallEffects();
void uninstallBallEffects();

}  // namespace drav::fx
