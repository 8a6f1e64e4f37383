#pragma once
// Timed spell effects on a character: the one way spell callbacks give a character
// an effect for a while.
#include <cstdint>

namespace drav {

class Character;

// One cast of a timed spell on the target: strength 1 and (minSeconds + r) x the
// effective level seconds more (r a draw of the C library's rand() within the
// range); a caster's equipment can lengthen it, a cast without a caster uses the
// plain level. Removal, with the spell's hooks, is Character::removeEffect.
void applyTimedSpellEffect(Character& target, Character* caster, int level, std::uint32_t effectId, int minSeconds,
                           int maxSeconds);

}  // namespace drav
