#pragma once
// Layer: rules. Mass healing: every wounded friend of the caster gains hit points,
// in battle one after another under a rising cloud of white light, outside battle
// at once with a line in the message log.
#include <cstdint>

#include "battle/BattleEvent.h"
#include "core/Geometry.h"

namespace drav {
class Character;
class Fighter;
}  // namespace drav

namespace drav::fx {

class ParticleSystem;

// 45 to 60 hit points per level for each wounded friend of the caster (the fighters
// it is not hostile to in battle, the party outside).
void healingEffect(Character* caster, std::int32_t level);
// A rising cloud of white lights at a map pixel, denser for a larger heal.
void spawnHealingLight(ParticleSystem& system, IntVector2 point, float amount);
// Opacity of a healing light by its age: in over 0.2 s, out by 0.8 s.
float healingLightFade(float age);

}  // namespace drav::fx

namespace drav::spl {

// Adds the hit points when the queue reaches it (clamped to the maximum). The
// fighter is looked up by id then: one that has died or left the battle gains
// nothing.
class HealingBattleEvent : public BattleEvent {
public:
    HealingBattleEvent(const Fighter& fighter, std::int32_t amount);
    bool update(float dt) override;
    std::int32_t fighterId;
    std::int32_t amount;
};

}  // namespace drav::spl
