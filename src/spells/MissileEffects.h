#pragma once
// Layer: rules. The flights of the missile spells in the running battle and a
// creature's breath: each builds its particles at once and returns the seconds it
// lasts, by which the caller paces the events it queues (view moves, waits, damage).
// Without a particle system nothing is drawn, but the time is still returned.
#include <cstdint>

#include "core/Geometry.h"

namespace drav {

class Fighter;
namespace fx {
class ParticleSystem;

// The missile of a spell from the caster's cell to the target cell: darts and bolts
// (twice as fast in quick combat), Boulder and Spore Bolt. 0 for a spell that flies
// no missile, outside a battle and for equal cells (darts: their spray still shows).
float makeBoltEffect(IntVector2 from, IntVector2 to, std::uint32_t spellId);

// The breath kind that burns hotter and faster.
inline constexpr std::uint32_t kFastBreath = 0x1D03DA33u;
// Seconds a breath of the kind takes over a distance in pixels (0.19 s a cell for
// the fast kind, 0.25 s for the others).
float breathSeconds(float distance, std::uint32_t kind);
// A cone of flame sweeping from the fighter's middle to the target cell's centre;
// returns its seconds. A target at the fighter's own middle gives 0 and draws nothing.
float makeBreathEffect(ParticleSystem* system, const Fighter& fighter, IntVector2 target, std::uint32_t kind);

}  // namespace fx

// Fills the missile flight of the spell effect services.
void installMissileEffects();

}  // namespace drav
