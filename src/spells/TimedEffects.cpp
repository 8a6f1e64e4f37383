/*
 * Passes the call on to the overload that takes the character's effect list, turning an optional
 * caster into an optional duration multiplier from its equipment.
 */
#include "spells/TimedEffects.h"

#include <optional>

#include "rpg/Character.h"
#include "rpg/DerivedStats.h"
#include "spells/EffectState.h"

namespace drav {

void applyTimedSpellEffect(Character& target, Character* caster, int level, std::uint32_t effectId, int minSeconds,
                           int maxSeconds) {
    // With no caster the multiplier stays empty, so the plain level sets the length.
    const std::optional<float> multiplier =
        caster ? std::optional<float>(equipmentSpellDurationMultiplier(*caster)) : std::nullopt;
    applyTimedSpellEffect(target.effects, multiplier, level, effectId, minSeconds, maxSeconds);
}

}  // namespace drav
