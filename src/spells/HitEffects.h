#pragma once
// Layer: rules (rpg, world, battle, spells, bindings). Includes the engine and the
// other rules folders; screens are reached only through services they install.
//
// The particles of hits and short bursts on the battle map: chips off a stone
// fighter, a spray of blood, a shield's sparks, confusion sparkles, the aura of a
// landed spell, a statue crumbling and a fighter dissolving. They only add particles
// to the battle map's particle system; without one (quick combat, no battle
// screen) they add nothing. None queues events or plays sounds.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Geometry.h"

namespace drav {
class Fighter;
class Texture;
namespace fx {
class ParticleSystem;
}
}  // namespace drav

namespace drav::fx {

// The particle system of the running battle's map, or null.
ParticleSystem* battleParticleSystem();

// Chips of a hit stone-like fighter from the bottom centre of its cell (map
// pixels), coloured from the colours (at least one) of its picture; amount / 3
// chips.
void golemHit(const IntVector2& point, const std::vector<Color32>& colours, int amount);
// A spray of blood from a fighter `height` pixels tall standing at the point.
void makeColourSpray(ParticleSystem& system, const IntVector2& point, int height, int amount, Color32 colour);
// Sparks of a Mana Shield taking a hit at the point.
void makeHitSparks(ParticleSystem& system, const IntVector2& point, float strength);
// The purple sparkles of a confusion spell at the point.
void makeImpactRings(const IntVector2& point, float strength);
// The aura of a spell landing on a fighter centred on the point.
void makeSpellAura(const IntVector2& point);
// A statue's image crumbling off the cell it stood on.
void makeSpriteCrumbleEffect(const Texture& image, const IntVector2& cell);
// A fighter's image dissolving upwards from its cell.
void makeSpriteDissolveEffect(ParticleSystem& system, const Fighter& fighter);

// The teleport: pale blue motes rising off the cell as their ring draws in, after
// a flash of sparks from its middle.
void teleportEffect(const IntVector2& cell);
// A spell's particle file (a landed Haste, Holy Shield, Hallucination) started at a
// map point. A file that cannot be read or run shows nothing and is reported on
// standard error with its name.
void spellParticleFile(const std::string& file, vec2 point);

// Shows hits in melee and ranged attacks (chips, blood, sparks) and the drawings of
// landed spells (aura, status sparkles, death dissolve, teleport, particle files)
// through these builders.
void installHitEffects();
// Takes them out again (tests).
void uninstallHitEffects();

}  // namespace drav::fx
