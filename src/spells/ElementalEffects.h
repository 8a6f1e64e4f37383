#pragma once
// Layer: rules. What the Blizzard, fire, healing and lightning effects share, and the
// one installer that puts them behind the spell effect services.
#include <cstdint>

#include "core/Geometry.h"
#include "render/Sprite.h"

namespace drav {

class Battle;
class Fighter;
namespace fx {
class ParticleSystem;
}

// Fills the spell effect services of Blizzard, Heatburst, Flame Wave, the lightning
// spells and Mass Confusion, the Mass Heal effect of the battle spells and the
// healing light of single heals. Called at start-up; tests call it too.
void installElementalEffects();

namespace fx::elemental {

// The particle system the battle map draws, or null when the battle has no screen
// (quick combat on its own, headless tests): effects then queue their rule events
// and add no particles.
ParticleSystem* battleParticles(const Battle& battle);
// A uniform draw in [0, 0xFFFFFF] of the shared generator: amounts are rules, so they
// never come from the particle system's generator, whose draws depend on how many
// frames were drawn (and which a battle without a screen does not have).
std::int32_t draw();
// base + (a draw mod (spread + 1)); exactly base when spread is 0.
std::int32_t rollAmount(std::int32_t base, std::int32_t spread);
// A sprite of the particle system's index by name; none (width 0) when the world
// lacks it, and the effect then draws plain dots.
SpriteDef sprite(ParticleSystem& system, const char* name);
// Sprite kind for a looked-up sprite: the sprite, or a dot when there is none.
std::int32_t spriteKind(const SpriteDef& sprite);
// The centre of a cell in map pixels.
inline IntVector2 cellCentre(IntVector2 cell) { return {cell.x * 32 + 16, cell.y * 32 + 16}; }
// The centre of a fighter's rectangle in map pixels.
IntVector2 fighterCentre(const Fighter& fighter);
// The caster's damage multiplier for a spell (1 without a caster or character).
float damageMultiplier(const Fighter* caster, std::uint32_t spellId);

}  // namespace fx::elemental
}  // namespace drav
