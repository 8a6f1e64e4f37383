#pragma once
// Layer: rules. Effects built from short-lived additive light sparks: the burst of
// an elemental touch or weapon hit, the touch spells themselves, the fan of thin
// coloured rays of a magical gaze, and Prismatic Spray, whose rays carry three or
// four random hexes to the target.
//
// Every effect draws into the battle's particle system when there is one (a battle
// screen is showing) and queues its rules (sound, damage, waits) on the battle
// either way.
#include <cstdint>

#include "core/Geometry.h"

namespace drav {

class Fighter;

namespace fx {

class ParticleSystem;
struct Emitter;

// The caster's character variable that says whether a hex of its last spray landed.
inline constexpr std::uint32_t kPrismaticLandedVariable = 0x74D40738u;

// A 0.1 s spray of sparks at a point (map pixels), coloured by the id of an element
// or touch spell ("IceHit2", "Fire Weapon", "Icy Hands"...; white for others);
// "IceHit2" and "FireHit2" throw twice as many, faster.
void lightBurst(ParticleSystem& system, std::uint32_t id, IntVector2 point);

// One ray of sparks appearing one after another from a to b (map pixels) at 15000
// pixels a second, after the delay: about one spark per two pixels, at least one.
Emitter& addLightRay(ParticleSystem& system, IntVector2 a, IntVector2 b, float delay, Color32 colour);
// The number of sparks and the seconds of a ray of that length.
std::int32_t raySparkCount(float length);
float rayDuration(float length);

// 26 rays narrowing from 24 to 12 pixels around `to` over about 0.65 s, then a
// burst of coloured sparks at `to`.
void gazeRay(IntVector2 from, ParticleSystem& system, IntVector2 to);

// Burning Hands, Icy Hands, Shocky Hands and Injurious Touch on the fighter at the
// cell next to the caster: sound, damage with its message, sparks, waits and a
// death check; on an empty cell only the sound and the sparks.
void handsEffect(Fighter& caster, std::uint32_t spellId, IntVector2 cell, std::int32_t level);

// Prismatic Spray at a cell: the rays (cut short by a wall in the line of fire,
// unless noRays), then three or four hexes drawn from nine on the fighter there.
void prismaticSprayEffect(Fighter& caster, IntVector2 cell, std::int32_t level, bool noRays);

}  // namespace fx

// Fills the touch-spell, Prismatic Spray, light-burst and gaze services.
void installLightEffects();

// Everything these effects and their neighbours (storms, summons) install; called
// once at start-up and by tests.
void installRaysEffects();

}  // namespace drav
