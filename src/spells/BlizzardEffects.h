#pragma once
// Layer: rules. Blizzard: one block of ice flies from the caster to a cell, bursts
// there, and shards fly on to five to seven fighters near the impact; each is hit
// with cold when its shard arrives.
#include <cstdint>
#include <vector>

#include "core/Geometry.h"

namespace drav {
class Battle;
class Fighter;
}  // namespace drav

namespace drav::fx {

class ParticleSystem;

// When a target of the projectile is reached: its index in the target list and the
// seconds from the cast.
struct BlizzardArrival {
    std::int32_t target = 0;
    float time = 0.0f;
};

// The ice block from `from` to targets[0] (700 px/s), its burst there and one shard
// on to each further target (500 px/s), all in map pixels. Returns the arrivals,
// earliest first (equal times keep target order). Without a system only the times
// are worked out. An ice block thrown at its own start point bursts at once.
std::vector<BlizzardArrival> blizzardProjectile(ParticleSystem* system, IntVector2 from,
                                                const std::vector<IntVector2>& targets);

// The cell the ice lands on (the target, or where the line of fire is stopped) and
// the cells of the fighters its shards fly to (the first found always among them).
struct BlizzardTargets {
    IntVector2 impact;
    std::vector<IntVector2> shardCells;
};
BlizzardTargets chooseBlizzardTargets(Battle& battle, IntVector2 casterCell, IntVector2 targetCell);

// The whole spell: particles now, flight, burst, hits, cold damage and death checks
// on the battle's event queue. The caster may be null (no multiplier, attacker 0).
void blizzardEffect(Fighter* caster, IntVector2 casterCell, IntVector2 targetCell, std::int32_t level);

// Alpha curves of the ice lights.
float blizzardTrailFade(float age);
float blizzardBurstFade(float age);

}  // namespace drav::fx
