#pragma once
// Layer: rules. Flare and Greater Flare: a lasting light on a battle cell. The light
// is a field effect whose kind is the spell's id; the battle's vision treats it as a
// light source that grows over a few quick pulses when cast and shrinks before it
// runs out. Its glow comes from an effect file whose particles fade with the
// effect's remaining turns (spl::FlareParticleUpdater): full while three or more
// turns are left, dying away within seconds once the light has left the field.
#include <cstdint>

#include "core/Geometry.h"

namespace drav {

class Battle;
struct FieldEffect;

namespace fx {

// The light of a flare spell on a cell for level x (5..9) turns; null for any other
// spell, and null when a light of the same spell already lies there (that one then
// lasts the longer of the two durations).
FieldEffect* createFlareFieldEffect(Battle& battle, std::uint32_t spellId, IntVector2 cell, std::int32_t level);
// The cast: the light, the cast sound and the pulses in which the light reaches its
// radius, then a short wait.
void flareEffect(Battle& battle, std::uint32_t spellId, IntVector2 cell, std::int32_t level);

}  // namespace fx

// Fills the flare member of the spell effect services.
void installFlareEffects();

}  // namespace drav
