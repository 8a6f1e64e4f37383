#pragma once
// Layer: rules. The shock spells Lightning, Lightning Bolt and Chain Lightning, drawn
// as jagged bolts of light revealed from start to end, three bolts a strike and a
// flash where it lands; and Mass Confusion, which works on the visible enemies one
// after another, nearest first.
#include <cstdint>
#include <vector>

#include "core/Geometry.h"

namespace drav {
class Battle;
class Fighter;
class Random;
}  // namespace drav

namespace drav::fx {

class ParticleSystem;

// The points of one bolt from `from` to `to` (map pixels): segments of about 60 px,
// every one but the last pushed sideways by up to 60 px, each filled with points
// about 3 px apart. Starts with `from`; a bolt of no length is that one point.
std::vector<vec2> lightningPathPoints(Random& random, IntVector2 from, IntVector2 to);
// One bolt, revealed over its lifetime (returned, in seconds) after `delay`: quick
// bolts in d / 600 x 0.05 s, slow ones ten times slower.
float lightningPath(ParticleSystem& system, IntVector2 from, float delay, IntVector2 to, bool slow);
// Three quick bolts 0.033 s apart and a flash at the end; the first bolt's time.
float lightningStrike(ParticleSystem& system, IntVector2 from, float delay, IntVector2 to);
// Three slow bolts and a flash, at once; the first bolt's time.
float lightningBoltStrike(ParticleSystem& system, IntVector2 from, IntVector2 to);
// The seconds a bolt of that length takes to be revealed.
float lightningBoltTime(IntVector2 from, IntVector2 to, bool slow);
// Opacity of a bolt's light: from full to nothing in 0.07 s.
float lightningPathFade(float age);

// The spells. The caster may be null (no multiplier, attacker 0).
void lightningEffect(Fighter* caster, IntVector2 casterCell, IntVector2 targetCell, std::int32_t level);
void lightningBoltEffect(Fighter* caster, IntVector2 casterCell, IntVector2 targetCell, std::int32_t level);
void chainLightningEffect(Fighter* caster, IntVector2 casterCell, IntVector2 targetCell, std::int32_t level);
// The cells Chain Lightning runs through, in order: the target cell, then up to four
// fighters' cells within six cells of it (never the caster's), shuffled.
std::vector<IntVector2> chainLightningLinks(Battle& battle, const Fighter* caster, IntVector2 targetCell);

void massConfusionEffect(Battle& battle, Fighter& caster, std::int32_t level);

}  // namespace drav::fx
