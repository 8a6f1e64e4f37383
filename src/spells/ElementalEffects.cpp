/*
 * Shared helpers of the elemental spell effects, each a thin forward to the spl battle-particle
 * helpers, the shared random generator or the caster's character. Also installs the lambdas that
 * connect the spell effect services to the Blizzard, fire, lightning, confusion and healing
 * functions. Most service lambdas take the caster's current cell as the effect's origin. Mass
 * Confusion and heal numbers do nothing while no battle is running.
 */
#include "spells/ElementalEffects.h"

#include "battle/Battle.h"
#include "battle/BattleGrid.h"
#include "battle/Fighter.h"
#include "battle/SpecialAbilities.h"
#include "core/Crc32.h"
#include "core/Random.h"
#include "fx/ParticleSystem.h"
#include "render/SpriteIndex.h"
#include "rpg/Character.h"
#include "spells/BattleParticles.h"
#include "spells/BattleSpells.h"
#include "spells/BlizzardEffects.h"
#include "spells/FireEffects.h"
#include "spells/HealingEffects.h"
#include "spells/LightningEffects.h"

namespace drav {

namespace fx::elemental {

ParticleSystem* battleParticles(const Battle& battle) { return spl::battleParticles(battle); }

std::int32_t draw() { return sharedRandom().drawInt24(); }

// For example, base 100 with spread 240 gives 100 to 340 inclusive; a negative spread also returns
// just base.
std::int32_t rollAmount(std::int32_t base, std::int32_t spread) {
    if (spread <= 0) return base;
    // draw() is never negative, so the remainder lies in [0, spread].
    return base + draw() % (spread + 1);
}

SpriteDef sprite(ParticleSystem& system, const char* name) { return spl::spriteOrNone(system, name); }

// Width 0 is how sprite() reports a name it did not find.
std::int32_t spriteKind(const SpriteDef& sprite) { return sprite.w > 0 ? kParticleSprite : kParticleNoSprite; }

IntVector2 fighterCentre(const Fighter& fighter) { return spl::fighterCentre(fighter); }

float damageMultiplier(const Fighter* caster, std::uint32_t spellId) {
    // Returns 1 when the caster is null or has no character.
    return caster && caster->character ? caster->character->spellDamageMultiplier(spellId) : 1.0f;
}

}  // namespace fx::elemental

void installElementalEffects() {
    SpellEffectServices& s = spellEffectServices();
    s.blizzard = [](Fighter& caster, IntVector2 cell, std::int32_t level) {
        fx::blizzardEffect(&caster, caster.cell(), cell, level);
    };
    s.heatburst = [](Fighter& caster, std::int32_t level) { fx::heatburstEffect(caster, level); };
    s.flameWave = [](Fighter& caster, std::int32_t direction, std::int32_t level) {
        fx::flameWaveEffect(caster, caster.cell(), direction, level);
    };
    s.lightning = [](Fighter& caster, std::uint32_t spellId, IntVector2 cell, std::int32_t level) {
        // Any spell id other than Chain Lightning or Lightning Bolt gets the plain lightning
        // effect.
        if (spellId == crc32("Chain Lightning"))
            fx::chainLightningEffect(&caster, caster.cell(), cell, level);
        else if (spellId == crc32("Lightning Bolt"))
            fx::lightningBoltEffect(&caster, caster.cell(), cell, level);
        else
            fx::lightningEffect(&caster, caster.cell(), cell, level);
    };
    s.massConfusion = [](Fighter& caster, std::int32_t level) {
        if (Battle* b = runningBattle()) fx::massConfusionEffect(*b, caster, level);
    };
    // A single heal rises as the same light as Mass Heal's, sized by the amount.
    s.healNumber = [](vec2 point, std::int32_t amount) {
        Battle* b = runningBattle();
        // With no running battle or no particle system, a heal shows no light; the point is
        // truncated to whole pixels.
        if (fx::ParticleSystem* ps = b ? fx::elemental::battleParticles(*b) : nullptr)
            fx::spawnHealingLight(*ps, {std::int32_t(point.x), std::int32_t(point.y)}, float(amount));
    };
    // Lives in the battle spell services and takes a Character; fx::healingEffect itself handles
    // the case with no battle.
    battleSpellServices().massHeal = [](Character* caster, std::int32_t level) { fx::healingEffect(caster, level); };
}

}  // namespace drav
